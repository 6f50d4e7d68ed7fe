/*
 * Builds and runs the common window of the node dialogs. A caller constructs it, adds its option
 * boxes with LayOut, connects its own handler to the ok button, fills the tree and calls Run. The
 * ok pointer is null until LayOut, and that button closes nothing by itself: the caller's handler
 * has to accept the dialog.
 */
#include "client/units/dialogs/NodeDialogWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "client/units/dialogs/UnitDialogButton.h"
#include "platform/ui/MessageSink.h"

namespace NodeDialog {

// The dialog member is declared before unitTree and so exists when the tree takes it as parent.
Window::Window(QWidget* parent, const char* id, const char* title) : dialog(parent), unitTree(&dialog)
{
    dialog.setObjectName(QString::fromLatin1(id));
    dialog.setWindowTitle(QString::fromUtf8(title));
    tree = unitTree.GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1251"));
}

void Window::LayOut(std::initializer_list<QWidget*> boxes, const char* cancelText, int width, int height)
{
    ok = NewUnitDialogButton(dialog, "1", "确认");
    ok->setDefault(true);
    QPushButton* cancel = NewUnitDialogButton(dialog, "2", cancelText);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* side = new QVBoxLayout;
    for (QWidget* box : boxes)
        side->addWidget(box);
    // The stretch takes the spare height, which keeps the buttons at the bottom below the boxes.
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(tree, 1);
    layout->addLayout(side);
    dialog.resize(width, height);
}

void Window::FillTree(IUnitTreeBuilder* builder, CQuorbinDoc* document, const std::string& currentUnit)
{
    if (!builder)
        return;
    // Init supplies the builder and a new sorter before the items are built, and the current unit
    // is set last because it needs those items.
    unitTree.Init(0, builder, new FhCallBackUnitSorter(document));
    unitTree.BuildTree();
    unitTree.SetCurrentUnit(currentUnit);
}

const Report::CNodeTreeCtrl::Node* Window::ParentNode(const char* noNode, const char* noChildren) const
{
    // The pointer is meant for use inside the OK handler; callers copy the code they need from it.
    const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(tree->currentItem());
    if (!node) {
        (void)MessageBox(noNode);
        return nullptr;
    }
    if (node->children.empty()) {
        (void)MessageBox(noChildren);
        return nullptr;
    }
    return node;
}

int Window::Run()
{
    // Closing the window by other means than accepting it counts as Cancel.
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    unitTree.Init(0, nullptr, nullptr);
    return result;
}

QRadioButton* NewRadio(QDialog& dialog, const char* id, const char* text)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), &dialog);
    radio->setObjectName(QString::fromLatin1(id));
    return radio;
}

}  // namespace NodeDialog

#include "client/units/dialogs/DlgNodeCheck.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/app/doc/QuorbinDoc.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/UnitTree.h"

namespace {

QPushButton* NodeCheckButton(QDialog& dialog, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

int CDlgNodeCheck::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("469"));
    dialog.setWindowTitle(QStringLiteral("节点检查"));
    Report::CUnitTree unitTree(&dialog);
    QTreeWidget* tree = unitTree.GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1251"));

    auto* thisLevel = new QRadioButton(QStringLiteral("本级节点"), &dialog);
    thisLevel->setObjectName(QStringLiteral("1427"));
    auto* allLevels = new QRadioButton(QStringLiteral("所有下一级节点"), &dialog);
    allLevels->setObjectName(QStringLiteral("1015"));
    auto* ranges = new QButtonGroup(&dialog);
    ranges->addButton(thisLevel, 0);
    ranges->addButton(allLevels, 1);
    (m_nRange ? allLevels : thisLevel)->setChecked(true);
    auto* rangeBox = new QGroupBox(QStringLiteral("节点检查范围"), &dialog);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    rangeLayout->addWidget(thisLevel);
    rangeLayout->addWidget(allLevels);
    QPushButton* ok = NodeCheckButton(dialog, "1", "确认");
    ok->setDefault(true);
    QPushButton* cancel = NodeCheckButton(dialog, "2", "取消");
    auto* side = new QVBoxLayout;
    side->addWidget(rangeBox);
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(tree, 1);
    layout->addLayout(side);
    dialog.resize(420, 320);

    if (m_pUnitTreeBuilder) {
        unitTree.Init(0, m_pUnitTreeBuilder, new FhCallBackUnitSorter(m_pDocument));
        unitTree.BuildTree();
        unitTree.SetCurrentUnit(m_strCurrentUnit);
    }

    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(tree->currentItem());
        if (!node) {
            (void)MessageBox("请选择要汇总的单位");
            return;
        }
        if (node->children.empty()) {
            (void)MessageBox("该节点没有子节点，无法进行节点检查。");
            return;
        }
        m_strNodeKey = node->code;
        m_nRange = ranges->checkedId() == 1 ? 1 : 0;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    unitTree.Init(0, nullptr, nullptr);
    return result;
}

/*
 * Shows a unit tree in a window of its own that stands in for the main window until it closes.
 * Menu and toolbar actions carry numeric command ids that all go through RunCommand. The opening
 * function builds and titles the tree first, then hides the owner and shows the frame; closing or
 * destroying the frame brings the owner back.
 */
#include "client/units/views/UnitTreePrintFrameWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "client/units/views/UnitTreePrintView.h"
#include "report/ui/UnitTree.h"

CUnitTreePrintFrameWnd::CUnitTreePrintFrameWnd(QWidget* owner) : m_pOwner(owner), m_pView(new CUnitTreePrintView(this))
{
    setObjectName(QStringLiteral("185"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(m_pView);
    // Closing is the one command registered here on the frame; the other ids are left to the view.
    AddCommand(57602, [this] { close(); });

    QMenuBar* menus = menuBar();
    menus->setObjectName(QStringLiteral("标准"));
    // The id is captured by value because the connection outlives this constructor.
    const auto add = [this](QMenu* menu, unsigned id, const char* text) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { (void)RunCommand(id); });
    };
    QMenu* print = menus->addMenu(QStringLiteral("打印(&F)"));
    add(print, 57609, "打印预览(&V)...");
    add(print, 57607, "打印(&P)...");
    print->addSeparator();
    add(print, 57602, "关闭(&C)");
    QMenu* tree = menus->addMenu(QStringLiteral("单位树(&T)"));
    add(tree, 194, "全部展开(&E)");
    add(tree, 218, "全部收缩(&C)");

    QToolBar* bar = addToolBar(QStringLiteral("工具条"));
    bar->setObjectName(QStringLiteral("185"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddBarAction(bar, 57607, "打印");
    AddBarAction(bar, 57609, "打印预览");
    bar->addSeparator();
    AddBarAction(bar, 194, "全部展开");
    AddBarAction(bar, 218, "全部收缩");
    bar->addSeparator();
    AddBarAction(bar, 57602, "关闭");
}

// Covers a frame deleted without a close event; after a normal close the owner pointer is already
// null and this does nothing.
CUnitTreePrintFrameWnd::~CUnitTreePrintFrameWnd()
{
    RestoreOwner();
}

// The pointer is cleared before the owner is touched, so a second call finds nothing to restore.
// Being a QPointer, it is also null if the owner was destroyed in the meantime.
void CUnitTreePrintFrameWnd::RestoreOwner()
{
    // The main window comes back as it was left, once.
    QWidget* owner = m_pOwner.data();
    m_pOwner = nullptr;
    if (owner) {
        owner->setEnabled(true);
        owner->show();
        owner->raise();
        owner->activateWindow();
    }
}

void CUnitTreePrintFrameWnd::AddBarAction(QToolBar* bar, unsigned id, const char* text)
{
    QAction* action = bar->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { (void)RunCommand(id); });
}

// The view is asked only when the frame did not handle the command.
bool CUnitTreePrintFrameWnd::RunCommand(unsigned id)
{
    return OnCommand(id) || m_pView->OnCommand(id);
}

void CUnitTreePrintFrameWnd::closeEvent(QCloseEvent* event)
{
    // The owner is shown before this window goes, or the program would see
    // its last window closed and end. Then destroyed (WA_DeleteOnClose).
    RestoreOwner();
    event->accept();
}

CUnitTreePrintFrameWnd* OpenUnitTreePrintWindow(CQuorbinDoc& document, IUnitTreeBuilder* builder,
                                                const std::string& title)
{
    // Without a host there is no owner: the window still opens, and nothing is hidden or restored.
    QWidget* owner = document.GetHost() ? document.GetHost()->GetMainWindow() : nullptr;
    auto* frame = new CUnitTreePrintFrameWnd(owner);
    CUnitTreePrintView& view = frame->GetView();
    Report::CUnitTree& tree = view.GetTree();
    tree.Init(0, builder, new FhCallBackUnitSorter(&document));
    tree.BuildTree();
    // Opens just the first root, so its direct children show at once; an empty tree has no such
    // item.
    if (QTreeWidgetItem* root = tree.GetSafeHwnd()->topLevelItem(0))
        root->setExpanded(true);
    view.SetTitle(title);
    if (owner) {
        owner->setEnabled(false);
        owner->hide();
    }
    frame->setWindowTitle(QStringLiteral("打印单位树"));
    frame->showMaximized();
    return frame;
}

namespace {

// Drops the returned window, which deletes itself on closing, so the document keeps no pointer to
// it.
void OpenUnitTreePrintFromDocument(CQuorbinDoc& document, IUnitTreeBuilder* builder, const std::string& title)
{
    (void)OpenUnitTreePrintWindow(document, builder, title);
}

}  // namespace

void InstallUnitTreePrinter()
{
    // The hook is a static member, so one call serves every document.
    CQuorbinDoc::s_pUnitTreePrinter = &OpenUnitTreePrintFromDocument;
}

// The docking panes around the document windows: made on first request,
// filled by their factories when first shown, kept across mode changes.
#include "client/frame/MainFrame.h"

#include "client/tableviews/CheckMsgView.h"

#include <QDockWidget>
#include <QMdiSubWindow>

#include "client/frame/FrameObjectName.h"
#include "client/tableviews/FrameResources.h"
#include "client/document/FrameTaskDocument.h"
#include "report/ui/CellPropertyGrid.h"
#include "report/ui/FoldTreeCtrl.h"

namespace {

// The dock is named by its pane id, the window inside it by controlId: pane 216 is dock "216"
// holding window "59649". Movable is granted to all of them; the two flags only add to it.
struct PaneLayout {
    const char* title;
    Qt::DockWidgetArea area;
    bool closable;
    bool floatable;
    int controlId;
};

// An id missing here cannot be created: GetPane then returns null even when asked to create. Panes
// 236 and 274 share control id 275, so that name does not tell their windows apart.
const std::map<int, PaneLayout>& FramePaneLayouts()
{
    static const std::map<int, PaneLayout> layouts = {
        {216, {"单位列表", Qt::LeftDockWidgetArea, false, false, 59649}},
        {217, {"单位树", Qt::LeftDockWidgetArea, false, false, 59650}},
        {221, {"审核信息(单击错误可定位出错单元格)", Qt::BottomDockWidgetArea, true, false, 59654}},
        {229, {"查询条件", Qt::RightDockWidgetArea, true, true, 59657}},
        {236, {"", Qt::LeftDockWidgetArea, true, true, 275}},
        {237, {"查询指标", Qt::RightDockWidgetArea, true, true, 59655}},
        {238, {"单元格属性", Qt::RightDockWidgetArea, true, true, 59658}},
        {274, {"结果目录", Qt::LeftDockWidgetArea, false, false, 275}},
    };
    return layouts;
}

}  // namespace

// ShowPane looks for a kept window before it asks a factory, so replacing the factory does not
// change a pane already filled.
void CMainFrame::SetPaneFactory(int paneId, PaneFactory factory)
{
    m_paneFactories[paneId] = std::move(factory);
}

void CMainFrame::SetInputFrameFactory(std::function<QWidget*()> factory)
{
    m_inputFrameFactory = std::move(factory);
}

// The object name is the only register of docks: a second request finds the same dock by it,
// hidden or not, and RestorePaneLayout turns it back into the pane id.
QDockWidget* CMainFrame::GetPane(int paneId, bool create)
{
    if (auto* dock = findChild<QDockWidget*>(FrameObjectName(paneId), Qt::FindDirectChildrenOnly))
        return dock;
    const auto layout = FramePaneLayouts().find(paneId);
    if (!create || layout == FramePaneLayouts().end())
        return nullptr;
    auto* dock = new QDockWidget(QString::fromUtf8(layout->second.title), this);
    dock->setObjectName(FrameObjectName(paneId));
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (layout->second.closable)
        features |= QDockWidget::DockWidgetClosable;
    if (layout->second.floatable)
        features |= QDockWidget::DockWidgetFloatable;
    dock->setFeatures(features);
    dock->setWindowIcon(PaneIcon(paneId));
    dock->resize(200, 120);
    addDockWidget(layout->second.area, dock);
    dock->hide();
    return dock;
}

// An empty dock is filled from the first source that applies: the kept window, the factory, or for
// 238 a built-in grid. If that gives no window, the dock is shown empty and the next call tries
// again.
void CMainFrame::ShowPane(int paneId)
{
    QDockWidget* dock = GetPane(paneId, true);
    if (dock == nullptr)
        return;
    if (dock->widget() == nullptr) {
        QWidget* window = nullptr;
        if (const auto kept = m_paneWindows.find(paneId); kept != m_paneWindows.end()) {
            window = kept->second;
        } else if (const auto factory = m_paneFactories.find(paneId);
                   factory != m_paneFactories.end() && factory->second) {
            window = factory->second();
            if (window != nullptr)
                m_paneWindows[paneId] = window;
        } else if (paneId == 238) {
            window = new CCellPropertyGrid;
            m_paneWindows[paneId] = window;
        }
        if (window != nullptr) {
            window->setObjectName(FrameObjectName(FramePaneLayouts().at(paneId).controlId));
            dock->setWidget(window);
        }
    } else if (paneId == 216 || paneId == 217) {
        (void)SendPaneMessage(paneId, 1127, 0, 0);
    }
    if (paneId == 238)
        UpdateCellPropertyPane(dock->widget());
    dock->show();
    dock->raise();
}

CFoldTreeCtrl* CMainFrame::GetFolderTree()
{
    QDockWidget* dock = GetPane(236);
    return dock != nullptr ? dynamic_cast<CFoldTreeCtrl*>(dock->widget()) : nullptr;
}

// Returns 0 without creating anything when the pane, its window or the CPaneMessageTarget
// interface is missing. A visible pane gets every message and its answer is returned. A hidden one
// gets only those with a nonzero lParam, and its answer is dropped: 1127 with 0, 0 does not reach
// it.
long CMainFrame::SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam)
{
    QDockWidget* dock = GetPane(paneId);
    QWidget* window = dock != nullptr ? dock->widget() : nullptr;
    auto* target = dynamic_cast<CPaneMessageTarget*>(window);
    if (target == nullptr)
        return 0;
    if (dock->isVisible())
        return target->OnPaneMessage(message, wParam, lParam);
    if (lParam != 0)
        (void)target->OnPaneMessage(message, wParam, lParam);
    return 0;
}

// Both panes are told, but only the answer of 216 is returned.
long CMainFrame::SendToUnitPanes(unsigned message, unsigned long wParam, long lParam)
{
    (void)SendPaneMessage(217, message, wParam, lParam);
    return SendPaneMessage(216, message, wParam, lParam);
}

// Takes ownership of the results, so the caller must not use or delete them afterwards.
void CMainFrame::ShowAuditMessages(std::vector<CAuditResult*> results)
{
    ShowPane(221);
    QDockWidget* dock = GetPane(221);
    if (auto* view = dock ? dynamic_cast<CCheckMsgView*>(dock->widget()) : nullptr) {
        view->ClearCellAuditFlags();
        view->ShowAuditResults(std::move(results));
    } else {
        // With no CCheckMsgView in the pane, nobody else would take the results, so they are
        // deleted here.
        for (CAuditResult* result : results)
            delete result;
    }
    if (CFrameTaskDocument* doc = Task())
        doc->UpdateAllViews(3);
}

void CMainFrame::CloseAuditPane()
{
    if (QDockWidget* dock = GetPane(221))
        dock->hide();
}

void CMainFrame::ClearAuditMessages()
{
    QDockWidget* dock = GetPane(221);
    if (auto* view = dock ? dynamic_cast<CCheckMsgView*>(dock->widget()) : nullptr) {
        view->ClearResults();
        view->clear();
    }
}

void CMainFrame::ShowCellPropertyPane()
{
    ShowPane(238);
}

// The grid changes only when the active document window is a CFrameChild and fills in the table,
// factory and query; otherwise it keeps its content.
void CMainFrame::UpdateCellPropertyPane(QWidget* window)
{
    auto* grid = dynamic_cast<CCellPropertyGrid*>(window);
    QMdiSubWindow* child = ActiveChild();
    auto* targets = child != nullptr ? dynamic_cast<CFrameChild*>(child->widget()) : nullptr;
    CTable* table = nullptr;
    ZelkorTable::DictionFactory* dictions = nullptr;
    int query = 0;
    if (grid != nullptr && targets != nullptr && targets->GetCellPropertyTable(table, dictions, query))
        grid->UpdatePropertyGridContent(table, dictions, query);
}

// The saved layout is used once: the flag and the bytes are reset even if restoreState fails. The
// loop runs with or without a layout and puts kept windows back into docks that have lost theirs.
void CMainFrame::RestorePaneLayout(QByteArray& layout, bool& kept)
{
    if (kept) {
        (void)restoreState(layout);
        kept = false;
        layout.clear();
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto window = m_paneWindows.find(dock->objectName().toInt());
        if (dock->widget() == nullptr && window != m_paneWindows.end())
            dock->setWidget(window->second);
    }
}

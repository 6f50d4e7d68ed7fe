// The document windows of the working modes: the data-entry window and the
// query windows. The frame's bars and panes follow the active document
// window: closing one, by its MDI close button or by its own close
// command, brings back the bars and panes of the window that becomes
// active (the one it was opened from, when that is still open), or those
// of task mode when none is left.
#include "client/frame/MainFrame.h"

#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "client/frame/FrameObjectName.h"
#include "client/document/FrameTaskDocument.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/QueryParam.h"

namespace {

// The working mode a document window's kind loads: 1 data entry, 4 query
// design, 5 query result (the client's and the query module's), 6 quick
// query; -1 for a window that keeps the frame's mode. A stand-in window is
// named by its template alone.
int WindowMode(const QMdiSubWindow* child)
{
    const QWidget* window = child != nullptr ? child->widget() : nullptr;
    if (window == nullptr)
        return -1;
    const QString name = window->objectName();
    if (name == QLatin1String("131"))
        return 1;
    if (name == QLatin1String("Query.509") || name == QLatin1String("509"))
        return 4;
    if (name == QLatin1String("448") || name == QLatin1String("Query.448"))
        return 5;
    if (name == QLatin1String("513"))
        return 6;
    return -1;
}

}  // namespace

QList<QMdiSubWindow*> CMainFrame::DocumentWindows() const
{
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* child : m_mdiArea->subWindowList())
        if (!child->isHidden())
            open.push_back(child);
    return open;
}

QStringList CMainFrame::VisiblePanes() const
{
    QStringList shown;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isVisible())
            shown << dock->objectName();
    return shown;
}

QMdiSubWindow* CMainFrame::AddDocumentWindow(QWidget* window)
{
    QMdiSubWindow* previous = ActiveChild();
    // A window shows its panes as it is shown, before the frame switches to
    // its mode.
    m_panesBeforeWindow = VisiblePanes();
    m_bPanesNoted = true;
    QMdiSubWindow* child = m_mdiArea->addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    // After the area's own filter: the activation it hands on when the
    // window hides is corrected here.
    child->installEventFilter(this);
    m_returnFrames.erase(std::remove_if(m_returnFrames.begin(), m_returnFrames.end(),
                                        [](const auto& entry) { return entry.first.isNull(); }),
                         m_returnFrames.end());
    m_returnFrames.emplace_back(child, previous);
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    FollowActiveWindow();
    m_bPanesNoted = false;
    return child;
}

bool CMainFrame::CreateInputFrame()
{
    QWidget* frame = m_inputFrameFactory ? m_inputFrameFactory() : new QWidget;
    if (frame == nullptr)
        return false;
    frame->setObjectName(QStringLiteral("131"));
    (void)AddDocumentWindow(frame);
    QDockWidget* list = GetPane(216, true);
    QDockWidget* tree = GetPane(217, true);
    ShowPane(217);
    ShowPane(216);
    tabifyDockWidget(list, tree);
    list->raise();
    return true;
}

void CMainFrame::OnDataEntry()
{
    CFrameTaskDocument* doc = Task();
    if (doc == nullptr || !doc->EnterDataMode())
        return;
    doc->ClearCurrentTable();
    LoadCommandBars(1);
    (void)CreateInputFrame();
    SetMoneyUnit(doc->GetBaseUnit());
    doc->UpdateAllViews(1);
    UpdateFrameTitle();
}

void CMainFrame::CloseTaskWindows()
{
    QMdiSubWindow* active = ActiveChild();
    if (active != nullptr)
        active->close();
    FollowActiveWindow();
    m_bFullScreen = 0;
    UpdateFrameTitle();
}

void CMainFrame::FollowActiveWindow()
{
    if (m_bFollowing)
        return;
    m_bFollowing = true;
    QMdiSubWindow* child = ActiveChild();
    if (child == nullptr) {
        ReturnToTaskMode();
    } else {
        if (m_pMenuChild != child && !m_pMenuChild.isNull())
            if (auto* left = dynamic_cast<CFrameChild*>(m_pMenuChild->widget()))
                left->OnUpdateFrameMenu(false);
        const bool told = m_pMenuChild == child;
        m_pMenuChild = child;
        const int mode = WindowMode(child);
        // The last design window went while another window stays active.
        if (mode != 4)
            (void)ReopenTaskDatabase();
        if (mode >= 0 && mode != m_nFrameMode) {
            // LoadCommandBars tells the window.
            SwitchMode(mode);
        } else if (!told) {
            if (auto* targets = dynamic_cast<CFrameChild*>(child->widget())) {
                targets->OnUpdateFrameMenu(true);
                DropStaleMenus();
                m_router->BindAll(this);
                m_router->UpdateAll();
            }
        }
        UpdateFrameTitle();
    }
    m_bFollowing = false;
}

void CMainFrame::SwitchMode(int mode)
{
    // The panes of the mode that is left, for its return: those it showed
    // before a new window put up its own.
    ModePanes& left = m_modePanes[m_nFrameMode];
    left.layout = saveState();
    left.shown = m_bPanesNoted ? m_panesBeforeWindow : VisiblePanes();
    m_bPanesNoted = false;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        dock->hide();
    CFrameTaskDocument* doc = Task();
    if (mode == 1 && doc != nullptr) {
        ReopenTaskDatabase();
        doc->SetMode(1);
        doc->UpdateAllViews(1);
    }
    // The layout goes back before the mode's bars are made: the saved state
    // knows the bars of the window as it was left (a design window's own
    // bars hidden while its run's result was active), not as they are now.
    const auto kept = m_modePanes.find(mode);
    if (kept != m_modePanes.end()) {
        bool restore = true;
        const QStringList shown = kept->second.shown;
        RestorePaneLayout(kept->second.layout, restore);
        m_modePanes.erase(kept);
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            dock->setVisible(shown.contains(dock->objectName()));
        LoadCommandBars(mode);
    } else {
        LoadCommandBars(mode);
        if (mode == 1) {
            ShowPane(217);
            ShowPane(216);
            if (QDockWidget* list = GetPane(216))
                list->raise();
        } else if (mode == 4) {
            ShowConditionPane();
        } else if (mode == 6) {
            ShowConditionPane();
            ShowQueryIndicatorPane();
        }
    }
}

void CMainFrame::ReturnToTaskMode()
{
    m_paneWindows.clear();
    m_modePanes.clear();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // At once: a pane's window writes what it holds as it goes (the
        // condition library), which the task's close relies on.
        removeDockWidget(dock);
        delete dock;
    }
    m_pMenuChild = nullptr;
    CreateMainToolBar();
    LoadMenuBar(127);
    m_nFrameMode = 0;
    ReopenTaskDatabase();
    if (CFrameTaskDocument* doc = Task()) {
        doc->SetMode(2);
        doc->ClearTableData();
    }
    UpdateFrameTitle();
}

bool CMainFrame::ReopenTaskDatabase()
{
    if (!m_bTaskDatabaseClosed)
        return false;
    for (QMdiSubWindow* child : DocumentWindows())
        if (WindowMode(child) == 4)
            return false;
    m_bTaskDatabaseClosed = false;
    if (CFrameTaskDocument* doc = Task())
        (void)doc->ReopenDatabase();
    return true;
}

bool CMainFrame::PrepareForQuery()
{
    if (CFrameTaskDocument* doc = Task()) {
        const QString folder = QString::fromStdString(doc->GetTaskFolder());
        for (const char* sub : {"查询", "查询/模板", "查询/条件", "查询/结果"})
            (void)QDir().mkpath(folder + '/' + QString::fromUtf8(sub));
    }
    // The panes of the window it comes from are kept when the query
    // window's mode is loaded (SwitchMode).
    return true;
}

bool CMainFrame::RestoreFromQuery()
{
    // The window that closed handed the activation back to the one it was
    // opened from (AddDocumentWindow); the bars and panes follow it, or task
    // mode when no window is left.
    FollowActiveWindow();
    return true;
}

QMdiSubWindow* CMainFrame::OpenQueryWindow(unsigned command, unsigned templateId)
{
    CFrameTaskDocument* doc = Task();
    CQueryWindowRequest request;
    request.command = command;
    request.templateId = templateId;
    if (doc != nullptr && templateId == 509) {
        request.taskPath = doc->GetTaskFilePath();
        request.database = doc->GetDatabaseName();
        if (!doc->CloseDatabase())
            return nullptr;
        m_bTaskDatabaseClosed = true;
    }
    QWidget* window = nullptr;
    if (m_services.openQueryWindow) {
        window = m_services.openQueryWindow(request);
    } else {
        window = new QWidget;
        window->setObjectName(FrameObjectName(templateId));
    }
    if (window == nullptr) {
        // No window holds the task's files: data entry keeps its database.
        ReopenTaskDatabase();
        return nullptr;
    }
    return AddDocumentWindow(window);
}

void CMainFrame::SetQueryResultFactory(std::function<QWidget*()> factory)
{
    m_queryResultFactory = std::move(factory);
}

void CMainFrame::SetRunResultFactory(std::function<QWidget*()> factory)
{
    m_runResultFactory = std::move(factory);
}

void CMainFrame::SetQuickQueryFactory(std::function<QWidget*()> factory)
{
    m_quickQueryFactory = std::move(factory);
}

QMdiSubWindow* CMainFrame::OpenQueryResultFrame(unsigned command)
{
    if (!m_pQueryResultFrame.isNull() && !m_pQueryResultFrame->isHidden()) {
        m_mdiArea->setActiveSubWindow(m_pQueryResultFrame);
        FollowActiveWindow();
        return m_pQueryResultFrame;
    }
    if (!m_queryResultFactory)
        return OpenQueryWindow(command, 448);
    QWidget* window = m_queryResultFactory();
    if (window == nullptr)
        return nullptr;
    return AddDocumentWindow(window);
}

void CMainFrame::OnQueryWindow(unsigned command)
{
    if (Task() == nullptr)
        return;
    m_pReturnFrame = ActiveChild();
    (void)PrepareForQuery();
    if (command == 40441) {
        m_pQueryResultFrame = OpenQueryResultFrame(command);
    } else {
        QMdiSubWindow* child = OpenQueryWindow(command, 509);
        (command == 40440 ? m_pTemplateQueryFrame : command == 40572 ? m_pHoriQueryFrame : m_pVertQueryFrame) = child;
    }
    UpdateFrameTitle();
}

void CMainFrame::ShowConditionPane()
{
    // Only with its window: the conditions pane has no stand-in of its own.
    if (m_paneFactories.count(229) != 0)
        ShowPane(229);
}

void CMainFrame::ShowQueryIndicatorPane()
{
    // The task's indicators under the conditions, for the quick query's
    // design.
    if (m_paneFactories.count(237) == 0)
        return;
    ShowPane(237);
    QDockWidget* conditions = GetPane(229);
    QDockWidget* indicators = GetPane(237);
    if (conditions != nullptr && indicators != nullptr && conditions->isVisible())
        splitDockWidget(conditions, indicators, Qt::Vertical);
}

void CMainFrame::OnQueryResultWindow()
{
    m_pReturnFrame = ActiveChild();
    (void)PrepareForQuery();
    m_pQueryResultFrame = OpenQueryResultFrame(1124);
    if (!m_pQueryResultFrame.isNull()) {
        ShowPane(274);
        UpdateFrameTitle();
    }
}

void CMainFrame::OnQuickQuery()
{
    CFrameTaskDocument* doc = Task();
    if (doc == nullptr || !doc->EnterDataMode())
        return;
    m_pReturnFrame = ActiveChild();
    if (!m_quickQueryFactory) {
        m_pQuickResultFrame = OpenQueryWindow(40511, 513);
    } else {
        // A window that could not be made has said why.
        QWidget* window = m_quickQueryFactory();
        if (window == nullptr)
            return;
        m_pQuickResultFrame = AddDocumentWindow(window);
    }
    UpdateFrameTitle();
}

long CMainFrame::SendMessage(unsigned message, unsigned long /*wParam*/, long /*lParam*/)
{
    if (message != Query::IQueryHost::WM_QUERY_RESULT || Task() == nullptr)
        return 0;
    // The run's result window; its document takes the run's tables.
    QWidget* window = m_runResultFactory ? m_runResultFactory() : nullptr;
    QMdiSubWindow* child = window != nullptr ? AddDocumentWindow(window) : OpenQueryWindow(message, 448);
    if (child == nullptr)
        return 0;
    UpdateFrameTitle();
    return 1;
}

Query::CQueryDoc* CMainFrame::GetActiveQueryDocument()
{
    QMdiSubWindow* child = ActiveChild();
    auto* targets = child != nullptr ? dynamic_cast<CFrameChild*>(child->widget()) : nullptr;
    return targets != nullptr ? targets->GetQueryDocument() : nullptr;
}

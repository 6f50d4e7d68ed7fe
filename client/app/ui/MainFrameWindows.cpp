// The document windows of the working modes: the data-entry window and the
// query windows, with the way back to the window a query came from.
#include "client/app/ui/MainFrame.h"

#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/app/ui/FrameObjectName.h"
#include "client/app/doc/FrameTaskDocument.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/QueryParam.h"

bool CMainFrame::CreateInputFrame()
{
    // Without a factory a blank widget stands in; a factory that returns null ends the call before
    // any window or pane is touched.
    QWidget* frame = m_inputFrameFactory ? m_inputFrameFactory() : new QWidget;
    if (frame == nullptr)
        return false;
    // RestoreFromQuery knows the data-entry window by this name and picks its bars and document
    // mode from it.
    frame->setObjectName(QStringLiteral("131"));
    QMdiSubWindow* child = m_mdiArea->addSubWindow(frame);
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    QDockWidget* list = GetPane(216, true);
    QDockWidget* tree = GetPane(217, true);
    ShowPane(217);
    ShowPane(216);
    tabifyDockWidget(list, tree);
    // tabifyDockWidget lays the second dock over the first, so pane 216 has to be raised to be the
    // front tab.
    list->raise();
    return true;
}

void CMainFrame::OnDataEntry()
{
    CFrameTaskDocument* doc = Task();
    // A document that refuses data mode leaves the windows, bars and current table as they were.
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
    // close() may only hide a sub-window, and a QPointer turns null only on destruction, so the
    // pointer to the window being closed is cleared by hand. Pointers to other windows stay.
    for (QPointer<QMdiSubWindow>* kept : {&m_pTemplateQueryFrame, &m_pVertQueryFrame, &m_pHoriQueryFrame,
                                          &m_pQueryResultFrame}) {
        if (active != nullptr && kept->data() == active)
            *kept = nullptr;
    }
    if (active != nullptr)
        active->close();
    // Asked again after the close: panes and bars are torn down only when no document window is
    // active any more, so one that refuses to close keeps its panes.
    if (ActiveChild() == nullptr) {
        // Deleting a dock deletes the widget inside it, so the map drops its entries before the
        // docks go.
        m_paneWindows.clear();
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            removeDockWidget(dock);
            delete dock;
        }
        CreateMainToolBar();
        LoadMenuBar(127);
    }
    m_bFullScreen = 0;
    m_nFrameMode = 0;
    if (CFrameTaskDocument* doc = Task()) {
        doc->SetMode(2);
        doc->ClearTableData();
    }
    UpdateFrameTitle();
}

// Makes the task's query folders and, when there is a window to return to, stores the layout and
// pane windows for the way back. Callers must set m_pReturnFrame first; while it is null nothing
// is stored.
bool CMainFrame::PrepareForQuery()
{
    if (CFrameTaskDocument* doc = Task()) {
        const QString folder = QString::fromStdString(doc->GetTaskFolder());
        // mkpath creates missing parents and accepts folders that already exist, so this can run
        // before each query.
        for (const char* sub : {"查询", "查询/模板", "查询/条件", "查询/结果"})
            (void)QDir().mkpath(folder + '/' + QString::fromUtf8(sub));
    }
    if (!m_pReturnFrame.isNull()) {
        // Saved before the docks are hidden, since the state also records which of them are
        // visible.
        m_queryLayout = saveState();
        m_hasQueryLayout = true;
        for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            dock->hide();
        m_savedPaneWindows = m_paneWindows;
    }
    return true;
}

// Goes back to the window the query was started from: its bars first, then the stored pane layout,
// then the window itself. With no such window, or one destroyed meanwhile, only the frame mode
// changes to 4 and the result is still true.
bool CMainFrame::RestoreFromQuery()
{
    if (m_pReturnFrame.isNull()) {
        m_nFrameMode = 4;
        return true;
    }
    // The data-entry window gets bars 1 and puts the document back into mode 1; a different window
    // gets bars 4 and the document is left alone.
    if (m_pReturnFrame->widget() != nullptr && m_pReturnFrame->widget()->objectName() == QStringLiteral("131")) {
        LoadCommandBars(1);
        if (CFrameTaskDocument* doc = Task()) {
            doc->SetMode(1);
            doc->UpdateAllViews(1);
        }
    } else {
        LoadCommandBars(4);
    }
    RestorePaneLayout(m_queryLayout, m_hasQueryLayout);
    m_pReturnFrame->hide();
    m_pReturnFrame->showMaximized();
    m_mdiArea->setActiveSubWindow(m_pReturnFrame);
    UpdateFrameTitle();
    return true;
}

QMdiSubWindow* CMainFrame::OpenQueryWindow(unsigned command, unsigned templateId)
{
    CFrameTaskDocument* doc = Task();
    CQueryWindowRequest request;
    request.command = command;
    request.templateId = templateId;
    // Template 509 hands the task's database over to the query: its path and name go into the
    // request, then the document must close it. If that fails no window is opened. Other
    // templates, such as 513, leave the database open and the two fields unset.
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
        // With no service to open windows, a blank widget named after the template takes the
        // place.
        window = new QWidget;
        window->setObjectName(FrameObjectName(templateId));
    }
    if (window == nullptr)
        return nullptr;
    QMdiSubWindow* child = m_mdiArea->addSubWindow(window);
    child->hide();
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    return child;
}

void CMainFrame::SetQueryResultFactory(std::function<QWidget*()> factory)
{
    m_queryResultFactory = std::move(factory);
}

QMdiSubWindow* CMainFrame::OpenQueryResultFrame(unsigned command)
{
    // An existing result window is brought forward instead of a second one being opened.
    if (!m_pQueryResultFrame.isNull()) {
        m_pQueryResultFrame->showMaximized();
        m_mdiArea->setActiveSubWindow(m_pQueryResultFrame);
        return m_pQueryResultFrame;
    }
    if (!m_queryResultFactory)
        return OpenQueryWindow(command, 448);
    QWidget* window = m_queryResultFactory();
    if (window == nullptr)
        return nullptr;
    QMdiSubWindow* child = m_mdiArea->addSubWindow(window);
    // Destroying the window on close turns the QPointer to it null, so the next call builds a new
    // one rather than showing a closed one.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->hide();
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    return child;
}

void CMainFrame::OnQueryWindow(unsigned command)
{
    if (Task() == nullptr)
        return;
    if (command == 40441) {
        // The result window's own menus (the query module loads them).
        m_pQueryResultFrame = OpenQueryResultFrame(command);
        if (!m_pQueryResultFrame.isNull())
            LoadCommandBars(5);
    } else {
        // Must be read before OpenQueryWindow, which makes the new window the active one, and
        // before PrepareForQuery, which tests it.
        m_pReturnFrame = ActiveChild();
        (void)PrepareForQuery();
        // The result is stored by command: 40440 in the template slot, 40572 in the horizontal
        // one, any other, such as 40574, in the vertical one. A failed open stores null there and
        // leaves the bars unchanged.
        QMdiSubWindow* child = OpenQueryWindow(command, 509);
        (command == 40440 ? m_pTemplateQueryFrame : command == 40572 ? m_pHoriQueryFrame : m_pVertQueryFrame) = child;
        if (child != nullptr) {
            LoadCommandBars(4);
            ShowConditionPane();
        }
    }
    UpdateFrameTitle();
}

void CMainFrame::ShowConditionPane()
{
    // Only with its window: the conditions pane has no stand-in of its own.
    if (m_paneFactories.count(229) != 0)
        ShowPane(229);
}

void CMainFrame::OnQueryResultWindow()
{
    // Same order as for a query window: remember the active window, store the layout, then open.
    m_pReturnFrame = ActiveChild();
    (void)PrepareForQuery();
    m_pQueryResultFrame = OpenQueryResultFrame(1124);
    if (!m_pQueryResultFrame.isNull()) {
        LoadCommandBars(5);
        ShowPane(274);
        UpdateFrameTitle();
    }
}

void CMainFrame::OnQuickQuery()
{
    CFrameTaskDocument* doc = Task();
    if (doc == nullptr || !doc->EnterDataMode())
        return;
    // Neither the return window nor the stored layout is touched here, so a quick query doesn't
    // alter where RestoreFromQuery leads.
    m_pQuickResultFrame = OpenQueryWindow(40511, 513);
    if (!m_pQuickResultFrame.isNull()) {
        LoadCommandBars(6);
        ShowConditionPane();
    }
    UpdateFrameTitle();
}

// Tells the window losing the frame menu before the one gaining it, and does nothing when the
// window is unchanged. A window destroyed meanwhile has left a null QPointer and is not told.
// Commands are bound again after the new window's update, and only if its widget is a CFrameChild.
void CMainFrame::NotifyFrameMenu(QMdiSubWindow* active)
{
    if (m_pMenuChild == active)
        return;
    if (!m_pMenuChild.isNull())
        if (auto* left = dynamic_cast<CFrameChild*>(m_pMenuChild->widget()))
            left->OnUpdateFrameMenu(false);
    m_pMenuChild = active;
    if (active != nullptr)
        if (auto* targets = dynamic_cast<CFrameChild*>(active->widget())) {
            targets->OnUpdateFrameMenu(true);
            m_router->BindAll(this);
        }
}

// Answers 1 only when the result window was opened; another message, no task or a failed open
// gives 0. The message number itself is passed on as the request's command, the value
// OpenModuleQueryWindow tests for a result window.
long CMainFrame::SendMessage(unsigned message, unsigned long /*wParam*/, long /*lParam*/)
{
    if (message != Query::IQueryHost::WM_QUERY_RESULT || Task() == nullptr)
        return 0;
    // The query module's own result window (its run fills it), not the
    // client's of 40441.
    QMdiSubWindow* child = OpenQueryWindow(message, 448);
    if (child == nullptr)
        return 0;
    LoadCommandBars(5);
    UpdateFrameTitle();
    return 1;
}

Query::CQueryDoc* CMainFrame::GetActiveQueryDocument()
{
    // Null when no window is active, when its widget is no CFrameChild, or when that widget has no
    // query document.
    QMdiSubWindow* child = ActiveChild();
    auto* targets = child != nullptr ? dynamic_cast<CFrameChild*>(child->widget()) : nullptr;
    return targets != nullptr ? targets->GetQueryDocument() : nullptr;
}

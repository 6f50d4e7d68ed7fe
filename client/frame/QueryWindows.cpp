/*
 * Registers the factories from which the main frame makes its query windows and panes, and
 * installs the print, report and pivot commands that go with them. The factories run later, on
 * demand, and reach the open document through the task callback, so they must cope with there
 * being none. Commands and messages that concern the current query find their window through
 * ActiveDocumentWindow, which is evaluated anew for each request.
 */
#include "client/frame/QueryWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/analysis/results/ConditionWnd.h"
#include "client/analysis/pivot/DlgAdvAnalysis.h"
#include "client/analysis/report/MakeReport.h"
#include "client/analysis/pivot/Pivot.h"
#include "client/analysis/printing/PrintDirectView.h"
#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/printing/StrArrayPrinter.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickQueryChildFrame.h"
#include "client/analysis/results/ResultsTree.h"
#include "client/analysis/printing/ClientPrintDesigner.h"
#include "client/analysis/printing/PrintSetHelper.h"
#include "client/analysis/printing/TablePrintPropertySheet.h"
#include "client/frame/MainFrame.h"
#include "platform/ui/qt/CommandRouter.h"

namespace Quarne {

namespace {

// Returns the widget inside the MDI child, not the QMdiSubWindow around it, since the callers cast
// it to a frame class. A null frame or an area without children gives null.
QWidget* ActiveDocumentWindow(CMainFrame* frame)
{
    QMdiSubWindow* child = frame != nullptr ? frame->GetMdiArea()->activeSubWindow() : nullptr;
    // While a pane or a dialog has the focus the area has no active window:
    // its current one is the window the panes serve.
    if (child == nullptr && frame != nullptr)
        child = frame->GetMdiArea()->currentSubWindow();
    // The current subwindow may be a hidden one; it counts as no window, so commands do not reach
    // something the user cannot see.
    if (child != nullptr && child->isHidden())
        return nullptr;
    return child != nullptr ? child->widget() : nullptr;
}

CQuickQueryChildFrame* ActiveQuickQueryFrame(CMainFrame* frame)
{
    // dynamic_cast passes null through and gives null for a window of another class, so one test
    // at the caller covers both cases.
    return dynamic_cast<CQuickQueryChildFrame*>(ActiveDocumentWindow(frame));
}

}  // namespace

CQueryChildFrame* ActiveQueryFrame(CMainFrame* frame)
{
    return dynamic_cast<CQueryChildFrame*>(ActiveDocumentWindow(frame));
}

void CFrameDesignQueryHost::SendCommand(unsigned id)
{
    if (m_pFrame != nullptr)
        (void)m_pFrame->GetRouter().Execute(id, CommandSource::Code);
}

long CFrameDesignQueryHost::SendToActiveChild(unsigned message, unsigned long wParam, long lParam)
{
    // Looked up for each message, so it goes to whichever result window is active now. The 0
    // returned without one looks the same as a 0 from the window's own handler.
    CQueryChildFrame* child = ActiveQueryFrame(m_pFrame);
    return child != nullptr ? child->OnMessage(message, wParam, lParam) : 0;
}

CFoldTreeCtrl* CFrameDesignQueryHost::GetFolderTree()
{
    return m_pFrame != nullptr ? m_pFrame->GetFolderTree() : nullptr;
}

void InstallQueryResultWindow(CMainFrame& frame, std::function<CQuorbinDoc*()> task)
{
    // The lambdas below outlive this call, so they capture this pointer and a copy of task by
    // value.
    CMainFrame* main = &frame;
    frame.SetQueryResultFactory([task]() -> QWidget* {
        // Calling an empty std::function would throw, hence the test; without a document no window
        // is made.
        CQuorbinDoc* doc = task ? task() : nullptr;
        return doc != nullptr ? new CQueryChildFrame(doc) : nullptr;
    });
    frame.SetRunResultFactory([task]() -> QWidget* {
        CQuorbinDoc* doc = task ? task() : nullptr;
        if (doc == nullptr)
            return nullptr;
        // Differs from the factory above only in AcceptRunResults, which is called before the main
        // frame receives the window.
        auto* window = new CQueryChildFrame(doc);
        window->AcceptRunResults();
        return window;
    });
    frame.SetQuickQueryFactory([task]() -> QWidget* { return CQuickQueryChildFrame::Create(task ? task() : nullptr); });
    // The tree gets a lookup instead of a fixed window, because the active result window can
    // change while the pane exists.
    frame.SetPaneFactory(274, [main] { return new CResultsTree([main] { return ActiveQueryFrame(main); }); });
    frame.SetPaneFactory(236, [main] { return new CTemplateTreeStandIn([main] { return ActiveQueryFrame(main); }); });
    // This pane is given the task callback itself, whereas pane 237 below is given the document
    // that is open when the pane is made.
    frame.SetPaneFactory(229, [task]() -> QWidget* { return CConditionWnd::Create(task); });
    frame.SetPaneFactory(237, [task, main]() -> QWidget* {
        auto* view = new CQueryPaneTreeView(task ? task() : nullptr);
        view->OnInitialUpdate();
        // A node double-clicked here goes to the design of the active quick
        // query only; another active window takes nothing.
        view->GetTree()->SetNodeHandler([main](ITreeNodeBuilder::Node* node) {
            if (CQuickQueryChildFrame* quick = ActiveQuickQueryFrame(main))
                quick->AddNode(node);
        });
        return view;
    });
    // The table windows' page setup and the data-entry window's print
    // options live here too.
    InstallTablePrintDialogs();
    InstallPivotCommands();
    InstallReportCommands();
    InstallAdvAnalysisCommand();
    InstallPrintSets();
    InstallPrintDesigner();
    // The designer runs in the frame's preview mode while the frame lives.
    SetPrintPreviewModeHost(&frame);
    // Clears the host pointer when the frame is destroyed, so that no preview reaches a dead
    // frame. The lambda captures nothing, as the frame's own part is already gone when destroyed
    // is emitted.
    QObject::connect(&frame, &QObject::destroyed, [] { SetPrintPreviewModeHost(nullptr); });
    InstallTextPrinting();
    InstallDirectPrint();
}

}  // namespace Quarne

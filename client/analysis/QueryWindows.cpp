/*
 * Registers factories with the main frame, which build the query windows when they are called
 * rather than here.
 */
#include "client/analysis/QueryWindows.h"

#include "client/analysis/QueryChildFrame.h"
#include "client/analysis/ResultsTree.h"
#include "client/app/ui/MainFrame.h"

namespace Quarne {

void InstallQueryResultWindow(CMainFrame& frame, std::function<CQuorbinDoc*()> task)
{
    CMainFrame* main = &frame;
    // The task function is asked at every call, so the window gets the document current then; an
    // empty function or a null document yields no window.
    frame.SetQueryResultFactory([task]() -> QWidget* {
        CQuorbinDoc* doc = task ? task() : nullptr;
        return doc != nullptr ? new CQueryChildFrame(doc) : nullptr;
    });
    frame.SetPaneFactory(274, [main] { return new CResultsTree([main] { return ActiveQueryFrame(main); }); });
    frame.SetPaneFactory(236, [main] { return new CTemplateTreeStandIn([main] { return ActiveQueryFrame(main); }); });
}

}  // namespace Quarne

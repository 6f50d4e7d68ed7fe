#pragma once

// Puts the client's query windows into the main frame: the result window
// that 40441 and 1124 open, pane 274 with the results tree, pane 236 with
// the template tree through which designs run for now, and pane 229 with
// the task's named query conditions.

#include <functional>

#include "client/analysis/results/DesignQueryDoc.h"

class CMainFrame;
class CQuorbinDoc;

namespace Quarne {

class CQueryChildFrame;

void InstallQueryResultWindow(CMainFrame& frame, std::function<CQuorbinDoc*()> task);

// The result window of the main frame's active document window, or null.
CQueryChildFrame* ActiveQueryFrame(CMainFrame* frame);

// The main frame as a template document sees it: commands go through the
// frame's router, messages to the active result window.
class CFrameDesignQueryHost : public CDesignQueryHost {
public:
    explicit CFrameDesignQueryHost(CMainFrame* frame) : m_pFrame(frame) {}
    void SendCommand(unsigned id) override;
    long SendToActiveChild(unsigned message, unsigned long wParam, long lParam) override;
    CFoldTreeCtrl* GetFolderTree() override;

private:
    CMainFrame* m_pFrame;
};

}  // namespace Quarne

#pragma once

// Puts the client's query result window into the main frame: the window
// that 40441 and 1124 open, pane 274 with the results tree and pane 236
// with the template tree through which designs run for now.

#include <functional>

class CMainFrame;
class CQuorbinDoc;

namespace Quarne {

void InstallQueryResultWindow(CMainFrame& frame, std::function<CQuorbinDoc*()> task);

}  // namespace Quarne

#pragma once

// The task commands that open a window of the table views: so far command
// 40791 "系统选项", dialog 294 over the task options. The task document's
// command table lists it with its update rule; InstallTableViewCommands
// gives it the handler, once, when the program starts.

class CQuorbinDoc;

namespace Quarne {

void InstallTableViewCommands();

// The dialog over the document's options; on OK the document takes them.
void OnTaskOptions(CQuorbinDoc& document);

}  // namespace Quarne

#pragma once

// The task's database commands that open a dialog or wizard of the
// database tools: database management, the split, merge and receive
// wizards, the reorganisation and the two extractions. Each runs its window
// and leaves the rest to the task document. The document's command table
// lists them with their update rules; Install gives it their handlers, once,
// when the program starts. The extraction window is a stand-in:
// its commands are offered only while a runner answers it.

class CQuorbinDoc;

namespace DatabaseCommands {

void Install();

// Commands 33653 and 40531.
void OnDatabaseManage(CQuorbinDoc& document);
void OnSplitDatabase(CQuorbinDoc& document);
// Commands 40530, 33646, 33652, 40564 and 40569.
void OnMergeDatabases(CQuorbinDoc& document);
void OnReceiveData(CQuorbinDoc& document);
void OnReorganiseDatabase(CQuorbinDoc& document);
void OnExtractCoverData(CQuorbinDoc& document);
void OnExtractCrossTask(CQuorbinDoc& document);

}  // namespace DatabaseCommands

#pragma once

// The task commands whose work starts in a window of a room above the task
// document: a unit dialog, a database wizard, the options dialog. The
// document's command table (QuorbinDocFrameCommands.cpp) lists them with
// their update rules like every other task command; the room that owns the
// window gives the handler when the program starts (UnitCommands::Install,
// DatabaseCommands::Install, Quarne::InstallTableViewCommands,
// RemoteTransferCommand::Install, called by
// CQuorbinApp::InitInstance). A command whose room gave no handler, or whose handler says it
// cannot run now (its window still a stand-in nobody answers), is greyed,
// so that no enabled item does nothing.

#include <functional>

class CQuorbinDoc;

class CTaskWindowCommands {
public:
    using Handler = std::function<void(CQuorbinDoc& document, unsigned id)>;
    using Available = std::function<bool()>;

    // Replaces the command's handler; without an availability test it can
    // always run.
    static void Set(unsigned id, Handler handler, Available available = {});
    static void Remove(unsigned id);
    static bool IsAvailable(unsigned id);
    // False when no room handles the command.
    static bool Run(CQuorbinDoc& document, unsigned id);
};

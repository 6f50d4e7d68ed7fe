#pragma once

// The task command 40591 "远程传输(&T)": it starts the modem transfer program
// `zandrel`, which the build writes into the program folder, as a program of
// its own. The command is offered only while that program is there as an
// executable file, so that no enabled item does nothing. Install gives the
// task document's command table its handler, once, when the program starts.

#include <string>

namespace RemoteTransferCommand {

// With the folder of the running executable.
void Install();
// With another folder; tests point it at a folder of their own.
void Install(const std::string& programFolder);

// The path of the transfer program in the folder.
std::string ProgramPath(const std::string& programFolder);
// True when that path is a regular file (links followed) we may execute.
bool CanStart(const std::string& programFolder);
// Starts the program without arguments, the folder as its working folder,
// without a shell; false when it could not be started.
bool Start(const std::string& programFolder);

}  // namespace RemoteTransferCommand

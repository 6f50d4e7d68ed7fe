#include "client/exchange/RemoteTransferCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "client/document/TaskWindowCommands.h"
#include "platform/fs/SettingsFolder.h"

namespace RemoteTransferCommand {

namespace {

constexpr unsigned kRemoteTransfer = 40591;

}  // namespace

std::string ProgramPath(const std::string& programFolder)
{
    return programFolder + "/zandrel";
}

bool CanStart(const std::string& programFolder)
{
    if (programFolder.empty())
        return false;
    const std::string path = ProgramPath(programFolder);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Start(const std::string& programFolder)
{
    const QString folder = QString::fromStdString(programFolder);
    return QProcess::startDetached(QString::fromStdString(ProgramPath(programFolder)), QStringList(), folder);
}

void Install()
{
    Install(Path::ProgramFolder());
}

void Install(const std::string& programFolder)
{
    // Whether the program started is not reported: the transfer program
    // shows its own window, or nothing happens, as with any program started
    // from the desktop.
    CTaskWindowCommands::Set(
        kRemoteTransfer, [programFolder](CQuorbinDoc&, unsigned) { (void)Start(programFolder); },
        [programFolder] { return CanStart(programFolder); });
}

}  // namespace RemoteTransferCommand

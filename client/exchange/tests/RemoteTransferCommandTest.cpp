/*
 * Installs the transfer command for one folder and then changes what lies at the program's path,
 * asking after each change whether the command is enabled. The handler is installed once, so it
 * must look at the folder anew on each update.
 */
#include "client/exchange/RemoteTransferCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "client/document/TaskWindowCommands.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "client/exchange/tests/ExchangeTestApp.h"
#include "platform/testsupport/TestSupport.h"

namespace {

constexpr unsigned kRemoteTransfer = 40591;

// Sets the mode with chmod, so the umask has no say in it. The stream is a temporary and closes at
// the end of its statement, before the script can be started.
void WriteProgram(const std::string& path, mode_t mode)
{
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

}  // namespace

// 远程传输 is offered only while the program folder holds an executable
// `zandrel`, and then starts it.
TEST(RemoteTransferCommand, IsEnabledOnlyWithAnExecutableTransferProgram)
{
    ExchangeTestApp();
    DocTest::CommandTask task;
    ZkTest::TempDir folder;
    const std::string program = RemoteTransferCommand::ProgramPath(folder.path.string());
    RemoteTransferCommand::Install(folder.path.string());

    EXPECT_FALSE(task.Update(kRemoteTransfer).enabled) << "no program";
    EXPECT_FALSE(RemoteTransferCommand::Start(folder.path.string()));

    WriteProgram(program, 0644);
    EXPECT_FALSE(task.Update(kRemoteTransfer).enabled) << "not executable";

    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    EXPECT_TRUE(task.Update(kRemoteTransfer).enabled);
    EXPECT_TRUE(RemoteTransferCommand::Start(folder.path.string()));
    EXPECT_TRUE(task.Run(kRemoteTransfer));

    std::filesystem::remove(program);
    // A folder normally carries execute bits too, so testing the permission alone would enable the
    // command here.
    std::filesystem::create_directory(program);
    EXPECT_FALSE(task.Update(kRemoteTransfer).enabled) << "a folder of that name";

    EXPECT_FALSE(RemoteTransferCommand::CanStart(""));
    // Handlers are registered with CTaskWindowCommands and not with this task, so the test takes
    // its own out again.
    CTaskWindowCommands::Remove(kRemoteTransfer);
    EXPECT_FALSE(task.Update(kRemoteTransfer).enabled) << "no handler";
}

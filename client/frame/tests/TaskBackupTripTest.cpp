// Whole task folders in archives: 备份任务 → 恢复任务, the demo task folder
// packed by the task manager's backup (CZipUtil naming the task folder for
// its links) and restored by RestoreTaskBackup into an empty folder; and a
// task-parameter package installed over a second task. Every file arrives
// byte-equal.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/TaskUnpack.h"
#include "client/exchange/ZipUtil.h"
#include "client/frame/tests/TripCompare.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

// The relative names of every file and folder below the folder.
std::set<std::string> NamesBelow(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

}  // namespace

TEST(TaskBackupTrip, TheRestoredTaskHoldsEveryFileByteEqual)
{
    DocTest::DemoFolder demo;
    ZkTest::TempDir out;
    const fs::path task = demo.dir;
    // A link to another file of the folder travels as that file; a link to
    // a file outside the folder stays out.
    ZkTest::WriteFile((out.path / "outside.txt").string(), "not the task's");
    fs::create_symlink("config.properties", task / "config-link.properties");
    fs::create_symlink(out.path / "outside.txt", task / "outside-link.txt");

    RecordingMessageSink sink;
    CZipUtil zip;
    zip.m_strTitle = "正在备份任务...";
    zip.m_strLinkedFilesInside = task.string();
    const fs::path archive = out.path / "demo.abk";
    ASSERT_TRUE(zip.CompressFiles(archive.string(), {"", task.string() + "/"}, nullptr, nullptr))
        << RoundTrip::Lines(sink.Texts());

    const fs::path restored = out.path / "restored";
    fs::create_directories(restored);
    TaskUnpackRequest request;
    request.archive = archive.string();
    request.folder = restored.string();
    std::string taskFile;
    ASSERT_TRUE(RestoreTaskBackup(request, taskFile)) << RoundTrip::Lines(sink.Texts());
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());
    const fs::path copy = restored / task.filename();
    EXPECT_EQ(fs::path(taskFile), copy / "demo.kvt");

    std::set<std::string> expected = NamesBelow(task);
    expected.erase("outside-link.txt");
    EXPECT_EQ(NamesBelow(copy), expected);
    fs::remove(task / "outside-link.txt");
    std::vector<std::string> differences;
    RoundTrip::CompareFiles(task, copy, "task file", differences);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy / "config-link.properties")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "outside-link.txt")));
}

// A task-parameter package (the same archive of a whole task folder) made
// from a changed demo task and applied to a second task as an update: every
// file of the package arrives byte-equal, the second task's own files stay.
TEST(TaskBackupTrip, ATaskParameterPackageUpdatesASecondTaskToTheSameSettings)
{
    ZkTest::TempDir out;
    const fs::path source = out.path / "source", second = out.path / "second";
    std::string error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(source.string(), &error)) << error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTaskFolder(second.string(), &error)) << error;
    {
        std::ofstream config(source / "config.properties", std::ios::app | std::ios::binary);
        config << "\r\ntable.T03.sort.float.2.cols=1\r\n";
    }
    ZkTest::WriteFile((second / "mine.txt").string(), "the second task's own");

    RecordingMessageSink sink;
    CZipUtil zip;
    const fs::path package = out.path / "demo.apr";
    ASSERT_TRUE(zip.CompressFiles(package.string(), {"", source.string() + "/"}, nullptr, nullptr))
        << RoundTrip::Lines(sink.Texts());
    TaskUnpackRequest request;
    request.archive = package.string();
    request.folder = second.string();
    request.mode = 1;
    std::string taskFile;
    ASSERT_TRUE(InstallTaskParamFile(request, taskFile)) << RoundTrip::Lines(sink.Texts());
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());

    std::vector<std::string> differences;
    RoundTrip::CompareFiles(source, second, "task file", differences);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
    EXPECT_EQ(ZkTest::ReadFile((second / "mine.txt").string()), "the second task's own");
}

// 备份任务 → 恢复任务: the demo task folder packed by the task manager's
// backup (CZipUtil naming the task folder for its links) and restored by
// RestoreTaskBackup into an empty folder; every file arrives byte-equal.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/TaskUnpack.h"
#include "client/exchange/ZipUtil.h"
#include "client/roundtrip/tests/TripCompare.h"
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

/*
 * Checks which folders and database names a task accepts, what creating and deleting a database
 * does on disk, and which files and folders of a task folder the configured lists let through.
 * Tests that change the disk build their tree under a TempDir, and those that care about user
 * messages put a RecordingMessageSink on the stack before the call and compare what it caught. The
 * disk tests rely on POSIX modes and symbolic links.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/task/DfFhDB.h"
#include "report/task/DfFhTaskFile.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tests/TestSupport.h"
#include "table/Properties.h"

namespace fs = std::filesystem;
using ReportTest::TempDir;
using ReportTest::WriteFile;

namespace {
// Compared as whole strings, so the leading blank counts.
const char* const kEmptyName = " 数据库名不能为空！";
const char* const kBadCharacters = " 数据库名中不能含有字符:\n\n < > |\\/:*?\" .";
}  // namespace

TEST(TaskFolder, NoTaskAtTheRoot)
{
    TempDir dir;
    struct Case {
        std::string folder;
        bool valid;
    };
    // "/tmp/.." is refused because it resolves to the root, not for its spelling. A folder that
    // does not exist is accepted, so a true result says nothing about existence.
    const Case cases[] = {{"/", false}, {"//", false}, {"/tmp/..", false}, {dir.path.string(), true},
                          {"/no/such/folder", true}};
    for (const Case& c : cases) {
        // A new sink for each case keeps the messages of earlier cases out of the comparison.
        RecordingMessageSink sink;
        EXPECT_EQ(DfFhTaskInfo::IsValidFhTaskDir(c.folder), c.valid) << c.folder;
        if (c.valid)
            EXPECT_TRUE(sink.Messages().empty()) << c.folder;
        else
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{"任务不能在根目录下!"}) << c.folder;
    }
}

TEST(TaskDB, LegalNames)
{
    struct Case {
        const char* name;
        const char* message;  // null: legal
    };
    // Blanks around a name are dropped before the checks, so "   " gets the empty-name message and
    // " . " is refused like a bare dot. A dot alone does not make a name illegal: "..a" passes.
    const Case cases[] = {
        {"  a1  ", nullptr}, {"数据库1", nullptr}, {"..a", nullptr},
        {"a/b", kBadCharacters}, {"a\\b", kBadCharacters}, {"a<b", kBadCharacters}, {"a>b", kBadCharacters},
        {"a|b", kBadCharacters}, {"a:b", kBadCharacters}, {"a*b", kBadCharacters}, {"a?b", kBadCharacters},
        {"a\"b", kBadCharacters}, {"..", kBadCharacters}, {" . ", kBadCharacters},
        {"", kEmptyName}, {"   ", kEmptyName},
    };
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        EXPECT_EQ(DfFhDB::IsLegalDBName(c.name), c.message == nullptr) << "\"" << c.name << "\"";
        std::vector<std::string> expected;
        if (c.message)
            expected.push_back(c.message);
        EXPECT_EQ(sink.Texts(), expected) << "\"" << c.name << "\"";
    }
}

TEST(TaskDB, NameAndPath)
{
    // The name is trimmed and its Latin letters are raised to upper case, while Chinese characters
    // stay as they are. A trailing slash on the task folder is not doubled in the path.
    DfFhDB db("/t1", " db1 ");
    EXPECT_EQ(db.GetDBName(), "DB1");
    EXPECT_EQ(db.GetDBPath(), "/t1/DB1");
    EXPECT_EQ(DfFhDB("/t1/", "数据a").GetDBPath(), "/t1/数据A");
}

TEST(TaskDB, CreateAndDelete)
{
    TempDir task;
    DfFhDB db(task.path.c_str(), "db1");
    ASSERT_TRUE(db.Create());
    EXPECT_TRUE(fs::is_directory(task.path / "DB1"));
    EXPECT_FALSE(db.Create());  // exists

    fs::create_directories(task.path / "DB1/200501/附件");
    WriteFile(task / "DB1/T1_0.dbf", "x");
    // This file is made read-only below. Delete must still remove it, along with the nested
    // folders; on POSIX, unlinking needs write permission on the folder, not on the file.
    WriteFile(task / "DB1/200501/T2_0.dbf", "x");
    ::chmod((task / "DB1/200501/T2_0.dbf").c_str(), 0444);
    EXPECT_EQ(db.Delete(), 1);
    EXPECT_FALSE(fs::exists(task.path / "DB1"));
    // A result of 1 means the database is gone, not that this call removed something.
    EXPECT_EQ(db.Delete(), 1);  // nothing left to remove

    EXPECT_FALSE(DfFhDB((task / "missing").c_str(), "db1").Create());  // one level only
}

TEST(TaskDB, NoDatabaseOutsideItsTaskFolder)
{
    TempDir root;
    fs::create_directories(root.path / "task/DB1");
    WriteFile(root / "precious.txt", "x");
    WriteFile(root / "task/t1.kvt", "x");
    std::string task = root / "task";
    RecordingMessageSink sink;
    // Joined to the task folder, these names would lead to the folder itself or to its parent:
    // ".." reaches root, where precious.txt lies, and "DB1/.." comes back to task. Delete has to
    // refuse before it touches the disk, or the three checks after the loop fail.
    for (const char* name : {"..", ".", "", "  ", "../task", "DB1/..", "a\\b"}) {
        DfFhDB db(task.c_str(), name);
        EXPECT_FALSE(db.Create()) << name;
        EXPECT_EQ(db.Delete(), 0) << name;
    }
    EXPECT_TRUE(fs::exists(root.path / "precious.txt"));
    EXPECT_TRUE(fs::exists(root.path / "task/t1.kvt"));
    EXPECT_TRUE(fs::exists(root.path / "task/DB1"));

    // Without a task folder the path would lie at the file-system root.
    DfFhDB homeless("", "zk_no_task");
    EXPECT_EQ(homeless.GetDBPath(), "/ZK_NO_TASK");
    EXPECT_FALSE(homeless.Create());
    EXPECT_EQ(homeless.Delete(), 0);
    EXPECT_FALSE(fs::exists("/ZK_NO_TASK"));
    // Create and Delete refuse a bad name silently, whereas IsLegalDBName reports it to the sink.
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(TaskDB, DeleteNeverFollowsALink)
{
    TempDir root;
    fs::create_directories(root.path / "task/DB1");
    fs::create_directories(root.path / "outside");
    WriteFile(root / "outside/keep.dbf", "x");
    // One link lies inside a database folder and the other stands in for a database folder itself.
    // In both cases Delete must remove the link and leave its target alone.
    fs::create_directory_symlink(root.path / "outside", root.path / "task/DB1/link");
    fs::create_directory_symlink(root.path / "outside", root.path / "task/DB2");

    EXPECT_EQ(DfFhDB((root / "task").c_str(), "db1").Delete(), 1);
    EXPECT_EQ(DfFhDB((root / "task").c_str(), "db2").Delete(), 1);
    // symlink_status looks at the link itself; a plain exists would follow it and call a dangling
    // link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.path / "task/DB1")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.path / "task/DB2")));
    EXPECT_TRUE(fs::exists(root.path / "outside/keep.dbf"));
}

TEST(TaskFile, ListsFromTheSettings)
{
    Properties settings;
    // Extensions match without regard to case, and empty entries are dropped, so "" does not
    // match. A tab before an entry is ignored but a blank is kept: " doc" matches and "doc" does
    // not.
    settings.SetString("taskroot.include.filetype", "XLS,\tdbf,,txt, doc");
    // Folder names match exactly, including case and the trailing backslash, so neither "temp" nor
    // "data" is accepted.
    settings.SetString("taskroot.include.folder", "data\\,附件,,Temp");
    DfFhTaskFile rule;
    rule.Init(&settings, 7);
    for (const char* ext : {"xls", "XLS", "dbf", "Dbf", "txt", " doc"})
        EXPECT_TRUE(rule.IsValidTaskFile(ext)) << ext;
    for (const char* ext : {"doc", "kvt", "", "xl"})
        EXPECT_FALSE(rule.IsValidTaskFile(ext)) << ext;
    for (const char* folder : {"data\\", "附件", "Temp"})
        EXPECT_TRUE(rule.IsValidTaskFolder(folder)) << folder;
    for (const char* folder : {"data", "temp", ""})
        EXPECT_FALSE(rule.IsValidTaskFolder(folder)) << folder;

    DfFhTaskFile copy = rule;
    EXPECT_TRUE(copy.IsValidTaskFile("txt"));
    EXPECT_FALSE(copy.IsValidTaskFile("doc"));
}

TEST(TaskFile, NoFileTypesAcceptsEveryFile)
{
    Properties settings;
    DfFhTaskFile rule;
    rule.Init(&settings, 0);
    EXPECT_TRUE(rule.IsValidTaskFile("anything"));
    EXPECT_TRUE(rule.IsValidTaskFile(""));
    EXPECT_FALSE(rule.IsValidTaskFolder("data"));  // an empty folder list accepts none

    // A list of nothing but separators has no entries and therefore accepts every file, like a
    // missing setting.
    settings.SetString("taskroot.include.filetype", ",\t,");
    rule.Init(&settings, 0);
    EXPECT_TRUE(rule.IsValidTaskFile("anything"));
}

TEST(TaskFile, FilesAndFoldersOfATaskFolder)
{
    TempDir task;
    for (const char* folder : {"data", "db1", "附件", "skipped"})
        fs::create_directory(task.path / folder);
    // Only the part after the last dot counts, so a.tar.gz passes as gz. README has no extension
    // and is left out.
    for (const char* file : {"t1.kvt", "t1.TSK", "a.tar.gz", "README", "notes.txt"})
        WriteFile(task / file, "x");
    // The name is in the folder list below, yet the link must not appear in the result.
    fs::create_directory_symlink(task.path / "db1", task.path / "linked");

    Properties settings;
    settings.SetString("taskroot.include.filetype", "kvt,tsk,gz");
    settings.SetString("taskroot.include.folder", "data\\,附件,linked");
    DfFhTaskFile rule;
    rule.Init(&settings, 0);
    // The old entry must vanish, because GetFilesAndFolder replaces the vector's contents; for a
    // missing folder it leaves the vector empty.
    std::vector<std::string> found{"stale"};
    rule.GetFilesAndFolder(task.path.string(), found);
    // Directory order is unspecified, so both sides are sorted before comparing.
    std::sort(found.begin(), found.end());
    std::string root = task.path.string();
    // The entry "data\" comes back with a trailing slash, while "附件", listed without a separator,
    // comes back without one.
    std::vector<std::string> expected{root + "/a.tar.gz", root + "/data/", root + "/t1.TSK",
                                      root + "/t1.kvt", root + "/附件"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    // With a trailing separator on the root the paths are the same.
    rule.GetFilesAndFolder(root + "/", found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);

    rule.GetFilesAndFolder(task / "missing", found);
    EXPECT_TRUE(found.empty());
}

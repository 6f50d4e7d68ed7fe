/*
 * Runs the folder helpers against real temporary folders, then judges them by the return value,
 * the state of the disk and the messages shown. Disk tests build their tree under a TempDir, and a
 * RecordingMessageSink has to be in scope before the call whose messages it checks. Path splitting
 * and number padding are checked as plain text at the end.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/fileutil/FileUtil.h"
#include "platform/ui/MessageSink.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using ZkTest::TempDir;

// The stream is a temporary, so the file is closed by the end of the statement. The parent folder
// must exist already, because a failed open goes unreported here.
void Touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Compared whole with the reported message, so both texts must match dfDeleteFiles to the last
// exclamation mark.
const char* const kEmptyPath = "指定路径不能为空或\\!!!";
const char* const kRoot = "不能删除根目录下的文件!!!!!";

}  // namespace

TEST(DeleteFiles, EmptiesTheFolderAndKeepsIt)
{
    TempDir dir;
    fs::path folder = dir.path / "temp";
    fs::create_directories(folder / "a/b/c");
    Touch(folder / "top.dbf");
    Touch(folder / "a/b/c/deep.dbf");
    Touch(folder / "a/readonly.dbf");
    ::chmod((folder / "a/readonly.dbf").c_str(), 0444);
    // The contents are made before the folder becomes 0555, since an ordinary user could not add
    // them afterwards. Removing inner then needs write permission on locked, so emptying has to
    // get past that mode.
    fs::create_directories(folder / "locked/inner");
    Touch(folder / "locked/inner/x");
    ::chmod((folder / "locked").c_str(), 0555);

    RecordingMessageSink sink;
    // The second spelling ends in a slash; the file "again" left by the first round gives it
    // something to delete.
    for (std::string path : {folder.string(), folder.string() + "/"}) {
        EXPECT_EQ(dfDeleteFiles(path), 1) << path;
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
        Touch(folder / "again");
    }
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(DeleteFiles, NeverFollowsALinkOutOfTheFolder)
{
    TempDir dir;
    fs::create_directories(dir.path / "outside/sub");
    Touch(dir.path / "outside/keep.txt");
    Touch(dir.path / "outside/sub/keep.txt");
    fs::create_directories(dir.path / "temp/inner");
    fs::create_directory_symlink(dir.path / "outside", dir.path / "temp/to-folder");
    fs::create_directory_symlink(dir.path / "outside", dir.path / "temp/inner/nested");
    fs::create_symlink(dir.path / "outside/keep.txt", dir.path / "temp/to-file");
    // A dangling link counts as missing for fs::exists, which follows links, so the check below
    // uses is_empty, which sees the entry itself.
    fs::create_symlink(dir.path / "nowhere", dir.path / "temp/dangling");

    EXPECT_EQ(dfDeleteFiles(dir / "temp"), 1);
    EXPECT_TRUE(fs::is_empty(dir.path / "temp"));
    EXPECT_TRUE(fs::exists(dir.path / "outside/keep.txt"));
    EXPECT_TRUE(fs::exists(dir.path / "outside/sub/keep.txt"));
}

TEST(DeleteFiles, RefusesEmptyPathsAndTheRoot)
{
    struct Case {
        std::string folder;
        const char* message;
    };
    TempDir dir;
    // The link and "/tmp/.." reach the root without being spelled "/", so the refusal has to work
    // on the resolved path. These cases name the real root of the machine running the test: the
    // refusal must come before any deletion.
    fs::create_directory_symlink("/", dir.path / "root-link");
    const Case cases[] = {{"", kEmptyPath}, {"\\", kEmptyPath}, {"/", kRoot}, {"//", kRoot},
                          {"/tmp/..", kRoot}, {dir / "root-link", kRoot}};
    for (const Case& c : cases) {
        // A fresh sink per case, so the list must hold exactly that case's one message.
        RecordingMessageSink sink;
        EXPECT_EQ(dfDeleteFiles(c.folder), -1) << c.folder;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message}) << c.folder;
    }

    // A missing folder, or a file, cannot be searched: no message.
    Touch(dir.path / "file");
    RecordingMessageSink sink;
    EXPECT_EQ(dfDeleteFiles(dir / "missing"), -1);
    EXPECT_EQ(dfDeleteFiles(dir / "file"), -1);
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_TRUE(fs::exists(dir.path / "file"));

    // A two-character name is an ordinary folder here.
    fs::create_directories(dir.path / "ab");
    Touch(dir.path / "ab/x");
    // The relative name "ab" resolves against the working directory, so the test has to step into
    // dir first.
    fs::current_path(dir.path);
    EXPECT_EQ(dfDeleteFiles("ab"), 1);
    EXPECT_TRUE(fs::is_empty(dir.path / "ab"));
    // The working directory belongs to the whole process; stepping out before dir goes out of
    // scope keeps later tests from starting there.
    fs::current_path(fs::temp_directory_path());
}

TEST(FolderPaths, CreateSubdirMakesEveryLevelButTheLast)
{
    TempDir dir;
    createSubdir(dir / "x/y/z.txt");
    EXPECT_TRUE(fs::is_directory(dir.path / "x/y"));
    EXPECT_FALSE(fs::exists(dir.path / "x/y/z.txt"));

    // Nothing follows the last slash, so r counts as a folder level and is made as well.
    createSubdir(dir / "p/q/r/");
    EXPECT_TRUE(fs::is_directory(dir.path / "p/q/r"));
    createSubdir(dir / "p/q/r/");  // existing folders are fine
    EXPECT_TRUE(fs::is_directory(dir.path / "p/q/r"));
}

TEST(FolderPaths, DirFromPath)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    // Without a slash the path comes back whole, and the root keeps its slash.
    for (const Case& c : {Case{"/data/report.xml", "/data"}, Case{"/report.xml", "/"},
                          Case{"report.xml", "report.xml"}, Case{"a/b/", "a/b"}, Case{"/", "/"},
                          Case{"ab/c", "ab"}, Case{"", ""}})
        EXPECT_EQ(getDirFromPath(c.path), c.folder) << c.path;
}

TEST(FolderPaths, FloatNumberHasNineDigits)
{
    EXPECT_EQ(ConvertFloatNumber(42), "000000042");
    EXPECT_EQ(ConvertFloatNumber(0), "000000000");
    EXPECT_EQ(ConvertFloatNumber(123456789), "123456789");
    // Nine is a minimum width: a tenth digit is kept, not cut.
    EXPECT_EQ(ConvertFloatNumber(1234567890), "1234567890");
}

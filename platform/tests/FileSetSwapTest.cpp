// A set of files replaced as one: whatever moment a kill or a full disk
// stops the replacement, the next recovery shows the whole old set or the
// whole new set, and nothing staged stays behind.

#include "platform/fs/FileSetSwap.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/testsupport/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const kSetNames[] = {"T01.fdi", "T01_0.dbf", "T01.tdx"};

int g_setSwapKillAt = 0;
int g_setSwapSteps = 0;

void SetSwapKillAtStep()
{
    if (++g_setSwapSteps == g_setSwapKillAt)
        ::raise(SIGKILL);
}

std::map<std::string, std::string> SetSwapFolder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ZkTest::ReadFile(entry.path().string());
    return files;
}

std::map<std::string, std::string> SetSwapGeneration(const std::string& which)
{
    std::map<std::string, std::string> files{{"other.dbf", "another table"}};
    for (const char* name : kSetNames)
        files[name] = which + " " + name;
    return files;
}

// The folder with the old set and another table's file; the new set in
// its own folder.
struct SetSwapTask {
    ZkTest::TempDir dir;
    fs::path folder = dir.path / "period";
    fs::path work = dir.path / "work";
    std::vector<std::string> files;

    explicit SetSwapTask(std::size_t newBytes = 0)
    {
        fs::create_directories(folder);
        fs::create_directories(work);
        for (const auto& [name, bytes] : SetSwapGeneration("old"))
            ZkTest::WriteFile((folder / name).string(), bytes);
        for (const char* name : kSetNames) {
            files.push_back((work / name).string());
            const std::string bytes = std::string("new ") + name;
            ZkTest::WriteFile(files.back(), newBytes ? std::string(newBytes, 'n') : bytes);
        }
    }
};

using SetSwapReplace = bool (*)(const std::string&, const std::vector<std::string>&, std::string&,
                                const std::vector<std::string>&);

struct SetSwapWay {
    const char* name;
    SetSwapReplace replace;
    int commitStep;  // the hook's step just before the commit
};

const SetSwapWay kSetSwapWays[] = {
    {"copying", FileSetSwap::Replace, 1},
    // A step after each file moved in, then the one before the commit.
    {"moving", FileSetSwap::ReplaceMoving, 4},
};

}  // namespace

TEST(FileSetSwap, AKillAtEveryStepLeavesTheOldSetOrTheNewOne)
{
    for (const SetSwapWay& way : kSetSwapWays) {
        bool reachedTheEnd = false;
        for (int step = 1; step < 20 && !reachedTheEnd; ++step) {
            SetSwapTask task;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_setSwapKillAt = step;
                FileSetSwap::SetTestHook(SetSwapKillAtStep);
                std::string error;
                ::_exit(way.replace(task.folder.string(), task.files, error, {}) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            reachedTheEnd = WIFEXITED(status);
            if (reachedTheEnd) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
            }

            FileSetSwap::Recover(task.folder.string());
            // Up to the commit the old set stays; after it the new.
            const auto found = SetSwapFolder(task.folder);
            EXPECT_EQ(found, SetSwapGeneration(step <= way.commitStep ? "old" : "new"))
                << way.name << ", killed at step " << step;
            if (reachedTheEnd && way.replace == FileSetSwap::ReplaceMoving) {
                EXPECT_TRUE(fs::is_empty(task.work)) << "the moved files stayed behind";
            }
        }
        EXPECT_TRUE(reachedTheEnd) << way.name;
    }
}

// A staged name that a running replacement holds is never taken over: the
// move fails as the copy does, and both that file and the old set stay.
TEST(FileSetSwap, MovingNeverReplacesAStagedFileAnotherReplacementHolds)
{
    SetSwapTask task;
    const std::string held = (task.folder / "T01_0.dbf.packnew").string();
    ZkTest::WriteFile(held, "another pack's");
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(FileLock::TryLockExclusive(fd));
    std::string error;
    EXPECT_FALSE(FileSetSwap::ReplaceMoving(task.folder.string(), task.files, error));
    EXPECT_EQ(error, held + ": " + std::strerror(EEXIST));
    ::close(fd);
    EXPECT_EQ(ZkTest::ReadFile(held), "another pack's");
    fs::remove(held);
    EXPECT_EQ(SetSwapFolder(task.folder), SetSwapGeneration("old"));
}

// Files on another file system cannot be moved in one rename: they are
// copied, and the replacement is the same.
TEST(FileSetSwap, MovingFromAnotherFileSystemCopies)
{
    SetSwapTask task;
    struct stat here {};
    struct stat shm {};
    if (::stat(task.folder.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    char pattern[] = "/dev/shm/zk-setswap-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    std::vector<std::string> files;
    for (const std::string& file : task.files) {
        files.push_back((work / fs::path(file).filename()).string());
        fs::copy_file(file, files.back());
    }
    std::string error;
    EXPECT_TRUE(FileSetSwap::ReplaceMoving(task.folder.string(), files, error)) << error;
    EXPECT_EQ(SetSwapFolder(task.folder), SetSwapGeneration("new"));
    fs::remove_all(work);
}

TEST(FileSetSwap, AFileSizeLimitFailsTheReplacementAndKeepsTheOldSet)
{
    SetSwapTask task(64 * 1024);
    EXPECT_TRUE(ZkTest::SucceedsUnderFileSizeLimit(16 * 1024, [&](std::string& error) {
        const std::string expected = (task.folder / "T01.fdi.packnew").string() + ": " + std::strerror(EFBIG);
        return !FileSetSwap::Replace(task.folder.string(), task.files, error) && error == expected;
    })) << "the failure was not reported with its file";
    EXPECT_EQ(SetSwapFolder(task.folder), SetSwapGeneration("old"));
}

TEST(FileSetSwap, RecoveryRemovesOnlyStagedFilesNobodyHolds)
{
    SetSwapTask task;
    for (const char* name : {"T01.fdi.packnew", "T01_0.dbf.packnew", ".packnew", "T01.packnewer", "held.packnew"})
        ZkTest::WriteFile((task.folder / name).string(), "staged");
    fs::create_directories(task.folder / "dir.packnew");
    const std::string held = (task.folder / "held.packnew").string();
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(FileLock::TryLockExclusive(fd));
    FileSetSwap::Recover(task.folder.string());
    ::close(fd);
    auto expected = SetSwapGeneration("old");
    expected[".packnew"] = expected["T01.packnewer"] = expected["held.packnew"] = "staged";
    std::map<std::string, std::string> found = SetSwapFolder(task.folder);
    EXPECT_TRUE(fs::is_directory(task.folder / "dir.packnew"));
    found.erase("dir.packnew");
    EXPECT_EQ(found, expected);

    // A committed replacement cut short is completed, leftovers or not.
    ZkTest::WriteFile((task.folder / "T01.tdx.packnew").string(), "new T01.tdx");
    ZkTest::WriteFile((task.folder / FileSetSwap::CommitMarker).string(), "");
    FileSetSwap::Recover(task.folder.string());
    found = SetSwapFolder(task.folder);
    EXPECT_EQ(found.at("T01.tdx"), "new T01.tdx");
    EXPECT_EQ(found.count(FileSetSwap::CommitMarker), 0u);
    EXPECT_EQ(found.count("T01.tdx.packnew"), 0u);
}

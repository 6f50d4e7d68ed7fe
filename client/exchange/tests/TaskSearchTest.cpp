/*
 * Checks the search for task files on real folders and the choice of disk roots on a written mount
 * list. A helper passes roots and a stop flag to the search, gathers the paths its callback is
 * given and sorts them, because folders are read in no fixed order. The folder search is called
 * directly with a callback of its own.
 */
#include "client/exchange/TaskSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

std::vector<std::string> SearchedTasks(const std::vector<std::string>& roots, bool stopped = false)
{
    // With stopped true the flag is set before the search begins, which must then report nothing.
    std::atomic<bool> stop{stopped};
    std::vector<std::string> found;
    TaskSearch::Search(roots, true, stop, [&found](const std::string& path) { found.push_back(path); });
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

TEST(TaskSearch, SkipsTheSpecialFoldersOnlyDirectlyUnderARoot)
{
    TempDir dir;
    const std::string root = dir.path.string();
    for (const char* folder : {"RECYCLED", "fhtransfer", "a/RECYCLED", "a/b"})
        fs::create_directories(dir.path / folder);
    for (const char* file : {"RECYCLED/x.kvt", "fhtransfer/y.KVT", "a/RECYCLED/x.kvt", "a/b/t.Kvt", "a/b/t.kvt.bak"})
        WriteFile(dir / file, "");
    fs::create_directory_symlink(dir.path / "a", dir.path / "a/b/loop");
    // x.kvt in the top RECYCLED and y.KVT drop out, while a/RECYCLED lies one level down and
    // counts. The extension matches in either case, and t.Kvt would come twice if the loop link
    // were followed.
    EXPECT_EQ(SearchedTasks({root}), (std::vector<std::string>{root + "/a/RECYCLED/x.kvt", root + "/a/b/t.Kvt"}));
    // The same root twice, or a root below another, gives each folder once.
    EXPECT_EQ(SearchedTasks({root, root + "/a"}).size(), 2u);
    EXPECT_TRUE(SearchedTasks({root}, true).empty());

    std::vector<std::string> inFolder;
    std::atomic<bool> stop{false};
    TaskSearch::SearchFolder(root, stop, [&](const std::string& path) { inFolder.push_back(path); });
    // The four are the two found above and those in the top RECYCLED and fhtransfer.
    EXPECT_EQ(inFolder.size(), 4u) << "a chosen folder that is no mount point is searched whole";
}

TEST(TaskSearch, DiskRootsAreHomeAndTheDiskMounts)
{
    TempDir dir;
    WriteFile(dir / "mounts",
              "/dev/sda1 / ext4 rw 0 0\n"
              "proc /proc proc rw 0 0\n"
              "/dev/sdb1 /media/u\\040盘 vfat rw 0 0\n"
              "tmpfs /tmp tmpfs rw 0 0\n"
              "server:/x /mnt/net nfs4 rw 0 0\n"
              "/dev/sda2 /boot ext4 rw 0 0\n"
              "broken line\n");
    // Home comes first, then the mounts in file order. The \040 is the mount table's octal escape
    // for a space; proc, tmpfs, /boot and the line with too few fields are left out.
    EXPECT_EQ(TaskSearch::DiskRoots("/home/u", dir / "mounts"),
              (std::vector<std::string>{"/home/u", "/", "/media/u 盘", "/mnt/net"}));
}

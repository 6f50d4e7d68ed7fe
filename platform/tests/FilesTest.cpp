/*
 * Runs the file helpers on real files in temporary folders: path spelling and lookup, saves that
 * replace a file whole, a stream buffer over a descriptor, leftover temporary names and exclusive
 * locks. The helpers meet in several cases: AtomicFile reads back what the stream buffer wrote,
 * and a lock held on an open descriptor is what makes a save pass a temporary file by. Many cases
 * end by listing the folder, so a stray temporary file fails them just as wrong bytes would.
 */
#include "platform/fs/AtomicFile.h"
#include "platform/fs/DescriptorStreamBuf.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/Path.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/testsupport/TestSupport.h"

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
using ZkTest::TempDir;
}  // namespace

TEST(Path, JoinAndStoredForms)
{
    // One separator ends up between the parts whichever side brings it, and an empty folder adds
    // none: "b" must stay relative and not turn into "/b".
    EXPECT_EQ(Path::Join("a", "b"), "a/b");
    EXPECT_EQ(Path::Join("a/", "/b"), "a/b");
    EXPECT_EQ(Path::Join("", "b"), "b");
    EXPECT_EQ(Path::FromStored("data\\2005\\T1.dbf"), "data/2005/T1.dbf");
    EXPECT_EQ(Path::ToStored("data/2005"), "data\\2005");
    // Both separators count within one path, so the name starts after the last of either kind.
    EXPECT_EQ(Path::FileName("a\\b/c.dbf"), "c.dbf");
    EXPECT_EQ(Path::Folder("a/b/c.dbf"), "a/b");
}

TEST(Path, SafeNames)
{
    // Dots are refused only when they are the whole name: "..a" passes, ".." does not.
    for (const char* good : {"db1", "单位", "a.b", "..a"})
        EXPECT_TRUE(Path::IsSafeName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/etc"})
        EXPECT_FALSE(Path::IsSafeName(bad)) << bad;
    EXPECT_TRUE(Path::IsSafeRelativePath("a/b\\c.txt"));
    // Refused although it would still end inside the folder, as "b": a ".." part is not worked
    // out, it fails the path. An empty part, as in "a//b", fails it too.
    EXPECT_FALSE(Path::IsSafeRelativePath("a/../b"));
    EXPECT_FALSE(Path::IsSafeRelativePath("/a"));
    EXPECT_FALSE(Path::IsSafeRelativePath("a//b"));
}

TEST(Path, FindsExistingFilesIgnoringCase)
{
    TempDir dir;
    fs::create_directories(dir.path / "Data");
    std::ofstream(dir.path / "Data" / "T1_0.DBF") << "x";
    // The result carries the spelling on disk, not the one asked for, so a caller can open it
    // directly.
    auto found = Path::FindNoCase(dir.path / "Data", "t1_0.dbf");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "T1_0.DBF");
    EXPECT_FALSE(Path::FindNoCase(dir.path, "missing"));
    EXPECT_EQ(Path::Resolve(dir.path / "data" / "t1_0.dbf"), dir.path / "Data" / "T1_0.DBF");
    // With no match for the last part the path comes back just as asked: even "data" is not
    // corrected to "Data", although that folder exists.
    EXPECT_EQ(Path::Resolve(dir.path / "data" / "new.dbf"), dir.path / "data" / "new.dbf");
    // The folder spelled right, the name not; and a name with no file.
    EXPECT_EQ(Path::Resolve(dir.path / "Data" / "t1_0.Dbf"), dir.path / "Data" / "T1_0.DBF");
    EXPECT_EQ(Path::Resolve(dir.path / "Data" / "new.dbf"), dir.path / "Data" / "new.dbf");
    EXPECT_EQ(Path::Resolve(dir.path / "data" / "missing" / "t1_0.dbf"), dir.path / "data" / "missing" / "t1_0.dbf");
}

TEST(AtomicFile, ReplacesTheFileOrLeavesItAlone)
{
    TempDir dir;
    std::string file = (dir.path / "a.txt").string();
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "old"));
    // The writer's false return calls the save off after bytes have been written; "half" must not
    // reach a.txt.
    EXPECT_FALSE(AtomicFile::Save(file, [](std::ostream& out) { out << "half"; return false; }));
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "old");
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "new"));
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "new");
    // Just a.txt: a temporary file left by the refused save or by either good one would make this
    // 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // A folder standing where the file should go makes the save fail.
    fs::create_directories(dir.path / "taken");
    std::string error;
    EXPECT_FALSE(AtomicFile::SaveBytes((dir.path / "taken").string(), "x", &error));
    EXPECT_FALSE(error.empty());
    // Missing parent folders are not created by a save, and the error text may be left out.
    EXPECT_FALSE(AtomicFile::SaveBytes((dir.path / "no" / "such").string(), "x"));
}

// The bytes go to the temporary file in as many writes as it takes; a write
// that stops short (a file-size limit here) fails the save, and the old file
// stays as it was, with no temporary file beside it.
TEST(AtomicFile, AFileSizeLimitFailsTheSaveAndKeepsTheOldBytes)
{
    TempDir dir;
    const std::string file = (dir.path / "a.txt").string();
    ASSERT_TRUE(AtomicFile::SaveBytes(file, ""));
    // Filled beforehand, so that reading the empty file has to replace the contents and not merely
    // add nothing to them.
    std::string bytes = "x";
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "");
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "old"));
    // The lambda succeeds when the save fails: 100 KiB cannot fit under a 16 KiB limit. The
    // message has to name the target, not the temporary file the write really went to.
    EXPECT_TRUE(ZkTest::SucceedsUnderFileSizeLimit(16 * 1024, [&](std::string& error) {
        return !AtomicFile::SaveBytes(file, std::string(100 * 1024, 'n'), &error) && error == file + ": cannot write";
    })) << "the failed write was not reported";
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ACopyReplacesTheFileWithTheSourceBytes)
{
    TempDir dir;
    const std::string source = (dir.path / "source.dat").string();
    const std::string target = (dir.path / "target.dat").string();
    std::string big(300000, '\0');
    // The i / 7 term keeps 256-byte blocks from being alike: byte 0 is 0, byte 256 is 7936 + 36,
    // which is 36 in one byte. A block copied twice or left out would therefore show. Zero bytes
    // occur too, so the copy cannot stop at one.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + i / 7);
    ASSERT_TRUE(AtomicFile::SaveBytes(source, big));
    ASSERT_TRUE(AtomicFile::SaveBytes(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(AtomicFile::SaveCopy(target, source));
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(target, bytes));
    EXPECT_EQ(bytes, big);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the replaced file's mode stays

    // A source that cannot be read leaves the target as it was.
    std::string error;
    EXPECT_FALSE(AtomicFile::SaveCopy(target, (dir.path / "missing").string(), &error));
    EXPECT_FALSE(error.empty());
    // A folder as source has to fail, although ReadBytes below takes one as an empty file;
    // otherwise the copy would empty the target.
    EXPECT_FALSE(AtomicFile::SaveCopy(target, dir.path.string()));
    ASSERT_TRUE(AtomicFile::ReadBytes(target, bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);

    // A folder reads as no bytes, a missing file not at all.
    EXPECT_TRUE(AtomicFile::ReadBytes(dir.path.string(), bytes));
    // The string still held the 300000 bytes read before, so this also shows that they were
    // cleared.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(AtomicFile::ReadBytes((dir.path / "missing").string(), bytes));
}

TEST(AtomicFile, ASaveAfterAKilledOneLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string file = (dir.path / "a.txt").string();
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "old"));
    // Killed while it writes: its temporary file stays.
    EXPECT_EXIT(
        {
            (void)AtomicFile::Save(file, [](std::ostream& out) {
                // SIGKILL cannot be caught, so no destructor gets to delete the temporary file and
                // the return below is not reached. The death test runs this in a child process;
                // the test itself goes on.
                out << "half" << std::flush;
                ::raise(SIGKILL);
                return true;
            });
        },
        ::testing::KilledBySignal(SIGKILL), "");
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path))
            found.insert(entry.path().filename().string());
        return found;
    };
    // The target and the killed save's temporary file.
    ASSERT_EQ(names().size(), 2u);
    // Only names of the pattern of this target go, and not one a running
    // save holds.
    for (const char* other : {".a.txt.abc", ".a.txt.abcdefg", ".b.txt.abcdef", "a.txt.abcdef", ".a.txt.ab-def"})
        ZkTest::WriteFile((dir.path / other).string(), "keep");
    // Six letters and digits follow the prefix, so this name does match the pattern; only the lock
    // taken below keeps it.
    const std::string held = (dir.path / ".a.txt.HELD00").string();
    ZkTest::WriteFile(held, "busy");
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor must stay open across the save, since closing it gives up the lock.
    ASSERT_TRUE(FileLock::TryLockExclusive(fd));
    ASSERT_TRUE(AtomicFile::SaveBytes(file, "new"));
    ::close(fd);
    // Only the killed save's file is gone. The others stay for a suffix of five or of seven
    // characters, another target's name, a missing leading dot, a dash in the suffix, or the lock.
    const std::set<std::string> expected{"a.txt", ".a.txt.abc", ".a.txt.abcdefg", ".b.txt.abcdef",
                                         "a.txt.abcdef", ".a.txt.ab-def", ".a.txt.HELD00"};
    EXPECT_EQ(names(), expected);
    std::string bytes;
    ASSERT_TRUE(AtomicFile::ReadBytes(file, bytes));
    EXPECT_EQ(bytes, "new");
}

// In a shared folder only what was last changed before the process
// started goes: not a name another program has just made, nor one a
// running save holds. A forked child is a process of its own.
TEST(DescriptorStreamBuf, WritesEveryByteOrKeepsTheReasonItCouldNot)
{
    TempDir dir;
    const std::string path = dir.File("out.bin");
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
    {
        // Blocks far smaller than the pieces written, and single characters.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        DescriptorStreamBuf buffer(fd, 16);
        std::ostream out(&buffer);
        // The text is 3890 bytes long. Its first 1945 go in one call, over a hundred times the
        // 16-byte buffer; the rest come singly, so the buffer has to fill and empty again and
        // again.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i)
            out.put(bytes[i]);
        // The flush must come before the close: the last bytes may still sit in the buffer.
        EXPECT_TRUE(out.flush().good());
        EXPECT_EQ(buffer.Error(), 0);
        ::close(fd);
    }
    std::string read;
    ASSERT_TRUE(AtomicFile::ReadBytes(path, read));
    EXPECT_EQ(read, bytes);

    // A full disk and a descriptor not open for writing: the stream goes bad
    // with the system's reason, and stays so.
    const struct {
        const char* file;
        int flags;
        int error;
    } failures[] = {{"/dev/full", O_WRONLY, ENOSPC}, {"/dev/null", O_RDONLY, EBADF}};
    for (const auto& failure : failures) {
        const int fd = ::open(failure.file, failure.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0) << failure.file;
        DescriptorStreamBuf buffer(fd, 16);
        std::ostream out(&buffer);
        out << bytes;
        EXPECT_FALSE(out.flush().good()) << failure.file;
        EXPECT_EQ(buffer.Error(), failure.error) << failure.file;
        // This resets only the stream's own flags. The next flush must fail again because the
        // buffer remembers its error, even though four bytes would fit into it.
        out.clear();
        out << "more";
        EXPECT_FALSE(out.flush().good()) << failure.file;
        EXPECT_EQ(buffer.Error(), failure.error) << failure.file;
        ::close(fd);
    }
}

TEST(TempLeftovers, StaleNamesOfASharedFolderAreThoseOlderThanTheProcess)
{
    TempDir dir;
    auto path = [&dir](const char* name) { return (dir.path / name).string(); };
    auto age = [](const std::string& file) {
        // Sets the modification time back an hour and leaves the access time alone.
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    };
    ZkTest::WriteFile(path("xmlOld001"), "left by a killed write");
    age(path("xmlOld001"));
    fs::create_directories(dir.path / "fdtOld002/演示数据");
    ZkTest::WriteFile(path("fdtOld002/演示数据/T01_0.dbf"), "unit data");
    // Aged after its contents are made, because a new entry sets the folder's time to now. The
    // file inside keeps its fresh time, so the age of the top folder alone decides.
    age(path("fdtOld002"));
    ZkTest::WriteFile(path("xmlHeld03"), "a running write's");
    // Old enough to be removed, so that only the hold can save it.
    age(path("xmlHeld03"));
    const int held = ::open(path("xmlHeld03").c_str(), O_RDONLY);
    ASSERT_TRUE(TempLeftovers::Hold(held, path("xmlHeld03")));
    ZkTest::WriteFile(path("xmlNew004"), "made by another program just now");
    // Seven characters follow "xml" where the pattern has six.
    ZkTest::WriteFile(path("xmlOld0055"), "not of the pattern");
    age(path("xmlOld0055"));
    fs::create_directories(dir.path / "xmlOld006.zipOld007");
    age(path("xmlOld006.zipOld007"));
    ZkTest::WriteFile(path("xmlOld0-8"), "not of the pattern");
    age(path("xmlOld0-8"));

    TempLeftovers::RemoveStale(dir.path.string(), "xmlXXXXXX");
    TempLeftovers::RemoveStale(dir.path.string(), "fdtXXXXXX");
    // This pattern has two runs of X, as in xmlOld006.zipOld007.
    TempLeftovers::RemoveStale(dir.path.string(), "xmlXXXXXX.zipXXXXXX");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"xmlHeld03", "xmlNew004", "xmlOld0055", "xmlOld0-8"}));

    // Made before a fork, it is older than the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The held file must survive here too, although the child has inherited the descriptor
        // that holds it.
        TempLeftovers::RemoveStale(dir.path.string(), "xmlXXXXXX");
        // _exit skips the destructors and exit handlers copied from the parent; a normal exit
        // could delete the folder the parent is still using.
        _exit(fs::exists(dir.path / "xmlNew004") || !fs::exists(dir.path / "xmlHeld03") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit, hence the order of the two checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(held);
}

TEST(TempLeftovers, MadeNamesAreHeldAndDiscardedWhole)
{
    TempDir dir;
    std::string file, folder, inFolder;
    const int fileFd = TempLeftovers::CreateFile(dir.path.string(), ".a.txt.", file);
    const int folderFd = TempLeftovers::CreateFolder(dir.path.string(), "p.zip", folder);
    ASSERT_GE(fileFd, 0);
    ASSERT_GE(folderFd, 0);
    const int dirFd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    // Gives back a bare name relative to dirFd, where CreateFile and CreateFolder give a path.
    const int atFd = TempLeftovers::CreateFileAt(dirFd, ".b.txt.", inFolder);
    ASSERT_GE(atFd, 0);
    EXPECT_TRUE(TempLeftovers::IsTempName(Path::FileName(file), ".a.txt."));
    EXPECT_TRUE(TempLeftovers::IsTempName(Path::FileName(folder), "p.zip"));
    EXPECT_TRUE(TempLeftovers::IsTempName(inFolder, ".b.txt."));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::fstat(atFd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Held: the removers of the next saves pass them by.
    TempLeftovers::Remove(dir.path.string(), ".a.txt.");
    TempLeftovers::Remove(dir.path.string(), "p.zip");
    TempLeftovers::RemoveAt(dirFd, ".b.txt.");
    EXPECT_TRUE(fs::exists(file) && fs::exists(folder) && fs::exists(dir.path / inFolder));
    // Makes the folder non-empty, so that discarding it has to remove its contents as well.
    ZkTest::WriteFile(folder + "/inner", "x");
    TempLeftovers::Discard(folderFd, folder);
    TempLeftovers::Discard(fileFd, file);
    ::close(atFd);
    ::close(dirFd);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileLock, SecondOpenerFails)
{
    TempDir dir;
    std::string file = (dir.path / "lock").string();
    int a = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
    // A second open, not a dup: the lock belongs to the open file, so two openers within one
    // process can conflict. A lock owned by the process would let both through.
    int b = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(FileLock::TryLockExclusive(a));
    EXPECT_FALSE(FileLock::TryLockExclusive(b));
    ::close(a);
    // Closing the first descriptor was enough to free the lock, and b can take it without being
    // opened again.
    EXPECT_TRUE(FileLock::TryLockExclusive(b));
    ::close(b);
}

/*
 * Checks the zip worker on real files in temporary folders, in three layers: the order and choice
 * of entries, whole runs through Compress, and the scaling of bar values. CountingWorker supplies
 * the archive callbacks and can stop a run, and RunWorker turns the messages into a log of short
 * strings. A RecordingMessageSink is set up before a run so that the tests can read the messages
 * shown. The finished archives are examined with an unzip program, and the failure tests also look
 * at what is left on disk.
 */
#include "common/zipworker/ZipWorker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/zipworker/ZipEntries.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using ZipWorker::ZipWorkerMessage;
using ZkTest::ReadFile;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// Gives the collected names in archive order, with "/" added to folders so that they can be told
// from files. The root comes first when there is one but adds nothing to paths, so the two lists
// share their indexes only without a root.
std::vector<std::string> WorkerNames(const std::vector<std::string>& sources, const std::string& linkedInside = {},
                                     std::vector<std::string>* paths = nullptr)
{
    std::atomic<bool> abort{false};
    ZipWorker::ZipEntryList list;
    std::string error;
    EXPECT_TRUE(ZipWorker::CollectZipEntries(sources, true, abort, list, error, linkedInside)) << error;
    std::vector<std::string> names;
    if (!list.rootName.empty())
        names.push_back(list.rootName + "/");
    for (const auto& entry : list.entries) {
        names.push_back(entry.name + (entry.folder ? "/" : ""));
        if (paths)
            paths->push_back(entry.path);
    }
    return names;
}

// The worker's own callback counting the bar as the client's does.
class CountingWorker : public ZipWorker::ZipWorkerCallback {
public:
    bool Notify(std::int64_t) override
    {
        // The position is the bytes of the finished entries plus those done in the current one.
        PostPos(m_uFinishedBytes + m_uProcessed);
        // Answers false on the call whose number is stopAtNotify, which cancels the run. The count
        // is raised before the comparison and starts at 1, so the default of -1 does not match.
        return ++notified != stopAtNotify;
    }
    void CallbackEnd() override
    {
        // Moves the finished entry into the base for the next one. With files of 150000 and 50000
        // bytes the base goes from 0 to 150000 and then 200000, the total of the range.
        m_uFinishedBytes += m_uTotalToProcess;
        PostPos(m_uFinishedBytes);
    }
    int notified = 0;
    int stopAtNotify = -1;
};

// What one run gave: the result of Compress and its messages in the order they were applied.
struct WorkerRun {
    bool ok = false;
    std::vector<std::string> log;  // "range N", "pos N", "end 0|1"
};

WorkerRun RunWorker(CountingWorker& worker, const std::string& archive, const std::vector<std::string>& sources)
{
    WorkerRun run;
    int pumps = 0;
    // The lambdas may write to local variables without a lock because Compress calls them on this
    // thread, not on the worker.
    run.ok = worker.Compress(
        archive, sources, true, [] {},
        [&run](const ZipWorkerMessage& m) {
            if (m.kind == ZipWorkerMessage::SetRange)
                run.log.push_back("range " + std::to_string(m.high));
            else if (m.kind == ZipWorkerMessage::SetPos)
                run.log.push_back("pos " + std::to_string(m.high));
            else
                run.log.push_back(std::string("end ") + (m.ok ? "1" : "0"));
        },
        [&pumps] { ++pumps; });
    return run;
}

} // namespace

TEST(ZipWorkerEntries, OrderFilesFirstThenEachFolderWithItsContent)
{
    TempDir dir;
    fs::create_directories(dir.path / "x/sub");
    WriteFile(dir / "x/b.txt", "b");
    WriteFile(dir / "x/a.txt", "a");
    WriteFile(dir / "x/sub/c.txt", "c");
    fs::create_directories(dir.path / "a/z");
    fs::create_directories(dir.path / "b");
    WriteFile(dir / "a/1", "1");
    WriteFile(dir / "b/2", "2");
    fs::create_directories(dir.path / "r");
    WriteFile(dir / "y.txt", "y");
    // GBK order: "啊" (B0A1) before "中" (D6D0), though UTF-8 sorts them the other way.
    fs::create_directories(dir.path / "g");
    WriteFile(dir / "g/中", "");
    WriteFile(dir / "g/啊", "");
    // Links are neither followed nor stored.
    fs::create_directory_symlink(dir.path / "a", dir.path / "x/sub/loop");
    fs::create_symlink(dir.path / "y.txt", dir.path / "x/link.txt");

    struct Case {
        std::vector<std::string> sources;
        std::vector<std::string> names;
    };
    // An empty first element means no root. In the second case b is given before a but comes out
    // after it, since the list is sorted. In the fourth, x comes before y.txt by name alone: a
    // folder that is not expanded is sorted among the files.
    const Case cases[] = {
        {{"", dir / "x/"}, {"x/", "x/a.txt", "x/b.txt", "x/sub/", "x/sub/c.txt"}},
        {{"", dir / "b/", dir / "a/"}, {"a/", "a/1", "a/z/", "b/", "b/2"}},
        {{dir / "r", dir / "y.txt"}, {"r/", "r/y.txt"}},
        // A folder without its trailing separator is a bare entry; missing elements are skipped.
        {{"", dir / "x", dir / "missing", dir / "y.txt"}, {"x/", "y.txt"}},
        {{"", dir / "g\\"}, {"g/", "g/啊", "g/中"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkerNames(c.sources), c.names) << c.sources.back();
}

// A task backup stores a link to a file of the task folder as that file,
// read where it lies; links to folders, to files outside, and dangling
// links stay out.
TEST(ZipWorkerEntries, LinksToFilesInsideTheNamedFolderAreStoredAsTheFiles)
{
    TempDir dir;
    fs::create_directories(dir.path / "task/data");
    WriteFile(dir / "task/data/T01_0.dbf", "dbf");
    WriteFile(dir / "outside.txt", "secret");
    // The target is relative to the folder of the link, so it resolves to task/data/T01_0.dbf,
    // inside the named folder.
    fs::create_symlink("data/T01_0.dbf", dir.path / "task/copy.dbf");
    fs::create_symlink(dir.path / "outside.txt", dir.path / "task/out.txt");
    fs::create_symlink("missing", dir.path / "task/dangling");
    fs::create_directory_symlink(dir.path / "task/data", dir.path / "task/data2");
    // This link leads back to its own ancestor; a walk that followed it would not end.
    fs::create_directory_symlink(dir.path / "task", dir.path / "task/data/loop");
    std::vector<std::string> paths;
    // The linked file is listed twice, once under the link's name and once under its own. The link
    // comes before the data folder because files precede folders.
    EXPECT_EQ(WorkerNames({"", dir / "task/"}, dir / "task", &paths),
              (std::vector<std::string>{"task/", "task/copy.dbf", "task/data/", "task/data/T01_0.dbf"}));
    ASSERT_EQ(paths.size(), 4u);
    // Index 1 is task/copy.dbf. It is read from the resolved path, so the expected path is made
    // canonical too, in case the temporary folder is itself reached through a link.
    EXPECT_EQ(paths[1], fs::canonical(dir.path / "task/data/T01_0.dbf").string());
    // Without the folder the general rule holds: no link at all.
    EXPECT_EQ(WorkerNames({"", dir / "task/"}), (std::vector<std::string>{"task/", "task/data/", "task/data/T01_0.dbf"}));
}

TEST(ZipWorker, WritesTheArchiveAndMovesTheBarToTheTotal)
{
    TempDir dir;
    fs::create_directories(dir.path / "x");
    WriteFile(dir / "x/a", std::string(150000, 'a'));
    WriteFile(dir / "x/b", std::string(50000, 'b'));
    CountingWorker worker;
    RecordingMessageSink sink;
    const WorkerRun run = RunWorker(worker, dir / "p.zip", {"", dir / "x/"});
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(sink.Messages().empty());
    ASSERT_GE(run.log.size(), 3u);
    EXPECT_EQ(run.log.front(), "range 200000");
    // Positions in between may be merged, but the last one has only the end after it and so must
    // arrive. How many come before it depends on timing, which is why the size has only a lower
    // bound.
    EXPECT_EQ(run.log[run.log.size() - 2], "pos 200000");
    EXPECT_EQ(run.log.back(), "end 1");
    EXPECT_EQ(ZipTest::UnzipNames(dir / "p.zip"), (std::vector<std::string>{"x/", "x/a", "x/b"}));
    EXPECT_EQ(ZipTest::RunUnzip({"-t", dir / "p.zip"}).status, 0);
}

TEST(ZipWorker, PositionsWaitForTheCallersLookAndTheLatestWins)
{
    TempDir dir;
    fs::create_directories(dir.path / "x");
    for (const char* name : {"a", "b", "c"})
        WriteFile(dir / ("x/" + std::string(name)), std::string(100000, *name));
    CountingWorker worker;
    // Only the range and the end wake the caller: with a look this far
    // apart, the positions of every block come to at most one per look.
    worker.m_pumpInterval = std::chrono::minutes(10);
    RecordingMessageSink sink;
    const WorkerRun run = RunWorker(worker, dir / "p.zip", {"", dir / "x/"});
    EXPECT_TRUE(run.ok);
    // More callbacks than logged positions shows that positions really were merged.
    EXPECT_GT(worker.notified, 3);
    ASSERT_GE(run.log.size(), 3u);
    // The first look returns with the range and perhaps one position. The next lasts until the end
    // is posted and takes the latest position with it, which makes three or four messages in all.
    ASSERT_LE(run.log.size(), 4u);
    EXPECT_EQ(run.log.front(), "range 300000");
    EXPECT_EQ(run.log[run.log.size() - 2], "pos 300000");
    EXPECT_EQ(run.log.back(), "end 1");
}

TEST(ZipWorker, FailuresShowTheirMessageAndLeaveNoArchive)
{
    TempDir dir;
    fs::create_directories(dir.path / "x/sub");
    WriteFile(dir / "x/a", "a");
    WriteFile(dir / "x/sub/b", "b");
    WriteFile(dir / "old.zip", "old bytes");
    struct Case {
        std::string archive;
        std::vector<std::string> sources;
        std::string message;  // prefix of the one message shown, empty for none
    };
    // The cases cover an archive path in a folder that does not exist, a list with only an empty
    // root, a list with nothing at all, and a path taken by a folder.
    const std::vector<Case> cases = {
        {dir / "missing/p.zip", {"", dir / "x/"}, "压缩文件失败： "},
        {dir / "old.zip", {""}, "没有文件可压缩"},
        {dir / "old.zip", {}, "没有文件可压缩"},
        {dir / "x", {"", dir / "x/"}, "压缩文件失败： "},  // a folder at the path
    };
    for (const Case& c : cases) {
        CountingWorker worker;
        RecordingMessageSink sink;
        EXPECT_FALSE(RunWorker(worker, c.archive, c.sources).ok) << c.archive;
        ASSERT_EQ(sink.Messages().size(), 1u) << c.archive;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the system's own wording open.
        EXPECT_EQ(sink.Messages()[0].text.rfind(c.message, 0), 0u) << sink.Messages()[0].text;
        EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONERROR);
    }
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    // Two of the cases aimed at this existing file, and its bytes must be unchanged.
    EXPECT_EQ(ReadFile(dir / "old.zip"), "old bytes");

    // A cancel by the callback at the second entry: false, no message, nothing left.
    {
        CountingWorker worker;
        worker.stopAtNotify = 2;
        RecordingMessageSink sink;
        EXPECT_FALSE(RunWorker(worker, dir / "old.zip", {"", dir / "x/"}).ok);
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_EQ(ReadFile(dir / "old.zip"), "old bytes");
    }
    // The abort flag raised before the run.
    {
        CountingWorker worker;
        // Compress leaves the flag as it finds it, so the worker sees it while collecting the
        // entries and ends without a message.
        worker.m_abort = true;
        RecordingMessageSink sink;
        EXPECT_FALSE(RunWorker(worker, dir / "new.zip", {"", dir / "x/"}).ok);
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_FALSE(fs::exists(dir.path / "new.zip"));
    }
    // Nothing but the fixture is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(ZipWorker, AFileSizeLimitFailsTheArchiveAndKeepsTheOldOne)
{
    TempDir dir;
    fs::create_directories(dir.path / "x");
    // Random bytes do not compress: the archive outgrows the limit.
    std::string bytes(300000, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned state wraps on overflow, and the
    // byte is taken from bits 16 to 23 because the low bits of such a generator repeat after short
    // periods.
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    WriteFile(dir / "x/big", bytes);
    WriteFile(dir / "old.zip", "old bytes");
    // The size limit holds for a whole process, so the run happens in a child and the parent can
    // go on writing files. The fixture is written before the fork, outside the limit.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write past the limit fail
        // with an error that the worker can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        CountingWorker worker;
        RecordingMessageSink sink;
        const bool ok = RunWorker(worker, dir / "old.zip", {"", dir / "x/"}).ok;
        const bool told = sink.Messages().size() == 1 && sink.Messages()[0].text.rfind("压缩文件失败： ", 0) == 0;
        // The exit status carries the child's verdict, since a failed expectation there would not
        // reach the parent's test run. Leaving by _exit skips the destructors and exit handlers of
        // the objects copied from the parent.
        _exit(!ok && told ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(dir / "old.zip"), "old bytes");
    // Only the folder x and old.zip may remain, so a partly written file left beside the archive
    // would fail this.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(ZipWorkerBar, ScalesOnlyPastTheRangeOfTheBar)
{
    EXPECT_EQ(ZipWorker::ScaledBarValue(70000, 200000), 70000);
    // One shift is enough here, as half of the total is below the int limit of 2147483647.
    EXPECT_EQ(ZipWorker::ScaledBarValue(3000000000ull, 3000000000ull), 1500000000);
    // Nine shifts would give 2 to the power 31, one more than an int holds, so it takes ten.
    EXPECT_EQ(ZipWorker::ScaledBarValue(1ull << 40, 1ull << 40), static_cast<int>((1ull << 40) >> 10));
}

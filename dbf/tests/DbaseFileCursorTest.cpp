// The cursor, the record cache and whole-record operations of DfDbaseFile.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "DbfTestSupport.h"
#include "dbf/MemoryStorage.h"

namespace {

using namespace DbfTest;

// Drives a DfDbaseFile over in-memory storage and checks the record number, the blank or filled
// field values, the cached window and the raw file bytes after moves, edits, appends, deletes and
// compaction. The fixture builds a table, opens it with a chosen cache capacity and offers helpers
// to read, delete and walk records. Later tests put a counting storage between the file object and
// the memory, to bound the reads and to make a chosen one fail. Byte checks rely on a 129-byte
// header and 31-byte records, so record n starts at 129 + (n - 1) * 31.
class CursorTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_EQ leaves the enclosing function with a plain return. A failure
    // here ends this helper, not the calling test.
    void Open(int records, int capacity = 10)
    {
        MakeTable(storage, "T.dbf", records);
        // The capacity is set before opening, so the windows a test sees already have this size.
        file.SetCacheNum(capacity);
        ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    }
    // Reads field 0 of the current record from the cache slot, so it also shows a value that has
    // not reached the file yet. Trailing spaces do not appear: a blank field gives an empty
    // string.
    std::string Name()
    {
        std::string name;
        file.GetFieldValue(0, name);
        return name;
    }
    // Numbers stay valid through the loop because deleting only marks a record; nothing moves
    // until Fix. The cursor is left on the last number given.
    void DeleteRecords(std::initializer_list<unsigned long> numbers)
    {
        for (unsigned long n : numbers) {
            file.GotoRecord(n);
            ASSERT_EQ(file.Delete(), 1);
        }
    }
    // Collects the numbers of the live records in walking order. It moves the cursor, which ends
    // past the last record.
    std::vector<unsigned long> Visit()
    {
        std::vector<unsigned long> seen;
        for (int more = file.MoveFirst(); more; more = file.MoveNext())
            seen.push_back(file.GetRecNum());
        return seen;
    }

    // Declared before the file so that it is built first and destroyed last; the file object still
    // has its storage while it is being destroyed.
    DfMemoryStorage storage;
    DfDbaseFile file {storage};
};

TEST_F(CursorTest, EmptyTableHasNoCurrentRecord)
{
    Open(0);
    EXPECT_EQ(file.MoveFirst(), 0);
    EXPECT_EQ(file.GetRecNum(), 0u);
    // With no records, position 0 is before the first and after the last at once, so both ends
    // report 1.
    EXPECT_EQ(file.IsBOF(), 1);
    EXPECT_EQ(file.IsEOF(), 1);
    EXPECT_EQ(file.MoveEnd(), 0);
    EXPECT_EQ(file.Delete(), 0);
    EXPECT_EQ(Name(), "") << "the slot of an empty table reads blank";
}

TEST_F(CursorTest, DeletedRecordsAreSkippedButKeepTheirNumbers)
{
    Open(5);
    DeleteRecords({1, 3, 5});
    EXPECT_EQ(Visit(), (std::vector<unsigned long> {2, 4}));
    EXPECT_EQ(file.GetTotalCount(), 5u);
    EXPECT_EQ(file.GetRecordCount(), 2u);
    EXPECT_EQ(file.MoveEnd(), 1);
    EXPECT_EQ(file.GetRecNum(), 4u);

    // The return value tells whether the record is live, not whether the cursor moved. The two
    // zeros below differ: 3 exists and becomes current, 6 does not exist and leaves the cursor at
    // 3.
    EXPECT_EQ(file.GotoRecord(3), 0) << "a deleted record becomes current but reports 0";
    EXPECT_EQ(file.GetRecNum(), 3u);
    EXPECT_EQ(Name(), "R3");
    EXPECT_EQ(file.GotoRecord(6), 0);
    EXPECT_EQ(file.GetRecNum(), 3u) << "a number past the table changes nothing";

    file.CloseDBF();
    std::string bytes = storage.GetFile("T.dbf");
    // Byte 129 is the flag of record 1, deleted; byte 160 is the flag of record 2, still live.
    EXPECT_EQ(bytes[129], '*');
    EXPECT_EQ(bytes[129 + 31], ' ');
}

TEST_F(CursorTest, AllRecordsDeletedBehavesLikeAnEmptyTable)
{
    Open(3);
    DeleteRecords({1, 2, 3});
    EXPECT_EQ(file.MoveFirst(), 0);
    EXPECT_EQ(file.GetRecNum(), 0u);
    EXPECT_EQ(file.MoveEnd(), 0);
    EXPECT_EQ(file.GetRecordCount(), 0u);
    EXPECT_EQ(file.GetTotalCount(), 3u);
}

// The cursor has two resting places outside the table: 0 before the first record and total + 1
// after the last. From record 3 of 4, with 4 deleted, MoveNext skips to 5; MovePrev then skips 4
// again and lands on 3.
TEST_F(CursorTest, RunningOffEitherEndAndComingBack)
{
    Open(4);
    DeleteRecords({4});
    file.GotoRecord(3);
    EXPECT_EQ(file.MoveNext(), 0);
    EXPECT_EQ(file.GetRecNum(), 5u);
    EXPECT_EQ(file.IsEOF(), 1);
    EXPECT_EQ(file.IsBOF(), 0);
    EXPECT_EQ(file.MovePrev(), 1);
    EXPECT_EQ(file.GetRecNum(), 3u);
    file.GotoRecord(1);
    EXPECT_EQ(file.MovePrev(), 0);
    EXPECT_EQ(file.GetRecNum(), 0u);
    EXPECT_EQ(file.IsBOF(), 1);
    EXPECT_EQ(file.MoveNext(), 1);
    EXPECT_EQ(file.GetRecNum(), 1u);

    file.GotoRecord(2);
    EXPECT_EQ(file.GetRecordCount(), 3u);
    EXPECT_EQ(file.GetRecNum(), 2u) << "counting goes back to the remembered record";
}

TEST_F(CursorTest, WindowsFollowTheCursor)
{
    Open(25, 10);
    // Going forward, a window starts at the record asked for and holds up to 10: record 11 loads
    // 11 to 20, while record 21 loads only 21 to 25, where the table ends. Records 10 and 25 are
    // already cached and leave the window as it is.
    struct Step {
        unsigned long record;
        unsigned long firstCached, lastCached;
    } steps[] = {{1, 1, 10}, {10, 1, 10}, {11, 11, 20}, {21, 21, 25}, {25, 21, 25}};
    for (const Step& s : steps) {
        ASSERT_EQ(file.GotoRecord(s.record), 1);
        EXPECT_EQ(Name(), "R" + std::to_string(s.record));
        EXPECT_EQ(file.IsOutBuffer(s.firstCached), 0) << s.record;
        EXPECT_EQ(file.IsOutBuffer(s.lastCached), 0) << s.record;
        // IsOutBuffer answers 1 for numbers outside the window, including 0 and 26, which are no
        // records at all.
        EXPECT_EQ(file.IsOutBuffer(s.firstCached - 1), 1) << s.record;
        EXPECT_EQ(file.IsOutBuffer(s.lastCached + 1), 1) << s.record;
    }
    // Moving back from 11 to 10 loads the window that ends at 10.
    file.GotoRecord(11);
    ASSERT_EQ(file.MovePrev(), 1);
    EXPECT_EQ(file.GetRecNum(), 10u);
    EXPECT_EQ(file.IsOutBuffer(1), 0);
    EXPECT_EQ(file.IsOutBuffer(11), 1);
    EXPECT_EQ(Name(), "R10");
}

TEST_F(CursorTest, ChangesReachTheFileAtTheNextWriteBack)
{
    Open(15, 10);
    file.GotoRecord(2);
    file.SetFieldValue(0, "CHANGED");
    file.Update();
    std::string before = storage.GetFile("T.dbf");
    // Offset 129 + 31 + 1 = 161 skips the header, record 1 and the flag of record 2, so it is
    // where the name of record 2 begins.
    EXPECT_EQ(before.substr(129 + 31 + 1, 7), "R2     ") << "still in the cache";
    file.GotoRecord(12);  // another window: the first is written back
    EXPECT_EQ(storage.GetFile("T.dbf").substr(129 + 31 + 1, 7), "CHANGED");

    file.SetFieldValue(0, "NOUPDATE");  // no Update: never written
    // Leaving the window and returning forces a fresh read from the file, so the name seen below
    // cannot come from the old slot.
    file.GotoRecord(1);
    file.GotoRecord(12);
    EXPECT_EQ(Name(), "R12");
}

TEST_F(CursorTest, AppendsThroughTheCacheFillTheWindow)
{
    Open(5, 10);
    file.GotoRecord(5);
    for (int i = 0; i < 3; ++i) {
        // The new record becomes current at once, so the field set next goes into it. Update marks
        // it changed, as for an existing record.
        ASSERT_EQ(file.AddByBuffer(), 1);
        file.SetFieldValue(0, "NEW" + std::to_string(i));
        file.Update();
    }
    EXPECT_EQ(file.GetRecNum(), 8u);
    EXPECT_EQ(file.GetTotalCount(), 8u);
    EXPECT_EQ(file.IsOutBuffer(1), 0);
    EXPECT_EQ(file.IsOutBuffer(8), 0) << "records 6 to 8 sit in the window";
    // Offset 4 of the header holds the record count as a little-endian 32-bit number.
    EXPECT_EQ(Le32(storage.GetFile("T.dbf"), 4), 5u) << "the header count waits for the write-back";
    ASSERT_TRUE(file.Flush());
    std::string bytes = storage.GetFile("T.dbf");
    EXPECT_EQ(Le32(bytes, 4), 8u);
    EXPECT_EQ(bytes.size(), 129u + 8 * 31) << "cache appends write no end byte";
    EXPECT_EQ(bytes.substr(129 + 7 * 31, 5), " NEW2");
}

// Record 26 does not follow directly on the cached 1 to 10, and a window holds consecutive
// records, so the append has to open a new window at 26.
TEST_F(CursorTest, AppendingOutsideTheWindowStartsANewOne)
{
    Open(25, 10);
    file.GotoRecord(1);
    ASSERT_EQ(file.AddByBuffer(), 1);
    EXPECT_EQ(file.GetRecNum(), 26u);
    EXPECT_EQ(file.IsOutBuffer(26), 0);
    EXPECT_EQ(file.IsOutBuffer(1), 1);
    file.SetFieldValue(0, "R26");
    file.Update();
    file.CloseDBF();
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    ASSERT_EQ(file.MoveEnd(), 1);
    EXPECT_EQ(file.GetRecNum(), 26u);
    EXPECT_EQ(Name(), "R26");
}

TEST_F(CursorTest, ARunOfAppendsWritesTheRecordCountOnceAtItsEnd)
{
    Open(2);
    // The pieces add up to one whole record: 1 flag byte and 10 for the name, 12 for the number
    // and 8 for the date, 31 in all.
    std::string record = " R3        " "        3.00" "20050513";
    file.DeferRecordCount(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(file.AddRecord(reinterpret_cast<const unsigned char*>(record.data())), 1);
    EXPECT_EQ(file.GetTotalCount(), 5u);
    // Killed here, the table opens with every record its size holds.
    const std::string midway = storage.GetFile("T.dbf");
    // The header still says 2 while the file already holds 5 records. The copy opened below
    // reports 5, so the count follows the file size when the two disagree.
    EXPECT_EQ(Le32(midway, 4), 2u);
    {
        DfMemoryStorage copy;
        copy.SetFile("T.dbf", midway);
        DfDbaseFile reopened {copy};
        ASSERT_EQ(reopened.OpenDBF("T.dbf"), 1);
        EXPECT_EQ(reopened.GetTotalCount(), 5u);
        EXPECT_EQ(copy.GetFile("T.dbf"), midway) << "opening writes nothing";
    }
    // Ending the deferral is what writes the count; no flush or close is needed.
    file.DeferRecordCount(false);
    EXPECT_EQ(Le32(storage.GetFile("T.dbf"), 4), 5u);
    // Closing in the middle of a run writes the count as well.
    file.DeferRecordCount(true);
    ASSERT_EQ(file.AddRecord(reinterpret_cast<const unsigned char*>(record.data())), 1);
    file.CloseDBF();
    EXPECT_EQ(Le32(storage.GetFile("T.dbf"), 4), 6u);
}

TEST_F(CursorTest, AddRecordWritesStraightToTheFile)
{
    Open(2);
    file.GotoRecord(1);
    std::string record = " R3        " "        3.00" "20050513";
    ASSERT_EQ(file.AddRecord(reinterpret_cast<const unsigned char*>(record.data())), 1);
    EXPECT_EQ(file.GetRecNum(), 1u) << "the current record stays";
    std::string bytes = storage.GetFile("T.dbf");
    EXPECT_EQ(Le32(bytes, 4), 3u);
    // The tail from byte 191 is the new record and one end byte: the append overwrote the old end
    // mark and put a new one behind itself.
    EXPECT_EQ(bytes.substr(129 + 2 * 31), record + "\x1A");
    // A short buffer is padded with spaces, never read past.
    const unsigned char flag = ' ';
    ASSERT_EQ(file.AddRecord(&flag, 1), 1);
    ASSERT_EQ(file.MoveEnd(), 1);
    EXPECT_EQ(file.GetRecNum(), 4u);
    EXPECT_EQ(Name(), "");
}

// Cutting must also drop pending changes of the records cut off. If record 4 were still written
// back at closing, the file would grow past its 3 records again. The expected size is 129 + 93 + 1
// = 223 bytes.
TEST_F(CursorTest, SetTotalCountCutsAndExtends)
{
    Open(5, 10);
    file.GotoRecord(4);
    file.SetFieldValue(0, "LOST");
    file.Update();
    file.SetTotalCount(3);
    EXPECT_EQ(file.GetTotalCount(), 3u);
    file.CloseDBF();  // the change of record 4 must not come back
    std::string bytes = storage.GetFile("T.dbf");
    EXPECT_EQ(bytes.size(), 129u + 3 * 31 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(Le32(bytes, 4), 3u);
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    EXPECT_EQ(file.GetRecordCount(), 3u);
}

TEST_F(CursorTest, MainCodeReadsAndWritesRecordsDirectly)
{
    Open(3);
    char flag = 0;
    char code[10];
    ASSERT_EQ(file.GetMainCode(2, &flag, code), 1);
    EXPECT_EQ(flag, ' ');
    // The code comes back as 10 raw characters, padded with spaces and without a terminator, so
    // the length is passed explicitly.
    EXPECT_EQ(std::string(code, 10), "R2        ");
    EXPECT_EQ(file.GetMainCode(4, &flag, code), 0);
    EXPECT_EQ(file.GetMainCode(0, &flag, code), 0);

    // Number 4 is one past the last of 3 records, and writing there appends.
    ASSERT_EQ(file.SetMainCode(4, ' ', "U004"), 1);
    EXPECT_EQ(file.GetTotalCount(), 4u);
    ASSERT_EQ(file.MoveEnd(), 1);
    EXPECT_EQ(Name(), "U004");
}

TEST_F(CursorTest, FixCompactsTheTable)
{
    // A cache of 2 records makes the compaction of 7 cross several windows, so moved records have
    // to survive window changes.
    Open(7, 2);
    DeleteRecords({1, 4, 5});
    file.Fix();
    EXPECT_EQ(file.GetTotalCount(), 4u);
    std::vector<std::string> names;
    for (int more = file.MoveFirst(); more; more = file.MoveNext())
        names.push_back(Name());
    EXPECT_EQ(names, (std::vector<std::string> {"R2", "R3", "R6", "R7"}));
    file.CloseDBF();
    std::string bytes = storage.GetFile("T.dbf");
    EXPECT_EQ(bytes.size(), 129u + 4 * 31 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(Le32(bytes, 4), 4u);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(bytes[129 + r * 31], ' ') << "moved records are live";

    // Nothing deleted: the file is not touched.
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    // Clears the writes counted so far, so that the check below sees only those of Fix.
    storage.TakeWriteCount();
    file.Fix();
    EXPECT_EQ(storage.TakeWriteCount(), 0);
}

// A failed Flush keeps the change pending, so closing tries the write again and throws as well.
// Even then the file counts as closed, and it can be opened again.
TEST_F(CursorTest, WriteFailuresAreReportedNotSwallowed)
{
    Open(3);
    file.SetFieldValue(0, "X");
    file.Update();
    storage.SetWriteFailure(true);
    EXPECT_THROW(static_cast<void>(file.Flush()), FileException);
    EXPECT_THROW(static_cast<void>(file.Delete()), FileException);
    EXPECT_THROW(file.CloseDBF(), FileException);
    EXPECT_EQ(file.IsOpen(), 0);
    storage.SetWriteFailure(false);
    EXPECT_EQ(file.OpenDBF("T.dbf"), 1) << "the failed close released the file";
}

// The memory storage, counting the reads of the files it opens; the read
// numbered failAt (from 1, 0: none) fails.
class CursorReadCounter : public DfStorage {
public:
    std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) override
    {
        std::unique_ptr<DfStream> inner = memory.OpenExclusive(path, cause);
        // A null stream is passed on as null, with the cause already filled in by the memory
        // storage.
        return inner ? std::make_unique<Stream>(std::move(inner), reads, failAt) : nullptr;
    }
    std::string Find(const std::string& path) override { return memory.Find(path); }
    bool Replace(const std::string& path, std::string_view bytes, std::string& error) override
    {
        return memory.Replace(path, bytes, error);
    }
    bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) override
    {
        return memory.ReplaceTogether(files, failed, error);
    }
    // Returns the count and sets it back to 0, so each call covers the reads since the one before.
    int TakeReads() { return std::exchange(reads, 0); }

    DfMemoryStorage memory;
    int reads = 0;
    int failAt = 0;

private:
    // Forwards to the real stream and counts in ReadAt. It refers to the counters of the storage
    // instead of copying them, so failAt can be changed while a file is open, and the storage has
    // to outlive its streams.
    class Stream : public DfStream {
    public:
        Stream(std::unique_ptr<DfStream> inner, int& reads, const int& failAt)
            : m_inner(std::move(inner)), m_reads(reads), m_failAt(failAt)
        {
        }
        std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override
        {
            // The count rises before the comparison, so a failing read is counted too, and a
            // failAt of 0 never matches.
            if (++m_reads == m_failAt)
                throw FileException(FileException::genericException, "T.dbf", "read failed");
            return m_inner->ReadAt(offset, buffer, size);
        }
        void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override
        {
            m_inner->WriteAt(offset, data, size);
        }
        std::uint64_t GetLength() override { return m_inner->GetLength(); }
        void SetLength(std::uint64_t length) override { m_inner->SetLength(length); }
        void Flush() override { m_inner->Flush(); }

    private:
        std::unique_ptr<DfStream> m_inner;
        int& m_reads;
        const int& m_failAt;
    };
};

// A walk reads large blocks however small the cache, a record reached alone
// still reads alone, and what is read after a write, an append included, is
// what was written, both through the cache and in the file.
TEST(CursorReads, WalksReadLargeBlocksAndReadersSeeEveryWrite)
{
    constexpr int kRecords = 20000;  // 31 bytes each: some 600 KB
    CursorReadCounter storage;
    MakeTable(storage.memory, "T.dbf", kRecords);
    DfDbaseFile file {storage};
    file.SetCacheNum(10);
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    storage.TakeReads();

    int seen = 0;
    bool inOrder = true;
    for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
        std::string name;
        file.GetFieldValue(0, name);
        // After a mismatch the && no longer evaluates ++seen, so seen stays at the number of the
        // first wrong record.
        inOrder = inOrder && name == "R" + std::to_string(++seen);
    }
    EXPECT_EQ(seen, kRecords);
    EXPECT_TRUE(inOrder);
    // 20,000 records in 30 reads means at least 667 records, or some 20 KB, per read on average.
    EXPECT_LE(storage.TakeReads(), 30) << "a window of 10 records would read 2,000 times";

    // A jump reads one record; walking on from it reads the following block.
    ASSERT_EQ(file.GotoRecord(500), 1);
    EXPECT_EQ(storage.TakeReads(), 1);
    for (unsigned long n = 501; n <= 700; ++n)
        ASSERT_EQ(file.GotoRecord(n), 1);
    EXPECT_LE(storage.TakeReads(), 6);

    // A record changed inside a large window reads changed, after the walk
    // left the window and came back, and in the file; its neighbours keep
    // their bytes.
    ASSERT_EQ(file.GotoRecord(650), 1);
    file.SetFieldValue(0, "CHANGED");
    ASSERT_EQ(file.Update(), 1);
    // The empty loop walks on to record 5000, far enough to push record 650 out of the window.
    for (int more = file.MoveFirst(); more && file.GetRecNum() < 5000; more = file.MoveNext()) {
    }
    ASSERT_EQ(file.GotoRecord(650), 1);
    std::string name;
    file.GetFieldValue(0, name);
    EXPECT_EQ(name, "CHANGED");

    // An append while the window ends at the last record joins the window:
    // going to the new record reads nothing, and the current record keeps
    // reading as itself.
    ASSERT_EQ(file.MoveEnd(), 1);
    ASSERT_EQ(file.GotoRecord(kRecords - 1), 1);
    // Spaces fill the whole record: the first byte marks it as live, and the name starts at byte
    // 1.
    std::vector<unsigned char> record(static_cast<std::size_t>(file.GetRecordLength()), ' ');
    std::memcpy(record.data() + 1, "APPENDED", 8);
    storage.TakeReads();
    ASSERT_EQ(file.AddRecord(record.data(), record.size()), 1);
    file.GetFieldValue(0, name);
    EXPECT_EQ(name, "R" + std::to_string(kRecords - 1));
    ASSERT_EQ(file.GotoRecord(kRecords + 1), 1);
    EXPECT_EQ(storage.TakeReads(), 0);
    file.GetFieldValue(0, name);
    EXPECT_EQ(name, "APPENDED");

    file.CloseDBF();
    const std::string bytes = storage.memory.GetFile("T.dbf");
    // Worked out backwards from the size: less 20,001 records of 31 bytes and the end byte, what
    // remains is the header.
    const std::size_t header = bytes.size() - std::size_t(kRecords + 1) * 31 - 1;
    EXPECT_EQ(bytes.substr(header + 649 * 31 + 1, 10), "CHANGED   ");
    EXPECT_EQ(bytes.substr(header + 648 * 31 + 1, 10), "R649      ");
    EXPECT_EQ(bytes.substr(header + 650 * 31 + 1, 10), "R651      ");
    EXPECT_EQ(bytes.substr(header + std::size_t(kRecords) * 31 + 1, 10), "APPENDED  ");
    EXPECT_EQ(bytes.back(), '\x1A');
}

// StepNext walks as MoveNext does, from the first record or after a jump,
// with deleted records at the start, in runs longer than a window, at every
// seventh record and at the end: the same records, the same reads of the
// file and the same end; a read that fails ends both walks at the same
// record.
TEST(CursorReads, StepNextWalksAsMoveNext)
{
    constexpr unsigned long kRecords = 200;
    CursorReadCounter storage;
    MakeTable(storage.memory, "T.dbf", static_cast<int>(kRecords));
    {
        // Opened on the inner memory directly, so preparing the table adds nothing to the read
        // count.
        DfDbaseFile file {storage.memory};
        ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
        for (unsigned long n = 1; n <= kRecords; ++n) {
            if (n <= 3 || n % 7 == 0 || (n >= 95 && n <= 130) || n >= 188) {
                ASSERT_EQ(file.GotoRecord(n), 1) << n;
                ASSERT_EQ(file.Delete(), 1);
            }
        }
        file.CloseDBF();
    }
    // The outcome of one walk. The defaulted comparison covers all the fields, so two walks are
    // equal only if records, reads, end position and failure agree.
    struct Walk {
        std::vector<unsigned long> seen;
        int reads = 0;
        unsigned long end = 0;
        int eof = 0;
        bool failed = false;
        bool operator==(const Walk&) const = default;
    };
    // Each walk opens its own file with a cache of 4, so neither starts with records the other has
    // loaded. A from of 0 means the first live record.
    auto walk = [&](bool step, unsigned long from, int failAt) {
        Walk walk;
        DfDbaseFile file {storage};
        file.SetCacheNum(4);
        EXPECT_EQ(file.OpenDBF("T.dbf"), 1);
        storage.TakeReads();
        // Set after opening and after the count was cleared, so read 1 is the first read of the
        // walk itself.
        storage.failAt = failAt;
        try {
            for (int more = from ? file.GotoRecord(from) : file.MoveFirst(); more;
                 more = step ? file.StepNext() : file.MoveNext())
                walk.seen.push_back(file.GetRecNum());
        } catch (const FileException&) {
            walk.failed = true;
        }
        storage.failAt = 0;
        walk.reads = storage.TakeReads();
        walk.end = file.GetRecNum();
        walk.eof = file.IsEOF();
        return walk;
    };
    // Live records to start from.
    for (unsigned long from : {0UL, 60UL, 94UL, 186UL}) {
        for (int failAt : {0, 1, 2, 3, 5}) {
            const Walk moves = walk(false, from, failAt);
            EXPECT_EQ(walk(true, from, failAt), moves) << from << " " << failAt;
            // A walk fails exactly when it gets as far as read failAt; a larger failAt than the
            // walk needs leaves it whole.
            EXPECT_EQ(moves.failed, failAt > 0 && failAt <= moves.reads) << from << " " << failAt;
        }
    }
    // Records 188 to 200 are deleted, which leaves 187. Off go 1 to 3, the 36 from 95 to 130, and
    // the 26 multiples of 7 up to 182, less the 5 already inside that run (98, 105, 112, 119,
    // 126): 127 live records.
    EXPECT_EQ(walk(true, 0, 0).seen.size(), 187u - 3u - 36u - (26u - 5u));
}

}  // namespace

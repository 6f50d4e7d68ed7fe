/*
 * Exercises MnSplitTable, which spreads one logical record over several dBASE files (T1_0.dbf,
 * T1_1.dbf and so on) described by T1.fdi. The tests create a table, append, rewrite and delete
 * records through it, then check the outcome through the table again, by opening a part alone with
 * DfDbaseFile, or from the stored bytes. Record n of the table is record n of each part, so the
 * failure cases check that the parts stay in step when a write is refused, and that a damaged
 * description file or a lost part is not accepted.
 */
#include "dbf/SplitTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "KeyedTestSupport.h"

namespace {

using KeyedTest::FailingStorage;
using KeyedTest::Le32;

// Names are the stem and a number from 0, so Fields(2, 3, "C") gives C0 and C1 of three bytes
// each. At the default width n fields make 2 * n data bytes, which the record lengths and offsets
// in the tests count on.
std::vector<DBASE_FIELD> Fields(int count, unsigned char width = 2, const char* stem = "F")
{
    std::vector<DBASE_FIELD> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back(CDbfFieldArray::MakeField((stem + std::to_string(i)).c_str(), 'C', width, 0));
    return fields;
}

// The count includes the common fields, as the part is opened as a plain table. A part that cannot
// be opened gives -1, which no expected count equals.
int PartFieldCount(DfStorage& storage, const std::string& path)
{
    DfDbaseFile part(storage);
    if (!part.OpenDBF(path))
        return -1;
    return part.GetFieldCount();
}

unsigned long PartRecords(DfStorage& storage, const std::string& path)
{
    DfDbaseFile part(storage);
    // ASSERT_EQ returns without a value, so it cannot stand in a function that returns one; a
    // failed open is recorded here and the count is read all the same.
    EXPECT_EQ(part.OpenDBF(path), 1) << path;
    return part.GetTotalCount();
}

TEST(SplitTableTest, FieldsAreSplitIntoPartsOfAtMost202)
{
    // A part has room for 202 - common data fields: 10 and 400 split as 192 + 192 + 16, which
    // makes 202, 202 and 26 with the ten common ones. 203 fields put a single one into a second
    // part, and no fields at all make no part.
    struct Case {
        int common;
        int data;
        std::vector<int> parts;  // fields per part, common ones included
    } cases[] = {
        {0, 500, {202, 202, 96}},
        {0, 202, {202}},
        {0, 203, {202, 1}},
        {10, 400, {202, 202, 26}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        DfMemoryStorage storage;
        MnSplitTable table(storage);
        auto common = Fields(c.common, 3, "C");
        auto data = Fields(c.data);
        ASSERT_TRUE(table.Create("db", "T1", common.data(), c.common, data.data(), c.data)) << c.data;
        EXPECT_EQ(table.GetPartCount(), static_cast<int>(c.parts.size()));
        table.Close();
        for (std::size_t p = 0; p < c.parts.size(); ++p)
            EXPECT_EQ(PartFieldCount(storage, "db/T1_" + std::to_string(p) + ".dbf"), c.parts[p]) << c.data;
        // The number after the last part must be free, so that a stray extra file is noticed even
        // when the part count is right.
        EXPECT_FALSE(storage.HasFile("db/T1_" + std::to_string(c.parts.size()) + ".dbf"));
        // The file is a header of two 32-bit words, 416 for the block's size and 4, then the
        // block: part count, common fields, common bytes, data bytes and 400 zero bytes, so 8 + 16
        // + 400 = 424. For 10 and 400 fields the four counts are 3, 10, 30 and 800.
        std::string fdi = storage.GetFile("db/T1.fdi");
        ASSERT_EQ(fdi.size(), 424u);
        EXPECT_EQ(Le32(fdi, 0), 416u);
        EXPECT_EQ(Le32(fdi, 4), 4u);
        EXPECT_EQ(Le32(fdi, 8), c.parts.size());
        EXPECT_EQ(Le32(fdi, 12), static_cast<std::uint32_t>(c.common));
        EXPECT_EQ(Le32(fdi, 16), static_cast<std::uint32_t>(3 * c.common));
        EXPECT_EQ(Le32(fdi, 20), static_cast<std::uint32_t>(2 * c.data));
        EXPECT_EQ(fdi.substr(24), std::string(400, '\0'));
    }
}

TEST(SplitTableTest, TooManyCommonFieldsWriteNothing)
{
    DfMemoryStorage storage;
    MnSplitTable table(storage);
    auto common = Fields(202);
    auto data = Fields(5);
    // 202 common fields would fill a part by themselves and leave no room for a data field, so no
    // number of parts could hold the five given here.
    EXPECT_FALSE(table.Create("db", "T1", common.data(), 202, data.data(), 5));
    EXPECT_FALSE(storage.HasFile("db/T1_0.dbf"));
    EXPECT_FALSE(storage.HasFile("db/T1.fdi"));
}

TEST(SplitTableTest, TableWithoutDataFields)
{
    DfMemoryStorage storage;
    MnSplitTable table(storage);
    // Null field pointers go with counts of 0. A table without parts has no record to stand on, so
    // its record number is -1, even after an append that reports success.
    ASSERT_TRUE(table.Create("db", "T0", nullptr, 0, nullptr, 0));
    EXPECT_FALSE(storage.HasFile("db/T0_0.dbf"));
    EXPECT_EQ(table.GetRecNum(), -1);
    EXPECT_FALSE(table.MoveFirst());
    long rec = 0;
    EXPECT_TRUE(table.AddRecord(&rec, nullptr, nullptr));
    EXPECT_EQ(rec, -1);
}

// The data record of record n: every byte tells its position and record.
std::string DataRecord(int length, int n)
{
    std::string data(static_cast<std::size_t>(length), ' ');
    // Record 1 starts "BIPW". The pattern repeats after 26 bytes, so a slice taken a few bytes off
    // shows up, and records whose numbers differ by a multiple of 26 are equal; tests that tell
    // records apart must choose numbers accordingly.
    for (int i = 0; i < length; ++i)
        data[i] = static_cast<char>('A' + (i * 7 + n) % 26);
    return data;
}

// Records appended with and without their common or data bytes, one after
// the other: each part's record is the flag, the common bytes (zeros when
// none are given) and its slice (zeros when none), whatever the record
// before it held.
TEST(SplitTableTest, AppendedRecordsHoldOnlyTheirOwnBytes)
{
    DfMemoryStorage storage;
    MnSplitTable table(storage);
    auto common = Fields(2, 3, "C");
    auto data = Fields(250);
    // Two common fields leave room for 200 data fields in part 0, which is 400 bytes; the other 50
    // fields, 100 bytes, go to part 1.
    ASSERT_TRUE(table.Create("db", "T1", common.data(), 2, data.data(), 250));
    ASSERT_EQ(table.GetPartCount(), 2);
    const std::string commonBytes = "abcdef";
    // The order matters: record 2 lacks the common bytes that record 1 had, and record 3 lacks the
    // data that record 2 had, so bytes left over from the previous append would show. Record 5
    // checks that a full record is still right after an empty one.
    const struct {
        bool common;
        bool data;
    } adds[] = {{true, true}, {false, true}, {true, false}, {false, false}, {true, true}};
    for (int n = 0; n < 5; ++n) {
        const std::string record = DataRecord(500, n + 1);
        long rec = 0;
        ASSERT_TRUE(table.AddRecord(&rec, adds[n].data ? reinterpret_cast<const unsigned char*>(record.data()) : nullptr,
                                    adds[n].common ? reinterpret_cast<const unsigned char*>(commonBytes.data()) : nullptr));
    }
    table.Close();
    const std::size_t slices[][2] = {{0, 400}, {400, 100}};
    for (int p = 0; p < 2; ++p) {
        const std::string bytes = storage.GetFile("db/T1_" + std::to_string(p) + ".dbf");
        DfDbaseFile part(storage);
        ASSERT_EQ(part.OpenDBF("db/T1_" + std::to_string(p) + ".dbf"), 1);
        const auto length = static_cast<std::size_t>(part.GetRecordLength());
        // One flag byte, six common bytes and the slice: 407 for part 0 and 107 for part 1.
        ASSERT_EQ(length, 1 + commonBytes.size() + slices[p][1]);
        for (int n = 0; n < 5; ++n) {
            const std::string expected = " " + (adds[n].common ? commonBytes : std::string(6, '\0')) +
                                         (adds[n].data ? DataRecord(500, n + 1).substr(slices[p][0], slices[p][1])
                                                       : std::string(slices[p][1], '\0'));
            EXPECT_EQ(bytes.substr(static_cast<std::size_t>(part.GetHeaderLength()) + n * length, length), expected)
                << "part " << p << ", record " << n + 1;
        }
    }
}

TEST(SplitTableTest, RecordsComeBackAcrossParts)
{
    DfMemoryStorage storage;
    MnSplitTable table(storage);
    auto data = Fields(450);
    ASSERT_TRUE(table.Create("db", "T1", nullptr, 0, data.data(), 450));
    ASSERT_EQ(table.GetDataLength(), 900);
    for (int n = 1; n <= 5; ++n) {
        std::string record = DataRecord(900, n);
        long rec = 0;
        ASSERT_TRUE(table.AddRecord(&rec, reinterpret_cast<const unsigned char*>(record.data()), nullptr));
        EXPECT_EQ(rec, n);
    }
    // Number 40 gives the pattern of 14, as 40 - 26 = 14, so the rewritten record 3 differs from
    // its old bytes and from the four other records.
    std::string changed = DataRecord(900, 40);
    ASSERT_TRUE(table.WriteRecord(3, reinterpret_cast<const unsigned char*>(changed.data()), nullptr));
    ASSERT_TRUE(table.Delete(4));
    ASSERT_TRUE(table.Flush());
    table.Close();

    MnSplitTable reopened(storage);
    ASSERT_TRUE(reopened.Open("db", "T1"));
    std::string buffer(900, '\0');
    auto* out = reinterpret_cast<unsigned char*>(buffer.data());
    for (int n : {1, 2, 3, 5}) {
        ASSERT_TRUE(reopened.ReadRecord(n, out, nullptr, 1)) << n;
        EXPECT_EQ(buffer, DataRecord(900, n == 3 ? 40 : n)) << n;
    }
    EXPECT_FALSE(reopened.ReadRecord(4, out, nullptr, 1));  // deleted
    EXPECT_FALSE(reopened.ReadRecord(6, out, nullptr, 1));
    CDbfFieldArray fields;
    reopened.GetFields(fields);
    EXPECT_EQ(fields.GetSize(), 450);
    std::vector<long> seen;
    for (bool live = reopened.MoveFirst(); live; live = reopened.MoveNext())
        seen.push_back(reopened.GetRecNum());
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, 5}));
}

// The key walk's bytes of ranges in each of three parts are those of the
// whole record's read, over the live records in order; a range across two
// parts is refused before anything moves, and a record that a later part
// has lost ends the walk on it, as the whole read fails there.
TEST(SplitTableTest, RangeWalkGivesTheRecordsBytesFromEveryPart)
{
    DfMemoryStorage storage;
    {
        MnSplitTable table(storage);
        auto data = Fields(450);
        ASSERT_TRUE(table.Create("db", "T1", nullptr, 0, data.data(), 450));
        for (int n = 1; n <= 300; ++n) {
            std::string record = DataRecord(900, n);
            long rec = 0;
            ASSERT_TRUE(table.AddRecord(&rec, reinterpret_cast<const unsigned char*>(record.data()), nullptr));
        }
        // Deletes 1, 14, 27 and so on up to 300, which is 24 records. The first and the last are
        // among them, so the walk has to skip deleted records at both ends.
        for (int n = 1; n <= 300; n += 13)
            ASSERT_TRUE(table.Delete(n));
        ASSERT_TRUE(table.Flush());
    }
    MnSplitTable table(storage);
    ASSERT_TRUE(table.Open("db", "T1"));
    ASSERT_EQ(table.GetPartCount(), 3);
    // Part 0 holds data bytes 0 to 403, part 1 404 to 807, part 2 the rest.
    const std::vector<MnSplitTable::DataRange> ranges = {{0, 6}, {402, 2}, {404, 2}, {806, 2}, {808, 4}, {896, 4}};
    std::vector<long> walked;
    std::string whole(900, '\0');
    auto* out = reinterpret_cast<unsigned char*>(whole.data());
    EXPECT_TRUE(table.ForEachLiveRanges(ranges, [&](unsigned long recNo, const unsigned char* const* bytes) {
        walked.push_back(static_cast<long>(recNo));
        EXPECT_NE(bytes, nullptr);
        // The whole record is read through the same table in the middle of the walk, and the
        // walk's bytes are compared only afterwards. The read must therefore neither move the walk
        // nor overwrite the bytes it handed out.
        if (!bytes || !table.ReadRecord(static_cast<long>(recNo), out, nullptr, 1))
            return false;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes[i]), static_cast<std::size_t>(ranges[i].width)),
                      whole.substr(static_cast<std::size_t>(ranges[i].at), static_cast<std::size_t>(ranges[i].width)))
                << recNo << " " << i;
        return true;
    }));
    std::vector<long> live;
    for (bool on = table.MoveFirst(); on; on = table.MoveNext())
        live.push_back(table.GetRecNum());
    EXPECT_EQ(walked, live);
    EXPECT_EQ(walked.size(), 300u - 24u);

    bool visited = false;
    // Bytes 402 to 405 cross the border at 404, so no single part holds them in one piece.
    EXPECT_FALSE(table.ForEachLiveRanges({{402, 4}}, [&](unsigned long, const unsigned char* const*) {
        visited = true;
        return true;
    }));
    EXPECT_FALSE(visited);
    table.Close();

    // Record 100 deleted in part 2 alone.
    {
        DfDbaseFile part(storage);
        ASSERT_EQ(part.OpenDBF("db/T1_2.dbf"), 1);
        // Record 100 is still live at this point, since the deleted numbers are 1 + 13 * k and 99
        // is not a multiple of 13. Parts 0 and 1 keep it live.
        ASSERT_EQ(part.GotoRecord(100), 1);
        ASSERT_EQ(part.Delete(), 1);
        part.CloseDBF();
    }
    ASSERT_TRUE(table.Open("db", "T1"));
    EXPECT_FALSE(table.ReadRecord(100, out, nullptr, 1));
    std::vector<long> until;
    EXPECT_FALSE(table.ForEachLiveRanges(ranges, [&](unsigned long recNo, const unsigned char* const* bytes) {
        // A null pointer array marks the record that could not be read, kept here as a negative
        // number. The callback returns true even then, so it is the walk itself that stops and
        // returns false.
        until.push_back(bytes ? static_cast<long>(recNo) : -static_cast<long>(recNo));
        return true;
    }));
    ASSERT_FALSE(until.empty());
    EXPECT_EQ(until.back(), -100);
    // Eight of the first 100 records were deleted earlier (1, 14 and so on to 92), which leaves 91
    // good visits and the failed one.
    EXPECT_EQ(until.size(), 100u - 8u);
}

TEST(SplitTableTest, AppendRefusedByTheThirdPartLeavesEveryPartAsItWas)
{
    FailingStorage storage;
    MnSplitTable table(storage);
    auto data = Fields(500);
    ASSERT_TRUE(table.Create("db", "T1", nullptr, 0, data.data(), 500));
    std::string record = DataRecord(1000, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    long rec = 0;
    ASSERT_TRUE(table.AddRecord(&rec, bytes, nullptr));
    ASSERT_TRUE(table.AddRecord(&rec, bytes, nullptr));

    // The 500 fields fill parts 0 and 1 and put 96 into part 2. Only the last part refuses, so an
    // append that writes the parts in turn has to take back what the first two accepted.
    storage.FailWritesTo("db/T1_2.dbf");
    // A value that no append here would give, to show that a failed AddRecord leaves the caller's
    // number alone.
    rec = 77;
    EXPECT_FALSE(table.AddRecord(&rec, bytes, nullptr));
    EXPECT_EQ(rec, 77);
    EXPECT_FALSE(table.WriteRecord(1, bytes, nullptr));  // a failed write is reported
    storage.FailWritesTo("");
    table.Close();
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(PartRecords(storage, "db/T1_" + std::to_string(p) + ".dbf"), 2u) << p;
    ASSERT_TRUE(table.Open("db", "T1"));
    ASSERT_TRUE(table.AddRecord(&rec, bytes, nullptr));
    // The refused append used up no number: after two good records the next is 3.
    EXPECT_EQ(rec, 3);
}

TEST(SplitTableTest, BadDescriptionFilesAreRefused)
{
    DfMemoryStorage storage;
    {
        MnSplitTable table(storage);
        auto data = Fields(300);
        ASSERT_TRUE(table.Create("db", "T1", nullptr, 0, data.data(), 300));
    }
    const std::string good = storage.GetFile("db/T1.fdi");
    // Works on a fresh copy of the good file, so the damages do not add up.
    auto with = [&](std::size_t at, char byte) {
        std::string b = good;
        b[at] = byte;
        return b;
    };
    // A missing file, a cut header or a zero second header word throws; a header that can be read
    // but does not fit its block, or a block that does not fit the parts, returns false. The 300
    // fields make two parts, hence the part counts 3 and 1 as the wrong ones on either side.
    struct Case {
        const char* what;
        std::string fdi;
        bool throws;
    } cases[] = {
        {"header word 0", with(4, 0), true},
        {"truncated to its header", good.substr(0, 6), true},
        {"truncated block", good.substr(0, 100), false},
        {"one byte too many", good + "x", false},
        {"block size not 416", with(0, 0x10), false},
        {"part count 3 for two parts", with(8, 3), false},
        {"part count 1 for two parts", with(8, 1), false},
        {"data length off by one", with(20, static_cast<char>(good[20] + 1)), false},
        {"common field count 202", with(12, static_cast<char>(202)), false},
    };
    for (const Case& c : cases) {
        storage.SetFile("db/T1.fdi", c.fdi);
        MnSplitTable table(storage);
        if (c.throws) {
            EXPECT_THROW(table.Open("db", "T1"), FileException) << c.what;
        } else {
            EXPECT_FALSE(table.Open("db", "T1")) << c.what;
        }
        EXPECT_FALSE(table.IsOpen()) << c.what;
    }
    storage.RemoveFile("db/T1.fdi");
    MnSplitTable table(storage);
    EXPECT_THROW(table.Open("db", "T1"), FileException);
    // The description file is gone by now, yet this returns false where the plain name throws: a
    // name that leads out of the directory is refused before any file is looked for.
    EXPECT_FALSE(table.Open("db", "../T1"));
}

TEST(SplitTableTest, MissingPartFailsTheOpenAndChangesNothing)
{
    DfMemoryStorage storage;
    {
        MnSplitTable table(storage);
        auto data = Fields(500);
        ASSERT_TRUE(table.Create("db", "T1", nullptr, 0, data.data(), 500));
        long rec = 0;
        ASSERT_TRUE(table.AddRecord(&rec, nullptr, nullptr));
    }
    storage.RemoveFile("db/T1_2.dbf");
    const std::string part0 = storage.GetFile("db/T1_0.dbf");
    const std::string fdi = storage.GetFile("db/T1.fdi");
    // Discards the writes counted while the table was made, so that the count taken after the
    // failed Open is that of Open alone.
    storage.TakeWriteCount();
    MnSplitTable table(storage);
    EXPECT_FALSE(table.Open("db", "T1"));
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(storage.TakeWriteCount(), 0);
    EXPECT_EQ(storage.GetFile("db/T1_0.dbf"), part0);
    EXPECT_EQ(storage.GetFile("db/T1.fdi"), fdi);
    // No part stays held.
    DfDbaseFile first(storage);
    // The failed table object is still alive here, so the part can be opened only if Open itself
    // let go of the parts it had reached.
    EXPECT_EQ(first.OpenDBF("db/T1_0.dbf"), 1);
}

}  // namespace

// Appends and rewrites with write-behind (MnDatabase::BeginAppends(true)):
// the records are read back before they reach the file, the files end byte
// for byte as writes one at a time leave them, and a disk that fills up in
// the middle of a block leaves the table, its index too, where writes that
// stopped at the refused record leave it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "dbf/testsupport/FailingStorage.h"

namespace {

using DbfTest::FailingStorage;

// A unit C(6), a row C(4), a value and a wide text, so that a few thousand
// records fill more than one held block.
std::vector<DBASE_FIELD> WideFields()
{
    return {CDbfFieldArray::MakeField("UNIT", 'C', 6, 0), CDbfFieldArray::MakeField("ROW", 'C', 4, 0),
            CDbfFieldArray::MakeField("VAL", 'B', 8, 0), CDbfFieldArray::MakeField("NOTE", 'C', 250, 0)};
}
const std::vector<std::string> kKeys{"UNIT", "ROW"};
constexpr std::size_t kRecordLength = 1 + 6 + 4 + 8 + 250;

// The same fields and 200 more values: a table of two parts, the second of
// record length 1 + 2 * 8.
std::vector<DBASE_FIELD> SplitFields()
{
    std::vector<DBASE_FIELD> fields = WideFields();
    for (int i = 0; i < 200; ++i)
        fields.push_back(CDbfFieldArray::MakeField(("V" + std::to_string(i)).c_str(), 'B', 8, 0));
    return fields;
}

std::string RowOf(int n)
{
    std::string row = std::to_string(n);
    return std::string(4 - row.size(), '0') + row;
}

// Appends rows 1..count of unit U1 in one run, stopping at the first
// failure; the rows that Update accepted.
int AppendRows(MnDatabase& table, int count, bool writeBehind, bool& ended)
{
    table.BeginAppends(writeBehind);
    int accepted = 0;
    for (int n = 1; n <= count; ++n) {
        if (!table.AddRecord("", "U1"))
            break;
        table.SetKeyFields("U1" + RowOf(n));
        table.SetFieldValue(2, n * 0.5);
        table.SetFieldValue(3, "note " + std::to_string(n));
        if (!table.Update())
            break;
        ++accepted;
    }
    ended = table.EndAppends();
    return accepted;
}

// Rewrites the value of rows 1..count of unit U1 in one run, then appends
// rows count+1..count+extra, stopping at the first failure; the writes that
// Update accepted.
int RewriteRows(MnDatabase& table, int count, int extra, bool writeBehind, bool& ended)
{
    table.BeginAppends(writeBehind);
    int accepted = 0;
    bool on = true;
    for (int n = 1; on && n <= count; ++n) {
        on = table.Find(("U1" + RowOf(n)).c_str()) && table.Edit();
        table.SetFieldValue(2, -n * 0.25);
        on = on && table.Update();
        accepted += on ? 1 : 0;
    }
    for (int n = count + 1; on && n <= count + extra; ++n) {
        on = table.AddRecord("", "U1");
        table.SetKeyFields("U1" + RowOf(n));
        table.SetFieldValue(2, n * 0.5);
        on = on && table.Update();
        accepted += on ? 1 : 0;
    }
    ended = table.EndAppends();
    return accepted;
}

// The rows the index finds, each with its value as read.
std::vector<double> FoundRows(MnDatabase& table, int count)
{
    std::vector<double> values;
    for (int n = 1; n <= count; ++n) {
        if (!table.Find(("U1" + RowOf(n)).c_str()))
            continue;
        double value = 0;
        table.GetFieldValue(2, value);
        values.push_back(value);
    }
    return values;
}

// A new table T1 of rows 1..count of unit U1, appended one at a time.
void CreateRows(MnDatabase& table, int count)
{
    auto fields = WideFields();
    ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeys, 1));
    bool ended = false;
    ASSERT_EQ(AppendRows(table, count, false, ended), count);
    ASSERT_TRUE(ended);
}

// The rows that another open of the table finds; its index must agree
// with its records.
std::vector<double> ReopenedRows(DbfCore::DfStorage& storage, int count)
{
    MnDatabase again(storage);
    EXPECT_TRUE(again.Open("db", "T1"));
    EXPECT_TRUE(again.GetLastError().empty()) << "the index disagreed with the records: " << again.GetLastError();
    std::vector<double> values = FoundRows(again, count);
    EXPECT_TRUE(again.Close());
    return values;
}

TEST(WriteBehindTest, HeldRecordsAreReadBackAndTheFilesEndAsWithoutIt)
{
    constexpr int kRows = 9000;  // some 2.4 MB: blocks fill and flush on the way
    std::string files[2];
    for (int mode = 0; mode < 2; ++mode) {
        DbfCore::DfMemoryStorage storage;
        MnDatabase table(storage);
        auto fields = WideFields();
        ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeys, 1));
        table.BeginAppends(mode == 1);
        for (int n = 1; n <= kRows; ++n) {
            ASSERT_TRUE(table.AddRecord("", "U1"));
            table.SetKeyFields("U1" + RowOf(n));
            table.SetFieldValue(2, n * 0.5);
            ASSERT_TRUE(table.Update());
        }
        // Read through the same table before any flush point: a look-up and
        // a walk see every record, the last ones still held.
        ASSERT_TRUE(table.Find(("U1" + RowOf(kRows)).c_str()));
        double value = 0;
        table.GetFieldValue(2, value);
        EXPECT_EQ(value, kRows * 0.5);
        int walked = 0;
        for (bool on = table.MoveFirst(); on; on = table.MoveNext())
            ++walked;
        EXPECT_EQ(walked, kRows);
        if (mode == 1) {
            EXPECT_LT(storage.GetFile("db/T1_0.dbf").size(), kRows * kRecordLength) << "nothing was held";
        }
        // A rewrite is a flush point: the appends reach the file before it.
        ASSERT_TRUE(table.Find(("U1" + RowOf(3)).c_str()));
        ASSERT_TRUE(table.Edit());
        table.SetFieldValue(2, -1.0);
        ASSERT_TRUE(table.Update());
        ASSERT_TRUE(table.EndAppends());
        files[mode] = storage.GetFile("db/T1_0.dbf");
        ASSERT_TRUE(table.Close());
        EXPECT_EQ(storage.GetFile("db/T1_0.dbf"), files[mode]);

        // Another open of the file finds what the run wrote.
        MnDatabase again(storage);
        ASSERT_TRUE(again.Open("db", "T1"));
        const std::vector<double> values = FoundRows(again, kRows);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kRows));
        EXPECT_EQ(values[2], -1.0);
        EXPECT_EQ(values.back(), kRows * 0.5);
        ASSERT_TRUE(again.Close());
    }
    EXPECT_EQ(files[1], files[0]);
}

// The disk fills up within the second held block, in the middle of a
// record: the table keeps the records before the refused one, in its files
// and its index, as appends written one at a time keep them.
TEST(WriteBehindTest, ADiskThatFillsUpLeavesTheTableAsAppendsOneAtATime)
{
    constexpr int kRows = 6000;
    struct Outcome {
        int accepted = 0;
        bool ended = true;
        std::string file;
        std::vector<double> found;
        int walked = 0;
    } outcome[2];
    for (int mode = 0; mode < 2; ++mode) {
        FailingStorage storage;
        MnDatabase table(storage);
        auto fields = WideFields();
        ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeys, 1));
        const std::uint64_t header = storage.Inner().GetFile("db/T1_0.dbf").size() - 1;
        storage.LimitSize("db/T1_0.dbf", header + 5321 * kRecordLength + 100);
        outcome[mode].accepted = AppendRows(table, kRows, mode == 1, outcome[mode].ended);
        for (bool on = table.MoveFirst(); on; on = table.MoveNext())
            ++outcome[mode].walked;
        storage.LimitSize("", 0);
        ASSERT_TRUE(table.Close());
        outcome[mode].file = storage.Inner().GetFile("db/T1_0.dbf");
        MnDatabase again(storage);
        ASSERT_TRUE(again.Open("db", "T1"));
        EXPECT_TRUE(again.GetLastError().empty()) << "the index disagreed with the records: " << again.GetLastError();
        outcome[mode].found = FoundRows(again, kRows);
        ASSERT_TRUE(again.Close());
    }
    // Written one at a time, the refused record fails its Update; held, the
    // failure shows at a flush point, the end of the run at the latest.
    EXPECT_EQ(outcome[0].accepted, 5321);
    EXPECT_TRUE(outcome[0].ended);
    EXPECT_GE(outcome[1].accepted, 5321);
    EXPECT_TRUE(outcome[1].accepted < kRows || !outcome[1].ended);
    EXPECT_EQ(outcome[1].walked, 5321);
    EXPECT_EQ(outcome[0].walked, 5321);
    EXPECT_EQ(outcome[1].file, outcome[0].file);
    EXPECT_EQ(outcome[1].found, outcome[0].found);
    EXPECT_EQ(outcome[1].found.size(), 5321u);
}

// Rewrites held in a run: a rewritten record reads back at once, through a
// look-up and a walk, a record rewritten twice keeps its last bytes, a
// Delete after a rewrite leaves the record deleted, and the files end as
// rewrites written one at a time leave them, for another open too. Some
// 1.3 MB of rewrites: one held block is written on the way.
TEST(WriteBehindTest, HeldRewritesAreReadBackAndTheFilesEndAsWithoutIt)
{
    constexpr int kRows = 5000;
    std::string files[2];
    for (int mode = 0; mode < 2; ++mode) {
        DbfCore::DfMemoryStorage storage;
        MnDatabase table(storage);
        ASSERT_NO_FATAL_FAILURE(CreateRows(table, kRows));
        const std::string before = storage.GetFile("db/T1_0.dbf");

        table.BeginAppends(mode == 1);
        for (int n = 1; n <= kRows; ++n) {
            ASSERT_TRUE(table.Find(("U1" + RowOf(n)).c_str()) && table.Edit());
            table.SetFieldValue(2, -n * 0.25);
            ASSERT_TRUE(table.Update());
        }
        ASSERT_TRUE(table.Find(("U1" + RowOf(7)).c_str()) && table.Edit());
        table.SetFieldValue(3, "twice");
        ASSERT_TRUE(table.Update());
        if (mode == 1) {
            const std::string now = storage.GetFile("db/T1_0.dbf");
            EXPECT_EQ(now.substr(now.size() - 1000), before.substr(before.size() - 1000)) << "nothing was held";
        }
        // Through the same table before any flush point.
        ASSERT_TRUE(table.Find(("U1" + RowOf(kRows)).c_str()));
        double value = 0;
        table.GetFieldValue(2, value);
        EXPECT_EQ(value, -kRows * 0.25);
        ASSERT_TRUE(table.Find(("U1" + RowOf(7)).c_str()));
        std::string note;
        table.GetFieldValue(3, note);
        EXPECT_EQ(note, "twice");
        table.GetFieldValue(2, value);
        EXPECT_EQ(value, -7 * 0.25);
        double walked = 0;
        for (bool on = table.MoveFirst(); on; on = table.MoveNext()) {
            table.GetFieldValue(2, value);
            walked += value;
        }
        EXPECT_EQ(walked, -0.25 * kRows * (kRows + 1) / 2);
        // A Delete is a flush point; the rewrite before it does not bring
        // the record back.
        ASSERT_TRUE(table.Find(("U1" + RowOf(9)).c_str()) && table.Edit());
        table.SetFieldValue(2, 9.0);
        ASSERT_TRUE(table.Update());
        ASSERT_TRUE(table.Delete("U1" + RowOf(9)));
        ASSERT_TRUE(table.EndAppends());
        files[mode] = storage.GetFile("db/T1_0.dbf");
        ASSERT_TRUE(table.Close());
        EXPECT_EQ(storage.GetFile("db/T1_0.dbf"), files[mode]);

        const std::vector<double> values = ReopenedRows(storage, kRows);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kRows - 1));
        EXPECT_EQ(values[0], -0.25);
        EXPECT_EQ(values[8], -10 * 0.25);
        EXPECT_EQ(values.back(), -kRows * 0.25);
    }
    EXPECT_EQ(files[1], files[0]);
}

// Rewrites held out of record order (every row once, in a scattered order,
// some twice): each reads back its last bytes, through a look-up and a walk,
// and the files end as rewrites written one at a time leave them.
TEST(WriteBehindTest, HeldRewritesOutOfOrderReadBackAndEndAsWithoutIt)
{
    constexpr int kRows = 600;
    std::string files[2];
    for (int mode = 0; mode < 2; ++mode) {
        DbfCore::DfMemoryStorage storage;
        MnDatabase table(storage);
        ASSERT_NO_FATAL_FAILURE(CreateRows(table, kRows));
        table.BeginAppends(mode == 1);
        auto rewrite = [&](int n, double value) {
            ASSERT_TRUE(table.Find(("U1" + RowOf(n)).c_str()) && table.Edit());
            table.SetFieldValue(2, value);
            ASSERT_TRUE(table.Update());
        };
        for (int k = 0; k < kRows; ++k)
            rewrite(kRows - (k * 7 % kRows), -0.25 * (kRows - (k * 7 % kRows)));
        for (int n : {1, kRows, kRows / 2, 3})
            rewrite(n, 1000.0 + n);
        double value = 0;
        ASSERT_TRUE(table.Find(("U1" + RowOf(kRows / 2)).c_str()));
        table.GetFieldValue(2, value);
        EXPECT_EQ(value, 1000.0 + kRows / 2);
        ASSERT_TRUE(table.Find(("U1" + RowOf(2)).c_str()));
        table.GetFieldValue(2, value);
        EXPECT_EQ(value, -0.5);
        double walked = 0;
        for (bool on = table.MoveFirst(); on; on = table.MoveNext()) {
            table.GetFieldValue(2, value);
            walked += value;
        }
        double expected = -0.25 * kRows * (kRows + 1) / 2;
        for (int n : {1, kRows, kRows / 2, 3})
            expected += 1000.0 + n + 0.25 * n;
        EXPECT_EQ(walked, expected);
        ASSERT_TRUE(table.EndAppends());
        ASSERT_TRUE(table.Close());
        files[mode] = storage.GetFile("db/T1_0.dbf");
    }
    EXPECT_EQ(files[1], files[0]);
}

// The disk refuses writes past a point inside the rewritten records, after
// one held block was written: the rewrites before the refused record stand,
// the refused one is left as a write one at a time leaves it, the records
// after it keep their old bytes and the appends that followed are gone, as
// when the run stops at the refused write. In a table of two parts whose
// second part fails, the first part's block has reached its file whole:
// the records of the refused rewrite and after it get their old bytes back.
TEST(WriteBehindTest, ADiskThatFailsAmidRewritesLeavesTheTableAsWritesOneAtATime)
{
    constexpr int kRows = 6000;
    constexpr int kWritten = 4500;
    struct Outcome {
        int accepted = 0;
        bool ended = true;
        std::string files[2];
        std::vector<double> found;
    };
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "two parts" : "one part");
        const std::string failing = split ? "db/T1_1.dbf" : "db/T1_0.dbf";
        const std::uint64_t length = split ? 1 + 2 * 8 : kRecordLength;
        Outcome outcome[2];
        for (int mode = 0; mode < 2; ++mode) {
            FailingStorage storage;
            MnDatabase table(storage);
            auto fields = split ? SplitFields() : WideFields();
            ASSERT_TRUE(table.Create("db", "T1", fields.data(), static_cast<long>(fields.size()), kKeys, 1));
            bool ended = false;
            ASSERT_EQ(AppendRows(table, kRows, false, ended), kRows);
            const std::uint64_t header = storage.Inner().GetFile(failing).size() - 1 - kRows * length;
            storage.LimitSize(failing, header + kWritten * length + 5);
            outcome[mode].accepted = RewriteRows(table, kRows, 20, mode == 1, outcome[mode].ended);
            storage.LimitSize("", 0);
            ASSERT_TRUE(table.Close());
            outcome[mode].files[0] = storage.Inner().GetFile("db/T1_0.dbf");
            outcome[mode].files[1] = split ? storage.Inner().GetFile("db/T1_1.dbf") : "";
            outcome[mode].found = ReopenedRows(storage, kRows + 20);
        }
        EXPECT_EQ(outcome[0].accepted, kWritten);
        EXPECT_GE(outcome[1].accepted, kWritten);
        EXPECT_TRUE(outcome[1].accepted < kRows + 20 || !outcome[1].ended);
        EXPECT_TRUE(outcome[1].files[0] == outcome[0].files[0]) << "the first parts differ";
        EXPECT_TRUE(outcome[1].files[1] == outcome[0].files[1]) << "the second parts differ";
        EXPECT_EQ(outcome[1].found, outcome[0].found);
        ASSERT_EQ(outcome[0].found.size(), static_cast<std::size_t>(kRows));
        EXPECT_EQ(outcome[0].found[kWritten - 1], -kWritten * 0.25);
        EXPECT_EQ(outcome[0].found[kWritten + 1], (kWritten + 2) * 0.5);
    }
}

}  // namespace

/*
 * Checks MnDbfTable against small DBF files written to a temporary folder: how a table is found
 * and classified by its name, how records are added and rewritten, and how a closed table answers.
 * Edits go through the order AddNew, SetValue, Update, and the result is read again with
 * DfDbaseFile so that the stored bytes count and not the object's own state.
 */
#include "plugins/ravmuth/MnDbfTable.h"

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "plugins/template/tests/TemplateFixtures.h"

namespace {

using Ravmuth::MnDbfTable;
using TemplateTest::MakePlainDbf;

// The name's ending decides: "_F" in either case, followed by a number above zero. "B01_F0" fails
// on the number, and "A_F1_B" because the matching part is not at the end. The answer holds only
// while the table is open, so Close resets it.
TEST(MnDbfTable, FloatTablesAreNamedByAnFAndANumberAboveZero)
{
    const struct {
        const char* name;
        bool floating;
    } cases[] = {{"B01_F2", true}, {"B01_f1", true}, {"B01_F0", false}, {"B01_", false},
                 {"B01_X1", false}, {"B01", false}, {"A_F1_B", false}};
    ZkTest::TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(MakePlainDbf(dir / (std::string(c.name) + ".DBF"), {{"DWDM", 'C', 6, 0}}, {}));
        MnDbfTable table;
        ASSERT_EQ(table.Open(dir.path.string(), c.name), 1) << c.name;
        EXPECT_EQ(table.IsFloatTable(), c.floating) << c.name;
        table.Close();
        EXPECT_FALSE(table.IsFloatTable());
    }
}

TEST(MnDbfTable, UpdateAfterAddNewAppendsAndASecondUpdateRewrites)
{
    ZkTest::TempDir dir;
    ASSERT_TRUE(MakePlainDbf(dir / "B01.DBF", {{"DWDM", 'C', 6, 0}, {"ZCHJ", 'N', 10, 2}}, {{"100009", "1"}}));
    const std::string path = dir / "B01.DBF";
    {
        MnDbfTable table;
        ASSERT_EQ(table.Open(dir.path.string() + "/", "b01"), 1);  // found without regard to case
        EXPECT_EQ(table.GetFirstField(), "100009");
        table.AddNew();
        EXPECT_TRUE(table.SetValue(0, std::string("110000")));
        EXPECT_TRUE(table.SetValue(1, 180.0));
        ASSERT_EQ(table.Update(), 1);
        // After the first Update the new record stays current, so this change goes to record 2 and
        // the file ends with two records, not three.
        EXPECT_TRUE(table.SetValue(1, std::string("181.5")));
        ASSERT_EQ(table.Update(), 1);  // the same record again
        double value = 0;
        ASSERT_TRUE(table.GetValue(1, value));
        EXPECT_DOUBLE_EQ(value, 181.5);
    }
    DfDbaseFile file;
    ASSERT_EQ(file.OpenDBF(path), 1);
    // Records count from 1, while fields count from 0.
    ASSERT_EQ(file.GetTotalCount(), 2u);
    ASSERT_EQ(file.GotoRecord(2), 1);
    const unsigned char* record = file.GetCurrentRecord(0);
    // Each record starts with its deletion mark, a blank for a live one. The fields follow without
    // separators: 6 characters of DWDM, then ZCHJ right-aligned in 10 with two decimals, so 181.5
    // is stored as four blanks and "181.50".
    EXPECT_EQ(record[0], ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record) + 1, 16), "110000    181.50");
    file.CloseDBF();

    MnDbfTable table;
    ASSERT_EQ(table.Open(dir.path.string(), "B01"), 1);
    ASSERT_TRUE(table.Move(2));
    std::string text;
    ASSERT_TRUE(table.GetValue(1, text));
    EXPECT_EQ(text, "181.50");
    EXPECT_EQ(table.GetFieldOrder("zchj"), 1);
    DBASE_FIELD info = MakeEmptyField();
    // Index 2 is one past the last of the two fields, and record 3 one past the last record; both
    // are refused.
    EXPECT_FALSE(table.GetFieldInfo(2, info));
    EXPECT_FALSE(table.Move(3));
}

TEST(MnDbfTable, ClosedTablesAndMissingFilesRefuse)
{
    ZkTest::TempDir dir;
    MnDbfTable table;
    // A missing file leaves the table closed. Reading, moving and updating then report failure,
    // while Close still succeeds with nothing open.
    EXPECT_EQ(table.Open(dir.path.string(), "B01"), 0);
    EXPECT_FALSE(table.Fetch(0));
    EXPECT_EQ(table.Update(), 0);
    EXPECT_FALSE(table.MoveFirst());
    EXPECT_EQ(table.Close(), 1);
    // The key is padded with zeros to three digits, and a longer number is kept whole rather than
    // cut.
    EXPECT_EQ(MnDbfTable::FormatFloatKey3(7), "007");
    EXPECT_EQ(MnDbfTable::FormatFloatKey3(1234), "1234");
}

}  // namespace

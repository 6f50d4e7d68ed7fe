/*
 * Builds cross tables from small in-memory records and checks the finished table cell by cell.
 * MakeCrossDesign and CrossProps describe the layout, BuildCross feeds the records through a
 * ReportResult and takes the table, and CrossRow reads one row back as texts. Most cases share
 * kCrossRecords, so the same sums reappear in different places as the layout changes. The last
 * test covers settings and data that end in a message instead of a cross table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportResult.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

using ReportTest::MakeDesign;
using ReportTest::MakeRecord;
using ReportTest::MakeTextCell;

// One row: `keys` nested key cells (fill 2), then one measure per
// aggregate given.
std::unique_ptr<CTable> MakeCrossDesign(int keys, const std::vector<int>& aggregates, const Properties& props)
{
    auto design = MakeDesign(1, keys + static_cast<int>(aggregates.size()), "Q1");
    for (int col = 0; col < keys; ++col) {
        // As a text cell the key keeps its text; a numeric cell would run the keys through its
        // aggregate.
        MakeTextCell(*design, 0, col);
        ReportEngine::SetCellFill(&design->GetCell(0, col), 2);
    }
    // Measures follow the keys: with one key and {0, 2}, column 1 sums and column 2 counts.
    for (std::size_t j = 0; j < aggregates.size(); ++j)
        ReportEngine::SetCellAggregate(&design->GetCell(0, keys + static_cast<int>(j)), aggregates[j]);
    // The caller's properties are copied, and the switch is set on the copy, so every design made
    // here is an advanced query.
    Properties all = props;
    all.SetString("advancedquery", "true");
    design->SetProperties(all);
    return design;
}

using CrossRecord = std::vector<std::string>;

// Each record lists its values by design column, keys first and then measures. The returned table
// is the caller's and outlives the ReportResult that made it.
std::unique_ptr<CTable> BuildCross(const CTable& design, const std::vector<CrossRecord>& records)
{
    ReportResult result(&design, 2);
    for (const CrossRecord& values : records) {
        auto record = MakeRecord(design);
        for (std::size_t col = 0; col < values.size(); ++col)
            record->SetCellValue(0, static_cast<int>(col), values[col].c_str());
        result.AppendValue(record.get());
    }
    return std::unique_ptr<CTable>(result.CreateResultTable());
}

// A merged block shows its text in each row it covers, so expected rows repeat the label.
std::vector<std::string> CrossRow(const CTable& table, int row)
{
    std::vector<std::string> out;
    for (int col = 0; col < table.GetColumnCount(); ++col)
        out.push_back(table.GetCellValue(row, col));
    return out;
}

// `total` is the number of key levels used and `hori` how many of them run down the rows; the rest
// spread across the columns. So (2, 1) puts the second key in the header, and (2, 2) keeps both
// keys as row labels.
Properties CrossProps(int total, int hori, bool needsum, bool sumontop, const char* guideline = "金额")
{
    Properties props;
    props.SetInt("totalscalar", total);
    props.SetInt("horiscalar", hori);
    props.SetBool("needsum", needsum);
    props.SetBool("sumontop", sumontop);
    props.SetString("guideline", guideline);
    return props;
}

// a/x occurs twice and gives 1 + 8 = 9, a/y is 2 and b/x is 4. Rows total 11 and 4, columns 13 and
// 2, everything 15. There is no b/y, so that cell must stay empty, not show 0.
const std::vector<CrossRecord> kCrossRecords = {
    {"a", "x", "1"}, {"a", "y", "2"}, {"b", "x", "4"}, {"a", "x", "8"},
};

TEST(AdvancedResultTest, ColumnLevelWithTotalsAfter)
{
    RecordingMessageSink messages;
    auto design = MakeCrossDesign(2, {0}, CrossProps(2, 1, true, false));
    auto table = BuildCross(*design, kCrossRecords);
    EXPECT_TRUE(messages.Texts().empty());
    // Two header rows (column key, measure name), a, b and the total row.
    ASSERT_EQ(5, table->GetRowCount());
    ASSERT_EQ(4, table->GetColumnCount());
    EXPECT_EQ((std::vector<std::string>{"项目", "x", "y", "合计"}), CrossRow(*table, 0));
    EXPECT_EQ((std::vector<std::string>{"项目", "金额", "金额", "金额"}), CrossRow(*table, 1));
    EXPECT_EQ((std::vector<std::string>{"a", "9.000000", "2.000000", "11.00"}), CrossRow(*table, 2));
    EXPECT_EQ((std::vector<std::string>{"b", "4.000000", "", "4.00"}), CrossRow(*table, 3));
    EXPECT_EQ((std::vector<std::string>{"合计", "13.00", "2.00", "15.00"}), CrossRow(*table, 4));
    // One column wide and two rows high: the corner spans both header rows.
    EXPECT_EQ(CSize(1, 2), table->GetCellPtr(0, 0)->GetCoveredScale());  // the corner
    EXPECT_TRUE(table->IsEmptyCol(0));
    EXPECT_TRUE(table->IsEmptyRow(1));
    // Its layout (text cells, merged corner) is no edit of the user's:
    // Ctrl+Z in a fresh result has nothing to undo.
    EXPECT_FALSE(table->CanUndo());
}

// The sums are those of the previous test; the total row moves to just below the headers and the
// total column to just after the labels.
TEST(AdvancedResultTest, TotalsOnTop)
{
    auto design = MakeCrossDesign(2, {0}, CrossProps(2, 1, true, true));
    auto table = BuildCross(*design, kCrossRecords);
    ASSERT_EQ(5, table->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"项目", "合计", "x", "y"}), CrossRow(*table, 0));
    EXPECT_EQ((std::vector<std::string>{"合计", "15.00", "13.00", "2.00"}), CrossRow(*table, 2));
    EXPECT_EQ((std::vector<std::string>{"a", "11.00", "9.000000", "2.000000"}), CrossRow(*table, 3));
    EXPECT_EQ((std::vector<std::string>{"b", "4.00", "4.000000", ""}), CrossRow(*table, 4));
}

TEST(AdvancedResultTest, RowLevelsOnlyWithTwoMeasures)
{
    // A guideline with adjacent dots names two measures; a count measure's
    // totals add its counts.
    auto design = MakeCrossDesign(1, {0, 2}, CrossProps(1, 1, true, false, "金额..笔数"));
    // The count column holds "z", which is no number, yet each record counts: a gets 1 + 4 = 5
    // from 2 records. With no column level a single header row is left.
    auto table = BuildCross(*design, {{"a", "1", "z"}, {"b", "2", "z"}, {"a", "4", "z"}});
    ASSERT_EQ(4, table->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"项目", "金额", "笔数"}), CrossRow(*table, 0));
    EXPECT_EQ((std::vector<std::string>{"a", "5.000000", "2.000000"}), CrossRow(*table, 1));
    EXPECT_EQ((std::vector<std::string>{"b", "2.000000", "1.000000"}), CrossRow(*table, 2));
    EXPECT_EQ((std::vector<std::string>{"合计", "7.00", "3.00"}), CrossRow(*table, 3));
}

TEST(AdvancedResultTest, TwoRowLevels)
{
    // Without indent the outer key merges down over its rows and its
    // subtotal; with indent one column holds indented labels.
    auto plain = MakeCrossDesign(2, {0}, CrossProps(2, 2, true, false));
    auto table = BuildCross(*plain, kCrossRecords);
    // One header, three rows for a (x, y, subtotal), two for b (x, subtotal) and the grand total:
    // 1 + 3 + 2 + 1 = 7.
    ASSERT_EQ(7, table->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"a", "x", "9.000000"}), CrossRow(*table, 1));
    EXPECT_EQ((std::vector<std::string>{"a", "y", "2.000000"}), CrossRow(*table, 2));
    EXPECT_EQ((std::vector<std::string>{"a", "合计", "11.00"}), CrossRow(*table, 3));
    EXPECT_EQ(CSize(1, 3), table->GetCellPtr(1, 0)->GetCoveredScale());
    EXPECT_EQ((std::vector<std::string>{"合计", "", "15.00"}), CrossRow(*table, 6));

    // With totals on top a group's own row carries its subtotal, so " a" shows 9 + 2 = 11 above
    // its details. Labels gain one space per level.
    Properties props = CrossProps(2, 2, true, true);
    props.SetBool("indent", true);
    auto indented = MakeCrossDesign(2, {0}, props);
    auto table2 = BuildCross(*indented, kCrossRecords);
    ASSERT_EQ(2, table2->GetColumnCount());
    EXPECT_EQ((std::vector<std::string>{"合计", "15.00"}), CrossRow(*table2, 1));
    EXPECT_EQ((std::vector<std::string>{" a", "11.00"}), CrossRow(*table2, 2));
    EXPECT_EQ((std::vector<std::string>{"  x", "9.000000"}), CrossRow(*table2, 3));
    EXPECT_EQ((std::vector<std::string>{"  y", "2.000000"}), CrossRow(*table2, 4));
    EXPECT_FALSE(table->CanUndo());
    EXPECT_FALSE(table2->CanUndo());
}

TEST(AdvancedResultTest, LayoutsItCannotHoldStopWithTheMessage)
{
    // Each case breaks one rule for a design with two key columns and one measure; "a.b.c", for
    // instance, names three measures where there is one.
    const std::vector<std::tuple<const char*, int, int, const char*>> cases = {
        {"horiscalar 0", 2, 0, "金额"},
        {"horiscalar above totalscalar", 1, 2, "金额"},
        {"totalscalar beyond the key columns", 5, 1, "金额"},
        {"no measure name", 2, 1, ""},
        {"dots only", 2, 1, ".."},
        {"too many measures for the design", 2, 1, "a.b.c"},
    };
    for (const auto& [what, total, hori, guideline] : cases) {
        // A fresh sink for each case keeps its message count apart from the others.
        RecordingMessageSink messages;
        auto design = MakeCrossDesign(2, {0}, CrossProps(total, hori, true, false, guideline));
        auto table = BuildCross(*design, kCrossRecords);
        // Even a refused layout must return a table, not null.
        ASSERT_NE(nullptr, table) << what;
        EXPECT_EQ(std::vector<std::string>{"查询过程中发生未知错误!"}, messages.Texts()) << what;
    }
    // No float region at all, and no record at a deeper level.
    RecordingMessageSink messages;
    // MakeCrossDesign would mark key cells, so this design is made by hand and needs the advanced
    // query switch set here.
    Properties props = CrossProps(1, 1, false, false);
    props.SetString("advancedquery", "true");
    auto flat = MakeDesign(1, 2);
    flat->SetProperties(props);
    auto table = BuildCross(*flat, {{"1", "2"}});
    EXPECT_EQ(11, table->GetRowCount());
    // The second and third keys are empty, and an empty key opens no nested group, so nothing
    // exists below "a" to form the columns.
    auto deep = MakeCrossDesign(3, {0}, CrossProps(3, 1, false, false));
    auto table2 = BuildCross(*deep, {{"a", "", "", "1"}});
    // One sink hears both builds, the flat design and the deep one, hence two messages.
    EXPECT_EQ(2u, messages.Texts().size());
}

}  // namespace

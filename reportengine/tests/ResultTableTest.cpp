/*
 * Checks the result table in which a report fill ends. A typical test marks a band in a design,
 * hands records (copies of the design holding one record's values) to a ReportResult through
 * AppendValue, and then inspects the table that CreateResultTable builds. Records with equal keys
 * add up in one group, groups come out in key order, and numeric cells outside the band add up
 * over all records. Later tests compare a whole result, cell by cell, with a table put together
 * from RegionValue and CopyCellRegion, and try the writer of new cells by itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/RegionValue.h"
#include "reportengine/ReportResult.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace {

using ReportTest::MakeDesign;
using ReportTest::MakeRecord;
using ReportTest::MakeTextCell;

// A list design: row 0 a caption, row 1 the band (key in column 0, an amount
// in column 1), row 2 a total under it.
std::unique_ptr<CTable> MakeListDesign()
{
    auto design = MakeDesign(3, 2, "L1");
    // MakeDesign gives stored cells. Without ATTR_STORE a cell is a label, whose design text goes
    // into the result; a stored cell shows accumulated values instead.
    for (int col = 0; col < 2; ++col)
        design->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(0, 0, "名称");
    design->SetCellValue(0, 1, "金额");
    MakeTextCell(*design, 1, 0);
    // Fill 2 repeats the key's row downwards, one band for each key; fill 1 would repeat its
    // column to the right.
    ReportEngine::SetCellFill(&design->GetCell(1, 0), 2);
    // Only the caption of the total row is a label. Cell (2, 1) stays stored and numeric, so it
    // sums the amounts.
    design->GetCell(2, 0).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(2, 0, "合计");
    return design;
}

// Writes the amount twice because the total is accumulated from its own cell, not summed from the
// bands; that is how a record without a key can still count in the total. The record is freed on
// return, so AppendValue has to take what it needs during the call.
void AppendListRecord(ReportResult& result, const CTable& design, const char* key, const char* amount)
{
    auto record = MakeRecord(design);
    record->SetCellValue(1, 0, key);
    record->SetCellValue(1, 1, amount);
    record->SetCellValue(2, 1, amount);
    result.AppendValue(record.get());
}

// With fill 0 there is no band, so three records leave the table at 2 x 2 and only add up in
// place: 1 + 2.5 + "x" gives 3.500000, a text that is no number counting as 0. The stored cell (0,
// 1), which got no value, still shows 0.000000.
TEST(ResultTableTest, DesignWithoutMarksKeepsItsSizeWithTotals)
{
    auto design = MakeDesign(2, 2);
    design->GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(0, 0, "标签");
    ReportResult result(design.get(), 0);
    for (const char* amount : {"1", "2.5", "x"}) {
        auto record = MakeRecord(*design);
        record->SetCellValue(1, 1, amount);
        result.AppendValue(record.get());
    }
    // The caller owns the table that CreateResultTable returns, hence the unique_ptr here and in
    // the tests below.
    std::unique_ptr<CTable> table(result.CreateResultTable());
    ASSERT_EQ(2, table->GetRowCount());
    ASSERT_EQ(2, table->GetColumnCount());
    EXPECT_EQ("标签", table->GetCellValue(0, 0));
    EXPECT_EQ("3.500000", table->GetCellValue(1, 1));
    EXPECT_EQ("0.000000", table->GetCellValue(0, 1));
    EXPECT_EQ(design->GetTableID(), table->GetTableID());
}

TEST(ResultTableTest, ListBandsInKeyOrderWithTheTotalBelow)
{
    auto design = MakeListDesign();
    ReportResult result(design.get(), 2);
    // The keys arrive out of order and "a" comes twice, so arrival order cannot pass for key
    // order. The groups are a = 1 + 8, b = 2 and c = 4; the total takes in the keyless 16 as well:
    // 2 + 1 + 4 + 8 + 16 = 31.
    AppendListRecord(result, *design, "b", "2");
    AppendListRecord(result, *design, "a", "1");
    AppendListRecord(result, *design, "c", "4");
    AppendListRecord(result, *design, "a", "8");
    AppendListRecord(result, *design, "", "16");  // no band, but the total
    std::unique_ptr<CTable> table(result.CreateResultTable());
    // One caption, three bands and one total make five rows.
    ASSERT_EQ(5, table->GetRowCount());
    EXPECT_EQ("名称", table->GetCellValue(0, 0));
    const std::vector<std::pair<std::string, std::string>> bands = {{"a", "9.000000"}, {"b", "2.000000"},
                                                                    {"c", "4.000000"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bands[i].first, table->GetCellValue(1 + i, 0));
        EXPECT_EQ(bands[i].second, table->GetCellValue(1 + i, 1));
    }
    EXPECT_EQ("合计", table->GetCellValue(4, 0));
    EXPECT_EQ("31.000000", table->GetCellValue(4, 1));
}

// Every result line has the height (or width) and hidden mark of the design
// line it comes from, however many groups repeat it; the width is the one
// the design reads.
TEST(ResultTableTest, LinesKeepTheSizesAndHiddenMarksOfTheirDesignLines)
{
    // Each design row gets a height of its own, so the heights in the result tell which design row
    // a line came from. Four keys repeat row 1 four times, which moves the hidden total from row 2
    // to row 5.
    auto design = MakeListDesign();
    design->SetRowHeight(0, 20);
    design->SetRowHeight(1, 30);
    design->SetRowHeight(2, 40);
    design->SetRowHidden(2, true);
    design->SetColWidth(0, 50);
    design->SetColWidth(1, 60);
    design->SetColHidden(1, true);
    ReportResult result(design.get(), 2);
    for (const char* key : {"c", "a", "b", "d"})
        AppendListRecord(result, *design, key, "1");
    std::unique_ptr<CTable> table(result.CreateResultTable());
    ASSERT_EQ(6, table->GetRowCount());
    const std::vector<int> heights = {20, 30, 30, 30, 30, 40};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(heights[row], table->GetRowHeight(row, 1)) << row;
        EXPECT_EQ(row == 5, table->IsRowHidden(row)) << row;
    }
    EXPECT_EQ(50, table->GetColWidth(0, 1));
    EXPECT_FALSE(table->IsColHidden(0));
    // Column 1 is hidden, so its width is compared with what the design itself reads for it, not
    // with the 60 set above.
    EXPECT_EQ(design->GetColWidth(1, 0), table->GetColWidth(1, 1));
    EXPECT_TRUE(table->IsColHidden(1));
}

TEST(ResultTableTest, BandWithoutRecordsAppearsOnce)
{
    // With no records the band is kept as one line of blank cells, even the numeric one, while the
    // total below it shows 0.000000. The table thus keeps the design's three rows.
    auto design = MakeListDesign();
    design->SetCellValue(1, 1, "amount");  // the design's script text is not shown
    ReportResult result(design.get(), 2);
    std::unique_ptr<CTable> table(result.CreateResultTable());
    ASSERT_EQ(3, table->GetRowCount());
    EXPECT_EQ("", table->GetCellValue(1, 0));
    EXPECT_EQ("", table->GetCellValue(1, 1));
    EXPECT_EQ("合计", table->GetCellValue(2, 0));
    EXPECT_EQ("0.000000", table->GetCellValue(2, 1));
}

TEST(ResultTableTest, NestedBandsStretchTheirOuterKey)
{
    // Row 0: outer key (col 0), inner key (col 1), amount (col 2); the outer
    // key merges over its group's rows unless its merge switch is off.
    for (int merge : {1, 0}) {
        auto design = MakeDesign(1, 3, "N1");
        MakeTextCell(*design, 0, 0);
        MakeTextCell(*design, 0, 1);
        ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
        ReportEngine::SetCellFill(&design->GetCell(0, 1), 2);
        ReportEngine::SetCellMerge(&design->GetCell(0, 0), merge);
        ReportResult result(design.get(), 2);
        // Two records share the outer key p but differ in the inner key, so p/x, p/y and q/x are
        // three groups and give three rows. Only the first element spells out std::tuple; the
        // braced ones after it take their type from it.
        for (auto [outer, inner, amount] : {std::tuple{"p", "x", "1"}, {"p", "y", "2"}, {"q", "x", "4"}}) {
            auto record = MakeRecord(*design);
            record->SetCellValue(0, 0, outer);
            record->SetCellValue(0, 1, inner);
            record->SetCellValue(0, 2, amount);
            result.AppendValue(record.get());
        }
        std::unique_ptr<CTable> table(result.CreateResultTable());
        ASSERT_EQ(3, table->GetRowCount()) << merge;
        EXPECT_EQ("p", table->GetCellValue(0, 0));
        EXPECT_EQ("p", table->GetCellValue(1, 0));  // read through the anchor, or repeated
        EXPECT_EQ("q", table->GetCellValue(2, 0));
        // CSize is width, then height: (1, 2) is one column wide and two rows high, the two rows
        // of p.
        EXPECT_EQ(merge ? CSize(1, 2) : CSize(1, 1), table->GetCellPtr(0, 0)->GetCoveredScale());
        // Under a merged key, cell (1, 0) is covered by its anchor in (0, 0) and is not effective;
        // with the switch off it is a cell in its own right that repeats p.
        EXPECT_EQ(merge ? 0 : 1, table->GetCellPtr(1, 0)->IsEffective());
        const std::vector<std::string> inner = {"x", "y", "x"};
        const std::vector<std::string> amounts = {"1.000000", "2.000000", "4.000000"};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(inner[row], table->GetCellValue(row, 1));
            EXPECT_EQ(amounts[row], table->GetCellValue(row, 2));
        }
    }
}

// The stored cells outside the band show the accumulation over all
// records: above and below it, and beside it before its key, stretched over
// the band's lines; the band's own cells their group's. For a vertical band
// (fill 2) as drawn, for a horizontal one (fill 1) transposed.
TEST(ResultTableTest, CellsOutsideTheBandShowTheWholeTable)
{
    for (int fill : {2, 1}) {
        // (row, col) as drawn for fill 2; fill 1 swaps them.
        auto at = [fill](int row, int col) { return fill == 2 ? std::pair{row, col} : std::pair{col, row}; };
        auto design = fill == 2 ? MakeDesign(3, 3, "W1") : MakeDesign(3, 3, "W2");
        // The key sits on the diagonal, so swapping row and column leaves it at (1, 1) for both
        // fills. The cell before it does move: (1, 0) for fill 2 and (0, 1) for fill 1.
        const auto [keyRow, keyCol] = at(1, 1);
        MakeTextCell(*design, keyRow, keyCol);
        ReportEngine::SetCellFill(&design->GetCell(keyRow, keyCol), fill);
        // Merging is switched off for the cell before the key, so that cell is repeated on both
        // lines of the band and not stretched as one.
        ReportEngine::SetCellMerge(&design->GetCell(at(1, 0).first, at(1, 0).second), 0);
        ReportResult result(design.get(), fill);
        for (auto [key, amount] : {std::pair{"b", "2"}, {"a", "1"}, {"b", "4"}}) {
            auto record = MakeRecord(*design);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    const auto [r, c] = at(row, col);
                    // Only the centre cell takes the key; the other eight take the amount. Group b
                    // therefore shows 2 + 4 = 6, group a shows 1, and the cells outside the band
                    // show 2 + 1 + 4 = 7.
                    record->SetCellValue(r, c, row == 1 && col == 1 ? key : amount);
                }
            result.AppendValue(record.get());
        }
        std::unique_ptr<CTable> table(result.CreateResultTable());
        // Drawn: the line above, the two groups' lines, the line below.
        const std::vector<std::vector<std::string>> expected = {
            {"7.000000", "7.000000", "7.000000"},
            {"7.000000", "a", "1.000000"},
            {"7.000000", "b", "6.000000"},
            {"7.000000", "7.000000", "7.000000"},
        };
        // Two groups turn the three design lines into four, and the growth is in rows for fill 2
        // and in columns for fill 1. These are assertions because the loop below reads cells by
        // position.
        ASSERT_EQ(fill == 2 ? 4 : 3, table->GetRowCount()) << fill;
        ASSERT_EQ(fill == 2 ? 3 : 4, table->GetColumnCount()) << fill;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) {
                const auto [r, c] = fill == 2 ? std::pair{row, col} : std::pair{col, row};
                EXPECT_EQ(expected[row][col], table->GetCellValue(r, c)) << fill << ": " << row << "," << col;
            }
    }
}

TEST(ResultTableTest, OnlyLowerCaseTrueSelectsTheAdvancedBuilder)
{
    // Neither the upper-case key nor the upper-case value may change the outcome: one record still
    // gives the caption, one band line and the total.
    for (auto [key, value] : {std::pair{"ADVANCEDQUERY", "true"}, {"advancedquery", "TRUE"}}) {
        auto design = MakeListDesign();
        Properties props;
        props.SetString(key, value);
        design->SetProperties(props);
        ReportResult result(design.get(), 2);
        AppendListRecord(result, *design, "a", "1");
        std::unique_ptr<CTable> table(result.CreateResultTable());
        EXPECT_EQ(3, table->GetRowCount()) << key << "=" << value;
        EXPECT_EQ("a", table->GetCellValue(1, 0));
    }
}

TEST(ResultTableTest, FrozenHeadIsKept)
{
    auto design = MakeListDesign();
    // The focus cell is set before the freeze. The two keys then give the result four rows against
    // the design's three, and the frozen area must stay as it was in the design.
    design->m_FocusCell = CPoint(1, 1);
    design->FreezeTableHead();
    ASSERT_TRUE(design->IsHeadFreezed());
    ReportResult result(design.get(), 2);
    AppendListRecord(result, *design, "a", "1");
    AppendListRecord(result, *design, "b", "1");
    std::unique_ptr<CTable> table(result.CreateResultTable());
    EXPECT_TRUE(table->IsHeadFreezed());
    EXPECT_EQ(design->m_FreezeArea, table->m_FreezeArea);
}

}  // namespace

namespace {

TEST(ResultTableTest, ResultPrintsAsItsDesign)
{
    auto design = MakeListDesign();
    ASSERT_NE(design->GetPrintSetup(), nullptr);
    ASSERT_NE(design->GetTablePrinter(), nullptr);
    // The print settings are changed on the design alone and before the result is made, so finding
    // them in the result shows that they were carried over. They live in two places, the print
    // setup and the printer's page setup, and both are checked.
    design->GetPrintSetup()->PageType = 1;
    design->GetPrintSetup()->HoriScale = 0.5f;
    design->GetTablePrinter()->GetPageSetup().m_nOrientation = 1;
    design->GetTablePrinter()->GetPageSetup().m_nPaperSize = 9;
    ReportResult result(design.get(), 2);
    AppendListRecord(result, *design, "a", "1");
    std::unique_ptr<CTable> table(result.CreateResultTable());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetPrintSetup()->PageType, 1);
    EXPECT_FLOAT_EQ(table->GetPrintSetup()->HoriScale, 0.5f);
    EXPECT_EQ(table->GetTablePrinter()->GetPageSetup().m_nOrientation, 1);
    EXPECT_EQ(table->GetTablePrinter()->GetPageSetup().m_nPaperSize, 9);
}

}  // namespace

namespace {

// Every part of two tables' cells and lines that a result table carries.
void ExpectSameResult(const CTable& expected, const CTable& table, const std::string& label)
{
    // The size is asserted first, as the loops below index both tables by the second one's size. A
    // failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(expected.GetRowCount(), table.GetRowCount()) << label;
    ASSERT_EQ(expected.GetColumnCount(), table.GetColumnCount()) << label;
    for (int row = 0; row < table.GetRowCount(); ++row) {
        EXPECT_EQ(expected.GetRowHeight(row, 1), table.GetRowHeight(row, 1)) << label << " row " << row;
        EXPECT_EQ(expected.IsRowHidden(row), table.IsRowHidden(row)) << label << " row " << row;
        for (int col = 0; col < table.GetColumnCount(); ++col) {
            const CCell& a = *expected.GetCellPtr(row, col);
            const CCell& b = *table.GetCellPtr(row, col);
            const std::string at = label + " at " + std::to_string(row) + "," + std::to_string(col);
            // The text and the number are compared apart, so a cell whose text is right but whose
            // number is stale does not pass.
            EXPECT_EQ(a.GetText(), b.GetText()) << at;
            EXPECT_EQ(a.GetTextNumber(), b.GetTextNumber()) << at;
            EXPECT_EQ(a.GetName(), b.GetName()) << at;
            EXPECT_EQ(a.GetDescription(), b.GetDescription()) << at;
            EXPECT_EQ(a.GetRemark(), b.GetRemark()) << at;
            EXPECT_EQ(a.GetDictName(), b.GetDictName()) << at;
            EXPECT_EQ(a.GetAttributes(), b.GetAttributes()) << at;
            EXPECT_EQ(a.GetStyle(), b.GetStyle()) << at;
            EXPECT_EQ(a.GetCoveredScale(), b.GetCoveredScale()) << at;
            EXPECT_EQ(a.GetMappingBox(), b.GetMappingBox()) << at;
            EXPECT_EQ(a.GetKeyOrder(), b.GetKeyOrder()) << at;
            EXPECT_EQ(a.GetDisplayType(), b.GetDisplayType()) << at;
            EXPECT_EQ(a.GetRunAttribute(0xFFFF), b.GetRunAttribute(0xFFFF)) << at;
        }
    }
    for (int col = 0; col < table.GetColumnCount(); ++col) {
        EXPECT_EQ(expected.GetColWidth(col, 1), table.GetColWidth(col, 1)) << label << " column " << col;
        EXPECT_EQ(expected.IsColHidden(col), table.IsColHidden(col)) << label << " column " << col;
    }
}

// A list whose band starts at the first column makes its result's cells as
// it writes them, row after row; the result is the one that copying the
// design's lines onto a new table of the same size gives, cell for cell:
// labels (trimmed, a merged caption), stored cells (their design texts
// replaced, names and descriptions kept), a band of two rows under a merged
// key, a total row, with or without a head row, with and without records.
TEST(ResultTableTest, RowOrderedListMatchesLineByLineCopy)
{
    struct Case {
        const char* name;
        bool heads;
        std::vector<std::vector<const char*>> records;  // key, amount, text
    };
    // The first case mixes a repeated key (b), a key with a trailing blank, an amount that is no
    // number and a record without a key. It gives groups a, b and c, thus 1 + 3 x 2 + 1 = 8 rows;
    // the last case keeps the band once and has 4.
    const std::vector<Case> cases = {
        {"records", false, {{"b", "2", "x  "}, {"a", "1.5", "y"}, {"b", "4", "z"}, {"c ", "x", ""}, {"", "8", "w"}}},
        {"heads", true, {{"k2", "1", "p"}, {"k1", "2", "q "}}},
        {"no records", false, {}},
    };
    for (const Case& test : cases) {
        auto design = MakeDesign(4, 3, "R1");
        design->SetRowHeight(1, 31);
        design->SetRowHeight(2, 32);
        design->SetRowHidden(3, true);
        design->SetColWidth(2, 70);
        for (int col = 0; col < 3; ++col)
            design->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        design->SetCellValue(0, 0, "名称  ");
        // CRect is left, top, right, bottom with both ends included: this merges columns 1 and 2
        // of row 0, and the later call merges rows 1 and 2 of column 0 under the key.
        design->CreateMergedArea(CRect(1, 0, 2, 0));
        design->SetCellValue(0, 1, "金额");
        MakeTextCell(*design, 1, 0);
        ReportEngine::SetCellFill(&design->GetCell(1, 0), 2);
        design->CreateMergedArea(CRect(0, 1, 0, 2));
        // Text, name and description are set on the stored cell so the comparison can tell them
        // apart: the text has to give way to the value, the other two have to stay.
        design->GetCell(1, 1).SetText("t01[4,2]");
        design->GetCell(1, 1).SetName("JE");
        design->GetCell(1, 1).SetDescription("金额");
        MakeTextCell(*design, 1, 2);
        design->GetCell(1, 2).SetText("fm[dwmc]");
        design->GetCell(2, 1).SetAttribute(CCell::ATTR_STORE, false);
        design->GetCell(2, 1).SetText("小计 ");
        design->GetCell(3, 0).SetAttribute(CCell::ATTR_STORE, false);
        design->SetCellValue(3, 0, "合计");
        if (test.heads) {
            // Inserted only after the layout is complete, so everything set up above moves down by
            // one row; shift makes up for that from here on.
            design->InsertRow(0);
            design->SetEmptyRow(0);
        }
        const int shift = test.heads ? 1 : 0;
        ReportResult result(design.get(), 2);
        std::vector<std::unique_ptr<CTable>> records;
        for (const auto& values : test.records) {
            auto record = MakeRecord(*design);
            record->SetCellValue(1 + shift, 0, values[0]);
            record->SetCellValue(1 + shift, 1, values[1]);
            record->SetCellValue(1 + shift, 2, values[2]);
            record->SetCellValue(2 + shift, 2, values[1]);
            record->SetCellValue(3 + shift, 1, values[1]);
            record->SetCellValue(3 + shift, 2, values[2]);
            // Appended before the move, which leaves the local pointer null. The records are kept
            // because the expected table is worked out from the same ones below.
            result.AppendValue(record.get());
            records.push_back(std::move(record));
        }
        std::unique_ptr<CTable> table(result.CreateResultTable());
        ASSERT_NE(table, nullptr);

        // The same lines copied one by one onto a table made new.
        const int cols = design->GetColumnCount();
        const CRect band(0, 1 + shift, cols - 1, 2 + shift);
        // The map is ordered by key, which gives the groups the order expected of the result's
        // bands.
        std::map<std::string, std::unique_ptr<RegionValue>> groups;
        std::vector<CRect> outside;
        for (int row = 0; row < design->GetRowCount(); ++row)
            if (row < band.top || row > band.bottom)
                outside.emplace_back(0, row, cols - 1, row);
        RegionValue whole(design.get(), CRect(0, 0, cols - 1, design->GetRowCount() - 1), outside);
        for (const auto& record : records) {
            // This comes before the check for an empty key, so a record without one still counts
            // in the rows outside the band. In the first case the total amount is 2 + 1.5 + 4 + 0
            // + 8 = 15.5.
            whole.AppendValue(record.get());
            const std::string key = record->GetCellValue(band.top, 0);
            if (key.empty())
                continue;
            auto& group = groups[key];
            if (!group)
                group = std::make_unique<RegionValue>(design.get(), band);
            group->AppendValue(record.get());
        }
        // Built over the design's own style manager, since ExpectSameResult compares the cells'
        // styles directly.
        auto expected = std::make_unique<CTable>(design->GetStyleManager(), "R1", "");
        const CRect area = design->GetDataAreaRect();
        const int rows = table->GetRowCount();
        // The first two arguments count data rows and columns, the last two the heads. The heads
        // are therefore taken off the full size: with a head row, 7 rows become 6 and 1.
        expected->OnNewTable(rows - area.top, cols - area.left, area.top, area.left);
        int line = 0;
        for (int row = 0; row < design->GetRowCount(); ++row) {
            if (row < band.top || row > band.bottom) {
                ReportResult::CopyCellRegion(design.get(), CRect(0, row, cols - 1, row), &whole, expected.get(),
                                             line++, 0, 2);
            } else if (row == band.top) {
                // Both rows of the band are copied together when its first row is reached, so its
                // second row matches neither branch. Without groups the band is copied once with
                // no values.
                if (groups.empty()) {
                    ReportResult::CopyCellRegion(design.get(), band, nullptr, expected.get(), line, 0, 2);
                    line += 2;
                }
                for (const auto& [key, group] : groups) {
                    ReportResult::CopyCellRegion(design.get(), band, group.get(), expected.get(), line, 0, 2);
                    line += 2;
                }
            }
        }
        // The expected table took its row count from the result, so comparing the two sizes later
        // proves nothing about it. This does: the lines copied here must come to the same number.
        ASSERT_EQ(rows, line) << test.name;
        ExpectSameResult(*expected, *table, test.name);
    }
}

// A stored text cell of a list shows its value as SetCellValue stores it:
// up to its first NUL, without trailing blanks, leading blanks and a
// trailing ideographic space kept. The record's cells hold the texts
// untrimmed, as a fill that stores in place leaves them.
TEST(ResultTableTest, ListTextsAreCutAtNulAndTrimmedOnTheRight)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x  ", "x"},
        {"y\t\r\n\v\f", "y"},
        {"  lead", "  lead"},
        {std::string("ab\0 cd", 6), "ab"},
        {"全角\xE3\x80\x80", "全角\xE3\x80\x80"},
        {"   ", ""},
    };
    auto design = MakeDesign(1, 2, "S1");
    MakeTextCell(*design, 0, 0);
    ReportEngine::SetCellFill(&design->GetCell(0, 0), 2);
    MakeTextCell(*design, 0, 1);
    ReportResult result(design.get(), 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto record = MakeRecord(*design);
        // SetText puts the text into the cell as it is, where SetCellValue would have cut and
        // trimmed it already. The keys k0 to k5 sort in the order of the records, so result row i
        // belongs to case i.
        record->GetCell(0, 0).SetText("k" + std::to_string(i));
        record->GetCell(0, 1).SetText(cases[i].first);
        result.AppendValue(record.get());
    }
    std::unique_ptr<CTable> table(result.CreateResultTable());
    ASSERT_EQ(static_cast<int>(cases.size()), table->GetRowCount());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ("k" + std::to_string(i), table->GetCellValue(static_cast<int>(i), 0)) << i;
        EXPECT_EQ(cases[i].second, table->GetCellValue(static_cast<int>(i), 1)) << i;
    }
}

// The writer makes each cell once: positions it passes over in row order,
// and those never written, as OnNewTable makes them; a position made
// already or outside the grid gets nothing.
TEST(ResultTableTest, NewCellWriterMakesSkippedCellsNew)
{
    auto design = MakeDesign(1, 1);
    // A copy of the cell, so its text and name can be set without touching the design.
    CCell source = design->GetCell(0, 0);
    source.SetText("design");
    source.SetName("N");
    auto expected = std::make_unique<CTable>(design->GetStyleManager(), "W", "");
    expected->OnNewTable(2, 2, 1, 1);
    auto table = std::make_unique<CTable>(design->GetStyleManager(), "W", "");
    {
        // Two data rows and columns plus one head each make a 3 x 3 grid, with positions 0 to 2
        // both ways. The block ends the writer's life before the tables are compared; by then the
        // whole of row 2, never written, must be there too.
        CTable::NewCellWriter writer(*table, 2, 2, 1, 1);
        ASSERT_NE(writer.Write(1, 0, source, "kept"), nullptr);
        // (0, 2) comes before (1, 0) in row order and was made when the writer passed over it, (1,
        // 0) itself is written already, and (3, 0) and (1, 3) lie outside the grid. All four give
        // null and must leave the table as it was.
        EXPECT_EQ(writer.Write(0, 2, source), nullptr);
        EXPECT_EQ(writer.Write(1, 0, source), nullptr);
        EXPECT_EQ(writer.Write(3, 0, source), nullptr);
        EXPECT_EQ(writer.Write(1, 3, source), nullptr);
        // Still accepted after the four refusals, and (1, 1) is made new on the way.
        ASSERT_NE(writer.Write(1, 2, source), nullptr);
    }
    // The text given to Write replaces the source's text, so (1, 0) reads "kept"; (1, 2) was
    // written without one and keeps "design". The name N is copied to both.
    expected->GetCell(1, 0) = source;
    expected->GetCell(1, 0).SetText("kept");
    expected->GetCell(1, 2) = source;
    ExpectSameResult(*expected, *table, "writer");
}

}  // namespace

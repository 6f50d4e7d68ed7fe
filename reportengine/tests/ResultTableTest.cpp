#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReportEngineTestSupport.h"
#include "reportengine/ReportEngine.h"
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
    for (int col = 0; col < 2; ++col)
        design->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(0, 0, "名称");
    design->SetCellValue(0, 1, "金额");
    MakeTextCell(*design, 1, 0);
    ReportEngine::SetCellFill(&design->GetCell(1, 0), 2);
    design->GetCell(2, 0).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(2, 0, "合计");
    return design;
}

void AppendListRecord(ReportResult& result, const CTable& design, const char* key, const char* amount)
{
    auto record = MakeRecord(design);
    record->SetCellValue(1, 0, key);
    record->SetCellValue(1, 1, amount);
    record->SetCellValue(2, 1, amount);
    result.AppendValue(record.get());
}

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
    AppendListRecord(result, *design, "b", "2");
    AppendListRecord(result, *design, "a", "1");
    AppendListRecord(result, *design, "c", "4");
    AppendListRecord(result, *design, "a", "8");
    AppendListRecord(result, *design, "", "16");  // no band, but the total
    std::unique_ptr<CTable> table(result.CreateResultTable());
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
    EXPECT_EQ(design->GetColWidth(1, 0), table->GetColWidth(1, 1));
    EXPECT_TRUE(table->IsColHidden(1));
}

TEST(ResultTableTest, BandWithoutRecordsAppearsOnce)
{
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
        EXPECT_EQ(merge ? CSize(1, 2) : CSize(1, 1), table->GetCellPtr(0, 0)->GetCoveredScale());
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
        const auto [keyRow, keyCol] = at(1, 1);
        MakeTextCell(*design, keyRow, keyCol);
        ReportEngine::SetCellFill(&design->GetCell(keyRow, keyCol), fill);
        ReportEngine::SetCellMerge(&design->GetCell(at(1, 0).first, at(1, 0).second), 0);
        ReportResult result(design.get(), fill);
        for (auto [key, amount] : {std::pair{"b", "2"}, {"a", "1"}, {"b", "4"}}) {
            auto record = MakeRecord(*design);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    const auto [r, c] = at(row, col);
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

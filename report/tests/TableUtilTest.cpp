/*
 * Exercises the CTableUtil helpers and the CTableSorterByCol row comparator on small tables built
 * in memory. Most tests take a bare table from UtilTable, shape it through styles, attributes and
 * texts, call one helper, then read the result back from the cells or from a string the helper
 * filled. The key test uses the PeriodTask fixture instead, and the number-text test needs no
 * table.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "report/tests/PeriodDatabaseSupport.h"
#include "report/tables/TableSorterByCol.h"
#include "report/tables/TableUtil.h"

using ReportTest::SetCellStyle;

namespace {

// The title "表二" is quoted in the messages DesignCheckOfKeyCells expects, so changing it here
// breaks that test.
std::unique_ptr<CTable> UtilTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

}  // namespace

TEST(TableUtilTest, IntegerAndDigitTexts)
{
    struct Case {
        const char* text;
        int integer;
        int integerWithZeros;
        int digit;
    };
    // Columns are the text, IsInteger with flag 0, IsInteger with flag 1, and IsDigit. "007"
    // passes IsInteger only with flag 1, while "00" passes with either. ".5" is a digit text but
    // "1." is not, and an empty text or a lone "-" passes all three.
    const Case cases[] = {
        {"", 1, 1, 1},      {"-", 1, 1, 1},   {"0", 1, 1, 1},    {"00", 1, 1, 1},   {"-0", 1, 1, 1},
        {"007", 0, 1, 1},   {"12a", 0, 0, 0}, {"1.", 0, 0, 0},   {"1.2.3", 0, 0, 0}, {".5", 0, 0, 1},
        {"+.5", 0, 0, 1},   {"中", 0, 0, 0},  {"-12", 1, 1, 1},  {"1e5", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTableUtil::IsInteger(c.text, 0), c.integer) << c.text;
        EXPECT_EQ(CTableUtil::IsInteger(c.text, 1), c.integerWithZeros) << c.text;
        EXPECT_EQ(CTableUtil::IsDigit(c.text), c.digit) << c.text;
    }
}

TEST(TableUtilTest, KeyWidthAndKeyValueFollowTheKeyCells)
{
    ReportTest::PeriodTask task;
    EXPECT_EQ(CTableUtil::GetKeyWidth(task.cover.get()), 6);
    task.cover->GetCell(0, 0).SetText("01");
    task.cover->GetCell(0, 1).SetText("1234");
    EXPECT_EQ(CTableUtil::GetKeyValue(task.cover.get()), "123401");  // key order 1 first
    EXPECT_EQ(CTableUtil::GetKeyValue(task.t1.get()), "");
}

TEST(TableUtilTest, RowNumbersRunAcrossEmptyColumns)
{
    // Numbers go only into the columns marked empty and run down one column before the next:
    // column 0 gets 1 and 2, then column 2 goes on with 3 and 4. Row 1 is marked empty, so it gets
    // no number and uses none up.
    auto table = UtilTable(3, 4);
    table->SetEmptyCol(0);
    table->SetEmptyCol(2);
    table->SetEmptyRow(1);
    table->SetDesignMode(true);  // numbers go into the design
    CTableUtil::GenRowNumber(table.get());
    EXPECT_EQ(table->GetCellValue(0, 0), "1");
    EXPECT_EQ(table->GetCellValue(1, 0), "");
    EXPECT_EQ(table->GetCellValue(2, 0), "2");
    EXPECT_EQ(table->GetCellValue(0, 2), "3");
    EXPECT_EQ(table->GetCellValue(2, 2), "4");
}

TEST(TableUtilTest, CellDescriptions)
{
    auto table = UtilTable(2, 2);
    table->GetCell(1, 1).SetDescription("  说明 ");
    std::string text;
    // GetCellDesc takes the column before the row, the reverse of GetCell. The two agree for (1,
    // 1) and (0, 0), but the last call passes 1, 0 to reach GetCell(0, 1).
    CTableUtil::GetCellDesc(table.get(), 1, 1, text, 0);
    EXPECT_EQ(text, "  说明 ");  // a description stays as it is
    table->GetCell(0, 0).SetName("收入：");
    CTableUtil::GetCellDesc(table.get(), 0, 0, text, 0);
    EXPECT_EQ(text, "收入");
    table->GetCell(0, 1).SetName("x::");
    CTableUtil::GetCellDesc(table.get(), 1, 0, text, 1);
    EXPECT_EQ(text, "x");
}

TEST(TableUtilTest, DesignCheckOfKeyCells)
{
    auto table = UtilTable(1, 2);
    table->GetCell(0, 0).SetAttribute(CCell::ATTR_KEY, true);  // numeric
    SetCellStyle(*table, 0, 1, {{"a", "text"}, {"g", "true"}});
    table->GetCell(0, 1).SetAttribute(CCell::ATTR_KEY, true);
    std::string message;
    EXPECT_EQ(CTableUtil::CellDesignCheck(table.get(), 0, 0, message), 0);
    EXPECT_EQ(message, "错误:\"表二\"中单元格A1为关键字,数据类型应为文本型\n");
    message.clear();
    EXPECT_EQ(CTableUtil::CellDesignCheck(table.get(), 0, 1, message), 0);
    EXPECT_EQ(message, "错误:\"表二\"中单元格B1为关键字,数据类型不能设为变长文本型\n");

    // A text wider than 254 is corrected and passes; a text cell is no sum.
    auto wide = UtilTable(1, 1);
    SetCellStyle(*wide, 0, 0, {{"a", "text"}, {"b", "300"}});
    wide->GetCell(0, 0).SetAttribute(CCell::ATTR_SUM, true);
    message.clear();
    // The check edits the cell it examines: the width of 300 becomes 254 and the sum mark goes,
    // yet it returns 1 and leaves the message empty.
    EXPECT_EQ(CTableUtil::CellDesignCheck(wide.get(), 0, 0, message), 1);
    EXPECT_EQ(wide->GetCell(0, 0).GetTextWidth(), 254);
    EXPECT_FALSE(wide->GetCell(0, 0).IsSum());
    EXPECT_EQ(message, "");
}

TEST(TableUtilTest, SorterOrdersByColumnsAndDirections)
{
    auto table = UtilTable(4, 2);
    SetCellStyle(*table, 0, 1, {{"a", "text"}});
    // Compared as texts, "9" would rank above "10"; the expected order therefore shows that column
    // 0 is compared by value.
    const char* numbers[] = {"10", "9", "abc", "10"};
    const char* texts[] = {"乙", "甲", "b", "a"};
    for (int r = 0; r < 4; ++r) {
        SetCellStyle(*table, r, 1, {{"a", "text"}});
        table->GetCell(r, 0).SetText(numbers[r]);
        table->GetCell(r, 1).SetText(texts[r]);
    }
    std::vector<int> rows{0, 1, 2, 3};
    // The flag false sorts a column descending and true ascending. Rows 0 and 3 tie on 10, so
    // column 1 decides, and "a" puts row 3 before row 0.
    std::sort(rows.begin(), rows.end(),
              CTableSorterByCol(table.get(), {0, 1}, {CTableSorterByCol::NUMERIC, CTableSorterByCol::TEXT},
                                {false, true}));
    EXPECT_EQ(rows, (std::vector<int>{3, 0, 1, 2}));  // 10 a, 10 乙, 9, "abc" as 0
    // Without sort columns all rows are equal, and std::sort needs a comparator that returns false
    // for equal elements.
    EXPECT_FALSE(CTableSorterByCol(table.get(), {}, {}, {})(0, 1));
    // Texts compare by their GBK bytes: 乙 (D2D2) after 甲 (BCD7).
    EXPECT_TRUE(CTableSorterByCol(table.get(), {1}, {CTableSorterByCol::TEXT}, {true})(1, 0));
}

TEST(TableUtilTest, CopyingAndMergingCells)
{
    auto source = UtilTable(1, 1);
    SetCellStyle(*source, 0, 0, {{"a", "date"}});
    CCell& from = source->GetCell(0, 0);
    from.SetName("D1");
    from.SetDescription("日期");
    from.SetText("2006-05-08");
    auto target = UtilTable(2, 2);
    CTableUtil::CopyCell(target.get(), 1, 1, &from);
    const CCell& copied = target->GetCell(1, 1);
    EXPECT_TRUE(copied.IsDate());
    EXPECT_EQ(copied.GetName(), "D1");
    EXPECT_EQ(copied.GetDescription(), "日期");
    EXPECT_EQ(copied.GetText(), "2006-05-08");

    CCell plain;
    ZelkorTable::StyleManager* manager = target->GetStyleManager();
    CTableUtil::CopyCell(&plain, manager, &from, source->GetStyleManager());
    // Stops the test on a null style, since a null Find result would otherwise make the next
    // comparison pass.
    ASSERT_NE(plain.GetStyle(), nullptr);
    // The copied cell must point at the style held by the target's own manager, not at the one in
    // the source's manager.
    EXPECT_EQ(plain.GetStyle(), target->GetStyleManager()->Find(from.GetStyle()));

    // The rectangle's corners are inclusive: 0 to 1 both ways covers 2 by 2 cells. Cell (0, 0)
    // carries the merged size and (1, 1) stops being effective.
    EXPECT_EQ(CTableUtil::MergeCells(target.get(), CRect(0, 0, 1, 1)), 1);
    EXPECT_EQ(target->GetCell(0, 0).GetCoveredScale(), CSize(2, 2));
    EXPECT_FALSE(target->GetCell(1, 1).IsEffective());
    // The result is 1 here too, so it does not tell a caller whether anything was merged.
    EXPECT_EQ(CTableUtil::MergeCells(target.get(), CRect(0, 0, 5, 5)), 1);  // outside: nothing
}

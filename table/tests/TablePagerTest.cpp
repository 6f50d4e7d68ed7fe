#include "table/print/TablePager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "table/Table.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using PrintTest::SizedTable;

TEST(TablePager, ByScaleCutsColumnsAtWholeColumns)
{
    struct Case {
        std::vector<int> widths;
        int pageWidth;
        std::vector<int> breaks;
    } cases[] = {
        {{10, 10, 10, 10, 10}, 35, {2, 4}},
        {{10, 10, 10, 10, 10}, 40, {3, 4}},
        {{10, 10, 10, 10, 10}, 50, {4}},
        {{60, 10, 10}, 35, {0, 2}},      // a column wider than the page stands alone
        {{10, 10, 10}, 0, {0, 1, 2}},    // no room at all: one column a page
        {{10, 10, 10}, -20, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        auto table = SizedTable(c.widths, {10});
        CTablePager pager;
        pager.PageByScale(table.get(), CSize(c.pageWidth, 1000), 1, 1);
        EXPECT_EQ(pager.GetColBreaks(), c.breaks) << c.pageWidth;
        EXPECT_EQ(pager.GetRowBreaks(), std::vector<int>{0});
    }
}

TEST(TablePager, SplitMarksEndPagesUnlessTheNextRowJoins)
{
    struct Case {
        std::vector<int> splits;
        std::vector<int> joins;
        int pageHeight;
        std::vector<int> breaks;
    } cases[] = {
        {{}, {}, 1000, {5}},
        {{1}, {}, 1000, {1, 5}},
        {{1}, {2}, 1000, {5}},          // the join mark cancels the split
        {{0}, {}, 1000, {0, 5}},        // a first row that ends its page stands alone
        {{1, 3}, {}, 25, {1, 3, 5}},
        {{}, {}, 25, {1, 3, 5}},        // two rows of 10 a page
        {{5}, {}, 1000, {5}},           // the last row: nothing follows
    };
    for (const Case& c : cases) {
        auto table = SizedTable({10}, {10, 10, 10, 10, 10, 10});
        for (int r : c.splits)
            table->SetRowSplitPage(r, true);
        for (int r : c.joins)
            table->SetRowJoinPage(r, true);
        CTablePager pager;
        pager.PageByScale(table.get(), CSize(1000, c.pageHeight), 1, 1);
        EXPECT_EQ(pager.GetRowBreaks(), c.breaks) << c.pageHeight;
    }
}

TEST(TablePager, HeadersRepeatAndPagesRunAcross)
{
    auto table = SizedTable({20, 10, 10, 10, 10}, {30, 10, 10, 10});
    CTablePager pager;
    pager.SetTableHead(1, 1);
    pager.PageByScale(table.get(), CSize(45, 55), 0.2, 0.2);
    // 45 / 0.2 = 225 minus the header column 20 leaves room for all; rows
    // likewise: one page each way.
    pager.PageByScale(table.get(), CSize(8, 10), 0.2, 0.2);  // 40 - 20 wide, 50 - 30 high
    EXPECT_EQ(pager.GetColBreaks(), (std::vector<int>{2, 4}));
    EXPECT_EQ(pager.GetRowBreaks(), (std::vector<int>{2, 3}));
    EXPECT_EQ(pager.GetCellRangeOfPage(0, 0), CRect(1, 1, 2, 2));
    EXPECT_EQ(pager.GetCellRangeOfPage(1, 1), CRect(3, 3, 4, 3));
    EXPECT_EQ(pager.GetCellRangeOfPage(2, 0), CRect());  // no such page
    EXPECT_EQ(pager.GetFixedRowColSize(), CSize(20, 30));
    EXPECT_EQ(pager.GetTableSizeOfPage(1, 0), CSize(20 + 20, 20 + 30));
}

TEST(TablePager, ByPageLinesTakesTheLinesInsideTheGrid)
{
    auto table = SizedTable(std::vector<int>(10, 10), std::vector<int>(4, 10));
    CTablePager pager;
    pager.PageByPageLine(table.get(), CSize(1000, 1000), {3, 0, 99}, {});
    EXPECT_EQ(pager.GetColBreaks(), (std::vector<int>{2, 9}));
    EXPECT_EQ(pager.GetRowBreaks(), std::vector<int>{3});
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 1.0);  // no limit below 1
    pager.PageByPageLine(table.get(), CSize(35, 20), {3}, {2});
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 35.0 / 70);  // the widest page column
    EXPECT_DOUBLE_EQ(pager.GetYZoomRatio(), 20.0 / 20);
}

TEST(TablePager, ByRowColNumSkipsHiddenColumnsInTheCount)
{
    auto table = SizedTable({10, 10, 10, 10, 10}, {10, 10, 10});
    table->SetShowHiddenRowCol(false);
    table->SetColHidden(1, true);
    CTablePager pager;
    pager.PageByRowColNum(table.get(), CSize(1000, 1000), 2, 2);
    EXPECT_EQ(pager.GetColBreaks(), (std::vector<int>{2, 4}));
    EXPECT_EQ(pager.GetRowBreaks(), (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 1.0);
    EXPECT_EQ(pager.GetYZoomRatio(), 0.24000000953674316);  // exactly this double

    // A count below 1 takes one a page (and ends).
    pager.PageByRowColNum(table.get(), CSize(5, 1000), 0, -3);
    EXPECT_EQ(pager.GetColBreaks(), (std::vector<int>{0, 2, 3, 4}));  // the hidden column rides along
    EXPECT_EQ(pager.GetRowBreaks(), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 5.0 / 10);
}

TEST(TablePager, ByPageCountShrinksUntilItFitsOrReachesTheFloor)
{
    // Narrow and short enough at the estimate: one page each way.
    auto table = SizedTable(std::vector<int>(4, 100), std::vector<int>(10, 100));
    CTablePager pager;
    pager.PageByPageCount(table.get(), CSize(50, 60), 1, 1);
    EXPECT_EQ(pager.GetPageCountX(), 1);
    EXPECT_EQ(pager.GetPageCountY(), 1);
    EXPECT_LE(pager.GetXZoomRatio(), 50.0 / 400);
    EXPECT_GT(pager.GetXZoomRatio(), 50.0 / 400 - 0.001);

    // Forced breaks cannot be shrunk away: the vertical zoom settles at the floor.
    auto split = SizedTable({10}, std::vector<int>(10, 85));
    split->SetRowSplitPage(3, true);
    split->SetRowSplitPage(7, true);
    pager.PageByPageCount(split.get(), CSize(500, 800), 1, 1);
    EXPECT_EQ(pager.GetRowBreaks(), (std::vector<int>{3, 7, 9}));
    EXPECT_DOUBLE_EQ(pager.GetYZoomRatio(), 0.001);
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 0.2);

    // Pages of no size, counts below 1, an empty table: all end.
    pager.PageByPageCount(split.get(), CSize(0, 0), 0, -5);
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 0.2);  // one column: one page whatever the zoom
    EXPECT_DOUBLE_EQ(pager.GetYZoomRatio(), 0.001);
    auto wide = SizedTable(std::vector<int>(3, 100), {10});
    pager.PageByPageCount(wide.get(), CSize(0, 100), 1, 1);
    EXPECT_EQ(pager.GetPageCountX(), 3);
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 0.001);
    auto empty = TableTest::MakeTable(0, 0);
    pager.PageByPageCount(empty.get(), CSize(100, 100), 2, 2);
    EXPECT_EQ(pager.GetColBreaks(), std::vector<int>{-1});
}

TEST(TablePager, UserDefinedPagesCarryOnlyTheCount)
{
    auto table = SizedTable({10}, {10});
    CTablePager pager;
    pager.PageByUserDefine(table.get(), 3, CRect());
    EXPECT_EQ(pager.GetPageCountX(), 1);
    EXPECT_EQ(pager.GetPageCountY(), 3);
    EXPECT_DOUBLE_EQ(pager.GetXZoomRatio(), 0.2);
    pager.PageByUserDefine(table.get(), -1, CRect());
    EXPECT_EQ(pager.GetPageCountY(), 0);
    const AffineTransform t = pager.GetScaleTransform();
    EXPECT_DOUBLE_EQ(t.GetScaleX(), 1.0);
}

} // namespace

namespace {

TEST(TablePager, ZoomsThatAreNoRatioStillEnd)
{
    auto table = PrintTest::SizedTable({10, 10, 10}, {10, 10});
    CTablePager pager;
    for (double zoom : {0.0, -1.0, std::nan(""), 1e300}) {
        pager.PageByScale(table.get(), CSize(35, 35), zoom, zoom);
        EXPECT_GE(pager.GetPageCountX(), 1) << zoom;
        EXPECT_GE(pager.GetPageCountY(), 1) << zoom;
        pager.GetTableSizeOfPage(0, 0);
        pager.GetFixedRowColSize();
    }
    pager.SetTableHead(99, 99);  // more header rows and columns than the table has
    pager.PageByScale(table.get(), CSize(35, 35), 1, 1);
    EXPECT_EQ(pager.GetColBreaks(), std::vector<int>{2});
    pager.PageByRowColNum(table.get(), CSize(35, 35), 1, 1);
    pager.PageByPageLine(table.get(), CSize(35, 35), {-5, 1}, {});
    pager.PageByPageCount(nullptr, CSize(35, 35), 1, 1);
    EXPECT_EQ(pager.GetPageCountX(), 0);
}

} // namespace

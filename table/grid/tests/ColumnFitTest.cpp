#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/grid/ColumnFit.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/tests/GridTestSupport.h"

namespace {

// Three columns 150 table units wide: two of long names, one of a short
// code.
std::unique_ptr<CTable> NarrowResult()
{
    auto table = GridTest::MakeTable(3, 3);
    for (int row = 0; row < 3; ++row) {
        table->SetCellValue(row, 0, "北京市朝阳区第三中心小学附属幼儿园");
        table->SetCellValue(row, 1, row == 1 ? "上海市浦东新区人民医院第二分院门诊部" : "短");
        table->SetCellValue(row, 2, "7");
    }
    for (int col = 0; col < 3; ++col)
        table->SetColWidth(col, 150);
    return table;
}

std::vector<int> Widths(const CTable& table)
{
    std::vector<int> widths;
    for (int col = 0; col < table.GetColumnCount(); ++col)
        widths.push_back(table.GetColWidth(col, 1));
    return widths;
}

// A column too narrow for its texts even at the least size widens to their
// width and one wide enough keeps its own; measured through a memo, also a
// second time from what it kept, the widths are the same; given columns,
// only those widen.
TEST(ColumnFit, NarrowColumnsWidenToTheirTexts)
{
    GridTest::App();
    GridTest::RecordingParent parent;
    CTableEditWnd window;
    ASSERT_TRUE(window.Create(&parent, 200));
    auto plain = NarrowResult();
    window.SetTable(plain.get());
    window.Init();
    WidenNarrowColumns(*plain, window);
    const std::vector<int> widened = Widths(*plain);
    EXPECT_GT(widened[0], 150);
    EXPECT_GT(widened[1], 150);
    EXPECT_EQ(widened[2], 150);

    ZelkorTable::TextWidthMemo memo;
    for (int run = 0; run < 2; ++run) {
        auto measured = NarrowResult();
        WidenNarrowColumns(*measured, window, &memo);
        EXPECT_EQ(widened, Widths(*measured)) << run;
    }
    EXPECT_GT(memo.GetCount(), 0u);

    auto listed = NarrowResult();
    const std::vector<int> only{1, 7};
    WidenNarrowColumns(*listed, window, &memo, &only);
    EXPECT_EQ((std::vector<int>{150, widened[1], 150}), Widths(*listed));
    const std::vector<int> none;
    WidenNarrowColumns(*listed, window, &memo, &none);
    EXPECT_EQ((std::vector<int>{150, widened[1], 150}), Widths(*listed));
    window.SetTable(nullptr);
}

}  // namespace

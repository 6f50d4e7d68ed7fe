#include "table/Table.h"

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"
#include "table/CellRenderer.h"
#include "table/print/AffineTransform.h"
#include "table/tests/PrintTestSupport.h"

namespace {

using PrintTest::SizedTable;

TEST(TableGeometry, OffsetsSkipHiddenRowsAndColumns)
{
    auto table = SizedTable({100, 200, 300}, {10, 20, 30});
    table->SetShowHiddenRowCol(false);
    table->SetColHidden(1, true);
    table->SetRowHidden(0, true);
    EXPECT_EQ(table->GetHDisOfCol(2), 100);
    EXPECT_EQ(table->GetTotalWidth(), 400);
    EXPECT_EQ(table->GetVDisOfRow(2), 20);
    EXPECT_EQ(table->GetTotalHeight(), 50);
    EXPECT_EQ(table->GetHDisOfCol(99), 100);  // clamped to the last column
    EXPECT_EQ(table->GetHDisOfCol(-4), 0);
    table->SetShowHiddenRowCol(true);
    EXPECT_EQ(table->GetHDisOfCol(2), 300);
    EXPECT_EQ(table->GetRectOnCells(CRect(1, 1, 2, 2)), CRect(100, 10, 600, 60));
    EXPECT_EQ(table->GetRectOnCell(CPoint(2, 0)), CRect(300, 0, 600, 10));
}

TEST(TableGeometry, FloatRowsRepeatTheTemplateHeight)
{
    auto table = SizedTable({100}, {10, 20, 30, 40});
    table->SetFloatTemplateRow(1, true);
    TableTest::FloatModel model(*table, {{1, 3}});
    table->SetTableModel(&model);
    table->SetDesignMode(false);
    // Rows: 0, template 1, three float rows 2 to 4, then physical 2 and 3.
    EXPECT_EQ(table->GetVDisOfRow(5), table->GetVDisOfRow(1) + 4 * 20);
    EXPECT_EQ(table->GetVDisOfRow(3), 10 + 2 * 20);
    EXPECT_EQ(table->GetTotalHeight(), 10 + 4 * 20 + 30 + 40);
    table->SetTableModel(nullptr);
}

TEST(TableGeometry, PointsFindRowsColumnsAndBorders)
{
    auto table = SizedTable({100, 100, 100}, {50, 50, 50});
    struct Case {
        int y;
        int on;  // OnWhichRow
        int at;  // AtWhichRow
    } cases[] = {
        {50, 0, 1}, {64, 0, 1}, {36, 0, 0}, {65, -1, 1}, {35, -1, 0}, {86, 1, 1}, {149, 2, 2}, {150, 2, -1},
        {200, -1, -1}, {-20, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->OnWhichRow(CPoint(0, c.y)), c.on) << c.y;
        EXPECT_EQ(table->AtWhichRow(c.y), c.at) << c.y;
    }
    EXPECT_EQ(table->OnWhichCol(CPoint(114, 0)), 0);
    EXPECT_EQ(table->OnWhichCol(CPoint(115, 0)), -1);
    EXPECT_EQ(table->CellAtPoint(CPoint(1000, 60)), CPoint(2, 1));  // right of the grid: last column
    table->CreateMergedArea(CRect(0, 0, 1, 1));
    EXPECT_EQ(table->CellAtPoint(CPoint(150, 60)), CPoint(0, 0));
    EXPECT_EQ(table->GetRectOnBox(CPoint(1, 1)), CRect(0, 0, 200, 100));
    CRect rect(150, 60, 250, 140);
    EXPECT_EQ(table->GetCellsOnRect(rect), CRect(1, 1, 2, 2));
}

TEST(TableGeometry, FitSizesMeasureTheCellTexts)
{
    auto table = SizedTable({100, 100, 100}, {50, 50});
    CImageDC dc(100, 100);
    table->CreateMergedArea(CRect(0, 0, 1, 0));
    table->CreateMergedArea(CRect(0, 1, 1, 1));
    table->SetCellValue(0, 0, "很长的文字很长的文字");
    EXPECT_EQ(table->GetFitWidth(0, &dc), 40);  // owners spanning columns measure nothing
    table->SetCellValue(0, 2, "很长的文字");
    const int width = table->GetFitWidth(2, &dc);
    EXPECT_EQ(width, 40 + table->GetCell(0, 2).GetExtent(&dc).cx);
    EXPECT_GT(width, 40);
    table->SetCellValue(1, 2, "a//b");
    EXPECT_EQ(table->GetCell(1, 2).GetExtent(&dc).cx, 0);
    EXPECT_EQ(table->GetFitWidth(3, &dc), 0);
    EXPECT_EQ(table->GetFitWidth(-1, &dc), 0);
    EXPECT_GT(table->GetFitHeight(0, &dc), 40);
    EXPECT_EQ(table->GetFitHeight(9, &dc), 0);
}

// Writes down which cells are drawn into which rectangles.
class RecordingRenderer : public ZelkorTable::CellRenderer, public ZelkorTable::CellRendererFactory {
public:
    void Draw(const CTable*, int row, int col, CRect rect, CDC*, bool printing) override
    {
        m_calls.push_back({row, col, rect, printing});
    }
    CellRenderer* GetCellRenderer(const CTable*, int, int) override { return this; }
    struct Call {
        int row;
        int col;
        CRect rect;
        bool printing;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_calls;
};

TEST(TableGeometry, PrintCellsDrawsEachOwnerOnceScaledAndOffset)
{
    auto table = SizedTable({100, 100, 100}, {50, 50, 50});
    table->CreateMergedArea(CRect(0, 0, 1, 1));
    auto* recorder = new RecordingRenderer;
    table->SetCellRendererFactory(recorder);
    CImageDC dc(1000, 1000);
    const AffineTransform half(0.5, 2.0);
    const CRect printed = table->PrintCells(CSize(100, 0), &half, CRect(2, 2, 1, 0), &dc);  // reversed range
    EXPECT_EQ(printed, CRect(0, 0, 100, 300));
    const std::vector<RecordingRenderer::Call> expected{
        {0, 0, CRect(0, 0, 50, 200), true},     // the merge cut to the range's column 1
        {0, 2, CRect(50, 0, 100, 100), true},
        {1, 2, CRect(50, 100, 100, 200), true},
        {2, 1, CRect(0, 200, 50, 300), true},
        {2, 2, CRect(50, 200, 100, 300), true},
    };
    EXPECT_EQ(recorder->m_calls, expected);

    // Only what the clip reaches is drawn; ranges beyond the grid are cut.
    recorder->m_calls.clear();
    dc.IntersectClipRect(CRect(0, 0, 40, 90));
    table->PrintCells(CSize(0, 0), nullptr, CRect(-5, -5, 50, 50), &dc);
    ASSERT_EQ(recorder->m_calls.size(), 1u);  // column 0, rows 0 and 1: the merge alone
    EXPECT_EQ(recorder->m_calls[0].rect, CRect(0, 0, 200, 100));

    table->SetCellRendererFactory(nullptr);
    EXPECT_EQ(table->PrintCells(CSize(), nullptr, CRect(0, 0, 0, 0), &dc), CRect(0, 0, 100, 50));
}

} // namespace

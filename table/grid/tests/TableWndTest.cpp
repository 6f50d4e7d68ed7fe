/*
 * Tests the grid window by drawing it into an image and reading pixels back. The fixture puts a
 * window over a table of its own; a test changes the table, calls Init again where the layout has
 * changed, calls Paint and samples points that PtToScreen maps from table units to pixels.
 * Selection and focus cell are often parked on a far cell, because their dark frame could be
 * mistaken for the lines or fills being checked. The last test goes through the real widget
 * instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"
#include "table/print/TablePrintSetup.h"
#include "table/grid/TableWnd.h"
#include "table/grid/tests/GridTestSupport.h"

// The one source of this test program that tells the leak checker about fonts.
#include "platform/gdi/tests/FontLeakSuppression.h"

namespace {

constexpr COLORREF kGridHeaderFill = RGB(211, 226, 243);

// Sums the three channels: white inverted to black gives 0 and passes, while the header fill with
// 211 + 226 + 243 = 680 does not.
bool GridDark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 150; }
// A 2-unit black line is half a pixel at 96 dpi and lands as dark grey; the
// grid's one-unit grey lines stay lighter.
bool GridLineInk(COLORREF c) { return GetRValue(c) < 0x80; }

} // namespace

// A grid window of 600 x 400 pixels over a table of its own.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GridTest::App();
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(600, 400);
        Build(20, 6);
    }
    // The window lets go of its table before the table goes.
    void TearDown() override { m_wnd.reset(); }
    // May be called again within a test. The old window has to go first, because assigning m_table
    // destroys the table that this window was given.
    void Build(int rows, int cols)
    {
        m_wnd.reset();
        m_wnd = std::make_unique<CTableWnd>();
        ASSERT_TRUE(m_wnd->Create(m_parent.get(), 100));
        m_wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        m_table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
        m_table->OnNewTable(rows, cols, 0, 0);
        m_wnd->SetTable(m_table.get());
        m_wnd->Init();
    }
    // Draws the whole 600 x 400 area at 96 dpi without needing a shown parent. Each call gives a
    // new image, so pictures from before and after a change can be held side by side.
    std::unique_ptr<CImageDC> Paint()
    {
        auto dc = std::make_unique<CImageDC>(600, 400, 96);
        m_wnd->OnPrepareDC(dc.get());
        m_wnd->OnDraw(dc.get(), CRect(0, 0, 600, 400));
        return dc;
    }
    // Device x of a table x in the scrolling quadrant, at zoom 1 without scrolling.
    static int Px(int units) { return (units * 96 + 180) / 360; }
    // The box is half open: its right column and bottom row are not read. An empty box gives
    // false, so an expected hit also proves that the box has an area.
    bool AnyPixel(const CImageDC& dc, CRect box, COLORREF colour) const
    {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (dc.GetPixel(x, y) == colour)
                    return true;
        return false;
    }

    // A one-unit line is a quarter pixel at 96 dpi: red shows as a red tint.
    bool AnyRedTint(const CImageDC& dc, CRect box) const
    {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                // A quarter of red over white leaves about (255, 191, 191), a lead of 64 over
                // green and blue. Greys have no lead at all, so the grid's own lines do not count.
                if (GetRValue(c) > GetGValue(c) + 30 && GetRValue(c) > GetBValue(c) + 30)
                    return true;
            }
        return false;
    }

    // Members are destroyed from the last to the first, which would take the table before the
    // window. TearDown and Build therefore reset m_wnd explicitly.
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CTableWnd> m_wnd;
    std::unique_ptr<CTable> m_table;
};

TEST_F(GridFixture, HeadersAreFilledAndTheCellAreaStartsAfterThem)
{
    auto dc = Paint();
    const CPoint cell = m_wnd->PtToScreen(CPoint(0, 0));
    // Px(120) is (11520 + 180) / 360 = 32 and Px(85) is 23, so the cells begin at pixel (32, 23).
    EXPECT_EQ(cell.x, Px(120));
    EXPECT_EQ(cell.y, Px(85));
    EXPECT_EQ(dc->GetPixel(3, cell.y + 3), kGridHeaderFill);  // row header of row 0
    EXPECT_EQ(dc->GetPixel(cell.x + 3, 3), kGridHeaderFill);  // column header of column 0
    EXPECT_EQ(dc->GetPixel(3, 3), kGridHeaderFill);           // corner

    // The result is whether the column was shown before the call, and PtToScreen follows at once
    // without another Init.
    EXPECT_TRUE(m_wnd->ShowLeftCol(false));
    EXPECT_EQ(m_wnd->PtToScreen(CPoint(0, 0)).x, 0);
    EXPECT_FALSE(m_wnd->ShowLeftCol(true));
    m_wnd->ShowTopRow(false);
    EXPECT_EQ(m_wnd->PtToScreen(CPoint(0, 0)), CPoint(Px(120), 0));
    // Both headers are back before the next check, so the white corner there can only come from
    // the display rules.
    m_wnd->ShowTopRow(true);

    m_wnd->EnableDisplayRules(false);
    auto bare = Paint();
    EXPECT_EQ(bare->GetPixel(3, 3), RGB(255, 255, 255));
}

TEST_F(GridFixture, SelectionIsFramedAndInvertedExceptTheFocusCell)
{
    // Columns 1 to 2 and rows 1 to 3, both ends included; the focus cell is the top left one.
    m_table->m_SelectedRange = CRect(1, 1, 2, 3);
    m_table->m_FocusCell = CPoint(1, 1);
    auto dc = Paint();
    // The middle of a cell keeps the sample away from grid lines and the selection frame.
    auto centre = [&](int col, int row) {
        const CRect box = m_table->GetRectOnCell(CPoint(col, row));
        return m_wnd->PtToScreen(CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    };
    const CPoint focus = centre(1, 1);
    const CPoint inner = centre(2, 2);
    EXPECT_FALSE(GridDark(dc->GetPixel(focus.x, focus.y)));
    EXPECT_TRUE(GridDark(dc->GetPixel(inner.x, inner.y)));
    const CRect sel = m_table->GetRectOnCells(CRect(1, 1, 2, 3));
    const CPoint corner = m_wnd->PtToScreen(CPoint(sel.right, sel.bottom));
    // The frame's corner with the fill handle on it.
    EXPECT_TRUE(GridDark(dc->GetPixel(corner.x, corner.y)));
    const CPoint left = m_wnd->PtToScreen(CPoint(sel.left, (sel.top + sel.bottom) / 2));
    EXPECT_TRUE(GridDark(dc->GetPixel(left.x, left.y)));
    // 60 units are 16 pixels at zoom 1, enough to be clear of the frame.
    const CPoint outside = m_wnd->PtToScreen(CPoint(sel.left - 60, (sel.top + sel.bottom) / 2));
    EXPECT_FALSE(GridDark(dc->GetPixel(outside.x, outside.y)));
}

TEST_F(GridFixture, FreezeLinesOnlyWhileTheHeadIsFrozen)
{
    // The pane covers column 0 and rows 0 to 1 but has no effect until EnableFreezeCell below. The
    // selection at column 5 keeps its dark frame off the sampled edge of column 0.
    m_table->SetFreezePane(CRect(0, 0, 0, 1));
    m_table->m_SelectedRange = CRect(5, 15, 5, 15);
    m_table->m_FocusCell = CPoint(5, 15);
    m_wnd->Init();
    auto off = Paint();
    // The right edge of column 0, counted from the window's left side and so including the 120
    // units of the row header. The pixels beside it are read too, as a line on a pixel boundary
    // can land on either side.
    const int fx = Px(120 + m_table->GetColWidth(0, 0));
    for (int x = fx - 1; x <= fx + 1; ++x)
        EXPECT_FALSE(GridLineInk(off->GetPixel(x, 300))) << x;

    m_table->EnableFreezeCell(true);
    m_table->m_ScrollOrigin = CPoint(2, 5);
    m_wnd->Init();
    auto on = Paint();
    EXPECT_EQ(m_wnd->GetDrawInfo().freezedX, fx);
    EXPECT_TRUE(GridLineInk(on->GetPixel(fx, 300)) || GridLineInk(on->GetPixel(fx - 1, 300)));
    const int fy = m_wnd->GetDrawInfo().freezedY;
    EXPECT_TRUE(GridLineInk(on->GetPixel(500, fy)) || GridLineInk(on->GetPixel(500, fy - 1)));

    // Frozen column 0 stays; the scrolling quadrant starts at column 2, row 5.
    EXPECT_EQ(m_wnd->PtToLogic(CPoint(fx + 2, fy + 2)).x / 10, (m_table->GetHDisOfCol(2) + 7) / 10);
    // Scrolling starts behind the frozen cells: rows 0 and 1 give a minimum of 2, column 0 gives
    // 1. The scroll origin does not enter into it.
    EXPECT_EQ(m_wnd->GetVScroll().min, 2);
    EXPECT_EQ(m_wnd->GetHScroll().min, 1);
    for (CPoint p : {CPoint(m_table->GetHDisOfCol(3) + 30, m_table->GetVDisOfRow(8) + 15), CPoint(1800, 2400)})
    {
        // Back within the pixel the point fell on (3.75 units at zoom 1).
        const CPoint back = m_wnd->PtToLogic(m_wnd->PtToScreen(p));
        EXPECT_NEAR(back.x, p.x, 3);
        EXPECT_NEAR(back.y, p.y, 3);
    }
}

TEST_F(GridFixture, ScrollRangesStartAfterTheFrozenRows)
{
    // Rows 0 to 2 are frozen and -1 leaves the columns free, so of rows 0 to 19 the first that can
    // scroll is 3.
    m_table->SetFreezePane(CRect(-1, 0, -1, 2));
    m_wnd->Init();
    EXPECT_EQ(m_wnd->GetVScroll().min, 3);
    EXPECT_EQ(m_wnd->GetVScroll().max, 19);
    m_table->SetShowHiddenRowCol(false);
    // While hidden rows are not shown the range counts only the remaining ones: one of 20 drops
    // out and the maximum falls from 19 to 18.
    m_table->GetRowArray()[10].SetAttribute(ZmRC::RC_HIDE, true);
    m_wnd->Init();
    EXPECT_EQ(m_wnd->GetVScroll().max, 18);
    // With all 20 rows frozen nothing is left to scroll: minimum and maximum meet at 20, one past
    // the last row.
    m_table->SetFreezePane(CRect(-1, 0, -1, 19));
    m_wnd->Init();
    EXPECT_EQ(m_wnd->GetVScroll().min, 20);
    EXPECT_EQ(m_wnd->GetVScroll().max, 20);
    EXPECT_FALSE(m_wnd->GetVScroll().enabled);
}

TEST_F(GridFixture, HiddenRowHeadersShowTheirMarkInGreen)
{
    m_table->SetShowHiddenRowCol(true);
    m_table->GetRowArray()[1].SetAttribute(ZmRC::RC_HIDE, true);
    m_wnd->Init();
    auto dc = Paint();
    // Table x 0 is the left edge of the cells, so the row header lies between -120 and 0. Row 0,
    // which is not hidden, is the counter-check.
    const CPoint top = m_wnd->PtToScreen(CPoint(-120, m_table->GetVDisOfRow(1)));
    const CPoint bottom = m_wnd->PtToScreen(CPoint(0, m_table->GetVDisOfRow(2)));
    EXPECT_TRUE(AnyPixel(*dc, CRect(top.x, top.y, bottom.x, bottom.y), RGB(0, 255, 0)));
    const CPoint top0 = m_wnd->PtToScreen(CPoint(-120, m_table->GetVDisOfRow(0)));
    const CPoint bottom0 = m_wnd->PtToScreen(CPoint(0, m_table->GetVDisOfRow(1)));
    EXPECT_FALSE(AnyPixel(*dc, CRect(top0.x, top0.y, bottom0.x, bottom0.y), RGB(0, 255, 0)));
}

TEST_F(GridFixture, ZoomDoublesTheDrawing)
{
    const int x1 = m_wnd->PtToScreen(CPoint(m_table->GetHDisOfCol(2), 0)).x;
    m_table->SetWndXScale(2.0);
    m_table->SetWndYScale(2.0);
    m_wnd->Init();
    const int x2 = m_wnd->PtToScreen(CPoint(m_table->GetHDisOfCol(2), 0)).x;
    // One pixel of slack, since x1 was already rounded before it is doubled here.
    EXPECT_NEAR(x2, 2 * x1, 1);
    auto dc = Paint();
    // This is pixel (61, 48): inside the doubled row header and below the doubled column header.
    // At zoom 1 the header is only 32 pixels wide and a cell would show here.
    EXPECT_EQ(dc->GetPixel(Px(240) - 3, Px(170) + 3), kGridHeaderFill);
}

TEST_F(GridFixture, EmptyTablesPaintHeadersOnly)
{
    // cx carries the rows and cy the columns: first no rows, then no columns, then neither.
    for (CSize size : {CSize(0, 6), CSize(20, 0), CSize(0, 0)}) {
        Build(size.cx, size.cy);
        auto dc = Paint();
        EXPECT_EQ(m_table->m_ScrollOrigin, CPoint(0, 0));
        EXPECT_FALSE(m_wnd->GetVScroll().enabled);
        EXPECT_EQ(m_wnd->GetVScroll().max, 0);
        EXPECT_EQ(dc->GetPixel(3, 3), kGridHeaderFill);
        EXPECT_EQ(dc->GetPixel(590, 390), RGB(255, 255, 255));
    }
}

TEST_F(GridFixture, PageLinesAreRedDashesOnScreen)
{
    // The lines run before column 3 and before row 4; row 6 has none and serves as the
    // counter-check.
    m_table->GetPrintSetup()->InsertPageLine(CPoint(3, 4));
    m_table->m_SelectedRange = CRect(5, 19, 5, 19);
    m_table->m_FocusCell = CPoint(5, 19);
    auto dc = Paint();
    const CPoint a = m_wnd->PtToScreen(CPoint(0, m_table->GetVDisOfRow(4)));
    const CPoint b = m_wnd->PtToScreen(CPoint(m_table->GetHDisOfCol(3), 0));
    // The box is two pixels thick, as the line may fall on either side of the boundary, and 200
    // long so that a gap between dashes cannot hide it.
    EXPECT_TRUE(AnyRedTint(*dc, CRect(a.x, a.y - 1, a.x + 200, a.y + 1)));
    EXPECT_TRUE(AnyRedTint(*dc, CRect(b.x - 1, b.y, b.x + 1, b.y + 200)));
    const CPoint c = m_wnd->PtToScreen(CPoint(0, m_table->GetVDisOfRow(6)));
    EXPECT_FALSE(AnyRedTint(*dc, CRect(c.x, c.y - 1, c.x + 200, c.y + 1)));
}

TEST_F(GridFixture, MergeScrolledPartlyAwayIsDrawnWhole)
{
    Properties bag;
    // A COLORREF written in decimal: 16711680 is 0xFF0000, and blue is the high byte.
    bag.SetString("r", "16711680");  // blue
    CCell& origin = m_table->GetCell(1, 1);
    origin.SetStyle(m_table->GetStyleManager()->NewStyle(origin.GetStyle(), bag, nullptr));
    m_table->CreateMergedArea(CRect(1, 1, 2, 4));
    m_table->m_SelectedRange = CRect(5, 19, 5, 19);
    m_table->m_FocusCell = CPoint(5, 19);
    // Rows 1 and 2 of the merge are now above the view, and with them the origin cell that holds
    // the style.
    m_table->m_ScrollOrigin = CPoint(0, 3);
    m_wnd->Init();
    auto dc = Paint();
    // Rows 3 and 4 of the merge show, filled from the origin's style; the
    // line between them is not drawn.
    const CPoint top = m_wnd->PtToScreen(CPoint(m_table->GetHDisOfCol(2), m_table->GetVDisOfRow(4)));
    // The sample sits where the lines before column 2 and row 4 would cross if the merge did not
    // suppress them; the next one, 10 pixels higher, reaches into row 3.
    EXPECT_EQ(dc->GetPixel(top.x, top.y), RGB(0, 0, 255));
    EXPECT_EQ(dc->GetPixel(top.x, top.y - 10), RGB(0, 0, 255));
    const CPoint below = m_wnd->PtToScreen(CPoint(m_table->GetHDisOfCol(2), m_table->GetVDisOfRow(5) + 20));
    EXPECT_NE(dc->GetPixel(below.x, below.y), RGB(0, 0, 255));
}

TEST_F(GridFixture, WindowPaintsWhatTheDrawingGives)
{
    m_parent->show();
    // grab renders the widget through its own paint event, a path that the fixture's Paint
    // bypasses.
    const QImage shot = m_wnd->GetWindow()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The same colour as kGridHeaderFill, but QRgb and COLORREF order red and blue differently, so
    // the constant cannot be compared directly.
    EXPECT_EQ(shot.pixel(3, 3), qRgb(211, 226, 243));
    // The id given to Create serves as the widget's object name.
    EXPECT_EQ(m_parent->findChild<QWidget*>("100"), m_wnd->GetWindow());
}

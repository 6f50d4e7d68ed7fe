/*
 * Drives a grid window with keys, clicks, drags, wheel turns and single events, and checks the
 * focus cell, the selection, scrolling, sizes, painted pixels and the notifications sent to the
 * parent. The fixture puts a window over a table and under a recording parent; a test may set
 * table state directly, sends its events, then reads the table, the window and the parent's
 * record. Cells are written as CPoint(column, row), while GetCell and SetCellValue take the row
 * first, and cell ranges include their right and bottom cells. In these windows 24 pixels are 90
 * table units, or 3.75 units to a pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/OleDragDrop.h"
#include "table/grid/TableWnd.h"
#include "table/grid/VirtualKeys.h"
#include "table/grid/tests/GridTestSupport.h"

// A grid of 600 x 400 pixels under a recording parent.
class InteractionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GridTest::App();
        m_parent = std::make_unique<GridTest::RecordingParent>();
        Build(GridTest::MakeTable(20, 6));
    }
    void TearDown() override { m_wnd.reset(); }
    void Build(std::unique_ptr<CTable> table)
    {
        // The old window still points at the old table, so it goes before the table is replaced.
        m_wnd.reset();
        m_table = std::move(table);
        m_wnd = std::make_unique<CTableWnd>();
        ASSERT_TRUE(m_wnd->Create(m_parent.get(), 100));
        m_wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        m_wnd->GetWindow()->show();
        m_wnd->SetTable(m_table.get());
        m_wnd->Init();
        m_wnd->GetWindow()->setFocus();
        // Cleared last, so that whatever the setup sent is gone and a test can compare the full
        // list of codes.
        m_parent->Clear();
    }
    void Focus(int col, int row)
    {
        // The fields are written directly rather than through SetFocusCell, so placing the focus
        // is not itself one of the moves under test.
        m_table->m_FocusCell = CPoint(col, row);
        m_table->m_SelectedRange = m_table->CellsOfCell(CPoint(col, row));
        m_wnd->SetTabOrder(m_wnd->GetTabOrder());  // the Return anchor follows
        m_parent->Clear();
    }
    // Paints the whole client area into an image of the window's size, so a test can read a pixel
    // at the same position it would click.
    std::unique_ptr<CImageDC> Paint()
    {
        auto dc = std::make_unique<CImageDC>(600, 400, 96);
        m_wnd->OnPrepareDC(dc.get());
        m_wnd->OnDraw(dc.get(), CRect(0, 0, 600, 400));
        return dc;
    }
    QPoint Centre(int col, int row) const { return GridTest::CellCentre(*m_wnd, *m_table, col, row); }

    std::unique_ptr<GridTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<CTableWnd> m_wnd;
};

namespace {

// White, with a channel sum of 765, inverts to 0; the limit of 150 lets through only pixels that
// are dark in all three channels.
bool InteractionInverted(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 150; }

// An IOleDragDrop that only counts drag starts.
class InteractionDragProbe : public IOleDragDrop {
public:
    explicit InteractionDragProbe(int reply, std::vector<CPoint>* starts) : m_reply(reply), m_starts(starts) {}
    DROPEFFECT OnDragEnter(COleDataObject*, std::uint32_t, CPoint) override { return DROPEFFECT_NONE; }
    DROPEFFECT OnDragOver(COleDataObject*, std::uint32_t, CPoint) override { return DROPEFFECT_NONE; }
    bool OnDrop(COleDataObject*, DROPEFFECT, CPoint) override { return false; }
    DROPEFFECT OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return DROPEFFECT_NOTHANDLED; }
    void OnDragLeave() override {}
    int OnBeginDrag(int row, int col, int, int) override
    {
        // OnBeginDrag gets the row first; the point is stored column first, like the focus cell.
        m_starts->push_back(CPoint(col, row));
        // A reply of 0 declines the drag and the window goes on selecting; 1 takes it.
        return m_reply;
    }

private:
    int m_reply;
    std::vector<CPoint>* m_starts;
};

} // namespace

TEST_F(InteractionFixture, ReturnGoesDownToTheNextCellThatTakesInputThenToTheNextColumn)
{
    // Row 0 and column 0 are heads; the cell (1, 2) is a label.
    Build(GridTest::MakeTable(4, 3, 1, 1));
    // Row 2, column 1: without ATTR_STORE the cell takes no input, and Return has to pass over it.
    m_table->GetCell(2, 1).SetAttribute(CCell::ATTR_STORE, false);
    Focus(1, 1);

    GridTest::Key(*m_wnd, Qt::Key_Return);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 3));
    // Two of the four notifications carry a cell: the first the one being left, (1, 1), the second
    // the one reached, (1, 3).
    EXPECT_EQ(m_parent->codes, (std::vector<int>{TWN_FOCUSCELL, TWN_RETURN, TWN_FOCUSCELL, TWN_KEYMOVE}));
    ASSERT_EQ(m_parent->moves.size(), 2u);
    const NMHDR_CELLMOVE& before = m_parent->moves[0];
    EXPECT_EQ(before.hdr.idFrom, 100u);
    EXPECT_EQ(before.pTable, m_table.get());
    EXPECT_EQ(CPoint(before.col, before.row), CPoint(1, 1));
    EXPECT_EQ(before.vkey, static_cast<int>(VK_RETURN));
    // The key is Return, but the direction tells where it leads: down in this tab order, right in
    // tab order 0.
    EXPECT_EQ(before.direction, static_cast<int>(VK_DOWN));
    EXPECT_EQ(CPoint(m_parent->moves[1].col, m_parent->moves[1].row), CPoint(1, 3));

    GridTest::Key(*m_wnd, Qt::Key_Return);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 4));
    GridTest::Key(*m_wnd, Qt::Key_Return);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(2, 1));  // the top of the next column
    GridTest::Key(*m_wnd, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 4));

    // Tab order 0 goes along the row and wraps to the next row's start.
    m_wnd->SetTabOrder(0);
    // Focus also clears the parent's record, so moves[0] below belongs to this Return and not to
    // the earlier ones.
    Focus(3, 1);
    GridTest::Key(*m_wnd, Qt::Key_Return);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(2, 2));  // past the label at the next row's start
    EXPECT_EQ(m_parent->moves[0].direction, static_cast<int>(VK_RIGHT));
}

TEST_F(InteractionFixture, AKeyThatDoesNotMoveSendsOneFocusNotification)
{
    Focus(0, 0);
    GridTest::Key(*m_wnd, Qt::Key_Left);
    EXPECT_EQ(m_parent->codes, std::vector<int>{TWN_FOCUSCELL});
    EXPECT_EQ(m_table->m_FocusCell, CPoint(0, 0));
    // At the end of the table Return finds nothing further.
    Focus(5, 19);
    GridTest::Key(*m_wnd, Qt::Key_Return);
    // Return still announces itself, but with no cell to go to, the second focus notification and
    // the key move are missing.
    EXPECT_EQ(m_parent->codes, (std::vector<int>{TWN_FOCUSCELL, TWN_RETURN}));
}

TEST_F(InteractionFixture, KeysMoveFromTheReturnAnchorAroundMerges)
{
    // The merge covers columns 1 to 2 and rows 1 to 2, and the focus stands for it at its origin,
    // (1, 1).
    m_table->CreateMergedArea(CRect(1, 1, 2, 2));
    struct KeyCase {
        CPoint from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        CPoint to;
    };
    // The table has 6 columns and 20 rows, so the last cell is (5, 19). Going left from (3, 2)
    // meets (2, 2), which belongs to the merge, and so ends at (1, 1).
    const KeyCase cases[] = {
        {{0, 1}, Qt::Key_Right, Qt::NoModifier, {1, 1}},
        {{1, 1}, Qt::Key_Right, Qt::NoModifier, {3, 1}},  // one past the merge
        {{1, 1}, Qt::Key_Down, Qt::NoModifier, {1, 3}},
        {{3, 2}, Qt::Key_Left, Qt::NoModifier, {1, 1}},   // onto the merge's origin
        {{1, 1}, Qt::Key_Tab, Qt::NoModifier, {3, 1}},
        {{3, 1}, Qt::Key_Tab, Qt::ShiftModifier, {1, 1}},
        {{2, 5}, Qt::Key_End, Qt::NoModifier, {5, 5}},
        {{2, 5}, Qt::Key_Home, Qt::NoModifier, {0, 5}},
        {{2, 5}, Qt::Key_End, Qt::ControlModifier, {5, 19}},
        {{2, 5}, Qt::Key_Down, Qt::ControlModifier, {2, 19}},
        {{2, 5}, Qt::Key_PageUp, Qt::NoModifier, {2, 0}},
    };
    for (const KeyCase& c : cases) {
        // Each case sets its own start, since a key moves from the anchor that the previous case
        // left behind.
        Focus(c.from.x, c.from.y);
        GridTest::Key(*m_wnd, c.key, c.mods);
        EXPECT_EQ(m_table->m_FocusCell, c.to) << c.from.x << "," << c.from.y << " key " << c.key;
    }
    // A move selects the merge it lands on.
    Focus(0, 1);
    GridTest::Key(*m_wnd, Qt::Key_Right);
    EXPECT_EQ(m_table->m_SelectedRange, CRect(1, 1, 2, 2));
}

TEST_F(InteractionFixture, DraggingABoundaryMovesItsGridLine)
{
    // The selection lies away from column 2, so the drag resizes that column alone and not a
    // group.
    m_table->m_SelectedRange = CRect(4, 4, 4, 4);
    m_table->m_FocusCell = CPoint(4, 4);
    auto before = Paint();
    // The left edge of column 3 is the right edge of column 2, so column 2 is the one that
    // changes. A negative y lies in the column headers, above the first row.
    const QPoint grip = GridTest::At(*m_wnd, CPoint(m_table->GetHDisOfCol(3), -40));
    QTest::mouseMove(m_wnd->GetWindow(), grip);
    EXPECT_EQ(m_wnd->GetMouseState(), 1);
    EXPECT_EQ(m_wnd->GetWindow()->cursor().shape(), Qt::SplitHCursor);
    GridTest::Drag(*m_wnd, grip, grip + QPoint(24, 0));  // 90 units at 96 dpi
    // 270 units and the 90 of the drag make 360; the column before keeps its 270.
    EXPECT_EQ(m_table->GetColWidth(2, 0), 360);
    EXPECT_EQ(m_table->GetColWidth(1, 0), 270);

    // The header outline of the column's right edge, a pixel either way.
    auto after = Paint();
    // Any pixel that differs from the header's fill colour counts as the line; one pixel of slack
    // on each side allows for rounding from units to pixels.
    auto line = [&](const CImageDC& dc, int x) {
        for (int dx = -1; dx <= 1; ++dx)
            if (dc.GetPixel(x + dx, grip.y()) != RGB(211, 226, 243))
                return true;
        return false;
    };
    EXPECT_TRUE(line(*before, grip.x()));
    EXPECT_FALSE(line(*before, grip.x() + 24));
    EXPECT_TRUE(line(*after, grip.x() + 24));
    EXPECT_FALSE(line(*after, grip.x()));
}

TEST_F(InteractionFixture, DraggingABoundaryResizesEverySelectedColumnInOneStep)
{
    // Columns 1 to 3 are selected over all 20 rows, and the boundary dragged is that of column 2,
    // inside the selection.
    m_table->m_SelectedRange = CRect(1, 0, 3, 19);
    m_table->m_FocusCell = CPoint(1, 0);
    const QPoint grip = GridTest::At(*m_wnd, CPoint(m_table->GetHDisOfCol(3), -40));
    GridTest::Drag(*m_wnd, grip, grip + QPoint(24, 0));
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(m_table->GetColWidth(col, 0), 360) << col;
    EXPECT_EQ(m_table->GetColWidth(0, 0), 270);
    EXPECT_EQ(m_table->GetColWidth(4, 0), 270);

    m_table->Undo();
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(m_table->GetColWidth(col, 0), 270) << col;
    // One undo has restored all three columns and nothing is left to undo, so the drag was
    // recorded as a single step.
    EXPECT_FALSE(m_table->CanUndo());

    // Never narrower than 8 units.
    GridTest::Drag(*m_wnd, grip, grip - QPoint(400, 0));
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(m_table->GetColWidth(col, 0), 8) << col;
}

TEST_F(InteractionFixture, DoubleClickOnARowBoundaryFitsTheRow)
{
    m_table->SetCellValue(1, 0, "x");
    // The top edge of row 2 is the bottom edge of row 1; a negative x lies in the row headers.
    const QPoint grip = GridTest::At(*m_wnd, CPoint(-60, m_table->GetVDisOfRow(2)));
    GridTest::DoubleClick(*m_wnd, grip);
    // One pixel is enough, as the context only measures text; OnPrepareDC gives it the window's
    // mapping, so that the fit height comes out in the same units.
    CImageDC dc(1, 1, 96);
    m_wnd->OnPrepareDC(&dc);
    EXPECT_EQ(m_table->GetRowHeight(1, 0), m_table->GetFitHeight(1, &dc));
    // The height must also have moved off 85, or the fit could not be told from a double click
    // that did nothing.
    EXPECT_NE(m_table->GetRowHeight(1, 0), 85);
}

TEST_F(InteractionFixture, ShiftClickSelectsBothCellsAndEveryMergeReachingOut)
{
    m_table->CreateMergedArea(CRect(2, 2, 3, 3));
    GridTest::Click(*m_wnd, Centre(1, 1));
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 1));
    // The press is offered to the parent, the release passed on to it.
    EXPECT_EQ(m_parent->codes, (std::vector<int>{TWN_FOCUSCELL, NM_CLICK, WM_LBUTTONUP}));
    ASSERT_EQ(m_parent->mouse.size(), 1u);
    EXPECT_EQ(m_parent->mouse[0].point, CPoint(Centre(1, 1).x(), Centre(1, 1).y()));
    GridTest::Click(*m_wnd, Centre(2, 2), Qt::ShiftModifier);
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 1));
    // Cells (1, 1) and (2, 2) span columns and rows 1 to 2; the merge reaches out to 3, so the
    // selection grows to hold it whole. The focus stays at the first click.
    EXPECT_EQ(m_table->m_SelectedRange, CRect(1, 1, 3, 3));

    auto dc = Paint();
    auto inverted = [&](int col, int row) {
        const QPoint p = Centre(col, row);
        return InteractionInverted(dc->GetPixel(p.x(), p.y()));
    };
    EXPECT_FALSE(inverted(1, 1));  // the focus cell
    EXPECT_TRUE(inverted(2, 1));
    EXPECT_TRUE(inverted(2, 2));
    // 30 units, or 8 pixels, inside the merge's bottom right corner: the inversion has to cover
    // the merged area to its far end.
    const QPoint mergeCorner = GridTest::At(*m_wnd, CPoint(m_table->GetHDisOfCol(4) - 30, m_table->GetVDisOfRow(4) - 30));
    EXPECT_TRUE(InteractionInverted(dc->GetPixel(mergeCorner.x(), mergeCorner.y())));
    EXPECT_FALSE(inverted(4, 4));
}

TEST_F(InteractionFixture, HeaderClicksSelectRowsColumnsAndEverything)
{
    // 40 units into the row is about 11 pixels from its boundary, far enough for the press to
    // select and not to resize.
    GridTest::Click(*m_wnd, GridTest::At(*m_wnd, CPoint(-60, m_table->GetVDisOfRow(4) + 40)));
    EXPECT_EQ(m_table->m_SelectedRange, CRect(0, 4, 5, 4));
    EXPECT_EQ(m_table->m_FocusCell, CPoint(0, 4));
    GridTest::Drag(*m_wnd, GridTest::At(*m_wnd, CPoint(m_table->GetHDisOfCol(1) + 40, -40)),
                   GridTest::At(*m_wnd, CPoint(m_table->GetHDisOfCol(3) + 40, -40)));
    // Dragging over the headers from column 1 to column 3 selects all rows between them, with the
    // focus at the top of the column pressed first.
    EXPECT_EQ(m_table->m_SelectedRange, CRect(1, 0, 3, 19));
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 0));
    // This point is in the corner where the two headers meet.
    GridTest::Click(*m_wnd, QPoint(5, 5));
    EXPECT_EQ(m_table->m_SelectedRange, CRect(0, 0, 5, 19));
}

TEST_F(InteractionFixture, HoverStatesSetTheirCursors)
{
    m_table->m_SelectedRange = CRect(1, 1, 2, 2);
    m_table->m_FocusCell = CPoint(1, 1);
    const CRect sel = m_table->GetRectOnCells(m_table->m_SelectedRange);
    struct HoverCase {
        CPoint table;
        int state;
        Qt::CursorShape cursor;
    };
    // States 1 and 2 are the column and row boundaries, 3 the selection's border, 4 its bottom
    // right corner, 5 and 6 the column and row headers, 8 a cell and 9 the header corner. The
    // border point is 4 units inside the selection, about one pixel, while the cell point is 100
    // units in and so clear of it.
    const HoverCase cases[] = {
        {{m_table->GetHDisOfCol(2), -40}, 1, Qt::SplitHCursor},
        {{-60, m_table->GetVDisOfRow(3)}, 2, Qt::SplitVCursor},
        {{sel.left + 4, sel.top + 100}, 3, Qt::SizeAllCursor},
        {{sel.right - 2, sel.bottom - 2}, 4, Qt::CrossCursor},
        {{m_table->GetHDisOfCol(1) + 40, -40}, 5, Qt::ArrowCursor},
        {{-60, 40}, 6, Qt::ArrowCursor},
        {{sel.left + 100, sel.top + 40}, 8, Qt::ArrowCursor},
        {{-60, -40}, 9, Qt::ArrowCursor},
    };
    for (const HoverCase& c : cases) {
        QTest::mouseMove(m_wnd->GetWindow(), GridTest::At(*m_wnd, c.table));
        EXPECT_EQ(m_wnd->GetMouseState(), c.state) << c.table.x << "," << c.table.y;
        EXPECT_EQ(m_wnd->GetWindow()->cursor().shape(), c.cursor) << c.state;
    }
}

TEST_F(InteractionFixture, WheelScrollsTheSystemsLinesPerNotch)
{
    // Set here so that the result does not hang on the desktop's own setting.
    QApplication::setWheelScrollLines(3);
    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_wnd->GetWindow(), &down);
    // A delta of 120 is one notch, so one notch down is 3 rows. The 240 sent next is two notches,
    // or 6 rows up from row 3, and stops at 0.
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 3);
    EXPECT_EQ(m_wnd->GetVScroll().pos, 3);
    QWheelEvent up(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_wnd->GetWindow(), &up);
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 0);  // at the start of the range
}

TEST_F(InteractionFixture, FocusBelowThePageScrollsItIntoView)
{
    Focus(0, 0);
    m_wnd->SetFocusCell(CPoint(2, 17));
    const int top = m_table->m_ScrollOrigin.y;
    EXPECT_GT(top, 0);
    // The focus row must lie within the page: if a page held 15 rows, row 17 would need a top row
    // of at least 3.
    EXPECT_LE(17 - top, m_wnd->GetDrawInfo().pageHeight - 1);
    m_wnd->SetFocusCell(CPoint(0, 0));
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 0);
}

TEST_F(InteractionFixture, EmptyTablesIgnoreClicksKeysAndSelectAll)
{
    // Here cx is the number of rows and cy the number of columns: rows missing, columns missing,
    // then both.
    for (CSize size : {CSize(0, 6), CSize(20, 0), CSize(0, 0)}) {
        Build(GridTest::MakeTable(size.cx, size.cy));
        const CRect sel = m_table->m_SelectedRange;
        GridTest::Click(*m_wnd, QPoint(300, 200));
        GridTest::Click(*m_wnd, QPoint(5, 5));
        GridTest::Click(*m_wnd, QPoint(100, 10));
        GridTest::Click(*m_wnd, QPoint(10, 100));
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_End, Qt::Key_Tab})
            GridTest::Key(*m_wnd, key);
        m_wnd->OnChooseAll();
        // A cell outside the table is ignored and not clamped, so no notification is sent and
        // focus and selection stay as built.
        m_wnd->SetFocusCell(CPoint(3, 3));
        EXPECT_EQ(m_table->m_FocusCell, CPoint(0, 0));
        EXPECT_EQ(m_table->m_SelectedRange, sel);
        EXPECT_TRUE(m_parent->codes.empty());
    }
}

TEST_F(InteractionFixture, LeavingThePressedCellStartsADragOnlyWhenAllowedAndTaken)
{
    struct DragCase {
        bool drag;
        int reply;
        bool asked;
        CRect selection;
    };
    // Without leave to drag, the handler is not asked and the selection stretches to column 3.
    // Asked but declining, it gets the same result; once it takes the drag, the selection stays on
    // the pressed cell.
    const DragCase cases[] = {
        {false, 1, false, CRect(1, 1, 3, 1)},
        {true, 0, true, CRect(1, 1, 3, 1)},
        {true, 1, true, CRect(1, 1, 1, 1)},
    };
    for (const DragCase& c : cases) {
        std::vector<CPoint> starts;
        m_wnd->SetOleDragDrop(new InteractionDragProbe(c.reply, &starts));
        m_table->SetDrag(c.drag);
        GridTest::Drag(*m_wnd, Centre(1, 1), Centre(3, 1));
        EXPECT_EQ(!starts.empty(), c.asked) << c.drag << c.reply;
        if (!starts.empty()) {
            // The cell reported is the one pressed, not the one the mouse has reached.
            EXPECT_EQ(starts.front(), CPoint(1, 1));
        }
        EXPECT_EQ(m_table->m_SelectedRange, c.selection) << c.drag << c.reply;
        // The probe points at this pass's vector, so it is removed before the vector goes out of
        // scope.
        m_wnd->SetOleDragDrop(nullptr);
    }
}

TEST_F(InteractionFixture, StructuralEventsMoveTheTopRowAndFrozenRows)
{
    // Rows 0 to 1 are frozen; -1 leaves the columns free.
    m_table->SetFreezePane(CRect(-1, 0, -1, 1));
    m_table->EnableFreezeCell(true);
    m_table->m_ScrollOrigin = CPoint(0, 6);
    m_wnd->Init();
    m_table->InsertRow(3);
    // Row 3 lies below the frozen rows and above top row 6, so only the top row shifts, to 7. An
    // insert at row 1 falls among the frozen rows and moves both their end, 1 to 2, and the top
    // row, 7 to 8; deleting row 0 takes one off each.
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 7);
    m_table->InsertRow(1);
    EXPECT_EQ(m_table->GetFreezePane().bottom, 2);
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 8);
    m_table->DeleteRow(0);
    EXPECT_EQ(m_table->GetFreezePane().bottom, 1);
    EXPECT_EQ(m_table->m_ScrollOrigin.y, 7);
}

namespace {

// A host that moves selections: it only writes down where from and to.
class InteractionMovingWnd : public CTableWnd {
public:
    std::vector<std::pair<CPoint, CPoint>> moves;

protected:
    // The base method is not called, so the table and its selection stay as they were and the test
    // can grip the same border twice.
    void ProcessMovingCell(CPoint from, CPoint to) override { moves.emplace_back(from, to); }
};

} // namespace

TEST_F(InteractionFixture, DraggingTheSelectionsBorderReportsTheMove)
{
    auto wnd = std::make_unique<InteractionMovingWnd>();
    ASSERT_TRUE(wnd->Create(m_parent.get(), 101));
    wnd->GetWindow()->setGeometry(0, 0, 600, 400);
    wnd->SetTable(m_table.get());
    wnd->Init();
    m_table->m_SelectedRange = CRect(1, 1, 2, 3);
    m_table->m_FocusCell = CPoint(1, 1);
    const CRect sel = m_table->GetRectOnCells(m_table->m_SelectedRange);
    // The border is gripped beside row 2, not at the selection's first row.
    const QPoint border = GridTest::At(*wnd, CPoint(sel.left + 4, m_table->GetVDisOfRow(2) + 40));
    const QPoint target = GridTest::CellCentre(*wnd, *m_table, 3, 4);
    GridTest::Drag(*wnd, border, target);
    ASSERT_EQ(wnd->moves.size(), 1u);
    // The start reported is the cell gripped, (1, 2), not the selection's origin (1, 1), so a host
    // has to work out the shift from the two points: here two columns and two rows.
    EXPECT_EQ(wnd->moves[0].first, CPoint(1, 2));
    EXPECT_EQ(wnd->moves[0].second, CPoint(3, 4));
    // Put back where it was, nothing moves.
    GridTest::Drag(*wnd, border, border + QPoint(0, 2));
    EXPECT_EQ(wnd->moves.size(), 1u);
    wnd.reset();
}

TEST_F(InteractionFixture, DraggingIntoTheFrozenColumnsScrollsBackToTheStart)
{
    // Column 0 is frozen and column 3 is the first one scrolled into view.
    m_table->SetFreezePane(CRect(0, -1, 0, -1));
    m_table->EnableFreezeCell(true);
    m_table->m_ScrollOrigin = CPoint(3, 0);
    m_wnd->Init();
    const QPoint from = Centre(4, 2);
    const QPoint frozen = GridTest::At(*m_wnd, CPoint(100, m_table->GetVDisOfRow(2) + 40));
    GridTest::Drag(*m_wnd, from, frozen);
    // The scroll ends at 1, the first column after the frozen one, not at 0. The selection runs
    // from the pressed column 4 back to column 0, across the columns that were scrolled away.
    EXPECT_EQ(m_table->m_ScrollOrigin.x, 1);
    EXPECT_EQ(m_table->m_SelectedRange, CRect(0, 2, 4, 2));
}

TEST_F(InteractionFixture, TheContextMenuGoesToTheParentWithTheScreenPoint)
{
    // The event holds the point twice, in the widget and on the screen; the parent must get the
    // second.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(30, 40), QPoint(330, 440));
    QCoreApplication::sendEvent(m_wnd->GetWindow(), &menu);
    ASSERT_EQ(m_parent->codes, std::vector<int>{WM_CONTEXTMENU});
    EXPECT_EQ(m_parent->mouse[0].point, CPoint(330, 440));
}

TEST_F(InteractionFixture, AReleaseThatWentElsewhereEndsTheDrag)
{
    QTest::mousePress(m_wnd->GetWindow(), Qt::LeftButton, Qt::NoModifier, Centre(1, 1));
    const QPointF at(Centre(3, 3));
    // A move with no button held while a press is still open means the release went to some other
    // window.
    QMouseEvent move(QEvent::MouseMove, at, m_wnd->GetWindow()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(m_wnd->GetWindow(), &move);
    // The selection has not followed the mouse to (3, 3), and the state is that of plain hovering
    // over a cell again.
    EXPECT_EQ(m_table->m_SelectedRange, CRect(1, 1, 1, 1));
    EXPECT_EQ(m_wnd->GetMouseState(), 8);
    // Pairs the simulated press with a release, so that no button is left down after the test.
    QTest::mouseRelease(m_wnd->GetWindow(), Qt::LeftButton, Qt::NoModifier, Centre(3, 3));
}

// The mouse on the grid window: what lies under it (the hit state), and
// what a press, a drag and a release there do: select cells, rows, columns
// or everything, resize a column or row, move the selection or fill from it.
// Sizes change through undoable commands when the button is released.

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/CommandColOperation.h"
#include "table/CommandMacro.h"
#include "table/CommandRowOperation.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndImpl.h"
#include "table/grid/TableWndNotify.h"
#include "table/grid/VirtualKeys.h"

namespace {

// The smallest width or height, in logical units, that dragging a boundary can give.
constexpr int kGridMinSize = 8;

// The frame that shows where a moved or filled selection would land: three
// pixels of a half-tone pattern, so that it shows on light and dark cells.
class TableWndDragFrame : public QWidget {
public:
    explicit TableWndDragFrame(QWidget* parent) : QWidget(parent)
    {
        // Mouse events pass through to the grid beneath, and the frame cannot take the keyboard
        // focus from it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QBrush brush(Qt::black, Qt::Dense4Pattern);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, 3, brush);
        painter.fillRect(0, h - 3, w, 3, brush);
        // The side strips start below the top strip and end above the bottom one, so the corners
        // are painted once. At a height of 20 they cover 14 pixels from y = 3. The minimum size of
        // 6 set in ShowDragFrame keeps the length from going negative.
        painter.fillRect(0, 3, 3, h - 6, brush);
        painter.fillRect(w - 3, 3, 3, h - 6, brush);
    }
};

CRect GridNormalized(CRect r)
{
    r.NormalizeRect();
    return r;
}

} // namespace

// Shows the frame at a device rectangle, or hides it when given null. The frame is created on
// first use as a child of the grid window, which owns it; the QPointer turns null when the frame
// is destroyed, so a new one is made on the next call.
void CTableWnd::ShowDragFrame(const CRect* device)
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    QWidget* frame = m_pImpl->dragFrame.data();
    if (!device) {
        if (frame)
            frame->hide();
        return;
    }
    if (!frame) {
        frame = new TableWndDragFrame(window);
        m_pImpl->dragFrame = frame;
    }
    frame->setGeometry(device->left, device->top, std::max(device->Width(), 6), std::max(device->Height(), 6));
    frame->raise();
    frame->show();
}

// The hit state alone picks the cursor, so MouseMoveTest must have run, or the state been reset,
// before this is called.
bool CTableWnd::OnSetCursor()
{
    QWidget* window = GetWindow();
    if (!window)
        return true;
    switch (m_nMouseState) {
    case 1: window->setCursor(Qt::SplitHCursor); break;
    case 2: window->setCursor(Qt::SplitVCursor); break;
    case 3: window->setCursor(Qt::SizeAllCursor); break;
    case 4: window->setCursor(Qt::CrossCursor); break;
    default: window->setCursor(Qt::ArrowCursor); break;
    }
    return true;
}

// Sets the hit state for a device point. In logical coordinates the headers lie at negative
// values: x < 0 is the row header, y < 0 the column header, both the corner (9). On a header the
// state tells a boundary (1 column, 2 row) from the header itself (5 column, 6 row); over the
// cells it is 3 on the selection's border, 4 at its bottom right corner and 8 elsewhere.
void CTableWnd::MouseMoveTest(CPoint point)
{
    m_nMouseState = 8;
    if (!m_pTable)
        return;
    const CPoint p = PtToLogic(point);
    if (p.x < 0 && p.y < 0) {
        m_nMouseState = 9;
        return;
    }
    if (p.x < 0) {
        const int row = m_pTable->OnWhichRow(p);
        if (row >= 0) {
            // Only the field that belongs to the state is written: the boundary index for 1 and 2,
            // the header index for 5 and 6. The other one keeps an older value.
            m_nMouseState = 2;
            m_nBoundary = row;
        } else {
            m_nMouseState = 6;
            m_nHeader = m_pTable->AtWhichRow(p.y);
        }
        return;
    }
    if (p.y < 0) {
        const int col = m_pTable->OnWhichCol(p);
        if (col >= 0) {
            m_nMouseState = 1;
            m_nBoundary = col;
        } else {
            m_nMouseState = 5;
            m_nHeader = m_pTable->AtWhichCol(p.x);
        }
        return;
    }
    if (!HasCells())
        return;

    // This is a reference, so the clamping below changes the table's own selection. It keeps the
    // indices within the table for GetRectOnCells.
    CRect& sel = m_pTable->m_SelectedRange;
    const int lastCol = m_pTable->GetColumnCount() - 1;
    const int lastRow = m_pTable->GetRowCount() - 1;
    sel.right = std::max(std::min(sel.right, lastCol), 0);
    sel.left = std::max(std::min(sel.left, lastCol), 0);
    sel.bottom = std::max(std::min(sel.bottom, lastRow), 0);
    sel.top = std::max(std::min(sel.top, lastRow), 0);
    const CRect r = m_pTable->GetRectOnCells(sel);
    const int x = p.x;
    const int y = p.y;
    // The border is a strip 15 units deep inside the selection, and the right and bottom strips
    // stop 20 units short of the corner they share. For a selection of 100 by 60 at the origin,
    // (90, 30) is on the right strip and gives 3, while (90, 50) is on no strip and gives 4
    // through the corner test below.
    const bool band = (r.left <= x && x < r.left + 15 && r.top < y && y < r.bottom) ||
                      (r.right - 15 < x && x <= r.right && r.top < y && y < r.bottom - 20) ||
                      (r.top <= y && y < r.top + 15 && r.left < x && x < r.right) ||
                      (r.bottom - 15 < y && y <= r.bottom && r.left < x && x < r.right - 20);
    if (band)
        m_nMouseState = 3;
    else if (r.right - 15 <= x && x < r.right + 15 && r.bottom - 15 <= y && y < r.bottom + 15)
        m_nMouseState = 4;
}

// Fixes the hit state for the whole drag: moves and the release act on it without testing again.
// It also stores what they measure from, namely the pressed point, the starting size or the source
// of a fill.
void CTableWnd::OnLButtonDown(unsigned flags, CPoint point)
{
    m_bCaptured = true;
    if (QWidget* window = GetWindow())
        window->setFocus(Qt::MouseFocusReason);
    // An empty table has nothing to click on.
    if (!HasCells()) {
        m_nMouseState = 8;
        return;
    }
    m_ptLButtonDown = point;
    m_ptLButtonDownLogic = m_ptLastMouse = PtToLogic(point);
    const CPoint cell = m_pTable->CellAtPoint(m_ptLButtonDownLogic);
    MouseMoveTest(point);
    switch (m_nMouseState) {
    // Stored so that each move computes the width from the start of the drag instead of adding up
    // small steps, and so that the release can put it back.
    case 1: m_nStartWidth = m_pTable->GetColWidth(m_nBoundary, 1); break;
    case 2: m_nStartHeight = m_pTable->GetRowHeight(m_nBoundary, 1); break;
    case 4: m_rcFillSource = m_pTable->m_SelectedRange; break;
    case 5: OnChooseCol(); break;
    case 6: OnChooseRow(); break;
    case 9: OnChooseAll(); break;
    case 8: {
        Repaint();
        CPoint& focus = m_pTable->m_FocusCell;
        // With Shift the selection runs between the focus cell and the clicked one: focus (4, 6)
        // and a click on (2, 9) give columns 2 to 4 and rows 6 to 9, grown to take in the points
        // GetInvolvedBoxes returns. The focus stays, and so does state 8, for which OnMouseMove
        // has no branch, so dragging on does not extend the selection.
        if (flags & MK_SHIFT) {
            CRect range(std::min(cell.x, focus.x), std::min(cell.y, focus.y), std::max(cell.x, focus.x),
                        std::max(cell.y, focus.y));
            std::vector<CPoint> cells;
            m_pTable->GetInvolvedBoxes(range, cells);
            for (const CPoint& c : cells) {
                range.left = std::min(range.left, c.x);
                range.top = std::min(range.top, c.y);
                range.right = std::max(range.right, c.x);
                range.bottom = std::max(range.bottom, c.y);
            }
            m_pTable->m_SelectedRange = range;
        } else {
            // State 7 exists only during a drag that selects cells; the moves extend the selection
            // from the drag anchor set here.
            m_nMouseState = 7;
            m_ptDragAnchor = cell;
            SetFocusCell(cell);
            // Both the selection and the Return anchor are taken from the focus cell after
            // SetFocusCell has run, not from the clicked cell.
            m_pTable->m_SelectedRange = m_pTable->CellsOfCell(m_pTable->m_FocusCell);
            m_ptReturnAnchor = m_pTable->m_FocusCell;
        }
        Repaint();
        break;
    }
    default: break;
    }
    ProcessClickOnCell();
    OnSetCursor();
}

void CTableWnd::OnMouseMove(unsigned flags, CPoint point)
{
    // A release that went elsewhere (a popup took the mouse) ends the drag.
    if (m_bCaptured && !(flags & MK_LBUTTON)) {
        m_bCaptured = false;
        ShowDragFrame(nullptr);
    }
    if (!m_bCaptured) {
        MouseMoveTest(point);
        OnSetCursor();
        return;
    }
    if (!HasCells())
        return;

    // Leaving the pressed cell may start a drag of it.
    if (m_pTable->GetDrag() && (flags & MK_LBUTTON)) {
        const CPoint down = m_pTable->CellAtPoint(m_ptLButtonDownLogic);
        const CRect box = m_pTable->GetRectOnBox(down);
        const CPoint& d = m_ptLButtonDownLogic;
        const bool inside =
            d.x >= 0 && d.y >= 0 && d.x < m_pTable->GetTotalWidth() && d.y < m_pTable->GetTotalHeight();
        if (inside && !box.PtInRect(PtToLogic(point))) {
            const CPoint origin = m_pTable->GetMappingBox(down);
            if (OnBeginDrag(origin.y, origin.x, -1, -1))
                return;
        }
    }

    CPoint p = PtToLogic(point);
    // Scrolling changes which logical point lies under the pointer, so the point is converted
    // again from the unchanged device position, here and after the line scrolls below.
    if (ScrollWhenNotInSameQuadrant(m_ptLastMouse, p))
        p = PtToLogic(point);
    const CSize client = ClientSize();
    if (point.x < 0 || point.y < 0 || point.x >= client.cx || point.y >= client.cy) {
        // The device position of the logical origin, where the headers end. Once the pointer is
        // outside the client area, each move scrolls at most one line per axis.
        const CPoint cells = ToDevice(CPoint(0, 0));
        if (point.x < cells.x)
            OnHScroll(SB_LINELEFT);
        if (point.y < cells.y)
            OnVScroll(SB_LINEUP);
        if (point.x > client.cx)
            OnHScroll(SB_LINERIGHT);
        if (point.y > client.cy)
            OnVScroll(SB_LINEDOWN);
        p = PtToLogic(point);
    }
    // Over the headers the cell is the first row or column, not the last
    // one that CellAtPoint gives for a point before the cells.
    const CPoint cell = m_pTable->CellAtPoint(CPoint(std::max(p.x, 0), std::max(p.y, 0)));
    const CPoint lastCell = m_pTable->CellAtPoint(CPoint(std::max(m_ptLastMouse.x, 0), std::max(m_ptLastMouse.y, 0)));
    CRect& sel = m_pTable->m_SelectedRange;
    const int lastCol = m_pTable->GetColumnCount() - 1;
    const int lastRow = m_pTable->GetRowCount() - 1;

    switch (m_nMouseState) {
    case 1: {
        // Both points are converted before subtracting, so the distance is in the same logical
        // units as the width. A start of 80 and a distance of -90 give the minimum of 8. The width
        // is set directly to show the change at once; OnLButtonUp turns it into a command.
        const int dx = ToLogical(point).x - ToLogical(m_ptLButtonDown).x;
        const int width = std::max(m_nStartWidth + dx, kGridMinSize);
        if (m_nBoundary >= 0 && m_nBoundary <= lastCol && width != m_pTable->GetColWidth(m_nBoundary, 1)) {
            m_pTable->SetColWidth(m_nBoundary, width);
            Repaint();
        }
        break;
    }
    case 2: {
        if (m_nBoundary < 0 || m_nBoundary > lastRow)
            break;
        const int dy = ToLogical(point).y - ToLogical(m_ptLButtonDown).y;
        const int height = std::max(m_nStartHeight + dy, kGridMinSize);
        if (height != m_pTable->GetRowHeight(m_nBoundary, 1)) {
            m_pTable->SetRowHeight(m_nBoundary, height);
            Repaint();
        }
        break;
    }
    case 3:
        // The frame is placed again only when the pointer enters another cell. The selection
        // itself stays until the release; only a shifted copy is shown. Pressed at (2, 2) and now
        // at (4, 3), it moves 2 columns and 1 row.
        if (cell != lastCell) {
            const CPoint d0 = m_pTable->CellAtPoint(m_ptLButtonDownLogic);
            CRect moved = sel;
            moved.OffsetRect(cell.x - d0.x, cell.y - d0.y);
            CRect device = m_pTable->GetRectOnCells(moved);
            RectToScreen(&device);
            ShowDragFrame(&device);
        }
        break;
    case 4: {
        const CRect& source = m_rcFillSource;
        // A fill grows along one axis, the one on which the pointer is further past the source; a
        // tie goes to the columns. With a source of columns 1 to 3 and rows 2 to 4, the pointer at
        // (6, 5) is 3 and 1 past, so the selection becomes columns 1 to 6. At (4, 8) it is 1 and 4
        // past, so the rows become 2 to 8.
        if (cell.x - source.right < cell.y - source.bottom)
            sel = GridNormalized(CRect(source.left, source.top, source.right, cell.y));
        else
            sel = GridNormalized(CRect(source.left, source.top, cell.x, source.bottom));
        CRect device = m_pTable->GetRectOnCells(sel);
        RectToScreen(&device);
        device.InflateRect(2, 2);
        ShowDragFrame(&device);
        break;
    }
    case 5:
        Repaint();
        // Normalizing lets the drag run left of the anchor column as well as right of it.
        sel = GridNormalized(CRect(m_ptDragAnchor.x, 0, cell.x, lastRow));
        Repaint();
        break;
    case 6:
        Repaint();
        sel = GridNormalized(CRect(0, m_ptDragAnchor.y, lastCol, cell.y));
        Repaint();
        break;
    case 7: {
        Repaint();
        const CRect a = m_pTable->CellsOfCell(m_ptDragAnchor);
        const CRect b = m_pTable->CellsOfCell(cell);
        // The union of both merges, so that neither the cell at the anchor nor the one under the
        // pointer is cut through.
        sel = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        Repaint();
        break;
    }
    default: break;
    }
    m_ptLastMouse = p;
}

// Ends the drag begun in OnLButtonDown. Size changes become one macro each, so that all the
// columns or rows involved are undone together.
void CTableWnd::OnLButtonUp(unsigned flags, CPoint point)
{
    m_bCaptured = false;
    if (!HasCells()) {
        m_nMouseState = 8;
        return;
    }
    switch (m_nMouseState) {
    case 1: {
        const int col = m_nBoundary;
        if (col < 0 || col >= m_pTable->GetColumnCount())
            break;
        const int width = m_pTable->GetColWidth(col, 1);
        const CRect& sel = m_pTable->m_SelectedRange;
        auto macro = std::make_unique<ZelkorTable::CommandMacro>("设置宽度");
        // If the dragged column is part of a selection of several columns, the others get the same
        // width. The column itself is left out here and added last.
        if (col >= sel.left && col <= sel.right && sel.right > sel.left) {
            for (int c = sel.left; c <= sel.right; ++c) {
                if (c != col)
                    macro->Add(new ZelkorTable::CommandColOperation(m_pTable, c, width,
                                                                    ZelkorTable::CommandColOperation::WIDTH));
            }
        }
        // The drag has already changed the width. It is put back so that the command replaces the
        // width from before the drag: from 80 dragged to 120, the column returns to 80 and the
        // command sets 120.
        m_pTable->SetColWidth(col, m_nStartWidth);
        macro->Add(new ZelkorTable::CommandColOperation(m_pTable, col, width, ZelkorTable::CommandColOperation::WIDTH));
        // The unique_ptr gives up ownership here; until then it frees the macro if something
        // throws.
        m_pTable->Execute(macro.release());
        InitForDisp();
        Repaint();
        break;
    }
    case 2: {
        const int row = m_nBoundary;
        if (row < 0 || row >= m_pTable->GetRowCount())
            break;
        const int height = m_pTable->GetRowHeight(row, 1);
        const CRect& sel = m_pTable->m_SelectedRange;
        auto macro = std::make_unique<ZelkorTable::CommandMacro>("设置行高");
        if (row >= sel.top && row <= sel.bottom && sel.bottom > sel.top) {
            for (int r = sel.top; r <= sel.bottom; ++r) {
                if (r != row)
                    macro->Add(new ZelkorTable::CommandRowOperation(m_pTable, r, height,
                                                                    ZelkorTable::CommandRowOperation::HEIGHT));
            }
        }
        // As for columns, the old height must be back before the command is made and executed.
        m_pTable->SetRowHeight(row, m_nStartHeight);
        macro->Add(new ZelkorTable::CommandRowOperation(m_pTable, row, height, ZelkorTable::CommandRowOperation::HEIGHT));
        m_pTable->Execute(macro.release());
        InitForDisp();
        Repaint();
        break;
    }
    case 3: {
        ShowDragFrame(nullptr);
        const CPoint from = m_pTable->CellAtPoint(m_ptLButtonDownLogic);
        const CPoint at = PtToLogic(point);
        // A drop on the headers counts as the first row or column, as it does during the drag.
        const CPoint to = m_pTable->CellAtPoint(CPoint(std::max(at.x, 0), std::max(at.y, 0)));
        // A selection dropped where it was is not moved.
        if (from != to)
            ProcessMovingCell(from, to);
        Repaint();
        break;
    }
    case 4: {
        ShowDragFrame(nullptr);
        const CRect& sel = m_pTable->m_SelectedRange;
        // The moves have already stretched the selection, so a size equal to the source means
        // there is nothing to fill.
        if (sel.Width() != m_rcFillSource.Width() || sel.Height() != m_rcFillSource.Height())
            AutoFillRect(m_rcFillSource, sel);
        Repaint();
        break;
    }
    default:
        if (QWidget* window = GetWindow()) {
            // The message lives on the stack, so the owner may use it only during the call.
            TABLEWND_MOUSEMSG message;
            message.flags = flags;
            message.point = point;
            SendNotifyToOwner(window, WM_LBUTTONUP, &message);
        }
        break;
    }
    // State 7 and the resize states must not outlive the button; the next hit test starts from a
    // plain state.
    m_nMouseState = 8;
    OnSetCursor();
}

void CTableWnd::OnLButtonDblClk(unsigned, CPoint point)
{
    if (!HasCells())
        return;
    // The release before this double click left the hit state at 8.
    MouseMoveTest(point);
    switch (m_nMouseState) {
    case 1:
    case 2: {
        // A context of 1 by 1 is enough because it is only passed on for measuring the fit. It is
        // prepared before either measurement.
        CImageDC dc(1, 1, m_Info.ppiX);
        OnPrepareDC(&dc);
        if (m_nMouseState == 1 && m_nBoundary >= 0 && m_nBoundary < m_pTable->GetColumnCount()) {
            const int width = m_pTable->GetFitWidth(m_nBoundary, &dc);
            // A double click fits only the column at the boundary, even if several are selected.
            m_pTable->Execute(new ZelkorTable::CommandColOperation(m_pTable, m_nBoundary, width,
                                                                   ZelkorTable::CommandColOperation::WIDTH));
        } else if (m_nMouseState == 2 && m_nBoundary >= 0 && m_nBoundary < m_pTable->GetRowCount()) {
            const int height = m_pTable->GetFitHeight(m_nBoundary, &dc);
            m_pTable->Execute(new ZelkorTable::CommandRowOperation(m_pTable, m_nBoundary, height,
                                                                   ZelkorTable::CommandRowOperation::HEIGHT));
        }
        InitForDisp();
        Repaint();
        break;
    }
    case 7:
    case 8: ProcessDblClkOnCell(); break;
    default: break;
    }
}

// --- Header clicks ---------------------------------------------------------------

void CTableWnd::OnChooseRow()
{
    if (!HasCells())
        return;
    Repaint();
    const int row = std::max(m_nHeader, 0);
    // The focus goes to the column at the left of the freeze area, or at the scroll origin when
    // the head is not frozen, while the selection covers the whole row from column 0.
    int col = m_pTable->IsHeadFreezed() ? m_pTable->m_FreezeArea.left : m_pTable->m_ScrollOrigin.x;
    col = std::max(col, 0);
    // Moves in state 6 extend the row selection from this anchor.
    m_ptDragAnchor = CPoint(col, row);
    SetFocusCell(CPoint(col, row));
    m_ptReturnAnchor = m_pTable->m_FocusCell;
    m_pTable->m_SelectedRange = CRect(0, row, m_pTable->GetColumnCount() - 1, row);
    Repaint();
}

void CTableWnd::OnChooseCol()
{
    if (!HasCells())
        return;
    Repaint();
    const int col = std::max(m_nHeader, 0);
    // The same choice as for a row, here for the row that takes the focus in the chosen column.
    int row = m_pTable->IsHeadFreezed() ? m_pTable->m_FreezeArea.top : m_pTable->m_ScrollOrigin.y;
    row = std::max(row, 0);
    m_ptDragAnchor = CPoint(col, row);
    SetFocusCell(CPoint(col, row));
    m_ptReturnAnchor = m_pTable->m_FocusCell;
    m_pTable->m_SelectedRange = CRect(col, 0, col, m_pTable->GetRowCount() - 1);
    Repaint();
}

// Sets no drag anchor, because OnMouseMove has no branch for state 9 and a drag from the corner
// leaves the selection as it is.
void CTableWnd::OnChooseAll()
{
    if (!HasCells())
        return;
    const CPoint start = m_pTable->IsHeadFreezed()
                             ? CPoint(m_pTable->m_FreezeArea.left, m_pTable->m_FreezeArea.top)
                             : m_pTable->m_ScrollOrigin;
    SetFocusCell(start);
    m_ptReturnAnchor = m_pTable->m_FocusCell;
    m_pTable->m_SelectedRange = CRect(0, 0, m_pTable->GetColumnCount() - 1, m_pTable->GetRowCount() - 1);
    Repaint();
}

// The keyboard on the grid window: the arrows, Tab, Return, paging, Home and
// End move the focus cell. Keys move from the Return anchor, the cell where
// the last key move ended, which stays in its row or column when the focus
// cell sits on a merge origin elsewhere; Return goes on to the next cell that
// takes input, in the direction the tab order gives.

#include <algorithm>

#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/TableWndNotify.h"
#include "table/grid/VirtualKeys.h"

namespace {

bool GridIsArrow(unsigned key) { return key >= VK_LEFT && key <= VK_DOWN; }

// Both ends of the area are inclusive. The lower bound is applied last, so it wins if the area is
// inverted.
CPoint GridClampInto(CPoint p, const CRect& area)
{
    p.x = std::max(area.left, std::min(p.x, area.right));
    p.y = std::max(area.top, std::min(p.y, area.bottom));
    return p;
}

} // namespace

void CTableWnd::OnKeyDown(unsigned key, unsigned, unsigned flags)
{
    // Recorded before the move, because Return in tab order 4 goes on in the direction of
    // m_wLastVKey.
    if (GridIsArrow(key))
        SetLastVKey(key);
    switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: MoveFocusCell(key, flags & (MK_SHIFT | MK_CONTROL)); break;
    default: break;
    }
}

// Takes the target from one of the two lookups below, which also move the Return anchor, then
// selects the target's whole merge and puts the focus on its origin. The order matters: the owner
// hears of Return before the search, with the cell being left, and of the key move after it, with
// the new focus cell.
void CTableWnd::MoveFocusCell(unsigned key, unsigned flags)
{
    if (!HasCells())
        return;
    Repaint();
    // The focus is brought to its merge origin first, so that the comparison with the target's
    // origin further down is between like cells.
    SetFocusCell(m_pTable->GetMappingBox(m_pTable->m_FocusCell));

    CPoint cell = m_ptReturnAnchor;
    if (key == VK_RETURN) {
        const bool shift = (flags & MK_SHIFT) != 0;
        unsigned direction = VK_DOWN;
        switch (m_nTabOrder) {
        case 0: direction = shift ? VK_LEFT : VK_RIGHT; break;
        case 1: direction = shift ? VK_UP : VK_DOWN; break;
        case 2: direction = shift ? VK_RIGHT : VK_LEFT; break;
        case 3: direction = shift ? VK_DOWN : VK_UP; break;
        case 4: direction = m_wLastVKey ? m_wLastVKey : VK_DOWN; break;
        default: break;
        }
        SendCellMove(TWN_RETURN, m_pTable->m_FocusCell, key, direction);
        GetNextActiveCellByReturn(direction, cell);
    } else {
        GetNextActiveCellByKey(key, flags, cell);
    }

    if (cell.x < 0 || cell.y < 0 || cell.x >= m_pTable->GetColumnCount() || cell.y >= m_pTable->GetRowCount())
        return;
    const CPoint origin = m_pTable->GetMappingBox(cell);
    // The target may lie in the merge that already has the focus. The selection then stays as it
    // is, although the anchor may have moved.
    if (origin == m_pTable->m_FocusCell)
        return;
    m_pTable->m_SelectedRange = m_pTable->CellsOfCell(cell);
    SetFocusCell(origin);
    EnsureVisibleByScroll();
    SendCellMove(TWN_KEYMOVE, m_pTable->m_FocusCell, key, 0);
}

// Works from the anchor clamped into the table, and changes only the coordinate the key is about,
// so the row or column of the anchor survives a walk across merges. Only Ctrl with Home or End
// sets both.
void CTableWnd::GetNextActiveCellByKey(unsigned key, unsigned flags, CPoint& cell)
{
    if (!HasCells())
        return;
    const int lastCol = m_pTable->GetColumnCount() - 1;
    const int lastRow = m_pTable->GetRowCount() - 1;
    const CPoint anchor = GridClampInto(m_ptReturnAnchor, CRect(0, 0, lastCol, lastRow));
    const CPoint origin = m_pTable->GetMappingBox(anchor);
    const CRect merge = m_pTable->CellsOfCell(anchor);
    // The flags are kept, so Tab with Ctrl acts like Ctrl with an arrow and goes to the first or
    // last column.
    if (key == VK_TAB)
        key = (flags & MK_SHIFT) ? VK_LEFT : VK_RIGHT;

    CPoint next = anchor;
    if (!(flags & MK_CONTROL)) {
        switch (key) {
        case VK_PRIOR: next.y = std::max(anchor.y - m_Info.pageHeight, 0); break;
        case VK_NEXT: next.y = std::min(anchor.y + m_Info.pageHeight, lastRow); break;
        case VK_END: next.x = lastCol; break;
        case VK_HOME: next.x = 0; break;
        // A step leaves the merge as a whole: with a merge over columns 3 to 5 and the anchor in
        // column 4, Left goes to 2 and Right to 6. When the merge touches the table's edge, the
        // anchor moves one cell inside it instead, and stops at the edge.
        case VK_LEFT: next.x = origin.x > 0 ? origin.x - 1 : std::max(anchor.x - 1, 0); break;
        case VK_UP: next.y = origin.y > 0 ? origin.y - 1 : std::max(anchor.y - 1, 0); break;
        case VK_RIGHT: next.x = merge.right < lastCol ? merge.right + 1 : std::min(anchor.x + 1, lastCol); break;
        case VK_DOWN: next.y = merge.bottom < lastRow ? merge.bottom + 1 : std::min(anchor.y + 1, lastRow); break;
        default: break;
        }
    } else {
        switch (key) {
        case VK_END: next = CPoint(lastCol, lastRow); break;
        case VK_HOME: next = CPoint(0, 0); break;
        case VK_LEFT: next.x = 0; break;
        case VK_UP: next.y = 0; break;
        case VK_RIGHT: next.x = lastCol; break;
        case VK_DOWN: next.y = lastRow; break;
        default: break;
        }
    }
    m_ptReturnAnchor = next;
    cell = next;
}

// Searches the data area for the next cell that takes input, line by line in the given direction,
// without wrapping round at the end. When there is none, the anchor stays and the cell is the
// anchor itself.
void CTableWnd::GetNextActiveCellByReturn(unsigned direction, CPoint& cell)
{
    if (!HasCells())
        return;
    const CRect area = m_pTable->GetDataAreaRect();
    const CPoint anchor =
        GridClampInto(m_ptReturnAnchor, CRect(0, 0, m_pTable->GetColumnCount() - 1, m_pTable->GetRowCount() - 1));
    cell = m_ptReturnAnchor;
    if (area.left > area.right || area.top > area.bottom)
        return;
    const CRect merge = m_pTable->CellsOfCell(anchor);
    const CPoint own = m_pTable->GetMappingBox(anchor);

    CPoint found;
    auto takes = [&](int col, int row) {
        const CPoint origin = m_pTable->GetMappingBox(CPoint(col, row));
        // Other cells of the merge being left map back to its origin and are passed over. A hit is
        // recorded as the origin of its merge, not as the cell the search stepped on.
        if (origin == own)
            return false;
        const CCell* c = m_pTable->GetCellPtr(origin.y, origin.x);
        if (!c || !c->IsEffective() || !c->IsStore() || !m_pTable->IsCellEditable(origin.y, origin.x))
            return false;
        found = origin;
        return true;
    };

    bool hit = false;
    switch (direction) {
    case VK_RIGHT: {
        int row = anchor.y;
        int col = merge.right + 1;
        // An anchor above the data area starts the search at the area's first cell.
        if (row < area.top) {
            row = area.top;
            col = area.left;
        }
        col = std::max(col, area.left);
        // The column is reset in the loop's step, so that it also happens when an empty row is
        // skipped; only the first row starts beside the anchor.
        for (; row <= area.bottom && !hit; ++row, col = area.left) {
            if (m_pTable->IsEmptyRow(row))
                continue;
            for (; col <= area.right && !hit; ++col)
                hit = takes(col, row);
        }
        break;
    }
    case VK_LEFT: {
        int row = anchor.y;
        int col = merge.left - 1;
        // The mirror of the search to the right: an anchor below the area starts at its last cell,
        // and rows are taken upwards, each from right to left.
        if (row > area.bottom) {
            row = area.bottom;
            col = area.right;
        }
        col = std::min(col, area.right);
        for (; row >= area.top && !hit; --row, col = area.right) {
            if (m_pTable->IsEmptyRow(row))
                continue;
            for (; col >= area.left && !hit; --col)
                hit = takes(col, row);
        }
        break;
    }
    // Up and down run along columns first: Up goes from bottom to top and then on to the column on
    // the left, starting there at the bottom of the area.
    case VK_UP: {
        int col = anchor.x;
        int row = merge.top - 1;
        if (col > area.right) {
            col = area.right;
            row = area.bottom;
        }
        row = std::min(row, area.bottom);
        for (; col >= area.left && !hit; --col, row = area.bottom) {
            if (m_pTable->IsEmptyCol(col))
                continue;
            for (; row >= area.top && !hit; --row)
                hit = takes(col, row);
        }
        break;
    }
    // Down, and also any direction value without a branch of its own.
    default: {
        int col = anchor.x;
        int row = merge.bottom + 1;
        if (col < area.left) {
            col = area.left;
            row = area.top;
        }
        row = std::max(row, area.top);
        for (; col <= area.right && !hit; ++col, row = area.top) {
            if (m_pTable->IsEmptyCol(col))
                continue;
            for (; row <= area.bottom && !hit; ++row)
                hit = takes(col, row);
        }
        break;
    }
    }
    if (!hit)
        return;
    m_ptReturnAnchor = found;
    // The origin of a merge can lie outside the data area. The anchor keeps the origin, while the
    // caller gets the nearest cell within the area.
    cell = GridClampInto(found, area);
}

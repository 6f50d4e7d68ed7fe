// The grid window's repaint requests per cell range, and its unit
// conversions.

#include <QRect>
#include <QWidget>

#include <algorithm>

#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

// Converts in place from device to logical units. A null pointer is ignored, here and in the three
// conversions that follow.
void CTableWnd::Tbl_DPtoLP(CPoint* point) const
{
    if (point)
        *point = ToLogical(*point);
}

void CTableWnd::Tbl_DPtoLP(CRect* rect) const
{
    if (!rect)
        return;
    const CPoint a = ToLogical(CPoint(rect->left, rect->top));
    const CPoint b = ToLogical(CPoint(rect->right, rect->bottom));
    *rect = CRect(a.x, a.y, b.x, b.y);
}

void CTableWnd::Tbl_LPtoDP(CPoint* point) const
{
    if (point)
        *point = ToDevice(*point);
}

void CTableWnd::Tbl_LPtoDP(CRect* rect) const
{
    if (!rect)
        return;
    const CPoint a = ToDevice(CPoint(rect->left, rect->top));
    const CPoint b = ToDevice(CPoint(rect->right, rect->bottom));
    *rect = CRect(a.x, a.y, b.x, b.y);
}

// The range is copied afresh for each quadrant because the overload takes it by reference and
// passes its address to GetCellsInQuadrant. Quadrant 4 is requested in every case, 2 with frozen
// rows, 3 with frozen columns and 1 only with both.
void CTableWnd::InvalidateRectOnCells(CRect cells)
{
    if (!m_pTable || !GetWindow())
        return;
    CRect range = cells;
    InvalidateRectOnCells(4, range);
    if (HasFrozenCols() && HasFrozenRows()) {
        range = cells;
        InvalidateRectOnCells(1, range);
    }
    if (HasFrozenRows()) {
        range = cells;
        InvalidateRectOnCells(2, range);
    }
    if (HasFrozenCols()) {
        range = cells;
        InvalidateRectOnCells(3, range);
    }
}

void CTableWnd::InvalidateRectOnCells(int quadrant, CRect& cells)
{
    QWidget* window = GetWindow();
    if (!window || !m_pTable || !GetCellsInQuadrant(quadrant, &cells))
        return;
    CRect rect = m_pTable->GetRectOnCells(cells);
    rect.OffsetRect(-GetOffsetX(quadrant), -GetOffsetY(quadrant));
    Tbl_LPtoDP(&rect);
    const CSize client = ClientSize();
    if (rect.right < 0)
        rect.right = client.cx;
    if (rect.bottom < 0)
        rect.bottom = client.cy;
    // The margin comes after the conversion, so it is 4 device units on each side: edges 10 and 50
    // become 6 and 54. The intersection then keeps the request inside the window.
    rect.InflateRect(4, 4);
    const QRect area = QRect(rect.left, rect.top, rect.Width(), rect.Height()).intersected(window->rect());
    if (!area.isEmpty())
        window->update(area);
}

void CTableWnd::InvalidateBoxOnCell(CPoint cell)
{
    if (!m_pTable)
        return;
    const CCell* ptr = m_pTable->GetCellPtr(cell.y, cell.x);
    if (!ptr)
        return;
    const CSize back = ptr->GetMappingBox();
    // The mapping box is the distance back to the merge origin. Cell (5, 7) with a distance of (2,
    // 1) has its origin at (3, 6), and a span of 3 by 2 there repaints columns 3 to 5 and rows 6
    // to 7, both ends included.
    const CPoint origin(cell.x - back.cx, cell.y - back.cy);
    const CCell* owner = m_pTable->GetCellPtr(origin.y, origin.x);
    const CSize span = owner ? owner->GetCoveredScale() : CSize(1, 1);
    InvalidateRectOnCells(CRect(origin.x, origin.y, origin.x + std::max(span.cx, 1) - 1,
                                origin.y + std::max(span.cy, 1) - 1));
}

void CTableWnd::InvalidateSelArea()
{
    if (m_pTable)
        InvalidateRectOnCells(m_pTable->m_SelectedRange);
}

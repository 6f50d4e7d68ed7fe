/*
 * Keeps the table's box on the page in step with its offsets and its print zoom. A move adds the
 * shift to tableXPos and tableYPos; dragging a handle does that too and then multiplies the zoom
 * of the pager and the scale of the owner by the change in size. When the owner's m_bUserDefine is
 * set, the box is neither hit nor given a tracker.
 */
#include "table/print/DrawTable.h"

#include "table/Table.h"
#include "table/print/TablePager.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

const char* const CDrawTable::_typeID = "table";

CDrawTable& CDrawTable::operator=(const CDrawTable& other)
{
    if (this != &other) {
        m_position = other.m_position;
        tableXPos = other.tableXPos;
        tableYPos = other.tableYPos;
        m_bBrush = other.m_bBrush;
    }
    return *this;
}

bool CDrawTable::IsFreeLayout() const
{
    return m_pOwner && m_pOwner->m_bUserDefine;
}

bool CDrawTable::Intersects(const CRect& rect) const
{
    if (IsFreeLayout())
        return false;
    return CDrawBase::Intersects(rect);
}

void CDrawTable::DrawTracker(CDC* dc, int state) const
{
    if (IsFreeLayout())
        return;
    CDrawBase::DrawTracker(dc, state);
}

void CDrawTable::MoveTo(const CRect& position)
{
    // The shift is measured against the old box, so this comes before the base MoveTo.
    tableXPos += position.left - m_position.left;
    tableYPos += position.top - m_position.top;
    if (m_pOwner)
        m_pOwner->InvalidateBindObjectPosition();
    CDrawBase::MoveTo(position);
}

void CDrawTable::MoveHandleTo(int handle, CPoint point, bool)
{
    CRect r = m_position;
    switch (handle) {
    case 1: r.left = point.x; r.top = point.y; break;
    case 2: r.top = point.y; break;
    case 3: r.right = point.x; r.top = point.y; break;
    case 4: r.right = point.x; break;
    case 5: r.right = point.x; r.bottom = point.y; break;
    case 6: r.bottom = point.y; break;
    case 7: r.left = point.x; r.bottom = point.y; break;
    case 8: r.left = point.x; break;
    default: break;
    }
    // A drag onto or past the opposite edge is dropped whole, so the box and the zoom stay as they
    // were.
    if (r.top >= r.bottom || r.left >= r.right)
        return;
    const CRect old = m_position;
    tableXPos += r.left - old.left;
    tableYPos += r.top - old.top;
    // The base method, not this class's MoveTo, which would add the shift to the offsets a second
    // time.
    CDrawBase::MoveTo(r);
    // An old box without width or height gives no factor to scale by.
    if (old.Width() <= 0 || old.Height() <= 0)
        return;
    // A width going from 200 to 300 gives 1.5, multiplied into the ratio already set, so
    // successive drags build on each other.
    const double fx = static_cast<double>(r.Width()) / old.Width();
    const double fy = static_cast<double>(r.Height()) / old.Height();
    if (m_pTable) {
        CTablePager& pager = m_pTable->GetTablePrinter()->GetPager();
        pager.SetXZoomRatio(pager.GetXZoomRatio() * fx);
        pager.SetYZoomRatio(pager.GetYZoomRatio() * fy);
    }
    if (m_pOwner) {
        m_pOwner->HoriScale = static_cast<float>(m_pOwner->HoriScale * fx);
        m_pOwner->VertScale = static_cast<float>(m_pOwner->VertScale * fy);
    }
}

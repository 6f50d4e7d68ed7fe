/*
 * Geometry, editing and anchoring of the shapes in a print layout. HitTest names a handle,
 * MoveHandleTo moves it and passes the new box to MoveTo, which stores it, renews the distance to
 * the table and marks the layout modified. AdjustPosition goes the other way and rebuilds the box
 * from that distance when the table has moved, so it and CalcDistance must stay counterparts for
 * each bind position. Both do nothing for an object that has no owner or is not bound.
 */
#include "table/print/DrawBase.h"

#include <cmath>
#include <string_view>

#include "platform/gdi/Dc.h"
#include "table/print/DrawTable.h"
#include "table/print/TablePrintSetup.h"

// One value shared by all draw objects and read by AdjustSizeByScale, so it has to be set before
// the scaling. At 0 nothing is scaled.
std::uint32_t CDrawBase::m_sizeOption = 0;
const char* const CDrawBase::_typeID = "DrawBase";

namespace {
// Views, so that a state read from a book is told from the others by its
// length before any byte is compared.
constexpr std::string_view kDrawBaseBindStates[] = {"topleft",    "centertop",    "righttop",
                                                    "leftbottom", "centerbottom", "rightbottom"};

int DrawBaseScaled(int value, double factor)
{
    // Truncation goes towards zero: -15 by 0.5 gives -7.
    const double v = std::trunc(value * factor);
    // The range test is negated because NaN fails both comparisons and so ends up here too;
    // casting it or a value out of range to int would be undefined.
    if (!(v >= -2147483647.0 && v <= 2147483647.0))
        return value;  // a factor that is no number or too large changes nothing
    return static_cast<int>(v);
}
} // namespace

CDrawBase* CDrawBase::Clone() const
{
    // Copies only the CDrawBase part, so a derived class without its own Clone would yield a plain
    // CDrawBase. The caller owns the copy.
    auto* copy = new CDrawBase(*this);
    copy->DetachCopy();
    return copy;
}

void CDrawBase::DetachCopy()
{
    m_pOwner = nullptr;
    m_bPositionValid = false;
}

// Handles run clockwise from the top left, odd ones on corners and even ones on edge middles;
// GetHandleCursor and MoveHandleTo use the same numbers. A box (0, 0, 100, 50) has handle 2 at
// (50, 0) and handle 4 at (100, 25).
CPoint CDrawBase::GetHandle(int handle) const
{
    const CRect& r = m_position;
    const int midX = r.left + (r.right - r.left) / 2;
    const int midY = r.top + (r.bottom - r.top) / 2;
    switch (handle) {
    case 1: return {r.left, r.top};
    case 2: return {midX, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.right, midY};
    case 5: return {r.right, r.bottom};
    case 6: return {midX, r.bottom};
    case 7: return {r.left, r.bottom};
    case 8: return {r.left, midY};
    default: return {r.left, r.top};
    }
}

int CDrawBase::GetHandleCursor(int handle) const
{
    switch (handle) {
    case 1: case 5: return CursorSizeNWSE;
    case 2: case 6: return CursorSizeNS;
    case 3: case 7: return CursorSizeNESW;
    case 4: case 8: return CursorSizeWE;
    default: return CursorArrow;
    }
}

CRect CDrawBase::GetHandleRect(int handle) const
{
    const CPoint p = GetHandle(handle);
    return CRect(p.x - 20, p.y - 20, p.x + 20, p.y + 20);
}

void CDrawBase::SetModified()
{
    if (m_pOwner)
        m_pOwner->SetModifiedFlag();
}

void CDrawBase::SetLineColor(COLORREF color)
{
    m_logpen.lopnColor = color;
    SetModified();
}

void CDrawBase::SetFillColor(COLORREF color)
{
    m_logbrush.lbColor = color;
    SetModified();
}

// Each edge is truncated on its own, so a width can come out a unit different from scaling it
// directly: 101 to 300 by 0.5 becomes 50 to 150, which is 100 wide, while 199 by 0.5 gives 99. The
// font bits 4 and 8 have no effect here.
void CDrawBase::AdjustSizeByScale(const AffineTransform& scale)
{
    if (m_sizeOption & 1) {
        m_position.left = DrawBaseScaled(m_position.left, scale.GetScaleX());
        m_position.right = DrawBaseScaled(m_position.right, scale.GetScaleX());
        m_DistanceToTable.x = DrawBaseScaled(m_DistanceToTable.x, scale.GetScaleX());
    }
    if (m_sizeOption & 2) {
        m_position.top = DrawBaseScaled(m_position.top, scale.GetScaleY());
        m_position.bottom = DrawBaseScaled(m_position.bottom, scale.GetScaleY());
        m_DistanceToTable.y = DrawBaseScaled(m_DistanceToTable.y, scale.GetScaleY());
    }
}

bool CDrawBase::Intersects(const CRect& rect) const
{
    // Both boxes are normalised as copies, since a handle dragged past the opposite side leaves
    // m_position with its edges swapped.
    CRect r = rect;
    r.NormalizeRect();
    CRect box = m_position;
    box.NormalizeRect();
    // A horizontal or vertical line has no area to intersect, so it is tested as a band 30 units
    // thick.
    if (box.Height() == 0)
        box.InflateRect(0, 15);
    if (box.Width() == 0)
        box.InflateRect(15, 0);
    CRect common;
    return common.IntersectRect(box, r);
}

void CDrawBase::DrawTracker(CDC* dc, int state) const
{
    if (!dc || (state != 1 && state != 2))
        return;
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
        const CPoint p = GetHandle(handle);
        // Inverting twice restores the pixels, so a second call with an unchanged box removes the
        // handles again.
        dc->InvertRect(CRect(p.x - 20, p.y - 20, p.x + 21, p.y + 21));
    }
}

void CDrawBase::DrawDragRect(CDC* dc, const CRect& rect) const
{
    if (!dc)
        return;
    CRect r = rect;
    r.NormalizeRect();
    // With an XOR pen, drawing the same rectangle a second time erases it. The old mode and pen
    // are put back at the end.
    const int rop = dc->SetROP2(R2_XORPEN);
    const CPen old = dc->SelectObject(CPen(PS_DOT, 1, RGB(64, 64, 64)));
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->SelectObject(old);
    dc->SetROP2(rop);
}

// Where handles overlap, the lowest number wins. A selected object gives 0 for a point in its body
// away from the handles, while an unselected one gives 1.
int CDrawBase::HitTest(CPoint point, bool selected) const
{
    if (selected) {
        for (int handle = 1; handle <= GetHandleCount(); ++handle) {
            const CPoint p = GetHandle(handle);
            if (point.x >= p.x - 20 && point.x < p.x + 20 && point.y >= p.y - 20 && point.y < p.y + 20)
                return handle;
        }
        return 0;
    }
    return m_position.PtInRect(point) ? 1 : 0;
}

void CDrawBase::MoveTo(const CRect& position)
{
    // Leaving early keeps a move to the same place from marking the layout modified.
    if (position == m_position)
        return;
    m_position = position;
    // Without the new distance, the next AdjustPosition would pull a bound object back to its old
    // place.
    CalcDistance();
    SetModified();
}

// The last argument is ignored here. An unknown handle passes the box on unchanged.
void CDrawBase::MoveHandleTo(int handle, CPoint point, bool)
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
    MoveTo(r);
}

std::string CDrawBase::GetBindState() const
{
    // SetBindPosition accepts any number, so the index is checked before it reaches the array.
    if (m_nBindPosition < 0 || m_nBindPosition > 5)
        return std::string(kDrawBaseBindStates[0]);
    return std::string(kDrawBaseBindStates[m_nBindPosition]);
}

void CDrawBase::PutBindState(const std::string& state)
{
    m_nBindPosition = 0;
    for (int i = 1; i <= 5; ++i) {
        if (state == kDrawBaseBindStates[i])
            m_nBindPosition = i;
    }
}

void CDrawBase::CalcDistance()
{
    if (!m_pOwner || !m_bBindToTable)
        return;
    const CRect t = m_pOwner->GetTableDrawObj()->GetPosition();
    const CRect& o = m_position;
    switch (m_nBindPosition) {
    case 0: case 3: m_DistanceToTable.x = o.left - t.left; break;
    // The offset between the two centres: a table from 100 to 500 and an object from 250 to 350
    // give (350 + 250 - 500 - 100) / 2 = 0.
    case 1: case 4: m_DistanceToTable.x = (o.right + o.left - t.right - t.left) / 2; break;
    case 2: case 5: m_DistanceToTable.x = o.right - t.right; break;
    default: break;
    }
    if (m_nBindPosition >= 0 && m_nBindPosition <= 2)
        m_DistanceToTable.y = o.bottom - t.top;
    else if (m_nBindPosition >= 3 && m_nBindPosition <= 5)
        m_DistanceToTable.y = o.top - t.bottom;
}

void CDrawBase::AdjustPosition()
{
    if (!m_pOwner || !m_bBindToTable)
        return;
    const CRect t = m_pOwner->GetTableDrawObj()->GetPosition();
    const int w = m_position.Width();
    const int h = m_position.Height();
    const CPoint d = m_DistanceToTable;
    CRect r = m_position;
    switch (m_nBindPosition) {
    case 0: case 3: r.left = t.left + d.x; r.right = r.left + w; break;
    // Solves the centre offset for the left edge: with the table now at 300 to 700, width 100 and
    // offset 0, (700 + 0 + 300 - 100) / 2 = 450, so the object spans 450 to 550.
    case 1: case 4: r.left = (t.right + 2 * d.x + t.left - w) / 2; r.right = r.left + w; break;
    case 2: case 5: r.right = t.right + d.x; r.left = r.right - w; break;
    default: break;
    }
    if (m_nBindPosition >= 0 && m_nBindPosition <= 2) {
        r.bottom = t.top + d.y;
        r.top = r.bottom - h;
    } else if (m_nBindPosition >= 3 && m_nBindPosition <= 5) {
        r.top = t.bottom + d.y;
        r.bottom = r.top + h;
    }
    // Stored directly and not through MoveTo, so that following the table neither recomputes the
    // distance nor marks the layout modified.
    m_position = r;
    m_bPositionValid = true;
}

void CDrawBase::SelectTools(CDC* dc, CPen* oldPen, CBrush* oldBrush) const
{
    CPen pen;
    pen.CreatePenIndirect(m_logpen);
    // A pen switched off is replaced by a null pen, since otherwise the outline would still be
    // drawn with m_logpen. The brush below is handled alike.
    if (!m_bPen)
        pen.CreatePen(PS_NULL, 1, 0);
    CBrush brush;
    brush.CreateBrushIndirect(m_logbrush);
    if (!m_bBrush) {
        LOGBRUSH none;
        none.lbStyle = BS_NULL;
        brush.CreateBrushIndirect(none);
    }
    *oldPen = dc->SelectObject(pen);
    *oldBrush = dc->SelectObject(brush);
}

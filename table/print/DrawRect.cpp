/*
 * Draws, hit-tests and reshapes four figures that share one box, switching on m_nShape where they
 * differ. A line uses the box as a start and an end, so its corners may be in reverse order, and
 * the code normalises only copies of the box. Handle numbers are mapped here before the base class
 * sees them: a line's second handle becomes 5, and handle 9 of a rounded rectangle sets
 * m_roundness.
 */
#include "table/print/DrawRect.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Rgn.h"

const char* const CDrawRect::_typeID = "rect";

CDrawRect::CDrawRect(const CRect& position, Shape shape) : CDrawBase(position), m_nShape(shape)
{
    m_bBrush = false;
}

CDrawBase* CDrawRect::Clone() const
{
    auto* copy = new CDrawRect(*this);
    copy->DetachCopy();
    return copy;
}

int CDrawRect::GetHandleCount() const
{
    if (m_nShape == line)
        return 2;
    return m_nShape == roundRectangle ? 9 : 8;
}

CPoint CDrawRect::GetHandle(int handle) const
{
    if (m_nShape == line && handle == 2)
        handle = 5;
    if (m_nShape == roundRectangle && handle == 9) {
        // Half the roundness in from the bottom-right corner, so 16 x 16 puts the handle 8 units
        // inside each edge. MoveHandleTo does the reverse sum.
        return CPoint(std::max(m_position.left, m_position.right) - m_roundness.x / 2,
                      std::max(m_position.top, m_position.bottom) - m_roundness.y / 2);
    }
    return CDrawBase::GetHandle(handle);
}

int CDrawRect::GetHandleCursor(int handle) const
{
    if (m_nShape == line && handle == 2)
        handle = 5;
    if (m_nShape == roundRectangle && handle == 9)
        return CursorSizeAll;
    return CDrawBase::GetHandleCursor(handle);
}

bool CDrawRect::Intersects(const CRect& rect) const
{
    CRect r = rect;
    r.NormalizeRect();
    CRect plain = m_position;
    plain.NormalizeRect();
    CRect box = plain;
    // A thin box is widened by 25 on each side, so a width of 10 becomes 60; a flat line would
    // otherwise have no area to meet the rect.
    if (box.Width() < 15)
        box.InflateRect(25, 0);
    if (box.Height() < 15)
        box.InflateRect(0, 25);
    CRect common;
    if (!common.IntersectRect(box, r))
        return false;

    CRgn region;
    switch (m_nShape) {
    case rectangle: {
        if (m_bBrush)
            return true;
        // The frame's tolerance grows with the pen: width 1 gives (6 / 2) * 5 = 15 in whole
        // numbers, width 4 gives 4 * 5 = 20.
        int tx = ((m_logpen.lopnWidth.x + 5) / 2) * 5;
        int ty = ((m_logpen.lopnWidth.y + 5) / 2) * 5;
        // A box narrower than both margins would turn the inner rect inside out, so that axis gets
        // no margin.
        if (plain.Width() < 2 * tx)
            tx = 0;
        if (plain.Height() < 2 * ty)
            ty = 0;
        CRect outer = plain;
        outer.InflateRect(tx, ty);
        CRect inner = plain;
        inner.DeflateRect(tx, ty);
        if (!common.IntersectRect(outer, r))
            return false;
        const bool inside = r.left >= inner.left && r.right <= inner.right && r.top >= inner.top &&
                            r.bottom <= inner.bottom;
        // Without a fill only the frame counts: a rect wholly within the inner one is a miss.
        return !inside;
    }
    case roundRectangle:
        region.CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, m_roundness.x, m_roundness.y);
        return region.RectInRegion(r);
    case ellipse:
        region.CreateEllipticRgn(box.left, box.top, box.right, box.bottom);
        return region.RectInRegion(r);
    case line: {
        // A band along the line itself, about half a tolerance to each side.
        const int hx = ((m_logpen.lopnWidth.x + 30) / 2) * 5;
        const int hy = ((m_logpen.lopnWidth.y + 30) / 2) * 5;
        const CPoint a(m_position.left, m_position.top);
        const CPoint b(m_position.right, m_position.bottom);
        // Offset perpendicular to the line's direction.
        const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
        // The shift runs along one axis only. A steep line is widened sideways and a flatter one
        // up and down; shifting a vertical line vertically would leave a band without area.
        const int ox = steep ? hx : 0;
        const int oy = steep ? 0 : hy;
        const CPoint band[] = {{a.x - ox, a.y - oy}, {b.x - ox, b.y - oy}, {b.x + ox, b.y + oy}, {a.x + ox, a.y + oy}};
        region.CreatePolygonRgn(band, 4, ALTERNATE);
        return region.RectInRegion(r);
    }
    }
    return false;
}

void CDrawRect::Draw(CDC* dc)
{
    if (!dc)
        return;
    CPen oldPen;
    CBrush oldBrush;
    SelectTools(dc, &oldPen, &oldBrush);
    const CRect& r = m_position;
    switch (m_nShape) {
    case rectangle: dc->Rectangle(r); break;
    case roundRectangle: dc->RoundRect(r, m_roundness); break;
    case ellipse: dc->Ellipse(r); break;
    case line: {
        // Whole-number halves share out an odd width: with 5, the lower end moves 3 and the upper
        // 2, so 0 to 100 is drawn from 3 to 98.
        const int wx = m_logpen.lopnWidth.x;
        const int wy = m_logpen.lopnWidth.y;
        CPoint from(r.left, r.top);
        CPoint to(r.right, r.bottom);
        // Both ends move inwards by half the pen, so a wide line ends on the box.
        if (from.x <= to.x) { from.x += (wx + 1) / 2; to.x -= wx / 2; }
        else { to.x += (wx + 1) / 2; from.x -= wx / 2; }
        if (from.y <= to.y) { from.y += (wy + 1) / 2; to.y -= wy / 2; }
        else { to.y += (wy + 1) / 2; from.y -= wy / 2; }
        dc->MoveTo(from);
        dc->LineTo(to);
        break;
    }
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CDrawRect::DrawDragRect(CDC* dc, const CRect& rect) const
{
    if (!dc)
        return;
    CRect r = rect;
    // Normalising a line that runs from bottom-left to top-right would flip it onto the other
    // diagonal.
    if (m_nShape != line)
        r.NormalizeRect();
    // With the XOR pen, drawing the same rect a second time removes the outline.
    const int rop = dc->SetROP2(R2_XORPEN);
    const CPen oldPen = dc->SelectObject(CPen(PS_DOT, 1, RGB(64, 64, 64)));
    const CBrush oldBrush = dc->GetCurrentBrush();
    dc->SelectStockObject(NULL_BRUSH);
    switch (m_nShape) {
    case rectangle: dc->Rectangle(r); break;
    case roundRectangle: dc->RoundRect(r, m_roundness); break;
    case ellipse: dc->Ellipse(r); break;
    case line: dc->MoveTo(r.left, r.top); dc->LineTo(r.right, r.bottom); break;
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetROP2(rop);
}

void CDrawRect::MoveHandleTo(int handle, CPoint point, bool constrain)
{
    if (m_nShape == roundRectangle && handle == 9) {
        CRect r = m_position;
        r.NormalizeRect();
        // Keeps the handle between the box's middle and one unit inside the edge. The inner max is
        // for a box of width 0, where the upper limit would fall below the lower one and
        // std::clamp would be undefined.
        const int gx = std::clamp(point.x, r.left + (r.right - r.left) / 2, std::max(r.left + (r.right - r.left) / 2, r.right - 1));
        const int gy = std::clamp(point.y, r.top + (r.bottom - r.top) / 2, std::max(r.top + (r.bottom - r.top) / 2, r.bottom - 1));
        m_roundness = CPoint(2 * (r.right - gx), 2 * (r.bottom - gy));
        SetModified();
        return;
    }
    if (m_nShape == line && handle == 2)
        handle = 5;
    if (m_nShape == line && handle == 5 && constrain) {
        // The end snaps to the axis it has strayed from least: from 0, 0 a point at 10, 80 becomes
        // 0, 80. Equal distances give a horizontal line.
        if (std::abs(m_position.left - point.x) < std::abs(m_position.top - point.y))
            point.x = m_position.left;
        else
            point.y = m_position.top;
    }
    CDrawBase::MoveHandleTo(handle, point, constrain);
}

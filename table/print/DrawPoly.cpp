/*
 * Stores, edits, hit-tests and draws a figure made from a list of points. Adding, deleting or
 * dragging a point goes through RecalcBounds and then SetModified, so the box in m_position
 * follows the points. MoveTo works the other way round: the new box gives the shift that is
 * applied to the points. Handles are the points themselves, numbered from 1.
 */
#include "table/print/DrawPoly.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Rgn.h"

const char* const CDrawPoly::_typeID = "poly";

CDrawPoly::CDrawPoly(const CRect& position) : CDrawBase(position)
{
    m_bBrush = false;
    m_bPen = true;
}

CDrawBase* CDrawPoly::Clone() const
{
    auto* copy = new CDrawPoly(*this);
    copy->DetachCopy();
    return copy;
}

CPoint CDrawPoly::GetHandle(int handle) const
{
    if (handle < 1 || handle > GetPointCount())
        return CDrawBase::GetHandle(handle);
    return m_points[static_cast<std::size_t>(handle - 1)];
}

void CDrawPoly::AdjustSizeByScale(const AffineTransform& scale)
{
    CDrawBase::AdjustSizeByScale(scale);
    // Cuts towards zero, so 15 * 1.5 = 22.5 becomes 22. A product outside the int range, or NaN,
    // keeps the old value, since converting it to int would be undefined.
    auto scaled = [](int v, double f) {
        const double r = std::trunc(v * f);
        return (r >= -2147483647.0 && r <= 2147483647.0) ? static_cast<int>(r) : v;
    };
    for (CPoint& p : m_points) {
        if (m_sizeOption & 1)
            p.x = scaled(p.x, scale.GetScaleX());
        if (m_sizeOption & 2)
            p.y = scaled(p.y, scale.GetScaleY());
    }
}

bool CDrawPoly::Intersects(const CRect& rect) const
{
    CRgn region;
    // The region is the closed figure under the alternate rule, whether or not m_bOpen is set, so
    // a rect in the middle of an open polyline can hit too.
    if (!region.CreatePolygonRgn(m_points.data(), GetPointCount(), ALTERNATE))
        return false;
    CRect r = rect;
    r.NormalizeRect();
    return region.RectInRegion(r);
}

void CDrawPoly::Draw(CDC* dc)
{
    if (!dc || m_points.empty())
        return;
    CPen oldPen;
    CBrush oldBrush;
    SelectTools(dc, &oldPen, &oldBrush);
    if (m_bOpen)
        dc->Polyline(m_points.data(), GetPointCount());
    else
        dc->Polygon(m_points.data(), GetPointCount());
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CDrawPoly::MoveTo(const CRect& position)
{
    if (position == m_position)
        return;
    // The shift is taken before m_position is overwritten: a left edge going from 100 to 130 moves
    // each point by 30.
    const int dx = position.left - m_position.left;
    const int dy = position.top - m_position.top;
    for (CPoint& p : m_points)
        p.Offset(dx, dy);
    m_position = position;
    SetModified();
}

void CDrawPoly::MoveHandleTo(int handle, CPoint point, bool)
{
    if (handle < 1 || handle > GetPointCount())
        return;
    CPoint& p = m_points[static_cast<std::size_t>(handle - 1)];
    if (p == point)
        return;
    p = point;
    // The result is not needed: a point moved inside the old bounds leaves the box alone but still
    // changes the figure, so SetModified follows either way.
    RecalcBounds();
    SetModified();
}

void CDrawPoly::AddPoint(const CPoint& point)
{
    if (!m_points.empty() && m_points.back() == point)
        return;
    m_points.push_back(point);
    RecalcBounds();
    SetModified();
}

void CDrawPoly::AddPoints(const std::vector<CPoint>& points)
{
    const std::size_t before = m_points.size();
    m_points.reserve(before + points.size());
    for (const CPoint& point : points) {
        if (m_points.empty() || m_points.back() != point)
            m_points.push_back(point);
    }
    if (m_points.size() == before)
        return;
    RecalcBounds();
    SetModified();
}

void CDrawPoly::DeleteLastPoint()
{
    if (m_points.empty())
        return;
    m_points.pop_back();
    RecalcBounds();
    SetModified();
}

bool CDrawPoly::RecalcBounds()
{
    if (m_points.empty())
        return false;
    // Starts from a real point; starting from 0, 0 would pull the origin into the box of a figure
    // far from it.
    CRect bounds(m_points[0], m_points[0]);
    for (const CPoint& p : m_points) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.right = std::max(bounds.right, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    if (bounds == m_position)
        return false;
    m_position = bounds;
    return true;
}

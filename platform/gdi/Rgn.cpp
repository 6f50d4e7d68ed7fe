/*
 * Keeps a region as one Qt painter path and answers hit tests and bounds from it. Each Create call
 * starts a fresh path, so an object can be reused and holds just its last shape. Copies duplicate
 * the path.
 */
#include "platform/gdi/Rgn.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "platform/gdi/RgnImpl.h"

namespace {
QRectF ZkRgnRect(int l, int t, int r, int b)
{
    // Sorts the corners, so either order works: (100, 50, 10, 20) becomes left 10, top 20, right
    // 100, bottom 50.
    return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
}
} // namespace

CRgn::CRgn() : m_pImpl(std::make_unique<Impl>()) {}
CRgn::~CRgn() = default;
CRgn::CRgn(const CRgn& other) : m_pImpl(std::make_unique<Impl>(*other.m_pImpl)) {}

CRgn& CRgn::operator=(const CRgn& other)
{
    if (this != &other)
        *m_pImpl = *other.m_pImpl;
    return *this;
}

bool CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    m_pImpl->path = QPainterPath();
    m_pImpl->path.addRect(ZkRgnRect(l, t, r, b));
    return true;
}

bool CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int cornerWidth, int cornerHeight)
{
    m_pImpl->path = QPainterPath();
    // Qt wants radii, the caller gives the corner ellipse's full size: 20 by 10 becomes radii 10
    // and 5.
    m_pImpl->path.addRoundedRect(ZkRgnRect(l, t, r, b), std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
    return true;
}

bool CRgn::CreateEllipticRgn(int l, int t, int r, int b)
{
    m_pImpl->path = QPainterPath();
    m_pImpl->path.addEllipse(ZkRgnRect(l, t, r, b));
    return true;
}

bool CRgn::CreatePolygonRgn(const CPoint* points, int count, int mode)
{
    // Cleared before the check, so a refused call does not keep the previous shape.
    m_pImpl->path = QPainterPath();
    if (!points || count < 3)
        return false;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    m_pImpl->path.addPolygon(poly);
    m_pImpl->path.closeSubpath();
    m_pImpl->path.setFillRule(mode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

bool CRgn::RectInRegion(const CRect& rect) const
{
    if (m_pImpl->path.isEmpty())
        return false;
    return m_pImpl->path.intersects(ZkRgnRect(rect.left, rect.top, rect.right, rect.bottom));
}

bool CRgn::IsEmpty() const
{
    return m_pImpl->path.isEmpty();
}

CRect CRgn::GetRgnBox() const
{
    const QRectF box = m_pImpl->path.boundingRect();
    // Rounded outwards so the box covers the whole path: 0.5 to 9.2 becomes 0 to 10.
    return CRect(static_cast<int>(std::floor(box.left())), static_cast<int>(std::floor(box.top())),
                 static_cast<int>(std::ceil(box.right())), static_cast<int>(std::ceil(box.bottom())));
}

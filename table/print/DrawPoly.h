#pragma once

// Polylines (open) and polygons (closed) of a print layout. The box is the
// points' bounding box.

#include <vector>

#include "table/print/DrawBase.h"

class GRIVANE_API CDrawPoly : public CDrawBase {
public:
    CDrawPoly() = default;
    // No points, fill off, pen on.
    explicit CDrawPoly(const CRect& position);

    CDrawBase* Clone() const override;
    const char* GetTypeID() const override { return _typeID; }
    int GetHandleCount() const override { return GetPointCount(); }
    CPoint GetHandle(int handle) const override;
    int GetHandleCursor(int) const override { return CursorArrow; }
    void AdjustSizeByScale(const AffineTransform& scale) override;
    bool Intersects(const CRect& rect) const override;
    void Draw(CDC* dc) override;
    void MoveTo(const CRect& position) override;
    void MoveHandleTo(int handle, CPoint point, bool constrain = false) override;

    // A point equal to the last one is ignored.
    void AddPoint(const CPoint& point);
    // AddPoint of each in turn, the box measured once (a read polygon of
    // many points would otherwise cost the square of their number).
    void AddPoints(const std::vector<CPoint>& points);
    // Drops the last point (none when there is none); the box follows.
    void DeleteLastPoint();
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    const CPoint* GetPoints() const { return m_points.data(); }
    // The box becomes the points' bounds; whether it changed (false for no
    // points).
    bool RecalcBounds();

    static const char* const _typeID;

    // Set: drawn open (a polyline); clear: a closed polygon.
    bool m_bOpen = true;

protected:
    std::vector<CPoint> m_points;
};

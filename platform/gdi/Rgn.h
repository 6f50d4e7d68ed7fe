#pragma once

// A region in logical units: rectangle, rounded rectangle, ellipse or
// polygon, tested against rectangles. Filled by the even-odd rule for
// ALTERNATE polygons, by the non-zero rule for WINDING ones.

#include <memory>

#include "platform/gdi/GdiExport.h"
#include "platform/types/Geometry.h"

class PLATFORM_GDI_API CRgn {
public:
    CRgn();
    ~CRgn();
    CRgn(const CRgn& other);
    CRgn& operator=(const CRgn& other);

    bool CreateRectRgn(int l, int t, int r, int b);
    bool CreateRoundRectRgn(int l, int t, int r, int b, int cornerWidth, int cornerHeight);
    bool CreateEllipticRgn(int l, int t, int r, int b);
    // False (and an empty region) for fewer than three points.
    bool CreatePolygonRgn(const CPoint* points, int count, int mode);
    // Whether any part of the rectangle lies in the region.
    bool RectInRegion(const CRect& rect) const;
    bool IsEmpty() const;
    CRect GetRgnBox() const;

    struct Impl;
    const Impl& GetImpl() const { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

/*
 * Converts table units and font points to device pixels, and sets up contexts so that drawing code
 * can work in table units or points.
 */
#include "platform/gdi/PrintMapping.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/TableUnits.h"

double TableUnitsToPixels(double units, int dpi, double scale)
{
    return units * dpi * scale / kTableUnitsPerInch;
}

int FontPointsToPixels(double points, int dpi, double scale)
{
    const double pixels = TableUnitsToPixels(points * kTableUnitsPerPoint, dpi, scale);
    // At least one pixel, so a tiny font never gets height 0, and at most 1048576.
    return static_cast<int>(std::clamp(std::lround(pixels), 1L, 1L << 20));
}

void SetTableUnitMapping(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    // One inch of table units maps to one inch of device pixels on each axis.
    dc.SetWindowExt(kTableUnitsPerInch, kTableUnitsPerInch);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

void SetPrintMapping(CDC& dc, double zoom)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(kPointsPerInch, kPointsPerInch);
    // The cast drops the fraction: 96 pixels per inch at zoom 0.33 gives 31.
    dc.SetViewportExt(static_cast<int>(dc.GetDeviceCaps(LOGPIXELSX) * zoom),
                      static_cast<int>(dc.GetDeviceCaps(LOGPIXELSY) * zoom));
}

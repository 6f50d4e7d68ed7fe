#include "platform/gdi/PrintMapping.h"

#include <cmath>

#include "platform/gdi/Dc.h"

void SetTableUnitMapping(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(360, 360);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

void SetPrintMapping(CDC& dc, double zoom)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(72, 72);
    dc.SetViewportExt(static_cast<int>(dc.GetDeviceCaps(LOGPIXELSX) * zoom),
                      static_cast<int>(dc.GetDeviceCaps(LOGPIXELSY) * zoom));
}

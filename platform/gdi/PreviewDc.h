#pragma once

// The context a print preview draws a page on: the print code sees the
// printer of the job (its resolution, paper and printing state), while the
// strokes land on the preview's own painter, scaled down to the page's
// place on the screen. A device unit of the printer is `num`/`den` screen
// pixels, and the printer's device origin lies at `origin` on the painter.
//
// The painter stays the caller's; the context only sets its transform and
// clip while it draws.

#include "platform/gdi/Dc.h"

class PLATFORM_GDI_API CPreviewDC : public CDC {
public:
    // Takes the printer's measures; null draws as a 96 pixels-per-inch A4
    // printer would.
    CPreviewDC(QPainter* painter, const CDC* printer);
    ~CPreviewDC() override;

    void SetScaleRatio(int num, int den);
    void SetTopLeftOffset(CPoint origin);
    // Nothing lands outside this rectangle of the painter (the page).
    void SetPageClip(const CRect& screen);
};

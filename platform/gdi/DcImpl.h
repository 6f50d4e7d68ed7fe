#pragma once

// Inside of CDC, shared by the devices' sources only (holds Qt types; never
// include it from a public header).

#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

#include "platform/gdi/Dc.h"

#include "platform/gdi/GdiApplication.h"

struct CDC::Impl {
    struct State {
        int mapMode = MM_TEXT;
        CPoint windowOrg;
        CPoint viewportOrg;
        CSize windowExt{1, 1};
        CSize viewportExt{1, 1};
        CPen pen;
        CBrush brush;
        CFont font;
        COLORREF textColor = 0;
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        CPoint current;
        std::optional<QRectF> clip;  // device coordinates
    };

    QPainter* painter = nullptr;
    bool printing = false;
    bool raster = true;
    int dpiX = 96;
    int dpiY = 96;
    int widthPx = 0;
    int heightPx = 0;
    double widthMm = 0;
    double heightMm = 0;
    State state;
    std::vector<State> saved;
    // Device pixels to the painter's pixels: identity but for a preview,
    // which draws a printer's page scaled onto the screen.
    QTransform surface;
    // The painter's pixels a preview's page may cover, whatever the
    // device's own clip.
    std::optional<QRectF> surfaceClip;

    virtual ~Impl() = default;
    // The painter to draw with: printing devices open theirs on the first
    // drawing, so that a context made only to measure prints nothing.
    virtual QPainter* Painter() { return painter; }
    // Printing devices start a new page, take the paper of the next page,
    // finish or abandon the job.
    virtual bool NewPage() { return false; }
    virtual bool SetPageLayout(int /*paperCode*/, int /*orientation*/) { return false; }
    virtual bool EndDoc() { return true; }
    virtual void AbortDoc() {}

    QTransform Transform() const;
    void ApplyTransform();
    void ApplyClip();
    void ApplyRop();
    void ApplyAll();
    QFont MakeFont() const;
    QPen MakePen() const;
    QBrush MakeBrush() const;
};

QColor ZkGdiColor(COLORREF color);

#pragma once

// A drawing context with the calls and semantics of its Windows original,
// over a Qt painter: mapping (window and viewport origins and extents),
// pens, brushes and fonts, lines and shapes, text with DrawText flags, text
// extents, clipping, mix modes and SaveDC/RestoreDC.
//
// Coordinates are logical units; a fresh context maps one logical unit to
// one device pixel (MM_TEXT). The table draws in 1/360 inch: the screen and
// print mappings (PrintMapping.h) set that up. Fonts are given in logical
// units too, so a cell font of n points is created n x 5 units high.
//
// Devices: CImageDC draws into an image that tests probe pixel by pixel;
// CPdfDC (PdfDc.h) prints pages into a PDF file. Texts are UTF-8.
//
// Failures of the device (a PDF that cannot be written) show in the device
// class; drawing calls themselves never fail.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiExport.h"
#include "platform/gdi/GdiObjects.h"

class CBitmap;
class CRgn;
class QPainter;

class PLATFORM_GDI_API CDC {
public:
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // --- Device ---------------------------------------------------------------
    bool IsPrinting() const;
    int GetDeviceCaps(int index) const;
    // A printing context ends its page and starts the next one; false for
    // other devices and when the device refused.
    bool NewPage();
    // The paper of the pages that follow (a paper-size code of PaperSize.h,
    // 0 for the paper in use; orientation 1 portrait, else landscape): on a
    // printing context the next page, or the first one when nothing is
    // drawn yet, gets it, and the device's measures follow at once. False
    // (and nothing changes) on other devices.
    bool SetPageLayout(int paperCode, int orientation);
    // A printing context finishes its job (a PDF file is in place only
    // now); false when the job could not be written. Without it, a
    // context that goes abandons the job: a PDF file already at the path
    // stays as it was. True on other devices.
    bool EndDoc();
    void AbortDoc();
    // The painter behind the context, for a component that draws pages
    // itself (the source editor); null when the device could not be opened.
    // The caller saves and restores the painter's state around its drawing.
    QPainter* GetPainter() const;

    // --- Mapping --------------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    // Extents count only in MM_ANISOTROPIC; a zero extent is ignored.
    CSize SetWindowExt(int cx, int cy);
    CSize GetWindowExt() const;
    CSize SetViewportExt(int cx, int cy);
    CSize GetViewportExt() const;
    void LPtoDP(CPoint* points, int count = 1) const;
    void LPtoDP(CRect* rect) const;
    void DPtoLP(CPoint* points, int count = 1) const;
    void DPtoLP(CRect* rect) const;

    // --- Tools ----------------------------------------------------------------
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    // BLACK_PEN and NULL_PEN select a pen, WHITE_BRUSH and NULL_BRUSH a brush.
    void SelectStockObject(int stock);
    const CPen& GetCurrentPen() const;
    const CBrush& GetCurrentBrush() const;
    const CFont& GetCurrentFont() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;

    // --- Lines and shapes -----------------------------------------------------
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    bool Rectangle(int l, int t, int r, int b);
    bool Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool RoundRect(const CRect& r, CPoint corner);
    bool Ellipse(const CRect& r);
    // Nothing for fewer than two points (polyline) or three (polygon).
    bool Polyline(const CPoint* points, int count);
    bool Polygon(const CPoint* points, int count);
    void FillRect(const CRect& r, const CBrush& brush);
    void FillSolidRect(const CRect& r, COLORREF color);
    // Fills with the selected brush (the pattern-copy form only).
    bool PatBlt(int x, int y, int width, int height);
    void InvertRect(const CRect& r);
    // Stretches the whole bitmap onto the (normalised) rectangle without
    // smoothing, in the context's mix mode; false when nothing was drawn.
    bool StretchBitmap(const CRect& rect, const CBitmap& bitmap);

    // --- Text -----------------------------------------------------------------
    bool TextOut(int x, int y, const std::string& text);
    // Draws (or with DT_CALCRECT measures, setting rect's right and bottom)
    // and returns the height of the text.
    int DrawText(const std::string& text, CRect& rect, unsigned format);
    CSize GetTextExtent(const std::string& text) const;
    // The average character width of the selected font, logical units.
    int GetAverageCharWidth() const;

    // --- Clipping ---------------------------------------------------------------
    // The logical bounds of what can be drawn (the clip, else the device).
    int GetClipBox(CRect* rect) const;
    int IntersectClipRect(const CRect& rect);
    void SelectClipRgn(const CRgn* region);  // null removes the clip

    // --- State ------------------------------------------------------------------
    // Returns the new level (from 1); RestoreDC(-1) returns to the last saved
    // state, RestoreDC(n) to level n. Unmatched restores do nothing.
    int SaveDC();
    bool RestoreDC(int level);

    struct Impl;

protected:
    explicit CDC(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_pImpl;
};

// A context over an image of its own, white at the start; pixels are read
// back as COLORREF. The image's resolution is given in pixels per inch.
class QImage;

class PLATFORM_GDI_API CImageDC : public CDC {
public:
    CImageDC(int widthPx, int heightPx, int dpi = 96);
    ~CImageDC() override;
    // Ends pending drawing; black for a point outside the image.
    COLORREF GetPixel(int x, int y) const;
    // Writes the image as PNG (for inspecting a failing test).
    bool SaveAs(const std::string& path) const;
    // A copy of the image so far (for a window to show what was drawn).
    QImage ToImage() const;
};

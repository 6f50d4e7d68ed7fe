/*
 * Checks the drawing context by its results: selected tools draw through the mapping into an
 * in-memory image, and the tests read pixels back or compare measured extents. Pixels that nothing
 * painted are expected to be white, which shows drawing that strays outside a shape or clip.
 * Further tests cover regions, paper codes, the replaceable printer catalogue and a PDF whose text
 * is read back with external tools.
 */
#include "platform/gdi/Dc.h"

#include <gtest/gtest.h>

#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintMapping.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/Rgn.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/gdi/tests/PdfTextSupport.h"

namespace {

TEST(GdiDc, MappingPutsLogicalUnitsOnDevicePixels)
{
    CImageDC dc(400, 400, 360);
    SetTableUnitMapping(dc);  // one logical unit per pixel at 360 dpi
    // Set after the mapping, which resets the origins. Device is logical minus origin, so logical
    // (0, 0) lands on pixel (100, 50) and the square covers 100 to 110 by 50 to 60.
    dc.SetWindowOrg(-100, -50);
    dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(105, 55), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(95, 55), RGB(255, 255, 255));

    // The print mapping at zoom 0.2 on a 360 dpi device: 72 units -> 72 pixels.
    SetPrintMapping(dc, 0.2);
    CPoint p(72, 36);
    dc.LPtoDP(&p);
    // Also shows that the earlier window origin is gone; with it the point would land on (172,
    // 86).
    EXPECT_EQ(p, CPoint(72, 36));
    SetPrintMapping(dc, 0.4);
    p = CPoint(72, 36);
    dc.LPtoDP(&p);
    // 72 units span 0.4 inch, which is 0.4 × 360 = 144 pixels; 36 units give 72.
    EXPECT_EQ(p, CPoint(144, 72));
    dc.DPtoLP(&p);
    EXPECT_EQ(p, CPoint(72, 36));
}

TEST(GdiDc, SaveRestoreBringsBackToolsOriginAndClip)
{
    CImageDC dc(200, 200);
    const int level = dc.SaveDC();
    dc.SelectObject(CPen(PS_SOLID, 5, RGB(1, 2, 3)));
    dc.SetWindowOrg(10, 10);
    dc.IntersectClipRect(CRect(0, 0, 50, 50));
    CRect box;
    dc.GetClipBox(&box);
    // With the origin at (10, 10) the image shows logical 10 to 210; cut with the clip of 0 to 50,
    // that leaves 10 to 50.
    EXPECT_EQ(box, CRect(10, 10, 50, 50));  // the clip in logical units

    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetCurrentPen().GetLogPen().lopnWidth.x, 1);
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 0));
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 200, 200));
    // -1 asks for the latest saved state, and the only one was used up by the restore above.
    EXPECT_FALSE(dc.RestoreDC(-1));  // nothing saved any more
    EXPECT_FALSE(dc.RestoreDC(7));

    // Clipped drawing stays inside.
    dc.IntersectClipRect(CRect(0, 0, 20, 20));
    dc.FillSolidRect(CRect(0, 0, 100, 100), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 0, 255));
    // Inside the filled rectangle but beyond the clip edge at 20.
    EXPECT_EQ(dc.GetPixel(30, 30), RGB(255, 255, 255));
}

TEST(GdiDc, TextExtentsGrowWithFontAndNarrowWithWidth)
{
    CImageDC dc(100, 100);
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 55;
    dc.SelectObject(CFont(font));
    const CSize wide = dc.GetTextExtent("中文12");
    // The two ideographs alone are about an em wide each, some 110 units at height 55.
    EXPECT_GT(wide.cx, 100);
    EXPECT_GE(wide.cy, 55);

    font.lfWidth = dc.GetAverageCharWidth() / 2;
    dc.SelectObject(CFont(font));
    const CSize narrow = dc.GetTextExtent("中文12");
    // Half the average character width should roughly halve the text; the bound of 3/4 leaves room
    // for rounding.
    EXPECT_LT(narrow.cx, wide.cx * 3 / 4);

    CRect calc(0, 0, 0, 0);
    dc.SelectObject(CFont(LogFont{}));
    // DT_CALCRECT draws nothing: it resizes the rectangle to fit the text and returns the height.
    EXPECT_GT(dc.DrawText("abc", calc, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_EQ(calc.Width(), dc.GetTextExtent("abc").cx);
    CRect empty(5, 5, 5, 5);
    dc.DrawText("", empty, DT_CALCRECT);
    EXPECT_EQ(empty.Width(), 0);
}

// A line of text is one em high, as the faces the tables name had it: a
// label of n points fits a box of n points and is drawn whole inside it.
TEST(GdiDc, TextLinesAreOneEmHighAndDrawnInsideTheirBox)
{
    CImageDC dc(300, 200, 96);
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 20;
    dc.SelectObject(CFont(font));
    EXPECT_EQ(dc.GetTextExtent("货币资金").cy, 20);
    // A CR LF pair is one break and a trailing newline opens an empty line, so the third case has
    // 3 lines, 60 pixels. In a width of 45 two characters of 20 pixels fit and a third would need
    // 60, so four characters wrap to 2 lines.
    const struct {
        const char* text;
        unsigned format;
        int width, lines;
    } cases[] = {
        {"货币资金", DT_SINGLELINE, 1000, 1},
        {"货币\r\n资金", DT_SINGLELINE, 1000, 1},  // breaks read as blanks
        {"货币\r\n资金\n", 0, 1000, 3},
        {"货币资金", DT_WORDBREAK, 45, 2},          // CJK breaks between characters
        {"货币资金", 0, 45, 1},                     // no break without the flag
    };
    for (const auto& c : cases) {
        CRect calc(0, 0, c.width, 0);
        EXPECT_EQ(dc.DrawText(c.text, calc, c.format | DT_CALCRECT), 20 * c.lines) << c.text;
        EXPECT_EQ(calc.Height(), 20 * c.lines) << c.text;
    }
    // Centred in a box of its own height: every pixel of ink inside it.
    CRect box(10, 50, 290, 70);
    dc.SetTextColor(0);
    dc.SetBkMode(TRANSPARENT);
    // DT_NOCLIP matters here: clipping would hide ink that leaves the box, and the outside count
    // would prove nothing.
    dc.DrawText("货币资金", box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOCLIP);
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (GetRValue(dc.GetPixel(x, y)) < 160)
                ++(box.PtInRect(CPoint(x, y)) ? inside : outside);
    // Without a minimum of ink a blank image would pass the outside check.
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

TEST(GdiDc, LinesAndShapesUseTheSelectedTools)
{
    CImageDC dc(100, 100);
    dc.SelectObject(CPen(PS_SOLID, 6, RGB(0, 128, 0)));
    dc.MoveTo(10, 50);
    dc.LineTo(90, 50);
    EXPECT_EQ(dc.GetPixel(50, 50), RGB(0, 128, 0));
    // The pen is 6 wide, so the line covers about y 47 to 53.
    EXPECT_EQ(dc.GetPixel(50, 60), RGB(255, 255, 255));

    // With no outline, the pixels tested below can come only from the brush.
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(CBrush(RGB(200, 0, 0)));
    dc.Ellipse(CRect(0, 0, 40, 40));
    EXPECT_EQ(dc.GetPixel(20, 20), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255));  // outside the ellipse
    // Degenerate input draws nothing and does not fail hard.
    EXPECT_FALSE(dc.Polygon(nullptr, 0));
    CPoint one(1, 1);
    EXPECT_FALSE(dc.Polyline(&one, 1));
}

TEST(GdiDc, HatchedFillsDrawLinesOverTheBackgroundColour)
{
    struct Case {
        int hatch;
        bool vertical;
    };
    for (const Case& c : {Case{HS_VERTICAL, true}, Case{HS_HORIZONTAL, false}}) {
        CImageDC dc(40, 40);
        dc.SetBkMode(TRANSPARENT);  // pattern fills take the colour all the same
        dc.SetBkColor(RGB(255, 0, 0));
        CBrush brush;
        brush.CreateHatchBrush(c.hatch, RGB(0, 0, 255));
        dc.FillRect(CRect(0, 0, 40, 40), brush);
        int blueLines = 0, red = 0;
        for (int i = 0; i < 40; ++i) {
            bool line = true;
            for (int j = 0; j < 40; ++j) {
                // The coordinates swap for horizontal hatching, so i always runs across the lines
                // and j along them; a line counts only if all its 40 pixels are blue.
                const COLORREF p = c.vertical ? dc.GetPixel(i, j) : dc.GetPixel(j, i);
                line = line && p == RGB(0, 0, 255);
                red += p == RGB(255, 0, 0);
            }
            blueLines += line;
        }
        EXPECT_GE(blueLines, 4) << c.hatch;
        // More than 800 of the 1600 pixels must show the background colour, although the mode is
        // TRANSPARENT.
        EXPECT_GT(red, 40 * 40 / 2) << c.hatch;
    }
}

TEST(GdiRgn, RegionsAnswerRectangleTests)
{
    CRgn ellipse;
    ellipse.CreateEllipticRgn(0, 0, 100, 100);
    EXPECT_TRUE(ellipse.RectInRegion(CRect(50, 50, 51, 51)));
    // Within the bounding box but outside the circle: (3, 3) is about 66 from the centre, the
    // radius is 50.
    EXPECT_FALSE(ellipse.RectInRegion(CRect(2, 2, 3, 3)));

    const CPoint triangle[] = {{0, 0}, {100, 0}, {0, 100}};
    CRgn poly;
    EXPECT_TRUE(poly.CreatePolygonRgn(triangle, 3, ALTERNATE));
    EXPECT_TRUE(poly.RectInRegion(CRect(10, 10, 11, 11)));
    // The long side runs along x + y = 100, and this square starts at 180.
    EXPECT_FALSE(poly.RectInRegion(CRect(90, 90, 91, 91)));
    CRgn none;
    EXPECT_FALSE(none.CreatePolygonRgn(triangle, 0, ALTERNATE));
    EXPECT_FALSE(none.RectInRegion(CRect(0, 0, 10, 10)));
}

TEST(GdiPaper, CodesMapToSizes)
{
    struct Case {
        int code;
        int orientation;
        bool known;
        CSize mm;
    } cases[] = {
        {9, 1, true, {210, 297}},   // A4 portrait
        {9, 2, true, {297, 210}},
        {12, 2, true, {364, 257}},  // B4 (JIS) landscape
        {0, 1, false, {0, 0}},
        {-3, 1, false, {0, 0}},
        {99999, 1, false, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at a wrong value, so the check on unknown codes proves that the size is set to
        // zero and not just left alone.
        CSize size(1, 1);
        EXPECT_EQ(GetPaperSizeMm(c.code, c.orientation, &size), c.known) << c.code;
        EXPECT_EQ(size, c.mm) << c.code;
    }
    EXPECT_EQ(GetPaperName(-1), "");
}

TEST(GdiPrinters, InstalledCatalogueAndNoPrinterState)
{
    // Declared before the scope guard, so it outlives its own installation.
    FixedPrinterCatalog none;
    ScopedPrinterCatalog scope(&none);
    EXPECT_FALSE(GetPrinterCatalog().DefaultPrinter());
    EXPECT_TRUE(GetPrinterCatalog().Printers().empty());
    // The catalogue is installed by pointer, so changes to it show at the next call.
    none.m_printers = {{"P", "D", "R"}};
    none.m_default = "P";
    EXPECT_EQ(GetPrinterCatalog().DefaultPrinter()->driver, "D");
    none.m_default = "gone";
    EXPECT_FALSE(GetPrinterCatalog().DefaultPrinter());
}

TEST(GdiPdf, PagesAndChineseTextReachTheFile)
{
    GdiTest::TempPdf pdf("dc");
    {
        CPdfDC dc(pdf.Path(), 9, 1);
        ASSERT_TRUE(dc.IsOpen());
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 210);
        // This gives 360 units per inch: the text starts one inch from the edges, and the height
        // of 60 is 12 points at 5 units a point.
        SetPrintMapping(dc, 0.2);
        LogFont font;
        font.lfFaceName = "宋体";
        font.lfHeight = 60;
        dc.SelectObject(CFont(font));
        CRect r(360, 360, 3000, 500);
        dc.DrawText("第一页", r, DT_LEFT | DT_SINGLELINE);
        EXPECT_TRUE(dc.NewPage());
        // Font and mapping are not set again for the second page.
        dc.TextOut(360, 360, "Second");
        EXPECT_TRUE(dc.EndDoc());
        // An ended document takes no more pages.
        EXPECT_FALSE(dc.NewPage());
    }
    EXPECT_EQ(GdiTest::PdfPageCount(pdf.Path()), 2);
    EXPECT_NE(GdiTest::PdfText(pdf.Path(), 1).find("第一页"), std::string::npos);
    EXPECT_NE(GdiTest::PdfText(pdf.Path(), 2).find("Second"), std::string::npos);

    // The constructor does not throw for a path it cannot use; IsOpen and EndDoc tell the failure.
    CPdfDC bad("/nonexistent-folder/x.pdf", 9, 1);
    EXPECT_FALSE(bad.IsOpen());
    bad.TextOut(0, 0, "ignored");  // drawing on a closed device is harmless
    EXPECT_FALSE(bad.EndDoc());
}

} // namespace

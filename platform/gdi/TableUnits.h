#pragma once

// The measures of tables and their fonts, and how they become pixels: the
// one place the grid's drawing, the cell editors and printing take them
// from.
//
// Tables lay out in units of 1/360 inch; a cell font holds its height in
// points and is drawn 5 units a point high, so on a screen of D logical
// dots per inch a font of p points is p × D / 72 pixels high at 100 %.
// A line of text is one em high, its baseline 0.88 em below its top: the
// ideographic em box of the CJK faces that stand in for 宋体, as high as 宋体's
// own line. (The faces' own line, a third higher, would not fit the rows
// that the books were made for: CJK labels were cut at their bottom edge.)

#include "platform/gdi/GdiExport.h"

constexpr int kTableUnitsPerInch = 360;
constexpr int kTableUnitsPerPoint = 5;
constexpr int kPointsPerInch = 72;
constexpr double kFontAscentPerEm = 0.88;

// Pixels of a length in table units on a device of `dpi` dots per inch,
// at the window's scale.
PLATFORM_GDI_API double TableUnitsToPixels(double units, int dpi, double scale = 1.0);
// The pixel height (em) of a cell font of `points` on such a device; at
// least 1.
PLATFORM_GDI_API int FontPointsToPixels(double points, int dpi, double scale = 1.0);

/*
 * Turns a device's resolution and millimetre margins into a page rectangle in points, then has the
 * table's pager divide the table over a page of that size. PageTable takes the mode from the print
 * setup and writes scales and page size back, so it changes the table's print state besides
 * returning a count.
 */
#include "print/PrintPaging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePager.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

namespace {

long long PagingPixels(long long millimetres, int perInch)
{
    return std::llround(static_cast<double>(millimetres) * perInch / 25.4);
}

int PagingPoints(long long pixels, int perInch)
{
    const double points = static_cast<double>(pixels) * 72.0 / perInch;
    // The limit of 1e9 keeps the cast in range, and the difference of two such edges still fits an
    // int.
    return static_cast<int>(std::clamp<double>(std::lround(points), -1e9, 1e9));
}

std::int16_t PagingShort(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, 0, 32767));
}

}  // namespace

int MillimetresToDevicePoints(long long millimetres, int perInch)
{
    perInch = std::max(perInch, 1);
    // Rounding to whole pixels first can change the result: 10 mm at 96 per inch is 38 pixels,
    // then 28.5 and so 29 points, where a direct conversion gives 28.
    return PagingPoints(PagingPixels(millimetres, perInch), perInch);
}

CRect PrintableArea(CDC& dc, const CRect& margins)
{
    const int perInchX = std::max(dc.GetDeviceCaps(LOGPIXELSX), 1);
    const int perInchY = std::max(dc.GetDeviceCaps(LOGPIXELSY), 1);
    const long long width = dc.GetDeviceCaps(HORZRES);
    const long long height = dc.GetDeviceCaps(VERTRES);
    // Nothing is clamped to the page, so oversized margins give a right edge left of the left one;
    // OnBeginPrinting tests for that before it pages.
    return CRect(PagingPoints(PagingPixels(margins.left, perInchX), perInchX),
                 PagingPoints(PagingPixels(margins.top, perInchY), perInchY),
                 PagingPoints(width - PagingPixels(margins.right, perInchX), perInchX),
                 PagingPoints(height - PagingPixels(margins.bottom, perInchY), perInchY));
}

CRect PrintMargins(CTable& table)
{
    const CTablePrintSetup& setup = *table.GetPrintSetup();
    return CRect(setup.Left, setup.Top, setup.Right, setup.Bottom);
}

int PageTable(CTable& table, const CRect& page)
{
    CTablePrintSetup& setup = *table.GetPrintSetup();
    CTablePrinter& printer = *table.GetTablePrinter();
    CTablePager& pager = printer.GetPager();
    const CSize size = page.Size();
    // Set before paging, because the calls below are not passed the head counts.
    pager.SetTableHead(setup.HoriTableHead, setup.VertTableHead);
    if (setup.m_bUserDefine) {
        pager.PageByUserDefine(&table, setup.m_nUserPageCount, page);
    } else {
        std::vector<int> cols, rows;
        switch (setup.PageType) {
        case 0: pager.PageByScale(&table, size, setup.HoriScale, setup.VertScale); break;
        case 1: pager.PageByRowColNum(&table, size, setup.ColCount, setup.RowCount); break;
        case 2: pager.PageByPageCount(&table, size, setup.ColWidth, setup.RowHeight); break;
        case 3:
            setup.GetPageLines(cols, rows);
            pager.PageByPageLine(&table, size, cols, rows);
            break;
        default: break;
        }
    }
    setup.HoriScale = static_cast<float>(pager.GetXZoomRatio());
    setup.VertScale = static_cast<float>(pager.GetYZoomRatio());
    printer.GetPageSetup().m_nPageHeight = PagingShort(size.cy);
    printer.GetPageSetup().m_nPageWidth = PagingShort(size.cx);
    // Negative counts become 0, and the product is taken in 64 bits: 70000 by 70000 pages would
    // overflow an int, so the result is capped.
    const long long pages = static_cast<long long>(std::max(pager.GetPageCountX(), 0)) *
                            std::max(pager.GetPageCountY(), 0);
    return static_cast<int>(std::min<long long>(pages, 0x7FFFFFFF));
}

}  // namespace Pelandro

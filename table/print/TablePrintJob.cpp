/*
 * Prints a table onto a device context page by page. PageTableForPrint turns the context's pixels
 * and the setup's margins into a rectangle in points, and has the table's pager cut the table to
 * it. PrintTableJob then uses that rectangle and page count to drive the table's printer. Both
 * share the pager held by the table's printer, so paging must come before any page is printed.
 */
#include "table/print/TablePrintJob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace {

// An inch is 25.4 mm or 72 points, so a margin of 19 mm becomes 53.86, rounded to 54.
int JobMmToPoints(int millimetres)
{
    return static_cast<int>(std::lround(millimetres * 72.0 / 25.4));
}

// Device pixels to points along one direction.
int JobPixelsToPoints(int pixels, int perInch)
{
    // 4960 pixels at 600 per inch give 595 points. Without a positive resolution the pixel count
    // is passed through, which avoids a division by zero.
    return perInch > 0 ? static_cast<int>(std::lround(pixels * 72.0 / perInch)) : pixels;
}

}  // namespace

int PageTableForPrint(CTable& table, CDC& dc, CRect& draw)
{
    // The rectangle is left untouched on this path.
    if (table.GetPrintSetup() == nullptr)
        return 0;
    CTablePrintSetup& setup = *table.GetPrintSetup();
    // The table's orientation on printers (a preview's keeps its paper);
    // the measures below are then the new paper's.
    (void)dc.SetPageLayout(0, table.GetTablePrinter()->GetPageSetup().m_nOrientation);
    const int width = JobPixelsToPoints(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(LOGPIXELSX));
    const int height = JobPixelsToPoints(dc.GetDeviceCaps(VERTRES), dc.GetDeviceCaps(LOGPIXELSY));
    draw = CRect(JobMmToPoints(setup.Left), JobMmToPoints(setup.Top), width - JobMmToPoints(setup.Right),
                 height - JobMmToPoints(setup.Bottom));
    const CSize page = draw.Size();
    CTablePager& pager = table.GetTablePrinter()->GetPager();
    // HoriTableHead holds the head's row count and VertTableHead its column count, matching the
    // argument order here.
    pager.SetTableHead(setup.HoriTableHead, setup.VertTableHead);
    if (setup.m_bUserDefine) {
        pager.PageByUserDefine(&table, setup.m_nUserPageCount, draw);
    } else {
        std::vector<int> cols, rows;
        switch (setup.PageType) {
        case 0: pager.PageByScale(&table, page, setup.HoriScale, setup.VertScale); break;
        case 1: pager.PageByRowColNum(&table, page, setup.ColCount, setup.RowCount); break;
        case 2: pager.PageByPageCount(&table, page, setup.ColWidth, setup.RowHeight); break;
        case 3:
            setup.GetPageLines(cols, rows);
            pager.PageByPageLine(&table, page, cols, rows);
            break;
        default: break;
        }
    }
    // The scales the other modes produced show in the setup.
    setup.HoriScale = static_cast<float>(pager.GetXZoomRatio());
    setup.VertScale = static_cast<float>(pager.GetYZoomRatio());
    return pager.GetPageCountY() * pager.GetPageCountX();
}

int PrintTableJob(CTable& table, CDC& dc, CPrintInfo& info)
{
    CRect draw;
    info.SetMaxPage(static_cast<unsigned>(PageTableForPrint(table, dc, draw)));
    const bool range = info.m_pPD && (info.m_pPD->flags & PD_PAGENUMS) != 0;
    // A range starting at 0 is lifted to 1, as pages count from 1.
    const unsigned first = range ? std::max(info.m_pPD->fromPage, 1u) : 1u;
    int printed = 0;
    table.CreateRefTable();
    // The range is cut to the pages that exist: 2 to 9 of a five-page table prints 2 to 5 and
    // returns 4.
    for (unsigned page = first; page <= info.GetMaxPage() && (!range || page <= info.m_pPD->toPage); ++page) {
        info.m_nCurPage = page;
        // GetZoomRatio is the fixed 0.2, so the mapping stays at natural size; the pager's own
        // zooms are expressed relative to it by GetScaleTransform.
        SetPrintMapping(dc, table.GetTablePrinter()->GetPager().GetZoomRatio());
        // The first printed page uses the page already at hand, so NewPage runs between pages
        // only. When it fails the job stops, and the result counts the pages before it.
        if (printed > 0 && !dc.NewPage())
            break;
        info.m_rectDraw = draw;
        table.GetTablePrinter()->PrintPage(static_cast<int>(page), &dc, &info);
        ++printed;
    }
    return printed;
}

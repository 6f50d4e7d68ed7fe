/*
 * Prints several tables as one job in two passes. The first pass works out each table's rectangle
 * and page count, which gives the job's total; the second walks the job's pages, finds the table
 * and local page for each and prints it. Each table's pager holds the pagination that both passes
 * use, so it has to be set up for a table before that table's pages are printed.
 */
#include "client/analysis/printing/QueryPrint.h"

#include <cmath>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "table/Table.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Quarne {

namespace {

// There are 72 points and 25.4 millimetres to the inch, and the result is rounded to the nearest
// point: 210 mm is 595.28, so 595.
int MillimetresToPoints(int millimetres)
{
    return static_cast<int>(std::lround(millimetres * 72 / 25.4));
}

}  // namespace

CRect PrintableRect(CTable& table, int paper, int orientation)
{
    const CTablePrintSetup& layout = *table.GetPrintSetup();
    CSize mm;
    // A paper code without a known size falls back to code 9 in the same orientation.
    if (!GetPaperSizeMm(paper, orientation, &mm))
        (void)GetPaperSizeMm(9, orientation, &mm);
    return CRect(MillimetresToPoints(layout.Left), MillimetresToPoints(layout.Top),
                 MillimetresToPoints(mm.cx - layout.Right), MillimetresToPoints(mm.cy - layout.Bottom));
}

// A user-defined layout takes precedence over PageType, and a PageType other than 1, 2 or 3 is
// paged by scale. The table heads are set before any of the paging calls. The table must have a
// print setup and a printer, as neither is checked.
int PaginateForPrint(CTable& table, const CRect& draw)
{
    CTablePrintSetup& layout = *table.GetPrintSetup();
    CTablePager& pager = table.GetTablePrinter()->GetPager();
    pager.SetTableHead(layout.HoriTableHead, layout.VertTableHead);
    if (layout.m_bUserDefine) {
        pager.PageByUserDefine(&table, layout.m_nUserPageCount, draw);
    } else {
        std::vector<int> cols, rows;
        switch (layout.PageType) {
        case 1: pager.PageByRowColNum(&table, draw.Size(), layout.ColCount, layout.RowCount); break;
        case 2: pager.PageByPageCount(&table, draw.Size(), layout.ColWidth, layout.RowHeight); break;
        case 3:
            layout.GetPageLines(cols, rows);
            pager.PageByPageLine(&table, draw.Size(), cols, rows);
            break;
        default: pager.PageByScale(&table, draw.Size(), layout.HoriScale, layout.VertScale); break;
        }
    }
    return pager.GetPageCountX() * pager.GetPageCountY();
}

// Walks the running total of pages. With counts {2, 0, 3}, page 3 gives index 2 and table page 1:
// the first table ends at page 2 and the empty one is stepped over. When the result is -1,
// tablePage is left untouched.
int TableOfPage(const std::vector<int>& pageCounts, int page, int& tablePage)
{
    if (page < 1)
        return -1;
    int before = 0;
    for (std::size_t i = 0; i < pageCounts.size(); ++i) {
        if (page <= before + pageCounts[i]) {
            tablePage = page - before;
            return static_cast<int>(i);
        }
        before += pageCounts[i];
    }
    return -1;
}

int PrintQueryTables(CDC& dc, const std::vector<CTable*>& tables, int paper, int orientation)
{
    std::vector<int> counts;
    std::vector<CRect> draws;
    int total = 0;
    for (CTable* table : tables) {
        draws.push_back(PrintableRect(*table, paper, orientation));
        counts.push_back(PaginateForPrint(*table, draws.back()));
        total += counts.back();
    }
    CPrintInfo info;
    // The maximum is at least 1, even for a job without pages.
    info.SetMaxPage(static_cast<unsigned>(std::max(total, 1)));
    int printed = 0;
    int paged = -1;  // the table whose pagination the printer holds
    for (int page = 1; page <= total; ++page) {
        int local = 0;
        const int index = TableOfPage(counts, page, local);
        if (index < 0)
            break;
        CTable& table = *tables[static_cast<std::size_t>(index)];
        // Pages come in table order, so each table is paged again just once, right before its
        // first page.
        if (index != paged) {
            (void)PaginateForPrint(table, draws[static_cast<std::size_t>(index)]);
            paged = index;
        }
        // The first page needs no NewPage. A failure here ends the job, and the result counts the
        // pages printed until then.
        if (printed > 0 && !dc.NewPage())
            break;
        SetPrintMapping(dc, table.GetTablePrinter()->GetPager().GetZoomRatio());
        info.m_rectDraw = draws[static_cast<std::size_t>(index)];
        // The print info carries the page number within the job, while PrintPage takes the page
        // within the table.
        info.m_nCurPage = static_cast<unsigned>(page);
        table.GetTablePrinter()->PrintPage(local, &dc, &info);
        ++printed;
    }
    return printed;
}

}  // namespace Quarne

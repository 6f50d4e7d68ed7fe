// The base view's printing: the current table laid out on the pages of the
// print setup, and the framework's loop over the pages of a job.
#include "client/tableviews/BaseView.h"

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

namespace Quarne {

namespace {

int BasePrintMmToPoints(int millimetres)
{
    return static_cast<int>(std::lround(millimetres * 72.0 / 25.4));
}

// Device pixels to points along one direction.
int BasePrintPixelsToPoints(int pixels, int perInch)
{
    return perInch > 0 ? static_cast<int>(std::lround(pixels * 72.0 / perInch)) : pixels;
}

}  // namespace

int CBaseView::OnBeginPrinting(CDC& dc, CPrintInfo& info)
{
    CTable* table = m_pCurrentTable;
    m_nPageCount = 0;
    if (table == nullptr || IsEmptyTable(table) || table->GetPrintSetup() == nullptr) {
        info.SetMaxPage(0);
        return 0;
    }
    CTablePrintSetup& setup = *table->GetPrintSetup();
    // The table's orientation on printers (a preview's keeps its paper);
    // the measures below are then the new paper's.
    (void)dc.SetPageLayout(0, table->GetTablePrinter()->GetPageSetup().m_nOrientation);
    const int width = BasePrintPixelsToPoints(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(LOGPIXELSX));
    const int height = BasePrintPixelsToPoints(dc.GetDeviceCaps(VERTRES), dc.GetDeviceCaps(LOGPIXELSY));
    m_rcPrintDraw = CRect(BasePrintMmToPoints(setup.Left), BasePrintMmToPoints(setup.Top),
                          width - BasePrintMmToPoints(setup.Right), height - BasePrintMmToPoints(setup.Bottom));
    info.m_rectDraw = m_rcPrintDraw;
    const CSize page = m_rcPrintDraw.Size();
    CTablePager& pager = table->GetTablePrinter()->GetPager();
    pager.SetTableHead(setup.HoriTableHead, setup.VertTableHead);
    if (setup.m_bUserDefine) {
        pager.PageByUserDefine(table, setup.m_nUserPageCount, m_rcPrintDraw);
    } else {
        std::vector<int> cols, rows;
        switch (setup.PageType) {
        case 0: pager.PageByScale(table, page, setup.HoriScale, setup.VertScale); break;
        case 1: pager.PageByRowColNum(table, page, setup.ColCount, setup.RowCount); break;
        case 2: pager.PageByPageCount(table, page, setup.ColWidth, setup.RowHeight); break;
        case 3:
            setup.GetPageLines(cols, rows);
            pager.PageByPageLine(table, page, cols, rows);
            break;
        default: break;
        }
    }
    // The scales the other modes produced show in the setup.
    setup.HoriScale = static_cast<float>(pager.GetXZoomRatio());
    setup.VertScale = static_cast<float>(pager.GetYZoomRatio());
    m_nPageCount = pager.GetPageCountY() * pager.GetPageCountX();
    info.SetMaxPage(static_cast<unsigned>(m_nPageCount));
    return m_nPageCount;
}

bool CBaseView::OnPrepareDC(CDC& dc, CPrintInfo& /*info*/)
{
    if (m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable))
        SetPrintMapping(dc, m_pCurrentTable->GetTablePrinter()->GetPager().GetZoomRatio());
    return true;
}

void CBaseView::OnPrint(CDC& dc, CPrintInfo& info)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || IsEmptyTable(table))
        return;
    table->CreateRefTable();
    info.m_rectDraw = m_rcPrintDraw;
    m_nCurPrintPage = static_cast<int>(info.m_nCurPage);
    table->GetTablePrinter()->PrintPage(static_cast<int>(info.m_nCurPage), &dc, &info);
}

void CBaseView::OnEndPrinting(CDC& /*dc*/, CPrintInfo& info)
{
    if (!info.m_bPreview)
        m_bPrintSelection = 0;
}

int CBaseView::PrintJob(CDC& dc, CPrintInfo& info)
{
    (void)OnBeginPrinting(dc, info);
    const bool range = (info.m_pPD->flags & PD_PAGENUMS) != 0;
    const unsigned first = range ? std::max(info.m_pPD->fromPage, 1u) : 1u;
    int printed = 0;
    for (unsigned page = first; page <= info.GetMaxPage() && (!range || page <= info.m_pPD->toPage); ++page) {
        info.m_nCurPage = page;
        if (!OnPrepareDC(dc, info))
            break;
        if (printed > 0 && !dc.NewPage())
            break;
        OnPrint(dc, info);
        ++printed;
        // The page number may have stood for a page within a part of the job.
        page = info.m_nCurPage;
    }
    OnEndPrinting(dc, info);
    return printed;
}

}  // namespace Quarne

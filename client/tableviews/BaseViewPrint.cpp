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
#include "table/print/TablePrintJob.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Quarne {

int CBaseView::OnBeginPrinting(CDC& dc, CPrintInfo& info)
{
    CTable* table = m_pCurrentTable;
    m_nPageCount = 0;
    if (table == nullptr || IsEmptyTable(table) || table->GetPrintSetup() == nullptr) {
        info.SetMaxPage(0);
        return 0;
    }
    m_nPageCount = PageTableForPrint(*table, dc, m_rcPrintDraw);
    info.m_rectDraw = m_rcPrintDraw;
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

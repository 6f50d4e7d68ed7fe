/*
 * Lays a list of tables end to end as one job, and finds the table again from a job page number.
 * OnBeginPrinting pages the tables in turn and stores a page range and a drawing area for each;
 * OnPrint searches the ranges and prints from the table at the same index. These lists therefore
 * run parallel to m_tables, and OnPrint prints nothing until OnBeginPrinting has filled them.
 */
#include "print/PrintTableSet.h"

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "platform/ui/MessageSink.h"
#include "print/PrintPaging.h"
#include "table/Table.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

CPrintTableSet::CPrintTableSet(const std::vector<CTable*>& tables, CTableWnd* window)
    : m_tables(tables), m_pTableWnd(window)
{
}

CPrintTableSet::~CPrintTableSet() = default;

CRect CPrintTableSet::GetAvailablePageInWindowLogic(CDC* dc, CRect margins)
{
    return dc ? PrintableArea(*dc, margins) : CRect();
}

int CPrintTableSet::GetPageCount() const
{
    // An empty range ends one before it starts, such as 4 to 3, so it adds 3 - 4 + 1 = 0.
    int total = 0;
    for (const auto& [first, last] : m_ranges)
        total += last - first + 1;
    return total;
}

void CPrintTableSet::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    m_ranges.clear();
    m_pageRects.clear();
    m_firstPages.clear();
    if (!info)
        return;
    info->SetMaxPage(0);
    info->m_nNumPreviewPages = 1;
    if (!dc)
        return;
    long long total = 0;
    bool noRoom = false;
    for (CTable* table : m_tables) {
        int pages = 0;
        CRect area;
        if (table && table->GetPrintSetup()) {
            area = GetAvailablePageInWindowLogic(dc, PrintMargins(*table));
            // A page without room holds nothing of the table.
            if (area.Width() >= 1 && area.Height() >= 1) {
                m_rcPage = area;
                info->m_rectDraw = area;
                pages = PageTable(*table, area);
            } else {
                noRoom = true;
            }
        }
        // Tables of 3, 0 and 2 pages get the ranges 1 to 3, 4 to 3 and 4 to 5. Once the total
        // stands at 65535, later tables get 65536 to 65535, which is empty.
        const int first = static_cast<int>(std::min<long long>(total + 1, kMaxPrintPages + 1LL));
        total = std::min<long long>(total + pages, kMaxPrintPages);
        m_ranges.emplace_back(first, static_cast<int>(total));
        m_pageRects.push_back(area);
        if (table)
            m_firstPages.emplace(table, first);
    }
    info->SetMaxPage(static_cast<unsigned>(total));
    // Once for the job, as for one table; the other tables still print.
    if (noRoom)
        (void)MessageBox(kNoRoomOnPage, {}, MB_OK | MB_ICONSTOP);
}

void CPrintTableSet::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!dc || !info)
        return;
    const int page = static_cast<int>(info->m_nCurPage);
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const auto [first, last] = m_ranges[i];
        if (page < first || page > last)
            continue;
        // A null table has an empty range, so it is not reached here.
        CTable& table = *m_tables[i];
        table.CreateRefTable();
        m_rcPage = m_pageRects[i];
        info->m_rectDraw = m_rcPage;
        SetPrintMapping(*dc, table.GetTablePrinter()->GetPager().GetZoomRatio());
        // The table's own page number, so that its draw objects and page
        // columns are those of its page.
        info->m_nCurPage = static_cast<unsigned>(page - first + 1);
        table.GetTablePrinter()->PrintPage(page - first + 1, dc, info);
        // The caller gets its job page back: with ranges 1 to 3 and 4 to 5, job page 5 went to the
        // second table as page 2.
        info->m_nCurPage = static_cast<unsigned>(page);
        return;
    }
}

}  // namespace Pelandro

// The data-entry view's print job over tables and units: for each unit to
// print, each table to print with all its pages, one item after the other.
// The page count is taken table by table for each unit before the job; each
// page then makes its item's unit current, loads its data and binds its
// table, and prints the page within that item.
#include "client/tableviews/CorpTableView.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"
#include "table/print/TablePrinter.h"

namespace Quarne {

int CCorpTableView::ItemOfPage(const std::vector<int>& cumulative, int page)
{
    if (cumulative.empty())
        return -1;
    for (std::size_t i = 0; i < cumulative.size(); ++i)
        if (cumulative[i] >= page)
            return static_cast<int>(i);
    return 0;
}

bool CCorpTableView::IsPrintJobOverUnits()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || m_bPrintSelection || doc->GetMode() != 1)
        return false;
    const CQuorbinDoc::PrintOptions& options = doc->GetPrintOptions();
    return options.nUnitRange == 1 || options.nUnitRange == 2 || options.nTableRange == 1 ||
           options.nTableRange == 2;
}

void CCorpTableView::ComputePrintDraw(CDC& dc, CPrintInfo& info)
{
    // The base layout computes the margins' rectangle; a scratch job keeps
    // the real job's last page.
    CPrintInfo scratch;
    scratch.m_bPreview = info.m_bPreview;
    (void)CBaseView::OnBeginPrinting(dc, scratch);
    info.m_rectDraw = m_rcPrintDraw;
}

int CCorpTableView::OnBeginPrinting(CDC& dc, CPrintInfo& info)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    m_bJobOverUnits = false;
    if (m_bPrintSelection || doc == nullptr)
        return CBaseView::OnBeginPrinting(dc, info);
    const CQuorbinDoc::PrintOptions options = doc->GetPrintOptions();
    m_nJobUnitRange = options.nUnitRange;
    m_bMultiUnit = options.nUnitRange == 1;
    m_bMultiTable = options.nTableRange == 1 || options.nTableRange == 2;
    m_strSavedUnit = doc->GetCurrentUnitKey();
    m_pSavedTable = m_pCurrentTable;
    const bool blank = options.nUnitRange == 2;
    if (blank && doc->GetMode() == 1)
        doc->ClearAllTables();
    if ((!m_bMultiUnit && !m_bMultiTable && !blank) || doc->GetMode() != 1)
        return CBaseView::OnBeginPrinting(dc, info);
    m_bJobOverUnits = true;

    m_printTables = JobTables(options);
    if (blank)
        doc->ClearAllTables();
    m_printUnits = JobUnits(m_bMultiUnit != 0);

    // The pages of every item; the units' data are not read for the count.
    m_pagesX.clear();
    m_pagesY.clear();
    m_pagesTotal.clear();
    int total = 0;
    const std::size_t rounds = blank ? 1 : m_printUnits.size();
    for (std::size_t u = 0; u < rounds; ++u) {
        if (!blank) {
            doc->SetCurrentUnitKey(m_printUnits[u]);
            doc->UpdateAllViews(nullptr, 0);
        }
        for (CTable* table : m_printTables) {
            m_pCurrentTable = table;
            CPrintInfo scratch;
            (void)CBaseView::OnBeginPrinting(dc, scratch);
            const CTablePager& pager = table->GetTablePrinter()->GetPager();
            m_pagesX.push_back(pager.GetPageCountX());
            m_pagesY.push_back(pager.GetPageCountY());
            total += pager.GetPageCountX() * pager.GetPageCountY();
            m_pagesTotal.push_back(total);
        }
    }
    info.SetMaxPage(static_cast<unsigned>(total));
    m_nJobPage = 1;
    m_nItemPage = 1;
    m_nPrintTable = 0;
    return total;
}

bool CCorpTableView::OnPrepareDC(CDC& dc, CPrintInfo& info)
{
    if (m_bPrintSelection || !m_bJobOverUnits)
        return CBaseView::OnPrepareDC(dc, info);
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && doc->GetMode() == 1) {
        const int page = static_cast<int>(info.m_nCurPage);
        const int item = ItemOfPage(m_pagesTotal, page);
        // A job without units or tables has no page to show.
        if (item < 0 || m_printTables.empty() || page > static_cast<int>(info.GetMaxPage()))
            return false;
        const int tables = static_cast<int>(m_printTables.size());
        const int unit = item / tables;
        m_nPrintTable = item % tables;
        if (m_nJobUnitRange != 2) {
            doc->SetCurrentUnitKey(m_printUnits[static_cast<std::size_t>(unit)]);
            (void)doc->LoadUnitData();
        }
        m_pCurrentTable = m_printTables[static_cast<std::size_t>(m_nPrintTable)];
        BindTable();
        m_nJobPage = page;
        m_nItemPage = page - (item > 0 ? m_pagesTotal[static_cast<std::size_t>(item) - 1] : 0);
        info.m_nCurPage = static_cast<unsigned>(m_nItemPage);
    }
    // The item's table is paged again: its pager holds the last table's.
    ComputePrintDraw(dc, info);
    return CBaseView::OnPrepareDC(dc, info);
}

void CCorpTableView::OnPrint(CDC& dc, CPrintInfo& info)
{
    CBaseView::OnPrint(dc, info);
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (!m_bPrintSelection && m_bJobOverUnits && doc != nullptr && doc->GetMode() == 1)
        info.m_nCurPage = static_cast<unsigned>(m_nJobPage);
}

void CCorpTableView::OnEndPrinting(CDC& dc, CPrintInfo& info)
{
    CBaseView::OnEndPrinting(dc, info);
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (m_bPrintSelection || doc == nullptr)
        return;
    if (m_nJobUnitRange != 2) {
        if (!m_strSavedUnit.empty() && m_strSavedUnit != doc->GetCurrentUnitKey()) {
            doc->SetCurrentUnitKey(m_strSavedUnit);
            doc->ClearAllTables();
            (void)doc->LoadUnitData();
        }
    } else if (!m_strSavedUnit.empty()) {
        (void)doc->LoadUnitData();
    }
    m_bJobOverUnits = false;
    if (m_pSavedTable != nullptr && m_pSavedTable != m_pCurrentTable)
        SetCurrentTable(m_pSavedTable);
    else
        BindTable();
    RepaintView();
}

std::string CCorpTableView::PrintJobName()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc != nullptr && IsPrintJobOverUnits()) {
        const CTaskTime* period = doc->GetCurTaskTime();
        return doc->GetTaskName() + (period != nullptr ? period->toString() : std::string());
    }
    return m_pCurrentTable != nullptr ? m_pCurrentTable->GetTableName() : std::string();
}

std::vector<CTable*> CCorpTableView::JobTables(const CQuorbinDoc::PrintOptions& options)
{
    std::vector<CTable*> tables;
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (options.nTableRange != 1 && options.nTableRange != 2) {
        if (HasCurrentTable())
            tables.push_back(m_pCurrentTable);
        return tables;
    }
    std::list<CTable*> shown;
    if (doc != nullptr)
        doc->GetInputModeTables(shown);
    for (CTable* table : shown)
        if (options.nTableRange != 2 || options.tableIDs.count(table->GetTableID()) != 0)
            tables.push_back(table);
    return tables;
}

std::vector<std::string> CCorpTableView::JobUnits(bool multiUnit)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    std::list<std::string> keys;
    if (doc == nullptr)
        return {};
    doc->SetPrintingSelectedUnits(multiUnit ? 1 : 0);
    doc->GetSelectedUnitKeys(keys);
    doc->SetPrintingSelectedUnits(0);
    return {keys.begin(), keys.end()};
}

bool CCorpTableView::PreparePrintCommand(std::unique_ptr<CUnitDataGuard>& hold)
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || !IsPrintJobOverUnits())
        return true;
    // A job with nothing to print is refused before any dialog: nothing
    // printed, unit and table as they were.
    const CQuorbinDoc::PrintOptions& options = doc->GetPrintOptions();
    if (options.nUnitRange != 2 && JobUnits(options.nUnitRange == 1).empty()) {
        (void)MessageBox("没有选择要打印的单位。", {}, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (JobTables(options).empty()) {
        (void)MessageBox("没有选择要打印的表。", {}, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The job loads the units it prints: the current unit's edits are saved
    // or dropped by the user's word first.
    hold = std::make_unique<CUnitDataGuard>(doc);
    return hold->IsAllowed();
}

}  // namespace Quarne

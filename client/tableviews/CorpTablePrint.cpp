// The data-entry view's print job over tables and units: for each unit to
// print, each table to print with all its pages, one item after the other.
// The page count is taken table by table for each unit before the job; each
// page then makes its item's unit current, loads its data and binds its
// table, and prints the page within that item.
#include "client/tableviews/CorpTableView.h"

#include <algorithm>
#include <list>
#include <memory>

#include <QEventLoop>
#include <QPrintPreviewWidget>
#include <QPointer>

#include "client/app/doc/QuorbinDoc.h"
#include "client/app/doc/UnitDataGuard.h"
#include "client/tableviews/ChildFrame.h"
#include "client/tableviews/DirectPrintPreviewView.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"
#include "table/print/TablePrinter.h"

namespace Quarne {

std::function<void(CDirectPrintPreviewView&)> CCorpTableView::s_pPreviewRunner;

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

    m_printTables.clear();
    if (!m_bMultiTable) {
        if (m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable))
            m_printTables.push_back(m_pCurrentTable);
    } else {
        std::list<CTable*> shown;
        doc->GetInputModeTables(shown);
        for (CTable* table : shown)
            if (options.nTableRange != 2 || options.tableIDs.count(table->GetTableID()) != 0)
                m_printTables.push_back(table);
    }
    if (blank)
        doc->ClearAllTables();

    std::list<std::string> keys;
    doc->SetPrintingSelectedUnits(m_bMultiUnit);
    doc->GetSelectedUnitKeys(keys);
    doc->SetPrintingSelectedUnits(0);
    m_printUnits.assign(keys.begin(), keys.end());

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

void CCorpTableView::OnFilePrint()
{
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || m_pCurrentTable == nullptr || IsEmptyTable(m_pCurrentTable))
        return;
    // The job loads the units it prints: the current unit's edits are saved
    // or dropped by the user's word first.
    std::unique_ptr<CUnitDataGuard> guard;
    if (IsPrintJobOverUnits()) {
        guard = std::make_unique<CUnitDataGuard>(doc);
        if (!guard->IsAllowed())
            return;
    }
    PrintDialogData data;
    data.flags = PD_NOSELECTION;
    data.outputFile = DefaultPdfPath(PrintJobName());
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    if (!dc)
        return;
    CWaitCursor wait;
    CPrintInfo info;
    info.m_pd.flags = data.flags;
    info.m_pd.fromPage = data.fromPage;
    info.m_pd.toPage = data.toPage;
    if (PrintJob(*dc, info) > 0)
        (void)dc->EndDoc();
}

void CCorpTableView::OnFilePrintPreview()
{
    // The catalogue holds "PDF文件" on every machine: only an empty one has
    // no printer.
    if (GetPrinterCatalog().Printers().empty()) {
        (void)MessageBox("系统没有安装打印机!", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CQuorbinDoc* doc = GetQuorbinDoc();
    if (doc == nullptr || m_pCurrentTable == nullptr || IsEmptyTable(m_pCurrentTable))
        return;
    CChildFrame* frame = GetChildFrame();
    if (frame != nullptr)
        frame->SetFrameFlag(0);
    try {
        if (doc->GetMode() != 0)
            (void)OnCommand(40709);
        else
            m_pCurrentTable->CreateRefTable();
        // The preview draws the job again on each new layout; while it is
        // open no unit's edit is left to lose.
        std::unique_ptr<CUnitDataGuard> guard;
        if (IsPrintJobOverUnits()) {
            guard = std::make_unique<CUnitDataGuard>(doc);
            if (!guard->IsAllowed()) {
                if (frame != nullptr)
                    frame->SetFrameFlag(1);
                return;
            }
        }
        auto preview = std::make_unique<CDirectPrintPreviewView>(this, [this](QPrinter* printer) {
            CPrinterDC dc(printer);
            if (!dc.IsOpen())
                return;
            CPrintInfo info;
            info.m_bPreview = true;
            (void)PrintJob(dc, info);
        });
        preview->setObjectName(QStringLiteral("preview"));
        preview->setWindowTitle(QStringLiteral("打印预览"));
        preview->setWindowFlag(Qt::Window);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->resize(900, 700);
        preview->show();
        if (s_pPreviewRunner) {
            s_pPreviewRunner(*preview);
        } else {
            // The preview's close button closes it; the job's guard lives
            // until then.
            QPointer<CDirectPrintPreviewView> watched(preview.get());
            QEventLoop loop;
            while (watched && watched->isVisible())
                loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    } catch (...) {
        // A failing preview is left alone, as the framework's was.
    }
    if (frame != nullptr)
        frame->SetFrameFlag(1);
}

}  // namespace Quarne

/*
 * Connects the tables to be printed with an on-screen table window and with the print job built
 * from them. RunPrint goes through the stages in order: prepare the printer, begin the job, draw
 * the pages, finish the document and release the printer. OnBeginPrinting builds a new job object
 * each time, for a single table or for a set, and the later stages draw through it. An empty table
 * owned by the view stands in when there is no other to show.
 */
#include "print/TableView.h"

#include <algorithm>

#include <QWidget>

#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/gdi/PrintInfo.h"
#include "print/PrintDataSource.h"
#include "print/PrintHostServices.h"
#include "print/PrintTable.h"
#include "print/PrintTableSet.h"
#include "table/CellRenderer.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrinter.h"

namespace Pelandro {

namespace {
// The program's window, or the table library's editing window with the
// library's cell editors.
std::unique_ptr<CTableWnd> NewViewTableWnd()
{
    // Without print services, or when they return no window, the library's editing window is used,
    // so the result is not null.
    PrintHostServices* services = PrintHostServices::Get();
    std::unique_ptr<CTableWnd> window = services ? services->NewTableWnd() : nullptr;
    return window ? std::move(window) : std::make_unique<CTableEditWnd>();
}
}  // namespace

CTableView::CTableView()
    : m_pEmptyTable(std::make_unique<CTable>(new ZelkorTable::StyleManager(), "NULLTABLE", "Empty Table")),
      m_pTableWnd(NewViewTableWnd()), m_pDataSource(std::make_unique<IPrintDataSource>())
{
    m_pEmptyTable->OnNewTable(1, 1, 2, 1);
    m_pEmptyTable->CreateRefTable();
    m_pTable = m_pEmptyTable.get();
}

CTableView::~CTableView()
{
    // The window lets go of the table before the empty table goes.
    m_pTableWnd.reset();
    m_pPrintTable.reset();
}

bool CTableView::Create(QWidget* parent)
{
    if (!m_pTableWnd->Create(parent, 1))
        return false;
    // The table is attached once the window exists, and before InitTableWnd sets its scales and
    // initialises the window.
    m_pTableWnd->SetTable(m_pTable);
    InitTableWnd();
    return true;
}

QWidget* CTableView::GetWindow() const
{
    return m_pTableWnd->GetWindow();
}

void CTableView::InitTableWnd()
{
    if (QWidget* window = GetWindow())
        window->setFocus();
    if (m_pTable) {
        m_pTable->SetWndYScale(1.0);
        m_pTable->SetWndXScale(1.0);
    }
    if (GetWindow())
        m_pTableWnd->Init();
}

void CTableView::PrepareTable(CTable* table)
{
    if (!table)
        return;
    table->SetShowHiddenRowCol(false);
    // The program's services take over the whole renderer setup when they are present; otherwise
    // the table gets the library's default renderers.
    if (PrintHostServices* services = PrintHostServices::Get())
        services->PrepareTable(*table);
    else
        table->SetCellRendererFactory(new ZelkorTable::DefaultCellRendererFactory());  // the table owns it
}

void CTableView::SetTable(CTable* table, bool prepare)
{
    // This changes what the view holds but not what the window shows; OnUpdate brings the two
    // together.
    m_bTableSet = false;
    m_tables.clear();
    m_pTable = table;
    if (prepare)
        PrepareTable(table);
}

void CTableView::SetTableSet(std::vector<CTable*>& tables, bool prepare)
{
    if (tables.empty()) {
        SetTable(m_pEmptyTable.get(), false);
        return;
    }
    m_bTableSet = true;
    m_tables = tables;
    // The first table stands for the whole set: its page setup prepares the printer and its name
    // becomes the proposed file name.
    m_pTable = tables.front();
    if (prepare)
        for (CTable* table : tables)
            PrepareTable(table);
}

void CTableView::SetPrintDataSource(IPrintDataSource* source)
{
    // The view takes ownership and deletes the earlier source. Passing the current source again
    // must change nothing, since reset would delete the object it goes on holding. A running job
    // keeps a plain pointer to the source, so set it before OnBeginPrinting.
    if (source != m_pDataSource.get())
        m_pDataSource.reset(source);
}

void CTableView::OnUpdate()
{
    if (!GetWindow())
        return;
    // A null table leaves m_pTable null and shows the empty table instead.
    m_pTableWnd->SetTable(m_pTable ? m_pTable : m_pEmptyTable.get());
    InitTableWnd();
    GetWindow()->update();
}

void CTableView::ReleaseTables()
{
    // The window lets go of the caller's table first, then the job goes, and after it the data
    // source the job points to. From then on the view refers to its own empty table.
    m_pTableWnd->SetTable(GetWindow() ? m_pEmptyTable.get() : nullptr);
    m_pPrintTable.reset();
    m_pDataSource = std::make_unique<IPrintDataSource>();
    m_bTableSet = false;
    m_tables.clear();
    m_pTable = m_pEmptyTable.get();
}

CRect CTableView::GetAvailablePageInWindowLogic(CDC* dc, CRect margins)
{
    // Until OnBeginPrinting has built a job there is no page to compute, so the margins come back
    // unchanged.
    return m_pPrintTable ? m_pPrintTable->GetAvailablePageInWindowLogic(dc, margins) : margins;
}

bool CTableView::OnPreparePrinting(CPrintInfo* info)
{
    if (!m_pTable || !m_pTable->GetTablePrinter())
        return false;
    return m_pTable->GetTablePrinter()->GetPageSetup().DoPreparePrinting(info);
}

void CTableView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    // The job borrows the window and the data source from the view, so both must stay in place
    // while it prints. For a set, the data source is not used.
    if (m_bTableSet)
        m_pPrintTable = std::make_unique<CPrintTableSet>(m_tables, m_pTableWnd.get());
    else
        m_pPrintTable = std::make_unique<CPrintTable>(m_pTable, m_pTableWnd.get(), m_pDataSource.get());
    m_pPrintTable->OnBeginPrinting(dc, info);
}

void CTableView::OnPrepareDC(CDC* dc, CPrintInfo*)
{
    // The printable table sets up its own mapping for each page; the
    // window's screen mapping is for the screen only.
    if (dc && !dc->IsPrinting())
        m_pTableWnd->OnPrepareDC(dc);
}

void CTableView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintTable)
        m_pPrintTable->OnPrint(dc, info);
}

void CTableView::OnEndPrinting(CDC*, CPrintInfo* info)
{
    // This is the page setup OnPreparePrinting used, provided the table was not changed in
    // between.
    if (m_pTable && m_pTable->GetTablePrinter())
        m_pTable->GetTablePrinter()->GetPageSetup().FreeCurrentPrinter(info);
}

int CTableView::RunPrint()
{
    CPrintInfo info;
    info.m_pd.flags = PD_NOSELECTION;
    info.m_pd.outputFile = DefaultPdfPath(m_pTable ? m_pTable->GetTableName() : std::string());
    // The printer is released even when the dialog was cancelled or gave no device.
    if (!OnPreparePrinting(&info) || !info.m_pd.dc) {
        OnEndPrinting(nullptr, &info);
        return 0;
    }
    CDC& dc = *info.m_pd.dc;
    OnBeginPrinting(&dc, &info);
    const unsigned last = info.GetMaxPage();
    const bool range = (info.m_pPD->flags & PD_PAGENUMS) != 0;
    // Without a chosen range the whole job prints. With one, 3 to 9 of a 5-page job prints pages 3
    // to 5 and returns 3.
    const unsigned from = range ? std::max(info.m_pPD->fromPage, 1u) : 1u;
    const unsigned to = range ? std::min(info.m_pPD->toPage, last) : last;
    int printed = 0;
    for (unsigned page = from; last > 0 && page <= to; ++page) {
        if (printed > 0 && !dc.NewPage())
            break;
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
        ++printed;
    }
    // A job of no page leaves no file; a file that cannot be written says
    // so itself.
    int result = 0;
    // The page count is returned when the document was finished; an empty job or a failed EndDoc
    // is aborted and returns 0.
    if (printed > 0 && dc.EndDoc())
        result = printed;
    else
        dc.AbortDoc();
    // Releasing the printer comes last, because dc refers to the device held by the print info.
    OnEndPrinting(&dc, &info);
    return result;
}

}  // namespace Pelandro

// What turns a query table into output: zoom, printing one table or every
// table of the document as one job, preview, page setup and page lines,
// sorting, charts and spreadsheet exchange.
#include <algorithm>
#include <numeric>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMainWindow>

#include "charts/dialog/MakeChartDlg.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "print/TablePrintPropertySheet.h"
#include "query/QueryParam.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryCommandBars.h"
#include "query/ui/QueryView.h"
#include "report/model/DBFFloatTableLKXModel.h"
#include "report/ui/DlgSortOption.h"
#include "report/ui/TableBrackmere.h"
#include "report/tables/TableSorterByCol.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace Query {

using Report::CDlgSortOption;
using Report::CTableBrackmere;

// Connects the output commands to their handlers and runs a print job over one table or over all
// of them. In a print-all job OnBeginPrinting() lays out each table and records its page count,
// OnPrint() turns a job page into a table and a local page, and OnEndPrinting() returns to the
// document's table. OnPrintCommand() has to store the selected table before the job starts, since
// the end of the job restores it from there.
void CQueryView::AddOutputCommands()
{
    AddCommand(32804, [this] { OnZoom(); });
    AddCommand(40426, [this] { m_bPrintAll = !m_bPrintAll; });
    AddUpdate(40426, [this](CommandState& s) { s.SetCheck(m_bPrintAll); });
    AddCommand(57607, [this] { OnPrintCommand(); });
    AddCommand(57608, [this] { OnPrintCommand(); });
    AddCommand(57609, [this] { OnPrintPreview(); });
    AddUpdate(57609, [this](CommandState& s) { s.Enable(!IsPreviewing()); });
    AddCommand(32817, [this] { OnPageSetup(); });
    AddCommand(57606, [this] {
        if (CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr)
            table->OnPageSetup();
    });
    const auto pageLine = [this](bool insert) {
        // The same test as in the update handlers; it also makes sure that GetPrintSetup() below
        // is not null.
        if (!(insert ? CanInsertPageLine() : CanDeletePageLine()))
            return;
        CTablePrintSetup& setup = *GetTable()->GetPrintSetup();
        if (insert)
            setup.InsertPageLine(FocusBox());
        else
            setup.DeletePageLine(FocusBox());
        // The page line goes straight into the print setup, not through a table command, so the
        // document is marked as modified here.
        if (m_pDocument)
            m_pDocument->SetModifiedFlag();
        Repaint();
    };
    AddCommand(33110, [pageLine] { pageLine(true); });
    AddUpdate(33110, [this](CommandState& s) { s.Enable(CanInsertPageLine()); });
    AddCommand(33112, [pageLine] { pageLine(false); });
    AddUpdate(33112, [this](CommandState& s) { s.Enable(CanDeletePageLine()); });
    AddCommand(40402, [this] { OnSort(); });
    AddCommand(40387, [this] { OnChart(); });
    AddUpdate(40387, [this](CommandState& s) { s.Enable(CanChart()); });
    const auto hasTable = [this](CommandState& s) { s.Enable(m_pDocument && m_pDocument->GetTable()); };
    AddCommand(40486, [this] {
        CTableBrackmere exporter;
        exporter.SaveOneTableAsExcelFile(GetTable());
    });
    AddUpdate(40486, hasTable);
    AddCommand(40487, [this] { OnImportExcel(); });
    AddUpdate(40487, hasTable);
}

bool CQueryView::CanChart() const
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table)
        return false;
    const CRect& sel = table->m_SelectedRange;
    return sel.left != sel.right || sel.top != sel.bottom;
}

void CQueryView::OnZoom()
{
    // An entry carries its percentage as data, so 75 becomes 0.75. Without a combo box or a chosen
    // entry the old zoom stays.
    QComboBox* combo = FindZoomCombo(g_pQueryParam ? g_pQueryParam->GetCommandBars() : nullptr);
    if (combo && combo->currentIndex() >= 0)
        m_dZoom = combo->currentData().toUInt() * 0.01;
    InitTableWnd();
}

bool CQueryView::CanInsertPageLine() const
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table || !table->GetPrintSetup() || !HasCells())
        return false;
    const CTablePrintSetup& setup = *table->GetPrintSetup();
    const CPoint box = FocusBox();
    // One free axis is enough. For focus box (0, 3) the column half is false, so only a missing
    // row line at 3 enables the command.
    return (box.x != 0 && !setup.IsColPageLine(box.x)) || (box.y != 0 && !setup.IsRowPageLine(box.y));
}

bool CQueryView::CanDeletePageLine() const
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table || !table->GetPrintSetup() || !HasCells())
        return false;
    const CTablePrintSetup& setup = *table->GetPrintSetup();
    const CPoint box = FocusBox();
    return setup.IsRowPageLine(box.y) || setup.IsColPageLine(box.x);
}

void CQueryView::OnPageSetup()
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table || !table->GetPrintSetup())
        return;
    Pelandro::CTablePrintPropertySheet sheet(m_pHolder);
    if (sheet.DoSetup(table->GetPrintSetup(), table->GetRowCount(), table->GetColumnCount()) != 0)
        table->FireEventMiscTableDesign(5);
}

// Pages count from 1. With counts {2, 0, 3}, page 3 passes table 0 and table 1, which adds no
// pages, and falls in table 2 as local page 1. A page beyond the total gives table -1, for which
// OnPrint() prints nothing.
void CQueryView::LocatePage(const std::vector<int>& counts, int page, int& table, int& local)
{
    int before = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (page <= before + counts[i]) {
            table = static_cast<int>(i);
            local = page - before;
            return;
        }
        before += counts[i];
    }
    table = -1;
    local = page;
}

void CQueryView::OnPrintCommand()
{
    // Has to be set before RunPrint(), as OnEndPrinting() reads it. The -1 put back afterwards
    // keeps a job started elsewhere from restoring a stale index.
    m_nTableBeforeJob = m_pDocument ? m_pDocument->GetSelTable() : -1;
    (void)RunPrint();
    // Cancelled jobs end here too: the current table is the one shown.
    CTableView::SetTable(GetTable(), false);
    m_nTableBeforeJob = -1;
}

void CQueryView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    if (!m_bPrintAll || !m_pDocument) {
        CTableView::OnBeginPrinting(dc, info);
        return;
    }
    m_pageCounts.clear();
    int total = 0;
    for (int i = 0; i < m_pDocument->GetTableCount(); ++i) {
        CTable* table = m_pDocument->GetTable(i);
        CTableView::SetTable(table, false);
        m_pCurPrintSetup = table->GetPrintSetup();
        CTableView::OnBeginPrinting(dc, info);
        // The base call leaves this table's own page count in info, so it is read before the next
        // table replaces it. Tables of 2, 1 and 4 pages total 7.
        const int pages = static_cast<int>(info->GetMaxPage());
        m_pageCounts.push_back(pages);
        total += pages;
    }
    // The last table's layout is the one the pages start from.
    info->SetMaxPage(static_cast<unsigned>(total));
    m_nPageNumber = 1;
    m_nCurrentJobTable = m_pDocument->GetTableCount() - 1;
}

void CQueryView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!m_bPrintAll || !m_pDocument || m_pageCounts.empty()) {
        CTableView::OnPrint(dc, info);
        return;
    }
    const unsigned page = info->m_nCurPage;
    m_nPageNumber = static_cast<int>(page);
    int index = -1;
    int local = 0;
    LocatePage(m_pageCounts, static_cast<int>(page), index, local);
    if (index < 0)
        return;
    if (index != m_nCurrentJobTable) {
        CTable* table = m_pDocument->GetTable(index);
        CTableView::SetTable(table, false);
        m_pCurPrintSetup = table->GetPrintSetup();
        // The printable table is made again for this table's pages.
        const unsigned max = info->GetMaxPage();
        // The base call replaces the job's maximum with this table's page count, so the total
        // saved above is put back at once.
        CTableView::OnBeginPrinting(dc, info);
        info->SetMaxPage(max);
        m_nCurrentJobTable = index;
    }
    // The base class counts pages within one table: with counts {2, 1, 4}, job page 5 is local
    // page 2 of table 2. The job's number is put back after the call.
    info->m_nCurPage = static_cast<unsigned>(local);
    CTableView::OnPrint(dc, info);
    info->m_nCurPage = page;
}

void CQueryView::OnEndPrinting(CDC* dc, CPrintInfo* info)
{
    CTableView::OnEndPrinting(dc, info);
    // The job gives the table that was current back, whatever became of it.
    if (m_pDocument && m_nTableBeforeJob >= 0 && m_nTableBeforeJob < m_pDocument->GetTableCount())
        m_pDocument->SetSelTable(m_nTableBeforeJob);
    // Comes after the selection is restored, because GetTable() gives the document's current
    // table. A stored index of -1 or past the remaining tables leaves that selection alone.
    CTableView::SetTable(GetTable(), false);
    m_pCurPrintSetup = nullptr;
    m_nCurrentJobTable = -1;
}

void CQueryView::OnSort()
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table)
        return;
    CDlgSortOption dialog(nullptr);
    CRect area = table->GetDataAreaRect();
    area.left = std::max(area.left, 0);
    // Columns run on to the table's last one. A caption joins the header rows above the data
    // without a separator, so "A" over "B" reads "AB".
    for (int col = area.left; col < table->GetColumnCount(); ++col) {
        std::string caption;
        for (int row = 0; row < area.top; ++row)
            caption += table->GetCellValue(row, col);
        dialog.m_columns.push_back(col);
        dialog.m_captions.push_back(caption);
    }
    if (dialog.DoModal() == IDCANCEL)
        return;
    SortRows(*table, dialog.m_sortColumns, dialog.m_ascending);
    Repaint();
}

void CQueryView::SortRows(CTable& table, const std::vector<int>& columns, const std::vector<bool>& ascending)
{
    CRect area = table.GetDataAreaRect();
    area.left = std::max(area.left, 0);
    // Returns before the wait cursor is set, so the override and its restore below stay paired.
    if (columns.empty() || area.top < 0 || area.bottom < area.top)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<CTableSorterByCol::DATA_TYPE> types;
    for (int col : columns) {
        // The first data row decides how the whole column compares: a numeric cell there makes it
        // numeric, a text or missing cell makes it text.
        const CCell* cell = table.GetCellPtr(area.top, col);
        types.push_back(cell && cell->IsNumeric() ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
    }
    // Both ends belong to the area, so rows 2 to 5 give 4 entries. Only these numbers are sorted;
    // the table is not written until the order is final.
    std::vector<int> rows(static_cast<std::size_t>(area.bottom - area.top + 1));
    std::iota(rows.begin(), rows.end(), area.top);
    std::sort(rows.begin(), rows.end(), CTableSorterByCol(&table, columns, types, ascending));
    // Only the values move; styles and formats stay where they were.
    std::vector<std::vector<std::string>> values(rows.size());
    // All values are copied out first, because writing in place would overwrite rows still to be
    // read: with order 4, 2, 3, row 2 takes row 4's values before row 3 takes row 2's. A missing
    // cell adds an empty string to keep the columns aligned.
    for (std::size_t k = 0; k < rows.size(); ++k)
        for (int col = 0; col < table.GetColumnCount(); ++col) {
            const CCell* cell = table.GetCellPtr(rows[k], col);
            values[k].push_back(cell ? table.GetCellValue(rows[k], col) : std::string());
        }
    // Whole rows move, including the columns left of the data area.
    for (std::size_t k = 0; k < rows.size(); ++k)
        for (int col = 0; col < table.GetColumnCount(); ++col)
            (void)table.SetCellValue(area.top + static_cast<int>(k), col, values[k][static_cast<std::size_t>(col)].c_str());
    QApplication::restoreOverrideCursor();
}

void CQueryView::OnChart()
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table)
        return;
    ZelkorChart::CMakeChartDlg dialog(nullptr);
    dialog.m_pTable = table;
    const CRect& sel = table->m_SelectedRange;
    dialog.m_nFirstCol = sel.left;
    dialog.m_nFirstRow = sel.top;
    dialog.m_nLastCol = sel.right;
    dialog.m_nLastRow = sel.bottom;
    (void)dialog.DoModal();
}

void CQueryView::OnImportExcel()
{
    CTable* table = m_pDocument ? m_pDocument->GetTable() : nullptr;
    if (!table)
        return;
    CTableBrackmere exporter;
    std::vector<CTable*> tables;
    (void)exporter.OpenExcelFile(tables, nullptr, table->GetStyleManager());
    if (!tables.empty()) {
        tables.front()->CreateRefTable();
        const Properties* properties = table->GetProperties();
        const bool lkx = properties != nullptr && properties->GetBool("lkx.checked", false);
        // Null unless lkx.checked is set and the table's model is of this class. The import flag
        // is up only while CopyTable() runs.
        auto* model = lkx ? dynamic_cast<DBFFloatTableLKXModel*>(table->GetTableModel()) : nullptr;
        if (model)
            model->SetImportFlag(1);
        (void)CTableBrackmere::CopyTable(table, tables.front());
        if (model)
            model->SetImportFlag(0);
        Repaint();
    }
    // Only the first table was copied; the tables from OpenExcelFile() belong to this method, so
    // all of them are deleted here.
    for (CTable* imported : tables)
        delete imported;
}

}  // namespace Query

// Text import into a float table: each line of the file becomes a new row
// below the template, in file order, its fields going to the columns from
// the left. Lines are read whole (CR LF read as LF), whatever their length.
#include "client/tableviews/InputTableView.h"

#include <fstream>
#include <istream>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DfExTextDlg.h"
#include "client/tableviews/DlgImportTxt.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/model/DBFFloatTableLKXModel.h"
#include "report/ui/ProgressDlg.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

namespace {

// The row about to be imported stops its redraw and its LKX grouping, and
// gets both back however the import ends.
struct ImportScope {
    QWidget* grid;
    DBFFloatTableLKXModel* lkx;
    ImportScope(QWidget* window, DBFFloatTableLKXModel* model) : grid(window), lkx(model)
    {
        if (grid != nullptr)
            grid->setUpdatesEnabled(false);
        if (lkx != nullptr)
            lkx->SetImportFlag(1);
    }
    ~ImportScope()
    {
        if (grid != nullptr)
            grid->setUpdatesEnabled(true);
        if (lkx != nullptr)
            lkx->SetImportFlag(0);
    }
};

}  // namespace

void CInputTableView::ImportField(CTable& table, int row, int col, const std::string& value)
{
    const CCell* cell = table.GetCellPtr(row, col);
    if (cell == nullptr || !cell->IsStore() || !cell->IsEffective() || !TextImportAccepts(table, *cell, value))
        return;
    (void)table.SetCellValue(row, col, value.c_str());
}

bool CInputTableView::ImportFloatText(std::istream& in, const TextImportOptions& options, bool withProgress)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || !table->IsFloatTable())
        return true;
    const Properties* properties = table->GetProperties();
    const bool lkx = properties != nullptr && properties->GetBool("lkx.checked", false);
    ImportScope scope(GetEditWnd()->GetWindow(),
                      lkx ? dynamic_cast<DBFFloatTableLKXModel*>(table->GetTableModel()) : nullptr);
    std::unique_ptr<Report::CProgressDlg> progress;
    if (withProgress) {
        progress = std::make_unique<Report::CProgressDlg>();
        (void)progress->Create();
        progress->SetStatus("导入数据");
    }
    std::string line;
    int number = 0;
    bool completed = true;
    // Each row goes after the one inserted before it, so that the rows keep
    // the order of the file.
    int after = options.templateRow;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number < options.startLine)
            continue;
        if (progress) {
            progress->SetStatus(Format("正在导入第 %d 行...", number).c_str());
            if (progress->CheckCancelButton() &&
                MessageBox("真的想终止导入吗?", {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                completed = false;
                break;
            }
        }
        const int row = table->InsertFloatRow(after, 1, 1);
        if (row < 0)
            break;
        after = row;
        const std::vector<std::string> fields = SplitImportLine(line, options, ShortRest::Kept);
        if (progress) {
            progress->SetRange(0, table->GetColumnCount());
            progress->SetPos(0);
            progress->SetStep(1);
        }
        for (int col = 0; col < table->GetColumnCount() && col < static_cast<int>(fields.size()); ++col) {
            ImportField(*table, row, col, fields[static_cast<std::size_t>(col)]);
            if (progress)
                (void)progress->StepIt();
        }
    }
    if (progress)
        (void)progress->DestroyWindow();
    RepaintView();
    return completed;
}

void CInputTableView::ImportText(std::istream& in, const TextImportOptions& options)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || IsEmptyTable(table))
        return;
    if (!table->IsFloatTable()) {
        CBaseView::ImportText(in, options);
        RepaintView();
        return;
    }
    // The template row and the first line to take.
    CDlgImportTxt rows(this);
    rows.m_pTable = table;
    if (rows.DoModal() != IDOK)
        return;
    TextImportOptions floatOptions = options;
    floatOptions.templateRow = rows.m_nTemplateRow;
    floatOptions.startLine = rows.m_nStartLine;
    (void)ImportFloatText(in, floatOptions);
}

}  // namespace Quarne

// The base view's exports of the current table (text, HTML, RTF, an Excel
// workbook) and the Excel import into it; each file written whole.
#include "client/tableviews/BaseView.h"

#include <fstream>
#include <memory>
#include <vector>

#include <QApplication>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/DfExTextDlg.h"
#include "client/tableviews/TableFileExport.h"
#include "client/tableviews/TextImportOptions.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/model/DBFFloatTableLKXModel.h"
#include "report/ui/TableBrackmere.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The path of a save dialog over the filter; empty when cancelled.
std::string AskExportPath(const char* filter, const char* extension, const std::string& proposed)
{
    FileDialogRequest request;
    request.open = false;
    request.filter = filter;
    request.defaultExt = extension;
    request.fileName = proposed;
    std::string path;
    // The path counts only when the dialog reports success, so callers need a single test for an
    // empty string.
    return GetFileName(request, path) ? path : std::string();
}

// The LKX model of a table that groups its float rows, while the import
// runs; its import flag goes back to 0 however the copy ends.
struct LkxImportScope {
    // Stays null when the table does not have "lkx.checked" set or has another kind of model; the
    // destructor then has nothing to reset.
    DBFFloatTableLKXModel* model = nullptr;
    explicit LkxImportScope(CTable& table)
    {
        const Properties* properties = table.GetProperties();
        if (properties == nullptr || !properties->GetBool("lkx.checked", false))
            return;
        model = dynamic_cast<DBFFloatTableLKXModel*>(table.GetTableModel());
        // The flag is raised in the constructor, so it already holds when the copy that follows
        // begins.
        if (model != nullptr)
            model->SetImportFlag(1);
    }
    ~LkxImportScope()
    {
        if (model != nullptr)
            model->SetImportFlag(0);
    }
    // A copy of the scope would put the flag back to 0 at its own end, while the import was still
    // running.
    LkxImportScope(const LkxImportScope&) = delete;
    LkxImportScope& operator=(const LkxImportScope&) = delete;
};

}  // namespace

// Used by the commands as well as by their update handlers, so a command that is run by its ID,
// without an enabled button, meets the same condition.
bool CBaseView::HasCurrentTable() const
{
    return m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable);
}

void CBaseView::AddExportCommands()
{
    AddCommand(33200, [this] { OnExportText(); });
    AddCommand(33201, [this] { OnImportText(); });
    AddCommand(32838, [this] { OnExportHtml(); });
    AddCommand(32961, [this] { OnExportRtf(); });
    AddCommand(40388, [this] {
        if (HasCurrentTable())
            Report::CTableBrackmere().SaveOneTableAsExcelFile(m_pCurrentTable);
    });
    AddCommand(40390, [this] { OnImportExcel(); });
    for (unsigned id : {33200u, 33201u, 32838u, 32961u, 40388u, 40390u})
        AddUpdate(id, [this](CommandState& s) { s.Enable(HasCurrentTable()); });
}

void CBaseView::OnExportText()
{
    if (!HasCurrentTable())
        return;
    DfExTextDlg text(this);
    // Direction 1 opens the dialog for export; OnImportText opens the same dialog with 0.
    text.m_nDirection = 1;
    text.m_nDataEntry = m_bDataEntry;
    if (text.DoModal() != IDOK)
        return;
    // Made only after the dialog has closed, so the wait cursor covers the writing and not the
    // user's input.
    CWaitCursor wait;
    CTable& table = *m_pCurrentTable;
    // The bounds are inclusive, as in a selection: a table of 4 columns and 10 rows gives (0, 0,
    // 3, 9).
    const CRect range = text.m_nWholeTable ? CRect(0, 0, table.GetColumnCount() - 1, table.GetRowCount() - 1)
                                           : Selection();
    TextExportOptions options;
    options.kind = text.m_nKind;
    options.separator = text.m_nSeparator;
    options.width = text.m_nWidth;
    options.transposed = text.m_nTransposed != 0;
    // The message of completion depends on WriteTableFile, so it does not appear when the file
    // could not be written.
    if (WriteTableFile(text.m_strFileName, TableTextBytes(table, range, options)))
        (void)MessageBox("输出完成!", {}, MB_OK);
}

void CBaseView::OnImportText()
{
    // Outside data entry, a document with a database refuses the import before any dialog opens.
    // In data entry this check is skipped.
    if (!m_bDataEntry) {
        CFhBaseDoc* doc = GetTaskDocument();
        if (doc != nullptr && doc->HasDatabase()) {
            QApplication::beep();
            (void)MessageBox("表数据库结构被保护，不能引入文本文件", {}, MB_OK | MB_ICONERROR);
            return;
        }
    }
    CTable* table = m_pCurrentTable;
    if (table == nullptr || IsEmptyTable(table))
        return;
    DfExTextDlg text(this);
    text.m_nDirection = 0;
    text.m_nDataEntry = m_bDataEntry;
    if (text.DoModal() != IDOK)
        return;
    // Binary mode hands the bytes to ImportText as they are in the file, without translated line
    // ends. A file that cannot be opened ends the command before the table is touched.
    std::ifstream in(text.m_strFileName, std::ios::binary);
    if (!in) {
        (void)MessageBox(Format("不能打开文件:%s", text.m_strFileName.c_str()), {}, MB_OK | MB_ICONWARNING);
        return;
    }
    TextImportOptions options;
    options.kind = text.m_nKind;
    options.separator = text.m_nSeparator;
    options.width = text.m_nWidth;
    options.transposed = text.m_nTransposed;
    options.wholeTable = text.m_nWholeTable;
    ImportText(in, options);
    // The view is bound to the table again before the message, because the message box holds this
    // method up until the user closes it.
    BindTable();
    (void)MessageBox("引入完毕!", {}, MB_OK);
}

void CBaseView::OnExportHtml()
{
    if (!HasCurrentTable())
        return;
    // The filter is a row of label and pattern pairs separated by bars, with a double bar at the
    // end. The table's name is the proposed file name.
    const std::string path = AskExportPath("htm文件(*.htm)|*.htm|All Files (*.*)|*.*||", "htm",
                                           m_pCurrentTable->GetTableName());
    if (path.empty())
        return;
    CWaitCursor wait;
    (void)WriteTableFile(path, TableHtmlBytes(*m_pCurrentTable));
}

void CBaseView::OnExportRtf()
{
    if (!HasCurrentTable())
        return;
    const std::string path = AskExportPath("rtf文件(*.rtf)|*.rtf|All Files (*.*)|*.*||", "rtf",
                                           m_pCurrentTable->GetTableName());
    if (path.empty())
        return;
    CWaitCursor wait;
    (void)WriteTableFile(path, TableRtfBytes(*m_pCurrentTable));
}

void CBaseView::OnImportExcel()
{
    if (!HasCurrentTable())
        return;
    // OpenExcelFile fills this with plain pointers, which this method has to delete; the
    // unique_ptr list below takes them over.
    std::vector<CTable*> read;
    Report::CTableBrackmere brackmere;
    (void)brackmere.OpenExcelFile(read, nullptr, m_pCurrentTable->GetStyleManager());
    // The sheets' tables go on every path, also when the copy throws.
    std::vector<std::unique_ptr<CTable>> sheets;
    for (CTable* table : read)
        sheets.emplace_back(table);
    // When no sheet was read, the current table is left as it was.
    if (sheets.empty())
        return;
    // Only the first sheet is prepared and copied into the current table; further sheets are read
    // and then released with the list.
    sheets.front()->CreateRefTable();
    {
        // The inner block ends the scope right after the copy, so the import flag is back at 0
        // before the view repaints.
        LkxImportScope lkx(*m_pCurrentTable);
        (void)Report::CTableBrackmere::CopyTable(m_pCurrentTable, sheets.front().get());
    }
    RepaintView();
}

}  // namespace Quarne

/*
 * Exports tables to an .xlsx workbook and imports sheets as new tables, putting the file dialog,
 * progress window and messages around calls into the Xlsx code. Both save methods end in
 * SaveTables, which fills a temporary file through SaveAsExcelFile and commits it last;
 * OpenExcelFile reads the whole workbook and then runs TableFromWorksheet sheet by sheet.
 * CopyTable is a separate step that moves values between two tables. The export and import options
 * hold opposite unit conversions, so a change to one side needs its counterpart changed.
 */
#include "report/ui/TableBrackmere.h"

#include <cmath>
#include <memory>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/SheetTable.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookFile.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/ui/DesktopOpen.h"
#include "report/ui/ProgressDlg.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace Report {

namespace {

// Characters per point of a column width and points per character; single
// precision, as the widths always were computed.
constexpr float kCharsPerPoint = 0.162f;
constexpr float kPointsPerChar = 6.17275f;

const char* const kExportFilter = "电子表格文件(*.xlsx)|*.xlsx|所有文件 (*.*)|*.*||";
const char* const kImportFilter = "电子表格文件(*.xlsx)|*.xlsx||";

// The core's progress over the client's progress window.
class DialogProgress : public Xlsx::ExchangeProgress {
public:
    // The dialog is borrowed and may be null; then status and steps are dropped and CheckCancel
    // reports no cancel.
    explicit DialogProgress(CProgressDlg* dialog) : m_dialog(dialog) {}
    void SetStatus(const std::string& text) override
    {
        if (m_dialog)
            m_dialog->SetStatus(text.c_str());
    }
    void Step() override
    {
        if (m_dialog)
            (void)m_dialog->StepIt();
    }
    bool CheckCancel() override { return m_dialog && m_dialog->CheckCancelButton() != 0; }

private:
    CProgressDlg* m_dialog;
};

std::string RowStatus(int row)
{
    // Rows count from 0 in the table and from 1 in the text, so row 0 shows as 1.
    return Format("正在导入第 %d 行...", row + 1);
}

Xlsx::ExportOptions ClientExportOptions()
{
    Xlsx::ExportOptions options;
    // Table sizes are in fifths of a point. A column of 400 gives 80 points, 80 x 0.162 = 12.96,
    // and is cut to 12 characters.
    options.rowPoints = [](const CTable& table, int row) { return static_cast<double>(table.GetRowHeight(row, 0) / 5); };
    options.columnChars = [](const CTable& table, int column) {
        return static_cast<double>(std::trunc(static_cast<float>(table.GetColWidth(column, 0) / 5) * kCharsPerPoint));
    };
    options.rowStatus = [](const CTable&, int row) { return RowStatus(row); };
    return options;
}

// Stores one value as an import does: into stored, effective cells only,
// and into a dictionary cell only a code its dictionary holds.
void StoreValue(CTable* target, int row, int column, const std::string& text)
{
    const CCell* cell = target->GetCellPtr(row, column);
    if (!cell || !cell->IsStore() || !cell->IsEffective())
        return;
    // Only input type 2 with a dictionary name is checked; a code without an item name is dropped
    // and the cell keeps what it had.
    if (cell->GetInputType() == 2 && !cell->GetDictName().empty()) {
        ZelkorTable::DictionFactory* factory = target->GetDictionFactory();
        ZelkorTable::Diction* diction = factory ? factory->GetDictionByID(cell->GetDictName().c_str()) : nullptr;
        // A dictionary the factory does not hold checks nothing.
        if (diction && diction->GetItemName(text.c_str()).empty())
            return;
    }
    (void)target->SetCellValue(row, column, text.c_str());
}

void CopyRow(CTable* target, int targetRow, CTable* source, int sourceRow)
{
    const int columns = std::min(target->GetColumnCount(), source->GetColumnCount());
    for (int column = 0; column < columns; ++column)
        StoreValue(target, targetRow, column, source->GetCell(sourceRow, column).GetText());
}

// Digits and points only (at least one character).
bool IsSerialText(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '.')
            return false;
    return true;
}

}  // namespace

CTableBrackmere::~CTableBrackmere() = default;

void CTableBrackmere::SaveOneTableAsExcelFile(CTable* table)
{
    if (table == nullptr)
        return;
    std::vector<CTable*> tables{table};
    SaveTables(tables);
}

void CTableBrackmere::SaveMutilTableAsExcelFile(std::vector<CTable*>& tables)
{
    if (tables.empty())
        return;
    SaveTables(tables);
}

void CTableBrackmere::SaveTables(std::vector<CTable*>& tables)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xlsx";
    request.filter = kExportFilter;
    std::string path;
    if (!GetFileName(request, path))
        return;
    // Asked before the temporary file is begun, so a busy target costs no export work.
    if (Xlsx::IsFileInUse(path)) {
        MessageBox("要覆盖的文件当前正在被使用，不能导出该文件！\n\n请将该文件关闭后再试");
        return;
    }
    Xlsx::WorkbookFile file(path);
    std::string error;
    if (!file.Begin(error)) {
        MessageBox("保存文件失败");
        return;
    }

    // Counted in 64 bits because rows times columns over several tables can pass the int range;
    // SetRange gets the sum capped at the largest int.
    long long total = 0;
    for (CTable* table : tables)
        if (table)
            total += static_cast<long long>(table->GetRowCount()) * table->GetColumnCount();
    auto progress = std::make_unique<CProgressDlg>();
    progress->Create(nullptr);
    progress->SetWindowText("正在另存为Excel文件...");
    progress->SetRange(0, static_cast<int>(std::min<long long>(total, 0x7FFFFFFF)));
    progress->SetStep(1);

    bool cancelled = false;
    {
        // The inner block ends the writer's life before Commit puts the temporary file in the
        // target's place.
        Xlsx::WorkbookWriter workbook(file.TempPath());
        for (CTable* table : tables) {
            if (table && SaveAsExcelFile(table, workbook, progress.get()))
                cancelled = true;  // the cancel is consumed; the other tables are still written
            if (workbook.Failed() || !workbook.IsOpen())
                break;
        }
        // Tested again because the loop may have left on a failure; the progress window is taken
        // down before the message is shown, here and below.
        if (workbook.Failed() || !workbook.IsOpen()) {
            progress->DestroyWindow();
            MessageBox("导出文件失败");
            return;
        }
        if (!workbook.Close(error)) {
            progress->DestroyWindow();
            MessageBox("保存文件失败");
            return;
        }
    }
    progress->DestroyWindow();
    if (cancelled)
        return;  // the temporary file goes, the old target stays
    if (!file.Commit(error)) {
        MessageBox("保存文件失败");
        return;
    }
    // Offered only where the desktop has a program for workbooks.
    if (HasDesktopProgram(path) &&
        MessageBox("导出Excel文件完毕!是否用Microsoft Excel打开该文件", {}, MB_YESNO | MB_ICONQUESTION) == IDYES)
        (void)OpenWithDesktop(path);
}

int CTableBrackmere::SaveAsExcelFile(CTable* table, Xlsx::WorkbookWriter& workbook, CProgressDlg* progress)
{
    // Here 1 means cancelled, while TableFromWorksheet returns 1 for a complete sheet; callers
    // must not treat the two alike.
    DialogProgress adapter(progress);
    return workbook.WriteTable(*table, ClientExportOptions(), adapter) ? 1 : 0;
}

int CTableBrackmere::ExportTableHead(Xlsx::WorkbookWriter&, CTable*)
{
    return 0;
}

std::string CTableBrackmere::GetExcelCellName(int index, CTable* table, int rowOffset)
{
    // At least 1, so a table without columns does not divide by zero. With 3 columns and rowOffset
    // 2, index 5 is column 2 of row 1 and gives "C4".
    const int columns = std::max(1, table->GetColumnCount());
    return Format("%s%d", Xlsx::ColumnLetters(index % columns).c_str(), index / columns + rowOffset + 1);
}

void CTableBrackmere::ScaleSingle_Excel(float value, float& out, int sameUnit, int direction)
{
    out = sameUnit ? value : value * (direction ? kCharsPerPoint : kPointsPerChar);
}

int CTableBrackmere::OpenExcelFile(std::vector<CTable*>& tables, const char* fileName,
                                   ZelkorTable::StyleManager* manager)
{
    std::string path = fileName ? fileName : "";
    if (path.empty()) {
        FileDialogRequest request;
        request.filter = kImportFilter;
        if (!GetFileName(request, path))
            return 0;
    }
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole path is shown.
    const std::string title = Format("正在读取Excel文件:%s", path.substr(path.rfind('/') + 1).c_str());
    CWaitCursor wait;
    auto fail = [&path](const std::string& reason) {
        MessageBox(Format("读取Excel文件%s失败!\n%s", path.c_str(), reason.c_str()), {}, MB_ICONERROR);
        return 0;
    };
    Xlsx::Workbook workbook;
    std::string error;
    if (!Xlsx::ReadWorkbook(path, workbook, error))
        return fail(error);

    long long total = 0;
    for (const Xlsx::Sheet& sheet : workbook.sheets)
        total += static_cast<long long>(sheet.rows) * sheet.columns;
    CProgressDlg progress;
    progress.Create(nullptr);
    progress.SetWindowText(title.c_str());
    progress.SetRange(0, static_cast<int>(std::min<long long>(total, 0x7FFFFFFF)));
    progress.SetStep(1);
    // Dropped tables go at the end: the last table over a manager that
    // nobody else holds frees it, and the next sheet still needs it.
    std::vector<std::unique_ptr<CTable>> dropped;
    for (const Xlsx::Sheet& sheet : workbook.sheets) {
        if (!sheet.error.empty()) {
            progress.DestroyWindow();
            return fail(sheet.error);
        }
        // The unique_ptr holds the table until it is complete; release then hands it to the
        // caller's list, and the caller has to free it.
        auto table = std::make_unique<CTable>(manager, "A", "");
        if (TableFromWorksheet(table.get(), workbook, sheet, &progress, 0))
            tables.push_back(table.release());
        else
            dropped.push_back(std::move(table));
    }
    progress.DestroyWindow();
    return 1;
}

int CTableBrackmere::TableFromWorksheet(CTable* table, const Xlsx::Workbook& workbook, const Xlsx::Sheet& sheet,
                                        CProgressDlg* progress, int)
{
    Xlsx::ImportOptions options;
    // The inverse of the export units: 15 points become 75, and 12 characters become 12 x 5 x
    // 6.17275 = 370.365, cut to 370.
    options.rowHeight = [](double points) { return static_cast<int>(std::trunc(points * 5.0)); };
    options.columnWidth = [](double chars) { return static_cast<int>(std::trunc(chars * 5.0 * kPointsPerChar)); };
    options.rowStatus = RowStatus;
    DialogProgress adapter(progress);
    return Xlsx::TableFromSheet(*table, workbook, sheet, options, adapter) ? 1 : 0;
}

int CTableBrackmere::CopyTable(CTable* target, CTable* source)
{
    target->CreateRefTable();
    source->CreateRefTable();
    if (!target->IsFloatTable()) {
        const int rows = std::min(target->GetRowCount(), source->GetRowCount());
        for (int row = 0; row < rows; ++row)
            CopyRow(target, row, source, row);
        return 1;
    }
    // Float rows: each template row, from the bottom up, takes the detail
    // lines of the source that stand above the source position, counted
    // up to a "0" line.
    int position = source->GetRowCount() - 1;
    // Going bottom up keeps the numbers of the template rows still to come valid, since rows
    // inserted at this one only move what lies below. position carries on from one template row to
    // the next, so no source line is counted twice.
    for (int row = target->GetRowCount() - 1; row >= 0; --row) {
        if (!target->IsFloatTemplRow(row))
            continue;
        int count = 0, topmost = position;
        while (position >= 0) {
            const std::string text = source->GetCell(position, 0).GetText();
            topmost = position--;
            if (text == "0")
                break;
            // Other text, such as a total line, restarts the count. Reading upwards "3", "2", "1",
            // "0" from rows 8 to 5 gives count 3 and topmost 5.
            count = IsSerialText(text) ? count + 1 : 0;
        }
        if (count <= 0)
            continue;
        (void)target->InsertFloatRow(row, count, 1);
        // Copies count + 1 lines: in that case row 5 goes to the template row and rows 6 to 8 to
        // the three inserted ones. The bound matters when no "0" line was found: topmost is then 0
        // and count can equal the source's row count.
        for (int i = 0; i <= count && topmost + i < source->GetRowCount(); ++i)
            CopyRow(target, row + i, source, topmost + i);
    }
    return 1;
}

}  // namespace Report

#include "asset/commonlib/grid/TableBrackmere.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/grid/DesktopOpen.h"
#include "asset/commonlib/grid/ShownCellText.h"
#include "common/xlsx/SheetNames.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookFile.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/text/Format.h"
#include "platform/ui/qt/DesktopProgram.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace Tessilon {

namespace {

// The screen the sizes were measured on: 96 dots per inch, so that a file
// does not depend on the display it was made on.
constexpr double kScreenDpi = 96.0;
// The most rows and columns a sheet holds.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// The core's progress over the asset progress window. The window hears of
// the cells only every kBatch checks for Cancel: setting its status label,
// moving its bar and asking for its button cost far more than writing a
// cell, and nobody sees the difference between two of its event dispatches
// (a screen frame apart; it dispatches only when asked). What it shows when
// it dispatches is up to date, since the status and the steps go to it
// right before it is asked; the bar moves as its own StepIt moves it, which
// paints it at the next dispatch rather than at once.
class AssetExchangeProgress : public Xlsx::ExchangeProgress {
public:
    explicit AssetExchangeProgress(CProgressDlg* dialog) : m_dialog(dialog) {}
    ~AssetExchangeProgress() override { Flush(); }
    AssetExchangeProgress(const AssetExchangeProgress&) = delete;
    AssetExchangeProgress& operator=(const AssetExchangeProgress&) = delete;

    void SetStatus(const std::string& text) override
    {
        m_status = text;
        m_statusPending = true;
    }
    void Step() override { ++m_steps; }
    bool CheckCancel() override
    {
        if (m_checks++ % kBatch != 0)
            return false;
        Flush();
        return m_dialog && m_dialog->CheckCancelButton() != 0;
    }

private:
    static constexpr int kBatch = 256;

    void Flush()
    {
        if (!m_dialog)
            return;
        if (m_statusPending)
            m_dialog->SetStatus(m_status.c_str());
        m_statusPending = false;
        if (m_steps > 0) {
            const int step = m_dialog->SetStep(m_steps);
            (void)m_dialog->StepIt();
            (void)m_dialog->SetStep(step);
        }
        m_steps = 0;
    }

    CProgressDlg* m_dialog;
    std::string m_status;
    bool m_statusPending = false;
    int m_steps = 0;
    long long m_checks = 0;
};

Xlsx::ExportOptions AssetExportOptions(IUnit* units)
{
    Xlsx::ExportOptions options;
    options.rowPoints = [](const CTable& table, int row) {
        return std::trunc((table.GetRowHeight(row, 0) / 5) * 1.023 * 72.0 / kScreenDpi);
    };
    options.columnChars = [](const CTable& table, int column) {
        return std::trunc((table.GetColWidth(column, 0) / 5) * 0.162 * 72.0 / kScreenDpi);
    };
    options.rowStatus = [](const CTable& table, int row) {
        return Format("正在从\"%s\"导出第 %d 行数据...", table.GetTableName().c_str(), row + 1);
    };
    options.cellText = [units](const CTable& table, int row, int column) {
        return ShownCellText(table, row, column, units);
    };
    options.skipRow = [](const CTable& table, int row) { return table.IsRowHidden(row); };
    options.skipColumn = [](const CTable& table, int column) { return table.IsColHidden(column); };
    return options;
}

// A file no one may write to: without write permission for anybody, or
// not writable for this process.
bool IsReadOnlyFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool FitsSheet(const CTable* table)
{
    return table == nullptr || (table->GetRowCount() <= kSheetRows && table->GetColumnCount() <= kSheetColumns);
}

}  // namespace

CTableBrackmere::~CTableBrackmere() = default;

void CTableBrackmere::SaveTablesAsExcelFile(std::vector<CTable*>& tables, const std::string& path)
{
    if (tables.empty())
        return;
    long long total = 0;
    for (const CTable* table : tables)
        if (table)
            total += static_cast<long long>(table->GetRowCount()) * table->GetColumnCount();

    if (IsReadOnlyFile(path)) {
        MessageBox("文件只读，无法保存", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (Xlsx::IsFileInUse(path)) {
        MessageBox("要覆盖的文件当前正在被使用，不能导出该文件！\n\n请将该文件关闭后再试", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // A table larger than a sheet would only fail after all its rows.
    if (!std::all_of(tables.begin(), tables.end(), FitsSheet)) {
        MessageBox("导出文件失败", {}, MB_OK | MB_ICONERROR);
        return;
    }
    Xlsx::WorkbookFile file(path);
    std::string error;
    if (!file.Begin(error)) {
        MessageBox("保存文件失败", {}, MB_OK | MB_ICONERROR);
        return;
    }

    auto progress = std::make_unique<CProgressDlg>();
    progress->Create(nullptr);
    progress->SetWindowText("正在另存为Excel文件...");
    progress->SetRange(0, static_cast<int>(std::min<long long>(total, 0x7FFFFFFF)));
    progress->SetStep(1);

    bool cancelled = false;
    {
        Xlsx::WorkbookWriter workbook(file.TempPath());
        for (CTable* table : tables) {
            // A cancel stops only its table: the others are still written.
            if (table && SaveAsExcelFile(table, workbook, progress.get()))
                cancelled = true;
            if (workbook.Failed() || !workbook.IsOpen())
                break;
        }
        if (workbook.Failed() || !workbook.IsOpen()) {
            progress->DestroyWindow();
            MessageBox("导出文件失败", {}, MB_OK | MB_ICONERROR);
            return;
        }
        if (!workbook.Close(error)) {
            progress->DestroyWindow();
            MessageBox("保存文件失败", {}, MB_OK | MB_ICONERROR);
            return;
        }
    }
    progress->DestroyWindow();
    if (cancelled)
        return;  // the temporary file goes, the old target stays
    if (!file.Commit(error)) {
        MessageBox("保存文件失败", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Offered only where the desktop has a program for workbooks, as the
    // client offers it: elsewhere 是 would open nothing.
    if (HasDesktopProgram(path) &&
        MessageBox("导出Excel文件完毕!是否用Microsoft Excel打开该文件", {}, MB_YESNO | MB_ICONQUESTION) == IDYES)
        (void)OpenWithDesktop(path);
}

int CTableBrackmere::SaveAsExcelFile(CTable* table, Xlsx::WorkbookWriter& workbook, CProgressDlg* progress)
{
    AssetExchangeProgress adapter(progress);
    return workbook.WriteTable(*table, AssetExportOptions(m_pUnits), adapter) ? 1 : 0;
}

std::string CTableBrackmere::GetExcelCellName(int index, CTable* table, int rowOffset)
{
    const int columns = std::max(1, table->GetColumnCount());
    return Format("%s%d", Xlsx::ColumnLetters(index % columns).c_str(), index / columns + rowOffset + 1);
}

}  // namespace Tessilon

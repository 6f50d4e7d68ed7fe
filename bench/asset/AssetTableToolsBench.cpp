// The asset table tools against what they stand on. A 10,000 x 12 table
// with texts and numbers of 2 decimals saved as .xlsx through TableToSave
// (progress window, temporary file, the rename, the open question answered
// no) against the exchange core writing the same sheet (texts, row heights,
// column widths) straight into a workbook; and a find down a 10,000 x 10 table (100,000 cells) in which
// nothing matches, against a bare u32regex_search loop over the same
// display texts with the same expression. Each iteration times both of a
// pair in turn, which goes first alternating; the counters give the median
// ratio of the process's CPU time and its spread. Run
// build/bin/asset_tabletools_bench (offscreen).

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <boost/regex/icu.hpp>
#include <unistd.h>

#include "asset/commonlib/grid/FindInTable.h"
#include "asset/commonlib/grid/TableToSave.h"
#include "bench/BenchStats.h"
#include "bench/SheetCells.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

std::string ToolsFolder()
{
    static const BenchStats::ScratchFolder folder(BenchStats::ScratchFolder::InTemp("asset-tools-bench"));
    return folder.String();
}

CTable* MakeToolsTable(int rows, int columns)
{
    auto* t = new CTable(new ZelkorTable::StyleManager, "T1", "设备");
    t->OnNewTable(rows, columns, false);
    t->CreateRefTable();
    for (int column = 1; column < columns; column += 2) {
        Properties bag;
        bag.SetString(Keys::PROP_dataType, "numeric");
        bag.SetString(Keys::PROP_floatCount, "2");
        t->Execute(new ZelkorTable::CommandCellsProperty(t, CRect(column, 0, column, rows - 1), bag, nullptr));
    }
    t->ClearCommandQueue();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            t->GetCell(row, column)
                .SetText(column % 2 ? std::to_string(row * 7 + column) + ".50" : "设备" + std::to_string(row));
    return t;
}

CTable& ExportTable()
{
    static CTable* table = MakeToolsTable(10000, 12);
    return *table;
}

CTable& FindTable()
{
    static CTable* table = MakeToolsTable(10000, 10);
    return *table;
}

BenchStats::Times SaveThroughTableToSave(const std::string& path)
{
    std::filesystem::remove(path);  // so that no old file goes to the trash
    RecordingMessageSink answers;
    answers.Answer(IDNO);
    std::vector<CTable*> tables{&ExportTable()};
    const BenchStats::Times t0 = BenchStats::Now();
    Tessilon::TableToSave saver;
    (void)saver.SaveExcel(path, tables);
    return BenchStats::Now() - t0;
}

// The same sheet as the asset line writes it: display texts, row heights
// and column widths at 96 dots per inch.
Xlsx::ExportOptions SameSheet()
{
    Xlsx::ExportOptions options;
    options.rowPoints = [](const CTable& table, int row) {
        return std::trunc((table.GetRowHeight(row, 0) / 5) * 1.023 * 72.0 / 96.0);
    };
    options.columnChars = [](const CTable& table, int column) {
        return std::trunc((table.GetColWidth(column, 0) / 5) * 0.162 * 72.0 / 96.0);
    };
    options.cellText = [](const CTable& table, int row, int column) { return table.GetCellDisplayValue(row, column); };
    return options;
}

BenchStats::Times SaveThroughCore(const std::string& path)
{
    const BenchStats::Times t0 = BenchStats::Now();
    Xlsx::WorkbookWriter writer(path);
    Xlsx::NoProgress none;
    writer.WriteTable(ExportTable(), SameSheet(), none);
    std::string error;
    (void)writer.Close(error);
    return BenchStats::Now() - t0;
}

const char kNoMatch[] = "检验科";
// The cells the last bare loop matched.
int g_bareFound = -1;

BenchStats::Times FindThroughTool()
{
    CTable& table = FindTable();
    RecordingMessageSink answers;
    table.m_FocusCell = CPoint(0, 0);
    const BenchStats::Times t0 = BenchStats::Now();
    Tessilon::FindInTable find(nullptr, &table);
    Tessilon::FindDialogNotice notice;
    notice.flags = Tessilon::FindDialogNotice::FR_FINDNEXT | Tessilon::FindDialogNotice::FR_DOWN;
    notice.text = kNoMatch;
    benchmark::DoNotOptimize(find.OnFindDialogMessage(0, reinterpret_cast<long>(&notice)));
    return BenchStats::Now() - t0;
}

BenchStats::Times FindThroughBareLoop()
{
    CTable& table = FindTable();
    const BenchStats::Times t0 = BenchStats::Now();
    const boost::u32regex pattern = boost::make_u32regex(
        std::string(kNoMatch), boost::regex_constants::icase | boost::regex_constants::no_char_classes |
                                   boost::regex_constants::no_intervals | boost::regbase::no_bk_refs |
                                   boost::regex_constants::no_escape_in_lists | boost::regbase::no_perl_ex);
    g_bareFound = 0;
    int& found = g_bareFound;
    for (int row = 0; row < table.GetRowCount(); ++row)
        for (int column = 0; column < table.GetColumnCount(); ++column) {
            const std::string value = table.GetCellDisplayValue(row, column);
            if (boost::u32regex_search(value, pattern))
                ++found;
        }
    benchmark::DoNotOptimize(found);
    return BenchStats::Now() - t0;
}

// Both saves must hold the same cells; the find and the loop, no match.
void CheckResults()
{
    const std::string ours = ToolsFolder() + "/check-ours.xlsx", core = ToolsFolder() + "/check-core.xlsx";
    (void)SaveThroughTableToSave(ours);
    (void)SaveThroughCore(core);
    const std::string cells = SheetCells("asset_tabletools_bench", ours);
    BenchStats::CheckSame("asset_tabletools_bench", "the saved cells", cells, SheetCells("asset_tabletools_bench", core));
    if (cells.empty())
        BenchStats::Stop("asset_tabletools_bench", "the saved sheet is empty");
    CTable& table = FindTable();
    (void)FindThroughTool();
    const CPoint focus = table.m_FocusCell;
    (void)FindThroughBareLoop();
    BenchStats::CheckSame("asset_tabletools_bench", "the matches of the bare loop", g_bareFound, 0);
    BenchStats::CheckSame("asset_tabletools_bench", "the focus row after a find without a match", focus.y, 0);
    BenchStats::CheckSame("asset_tabletools_bench", "the focus column after a find without a match", focus.x, 0);
}

template <typename Ours, typename Reference>
void Interleaved(benchmark::State& state, Ours ours, Reference reference, const char* label, const char* target)
{
    BenchStats::Pairs pairs;
    int turn = 0;
    for (auto _ : state) {
        BenchStats::Times a, b;
        if (turn++ % 2 == 0) {
            a = ours();
            b = reference();
        } else {
            b = reference();
            a = ours();
        }
        pairs.Add(a, b);
    }
    pairs.SetCounters(state);
    pairs.Print(label, target);
}

void BM_TableToSaveXlsxRatio(benchmark::State& state)
{
    const std::string ours = ToolsFolder() + "/ours.xlsx", core = ToolsFolder() + "/core.xlsx";
    Interleaved(
        state, [&] { return SaveThroughTableToSave(ours); }, [&] { return SaveThroughCore(core); },
        "TableToSave .xlsx vs the workbook core", "1.2x");
}
BENCHMARK(BM_TableToSaveXlsxRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

void BM_FindNoMatchRatio(benchmark::State& state)
{
    Interleaved(state, FindThroughTool, FindThroughBareLoop, "Find without a match vs u32regex_search loop", "1.5x");
}
BENCHMARK(BM_FindNoMatchRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CheckResults();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The table's clipboard on a selection of 10,000 rows of 20 cells.
//
// EditCopy (merge check, fields, text, RTF and the one-table book, placed
// on the in-process clipboard) against the book writer alone writing the
// range as a one-table book that was built beforehand (target: at most 2).
// EditPaste of the copy's tab text at the top-left cell against one macro
// of the same set-value commands built and executed directly (target: at
// most 1.5). The undo queue is emptied outside the timing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "platform/text/Format.h"
#include "platform/ui/Clipboard.h"
#include "table/ClipboardFormats.h"
#include "table/CommandMacro.h"
#include "table/CommandSetCellValue.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

constexpr int kClipBenchRows = 10000;
constexpr int kClipBenchCols = 20;

std::string ClipBenchValue(int row, int col)
{
    if (col % 5 == 4)
        return Format("项目%d", row);
    return Format("%d.%02d", row * 31 + col, col);
}

CTable& ClipBenchTable()
{
    static CTable* table = [] {
        auto* t = new CTable(new ZelkorTable::StyleManager(), "T1", "表一");
        t->OnNewTable(kClipBenchRows, kClipBenchCols, 0, 0);
        for (int r = 0; r < kClipBenchRows; ++r)
            for (int c = 0; c < kClipBenchCols; ++c)
                t->GetCell(r, c).SetText(ClipBenchValue(r, c));
        t->m_SelectedRange = CRect(0, 0, kClipBenchCols - 1, kClipBenchRows - 1);
        return t;
    }();
    return *table;
}

// The one-table book of the range, as the copy builds it.
CTable& ClipBenchBookTable()
{
    static CTable* table = [] {
        CTable& source = ClipBenchTable();
        auto* t = new CTable(source.GetStyleManager(), "A", "");
        t->OnNewTable(kClipBenchRows, kClipBenchCols, false);
        for (int r = 0; r < kClipBenchRows; ++r)
            for (int c = 0; c < kClipBenchCols; ++c)
                CopyCellWithStyle(t->GetCell(r, c), source.GetStyleManager(), source.GetCell(r, c),
                                  source.GetStyleManager());
        return t;
    }();
    return *table;
}

// Pasted values differ from the table's, so every command changes a cell.
std::string ClipBenchPasteValue(int row, int col)
{
    return Format("%d", row * kClipBenchCols + col);
}

const std::string& ClipBenchPasteText()
{
    static const std::string text = [] {
        std::string t;
        for (int r = 0; r < kClipBenchRows; ++r) {
            for (int c = 0; c < kClipBenchCols; ++c)
                t += (c ? "\t" : "") + ClipBenchPasteValue(r, c);
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

void ClipBenchUndoAll(benchmark::State& state, CTable& table)
{
    state.PauseTiming();
    while (table.CanUndo())
        table.Undo();
    table.ClearCommandQueue();
    state.ResumeTiming();
}

void EditCopy(benchmark::State& state)
{
    CTable& table = ClipBenchTable();
    for (auto _ : state) {
        if (!table.EditCopy())
            state.SkipWithError("EditCopy failed");
    }
}
BENCHMARK(EditCopy)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BookWriter(benchmark::State& state)
{
    CTable& book = ClipBenchBookTable();
    for (auto _ : state) {
        nsXMLZelkorBook::XMLZelkorBook writer;
        writer.Init({&book}, nullptr, nullptr, nullptr);
        std::ostringstream out;
        if (!writer.WriteXML(&out))
            state.SkipWithError("WriteXML failed");
        // Taken out of the stream as the copy takes it, without a copy.
        const std::string book = std::move(out).str();
        benchmark::DoNotOptimize(book.size());
    }
}
BENCHMARK(BookWriter)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void EditPaste(benchmark::State& state)
{
    CTable& table = ClipBenchTable();
    Clipboard& clipboard = GetClipboard();
    clipboard.Open();
    clipboard.Empty();
    clipboard.SetData(ZelkorTable::CLIPBOARD_FORMAT_TEXT, ClipBenchPasteText());
    clipboard.Close();
    table.m_FocusCell = CPoint(0, 0);
    for (auto _ : state) {
        table.EditPaste();
        ClipBenchUndoAll(state, table);
    }
}
BENCHMARK(EditPaste)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void DirectMacro(benchmark::State& state)
{
    CTable& table = ClipBenchTable();
    for (auto _ : state) {
        auto* macro = new ZelkorTable::CommandMacro("粘贴");
        for (int r = 0; r < kClipBenchRows; ++r)
            for (int c = 0; c < kClipBenchCols; ++c)
                macro->Add(new ZelkorTable::CommandSetCellValue(&table, r, c, ClipBenchPasteValue(r, c).c_str()));
        table.Execute(macro);
        ClipBenchUndoAll(state, table);
    }
}
BENCHMARK(DirectMacro)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The copy's book holds the cells of the book the writer writes; the paste
// leaves the cells the macro leaves.
void ClipBenchCheck()
{
    CTable& table = ClipBenchTable();
    if (!table.EditCopy())
        BenchStats::Stop("clipboard_bench", "EditCopy failed");
    std::string copied;
    Clipboard& clipboard = GetClipboard();
    clipboard.Open();
    (void)clipboard.GetData(ZelkorTable::CLIPBOARD_FORMAT_TABLE, copied);
    clipboard.Close();
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(copied);
    if (!helper.parse(in) || root->GetTables().size() != 1)
        BenchStats::Stop("clipboard_bench", "the copied book does not read");
    BenchStats::CheckSame("clipboard_bench", "the copied book's cells and the range's", TableTexts(*root->GetTables()[0]),
                          TableTexts(ClipBenchBookTable()));
    for (CTable* t : root->GetTables())
        delete t;

    clipboard.Open();
    clipboard.Empty();
    clipboard.SetData(ZelkorTable::CLIPBOARD_FORMAT_TEXT, ClipBenchPasteText());
    clipboard.Close();
    table.m_FocusCell = CPoint(0, 0);
    table.EditPaste();
    const std::string pasted = TableTexts(table);
    while (table.CanUndo())
        table.Undo();
    auto* macro = new ZelkorTable::CommandMacro("粘贴");
    for (int r = 0; r < kClipBenchRows; ++r)
        for (int c = 0; c < kClipBenchCols; ++c)
            macro->Add(new ZelkorTable::CommandSetCellValue(&table, r, c, ClipBenchPasteValue(r, c).c_str()));
    table.Execute(macro);
    BenchStats::CheckSame("clipboard_bench", "the pasted cells and the macro's", pasted, TableTexts(table));
    while (table.CanUndo())
        table.Undo();
    table.ClearCommandQueue();
}

class ClipBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("EditCopy / BookWriter", "EditCopy", "BookWriter", "at most 2");
        PrintRatio("EditPaste / DirectMacro", "EditPaste", "DirectMacro", "at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Built once, outside every timing.
    ClipBenchTable();
    ClipBenchBookTable();
    ClipBenchPasteText();
    ClipBenchCheck();
    ClipBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

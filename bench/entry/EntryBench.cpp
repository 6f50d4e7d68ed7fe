// Typing into the data-entry view: 1,000 values typed into the figures of
// the demo's balance sheet (one table command each, as the grid's editor
// commits them), which the document's listener answers with the table's
// calculation, against SetCellValue plus CalculateTable on the same cells.
// The data-entry frame is shown, as it is while the user types: its grid
// asks for its repaint as a shown window does.
// Target: at most 1.3 times.
//
// Text import: 10,000 lines imported into the demo's staff list through the
// view's import, against a bare loop of InsertFloatRow and SetCellValue on
// the same rows. Target: at most 1.5 times.
//
// Both pairs run in turn on process CPU time; the counters give the median
// ratio of paired repetitions and its spread.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/InputTableView.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/CommandSetCellValue.h"
#include "table/Table.h"

namespace {

namespace fs = std::filesystem;

struct EntryBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-entry-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    std::unique_ptr<CQuorbinDoc> doc;
    std::unique_ptr<Quarne::CInputChildFrame> frame;

    EntryBenchTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        doc = std::make_unique<CQuorbinDoc>();
        if (!doc->OnOpenTask((dir / "demo.kvt").string()) || doc->EnterDataMode(doc->GetMode()) != 1) {
            std::fprintf(stderr, "the demo task does not open\n");
            std::exit(1);
        }
        frame = std::make_unique<Quarne::CInputChildFrame>(*doc);
        doc->SetCurrentUnitKey("110000");
        doc->UpdateAllViews(nullptr, 1);
        frame->resize(1024, 768);
        frame->show();
        QApplication::processEvents();
    }
    ~EntryBenchTask()
    {
        frame->close();
        frame.reset();
        doc.reset();
    }
    Quarne::CInputTableView& View() { return *frame->GetInputView(); }
};

// The eight figures of T01, cycled, each value differing from the last.
void EntryBenchCell(int i, int& row, int& col, std::string& value)
{
    row = 1 + (i % 4);
    col = 1 + ((i / 4) % 2);
    value = std::to_string(100 + i);
}

void BM_TypeIntoTheBalanceSheet(benchmark::State& state)
{
    EntryBenchTask task;
    CTable* balance = task.doc->FindTable("T01");
    (void)task.frame->SelectTable(balance);
    constexpr int kValues = 1000;
    const auto typed = [&] {
        const BenchStats::Times t0 = BenchStats::Now();
        int row = 0, col = 0;
        std::string value;
        for (int i = 0; i < kValues; ++i) {
            EntryBenchCell(i, row, col, value);
            balance->Execute(new ZelkorTable::CommandSetCellValue(balance, row, col, value.c_str()));
        }
        return BenchStats::Now() - t0;
    };
    const auto direct = [&] {
        const BenchStats::Times t0 = BenchStats::Now();
        int row = 0, col = 0;
        std::string value;
        for (int i = 0; i < kValues; ++i) {
            EntryBenchCell(i, row, col, value);
            (void)balance->SetCellValue(row, col, value.c_str());
            task.doc->CalculateTable("T01");
        }
        return BenchStats::Now() - t0;
    };
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        const BenchStats::Times ours = typed();
        balance->ClearCommandQueue();
        const std::string afterTyping = TableTexts(*balance);
        const BenchStats::Times reference = direct();
        // Both leave the same figures and the same calculated cells.
        BenchStats::CheckSame("entry_bench", "the balance sheet after typing and after SetCellValue", afterTyping,
                              TableTexts(*balance));
        pairs.Add(ours, reference);
    }
    benchmark::DoNotOptimize(balance->GetCellValue(4, 2));
    pairs.SetCounters(state);
}
BENCHMARK(BM_TypeIntoTheBalanceSheet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

// The staff rows below the template go again before each run.
void EntryBenchClearStaff(CTable& staff, int templateRow)
{
    int count = 0;
    while (templateRow + 1 + count < staff.GetRowCount() && staff.IsFloatRow(templateRow + 1 + count))
        ++count;
    if (count > 0)
        (void)staff.DeleteFloatRow(templateRow + 1, count);
}

void BM_ImportStaffText(benchmark::State& state)
{
    EntryBenchTask task;
    CTable* staff = task.doc->FindTable("T03");
    (void)task.frame->SelectTable(staff);
    int templateRow = 0;
    while (!staff->IsFloatTemplRow(templateRow))
        ++templateRow;
    constexpr int kLines = 10000;
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += Format("职工%d,%d,%d\r\n", i, 1 + i % 2, 3000 + i % 997);
    const std::string gbk = Text::Utf8ToGbk(text);
    Quarne::TextImportOptions options;
    options.templateRow = templateRow;
    // The script's listeners stay quiet in both: the switch is off.
    CQuorbinDoc::s_bAutoCalculate = false;
    const auto imported = [&] {
        std::istringstream in(gbk);
        const BenchStats::Times t0 = BenchStats::Now();
        (void)task.View().ImportFloatText(in, options, false);
        return BenchStats::Now() - t0;
    };
    const auto bare = [&] {
        const BenchStats::Times t0 = BenchStats::Now();
        int after = templateRow;
        for (int i = 0; i < kLines; ++i) {
            after = staff->InsertFloatRow(after, 1, 1);
            (void)staff->SetCellValue(after, 0, Format("职工%d", i).c_str());
            (void)staff->SetCellValue(after, 1, std::to_string(1 + i % 2).c_str());
            (void)staff->SetCellValue(after, 2, std::to_string(3000 + i % 997).c_str());
        }
        return BenchStats::Now() - t0;
    };
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        EntryBenchClearStaff(*staff, templateRow);
        const BenchStats::Times ours = imported();
        const std::string afterImport = TableTexts(*staff);
        EntryBenchClearStaff(*staff, templateRow);
        const BenchStats::Times reference = bare();
        BenchStats::CheckSame("entry_bench", "the staff rows imported and inserted", afterImport, TableTexts(*staff));
        pairs.Add(ours, reference);
    }
    CQuorbinDoc::s_bAutoCalculate = true;
    benchmark::DoNotOptimize(staff->GetRowCount());
    pairs.SetCounters(state);
}
BENCHMARK(BM_ImportStaffText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BenchStats::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Cell find: "查找下一个" of dialog 342 over a table of 5,000 rows x 20
// columns whose only match is the last cell, searching down from the first
// cell (the history file written as the dialog does), against a bare loop
// over GetCellValue with the same comparison. Target: at most 1.2 times.
//
// Sort on load: one unit's 10,000 float rows of the demo's staff list
// loaded with the sort by 月工资 that the demo sets, against the same load
// without a sort setting; both then read every row's 月工资 once, as a view
// showing the rows does (the ratio is the cost of the sort).
//
// Each pair runs in turn on process CPU time; the counters give the median
// ratio of paired repetitions and its spread. Run with
// QT_QPA_PLATFORM=offscreen on a machine without a display.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/ToolFindDlg.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

namespace fs = std::filesystem;

fs::path CellFindBenchDir(const char* what)
{
    return BenchStats::ScratchFolder::InTemp(std::string("zk-cellfind-bench-") + what);
}

struct CellFindView : Quarne::IToolFindView {
    CTable* table = nullptr;
    CPoint last;
    CTable* GetFindTable() override { return table; }
    void GoToCell(int row, int col) override { last = CPoint(col, row); }
    void RepaintView() override {}
};

// The comparison of the dialog with whole text and match case off.
bool CellFindMatches(const std::string& value, const std::string& text)
{
    return value.find(text) != std::string::npos || Text::EqualsNoCase(value, text);
}

void BM_FindNextToTheLastCell(benchmark::State& state)
{
    constexpr int kRows = 5000, kCols = 20;
    CTable table(new ZelkorTable::StyleManager(), "T99", "查找");
    table.OnNewTable(kRows, kCols, 0, 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            (void)table.SetCellValue(r, c, Format("第%d行第%d列", r, c).c_str());
    const std::string text = "职工甲";
    (void)table.SetCellValue(kRows - 1, kCols - 1, ("在职" + text).c_str());

    const BenchStats::ScratchFolder scratch(CellFindBenchDir("find"));
    const fs::path& dir = scratch.Path();
    CellFindView view;
    view.table = &table;
    Quarne::CToolFindDlg dialog;
    dialog.m_strHistoryFile = (dir / "Find.txt").string();
    dialog.SetView(&view);
    dialog.Show();
    QDialog* window = dialog.GetSafeHwnd();
    window->findChild<QComboBox*>(QStringLiteral("1271"))->setEditText(QString::fromStdString(text));
    QPushButton* findNext = window->findChild<QPushButton*>(QStringLiteral("1"));

    const auto ours = [&] {
        table.m_FocusCell = CPoint(0, 0);
        const BenchStats::Times t0 = BenchStats::Now();
        findNext->click();
        return BenchStats::Now() - t0;
    };
    CPoint bareFound;
    const auto bare = [&] {
        const BenchStats::Times t0 = BenchStats::Now();
        bool found = false;
        for (int r = 0; r < kRows && !found; ++r)
            for (int c = r == 0 ? 1 : 0; c < kCols; ++c)
                if (CellFindMatches(table.GetCellValue(r, c), text)) {
                    bareFound = CPoint(c, r);
                    found = true;
                    break;
                }
        return BenchStats::Now() - t0;
    };
    BenchStats::Pairs pairs;
    for (auto _ : state)
        pairs.Add(ours(), bare());
    if (view.last != CPoint(kCols - 1, kRows - 1) || bareFound != view.last)
        BenchStats::Stop("cellfind_bench", "the find or the loop did not stop at the last cell");
    dialog.GetSafeHwnd()->hide();
    pairs.SetCounters(state);
}
BENCHMARK(BM_FindNextToTheLastCell)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(20);

// The demo task with 10,000 staff rows for 110000 (and none of the demo's).
struct SortBenchTask {
    BenchStats::ScratchFolder scratch{CellFindBenchDir("sort"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    std::unique_ptr<CQuorbinDoc> doc;

    SortBenchTask()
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
        CTable* staff = doc->FindTable("T03");
        ZelkorTable::TableModel* model = staff->GetTableModel();
        (void)model->Load("110000");
        int templateRow = 0;
        while (!staff->IsFloatTemplRow(templateRow))
            ++templateRow;
        int after = templateRow;
        for (int i = 0; i < 10000; ++i) {
            after = staff->InsertFloatRow(after, 1, 1);
            (void)staff->SetCellValue(after, 0, Format("职工%05d", i).c_str());
            (void)staff->SetCellValue(after, 1, std::to_string(1 + i % 2).c_str());
            // Salaries in no order, with many equal ones.
            (void)staff->SetCellValue(after, 2, std::to_string(3000 + (i * 7919) % 4001).c_str());
        }
    }
    ~SortBenchTask()
    {
        doc.reset();
    }
};

void BM_SortOnLoadOfTenThousandRows(benchmark::State& state)
{
    SortBenchTask task;
    CTable* staff = task.doc->FindTable("T03");
    ZelkorTable::TableModel* model = staff->GetTableModel();
    Properties sorted;
    sorted = *task.doc->GetConfig();
    Properties unsorted = sorted;
    unsorted.SetString("table.T03.sort.float.2.cols", "");
    const auto load = [&](const Properties& settings) {
        model->Clear();
        model->ResetProperties(&settings);
        const BenchStats::Times t0 = BenchStats::Now();
        (void)model->Load("110000");
        std::size_t bytes = 0;
        for (int r = 0; r < staff->GetRowCount(); ++r)
            if (staff->IsFloatRow(r))
                bytes += staff->GetCellValue(r, 2).size();
        benchmark::DoNotOptimize(bytes);
        return BenchStats::Now() - t0;
    };
    const auto salaries = [&] {
        std::vector<double> values;
        for (int r = 0; r < staff->GetRowCount(); ++r)
            if (staff->IsFloatRow(r))
                values.push_back(std::strtod(staff->GetCellValue(r, 2).c_str(), nullptr));
        return values;
    };
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        const BenchStats::Times ours = load(sorted);
        std::vector<double> inOrder = salaries();
        const BenchStats::Times reference = load(unsorted);
        // The same rows both times, the first load's in salary order.
        std::vector<double> loaded = salaries();
        if (loaded.size() < 10000)
            BenchStats::Stop("cellfind_bench", "the rows were not loaded");
        std::sort(loaded.begin(), loaded.end());
        if (!inOrder.empty() && inOrder.front() > inOrder.back())
            std::reverse(inOrder.begin(), inOrder.end());
        if (inOrder != loaded)
            BenchStats::Stop("cellfind_bench", "the sorted load does not hold the rows of the plain load in order");
        pairs.Add(ours, reference);
    }
    pairs.SetCounters(state);
}
BENCHMARK(BM_SortOnLoadOfTenThousandRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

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

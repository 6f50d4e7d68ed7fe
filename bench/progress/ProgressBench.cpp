// 100,000 StepIt on a shown progress window (each one dispatches pending
// events, steps the bar and rewrites the percentage when it changes) against
// 100,000 setValue on a bare, shown QProgressBar. BM_ProgressStepRatio runs
// both in turn in each iteration and reports the median of the per-iteration
// ratios of CPU time and their spread. Run with QT_QPA_PLATFORM=offscreen on a machine
// without a display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>

#include "bench/BenchStats.h"
#include "report/ui/ProgressDlg.h"

namespace {

constexpr int kProgressSteps = 100000;

BenchStats::Times StepDialog(int& end)
{
    Report::CProgressDlg dialog(0);
    (void)dialog.Create(nullptr);
    dialog.SetRange(0, kProgressSteps);
    dialog.SetStep(1);
    dialog.SetPos(0);
    const BenchStats::Times t0 = BenchStats::Now();
    for (int i = 0; i < kProgressSteps; ++i)
        dialog.StepIt();
    const BenchStats::Times spent = BenchStats::Now() - t0;
    end = dialog.OffsetPos(0);
    return spent;
}

BenchStats::Times SetBareBar(int& end)
{
    QProgressBar bar;
    bar.setRange(0, kProgressSteps);
    bar.show();
    const BenchStats::Times t0 = BenchStats::Now();
    for (int i = 1; i <= kProgressSteps; ++i)
        bar.setValue(i);
    const BenchStats::Times spent = BenchStats::Now() - t0;
    end = bar.value();
    return spent;
}

void BM_ProgressStepRatio(benchmark::State& state)
{
    int dialogEnd = 0;
    int barEnd = 0;
    StepDialog(dialogEnd);
    SetBareBar(barEnd);
    BenchStats::Pairs pairs;
    BenchStats::Times dialogTotal;
    BenchStats::Times barTotal;
    for (auto _ : state) {
        const BenchStats::Times dialog = StepDialog(dialogEnd);
        const BenchStats::Times bar = SetBareBar(barEnd);
        // Both must end on the last step.
        BenchStats::CheckSame("progress_bench", "the final positions", dialogEnd, barEnd);
        BenchStats::CheckSame("progress_bench", "the final position and the steps", barEnd, kProgressSteps);
        dialogTotal += dialog;
        barTotal += bar;
        pairs.Add(dialog, bar);
    }
    state.counters["dialog_cpu_ms"] = 1000 * dialogTotal.cpu / state.iterations();
    state.counters["bar_cpu_ms"] = 1000 * barTotal.cpu / state.iterations();
    pairs.SetCounters(state);
}
BENCHMARK(BM_ProgressStepRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

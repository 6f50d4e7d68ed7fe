// 100,000 StepIt on a shown progress window (each one dispatches pending
// events, steps the bar and rewrites the percentage when it changes) against
// 100,000 setValue on a bare, shown QProgressBar. BM_ProgressStepRatio runs
// both in turn in each iteration and reports the median of the per-iteration
// ratios and their spread. Run with QT_QPA_PLATFORM=offscreen on a machine
// without a display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>

#include <algorithm>
#include <chrono>
#include <vector>

#include "report/ui/ProgressDlg.h"

namespace {

constexpr int kProgressSteps = 100000;

double StepDialog()
{
    Report::CProgressDlg dialog(0);
    (void)dialog.Create(nullptr);
    dialog.SetRange(0, kProgressSteps);
    dialog.SetStep(1);
    dialog.SetPos(0);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kProgressSteps; ++i)
        dialog.StepIt();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double SetBareBar()
{
    QProgressBar bar;
    bar.setRange(0, kProgressSteps);
    bar.show();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= kProgressSteps; ++i)
        bar.setValue(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ProgressStepRatio(benchmark::State& state)
{
    StepDialog();
    SetBareBar();
    std::vector<double> ratios;
    double dialogSeconds = 0;
    double barSeconds = 0;
    for (auto _ : state) {
        const double dialog = StepDialog();
        const double bar = SetBareBar();
        dialogSeconds += dialog;
        barSeconds += bar;
        if (bar > 0)
            ratios.push_back(dialog / bar);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["dialog_ms"] = 1000 * dialogSeconds / state.iterations();
    state.counters["bar_ms"] = 1000 * barSeconds / state.iterations();
    if (!ratios.empty()) {
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_spread"] = ratios.back() - ratios.front();
    }
}
BENCHMARK(BM_ProgressStepRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

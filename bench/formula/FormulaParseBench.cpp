// Parsing 20,000 formula lines such as "a12 = b12 + cash_12 * 2 //备注"
// (scanner, parser, name resolution and checks) over a default table of
// 1,000 x 20 stored cells, half of them named, against the scanner alone on
// the same text. BM_FormulaParseRatio runs both in turn in each iteration
// and reports the median of the per-iteration ratios and their spread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FormulaBenchFixture.h"

namespace {

using FormulaBench::FormulaBenchFixture;

FormulaBenchFixture& SharedFormulaBench()
{
    static FormulaBenchFixture fixture;
    return fixture;
}

void BM_FormulaScan(benchmark::State& state)
{
    FormulaBenchFixture& f = SharedFormulaBench();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Scan());
}
BENCHMARK(BM_FormulaScan)->Unit(benchmark::kMillisecond);

void BM_FormulaParse(benchmark::State& state)
{
    FormulaBenchFixture& f = SharedFormulaBench();
    for (auto _ : state) {
        if (!f.Parse()) {
            state.SkipWithError("parse failed");
            return;
        }
    }
}
BENCHMARK(BM_FormulaParse)->Unit(benchmark::kMillisecond);

void BM_FormulaParseRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    FormulaBenchFixture& f = SharedFormulaBench();
    for (int i = 0; i < 2; ++i) {
        f.Parse();
        f.Scan();
    }
    std::vector<double> ratios;
    double parseSeconds = 0;
    double scanSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = f.Parse();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(f.Scan());
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("parse failed");
            return;
        }
        const double parse = std::chrono::duration<double>(t1 - t0).count();
        const double scan = std::chrono::duration<double>(t2 - t1).count();
        parseSeconds += parse;
        scanSeconds += scan;
        if (scan > 0)
            ratios.push_back(parse / scan);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["parse_ms"] = 1000 * parseSeconds / state.iterations();
    state.counters["scan_ms"] = 1000 * scanSeconds / state.iterations();
    if (!ratios.empty()) {
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_max"] = ratios.back();
    }
}
BENCHMARK(BM_FormulaParseRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();

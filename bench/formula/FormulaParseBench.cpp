// Parsing 20,000 formula lines such as "a12 = b12 + cash_12 * 2 //备注"
// (scanner, parser, name resolution and checks) over a default table of
// 1,000 x 20 stored cells, half of them named, against the scanner alone on
// the same text. BM_FormulaParseRatio runs both in turn in each iteration
// and reports the median of the per-iteration ratios of CPU time and their
// spread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include "bench/BenchStats.h"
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
BENCHMARK(BM_FormulaScan)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
BENCHMARK(BM_FormulaParse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FormulaParseRatio(benchmark::State& state)
{
    FormulaBenchFixture& f = SharedFormulaBench();
    f.Check("formula_bench");
    for (int i = 0; i < 2; ++i) {
        f.Parse();
        f.Scan();
    }
    BenchStats::Pairs pairs;
    BenchStats::Times parseTotal;
    BenchStats::Times scanTotal;
    for (auto _ : state) {
        const BenchStats::Times t0 = BenchStats::Now();
        const bool ok = f.Parse();
        const BenchStats::Times t1 = BenchStats::Now();
        benchmark::DoNotOptimize(f.Scan());
        const BenchStats::Times t2 = BenchStats::Now();
        if (!ok) {
            state.SkipWithError("parse failed");
            return;
        }
        pairs.Add(t1 - t0, t2 - t1);
        parseTotal += t1 - t0;
        scanTotal += t2 - t1;
    }
    state.counters["parse_cpu_ms"] = 1000 * parseTotal.cpu / state.iterations();
    state.counters["scan_cpu_ms"] = 1000 * scanTotal.cpu / state.iterations();
    pairs.SetCounters(state);
}
BENCHMARK(BM_FormulaParseRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(15);

} // namespace

BENCHMARK_MAIN();

// Compiling the 20,000-line benchmark text to JavaScript (FormulaCompiler::
// toJavaScript: split, parse, resolve, check and generate) against its parse
// alone (FormulaEngine::parse). BM_FormulaCodeRatio runs both in turn in each
// iteration and reports the median of the per-iteration ratios of CPU time
// and their spread; the target is a ratio of at most 2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include "bench/BenchStats.h"
#include <string>
#include <vector>

#include "FormulaBenchFixture.h"
#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"

namespace {

struct FormulaCodeBenchFixture : FormulaBench::FormulaBenchFixture {
    FormulaCodeBenchFixture() : compiler(true, {table.get()}, &factory, nullptr)
    {
        compiler.getFormulaEngine()->setDefaultTable(table.get());
        engine.init(false, {table.get()}, table.get(), &factory, nullptr);
    }

    std::size_t Compile()
    {
        compiler.toJavaScript(text, declarations, body);
        return body.size();
    }

    Mirelda::DefaultFormulaFunctionFactory factory;
    Mirelda::FormulaCompiler compiler;
    std::string declarations;
    std::string body;
};

FormulaCodeBenchFixture& SharedFormulaCodeBench()
{
    static FormulaCodeBenchFixture fixture;
    return fixture;
}

void BM_FormulaToJavaScript(benchmark::State& state)
{
    FormulaCodeBenchFixture& f = SharedFormulaCodeBench();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Compile());
}
BENCHMARK(BM_FormulaToJavaScript)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FormulaCodeRatio(benchmark::State& state)
{
    FormulaCodeBenchFixture& f = SharedFormulaCodeBench();
    for (int i = 0; i < 2; ++i) {
        f.Compile();
        f.Parse();
    }
    // The compile must find no fault, and the parse a statement a line.
    if (f.body.find("//公式错误") != std::string::npos)
        BenchStats::Stop("formula_code_bench", "the benchmark text does not compile");
    f.Check("formula_code_bench");
    BenchStats::Pairs pairs;
    BenchStats::Times compileTotal;
    BenchStats::Times parseTotal;
    for (auto _ : state) {
        const BenchStats::Times t0 = BenchStats::Now();
        benchmark::DoNotOptimize(f.Compile());
        const BenchStats::Times t1 = BenchStats::Now();
        const bool ok = f.Parse();
        const BenchStats::Times t2 = BenchStats::Now();
        if (!ok) {
            state.SkipWithError("parse failed");
            return;
        }
        pairs.Add(t1 - t0, t2 - t1);
        compileTotal += t1 - t0;
        parseTotal += t2 - t1;
    }
    state.counters["tojavascript_cpu_ms"] = 1000 * compileTotal.cpu / state.iterations();
    state.counters["parse_cpu_ms"] = 1000 * parseTotal.cpu / state.iterations();
    pairs.SetCounters(state);
}
BENCHMARK(BM_FormulaCodeRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(15);

} // namespace

BENCHMARK_MAIN();

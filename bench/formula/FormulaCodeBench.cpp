// Compiling the 20,000-line benchmark text to JavaScript (FormulaCompiler::
// toJavaScript: split, parse, resolve, check and generate) against its parse
// alone (FormulaEngine::parse). BM_FormulaCodeRatio runs both in turn in each
// iteration and reports the median of the per-iteration ratios and their
// spread; the target is a ratio of at most 2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
BENCHMARK(BM_FormulaToJavaScript)->Unit(benchmark::kMillisecond);

void BM_FormulaCodeRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    FormulaCodeBenchFixture& f = SharedFormulaCodeBench();
    for (int i = 0; i < 2; ++i) {
        f.Compile();
        f.Parse();
    }
    if (f.body.find("//公式错误") != std::string::npos) {
        state.SkipWithError("the benchmark text does not compile");
        return;
    }
    std::vector<double> ratios;
    double compileSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(f.Compile());
        const auto t1 = Clock::now();
        const bool ok = f.Parse();
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("parse failed");
            return;
        }
        const double compile = std::chrono::duration<double>(t1 - t0).count();
        const double parse = std::chrono::duration<double>(t2 - t1).count();
        compileSeconds += compile;
        parseSeconds += parse;
        if (parse > 0)
            ratios.push_back(compile / parse);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["tojavascript_ms"] = 1000 * compileSeconds / state.iterations();
    state.counters["parse_ms"] = 1000 * parseSeconds / state.iterations();
    if (!ratios.empty()) {
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_max"] = ratios.back();
    }
}
BENCHMARK(BM_FormulaCodeRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();

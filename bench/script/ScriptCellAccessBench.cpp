// Cell access from a script over a 1000 x 100 table of numeric cells, one
// access kind per benchmark, against the C++ loop over CTable that does the
// same to the same cells (target: the write at most 2x its loop; the reads
// are reported, their floor being the engine's proxy accesses):
//
//   RowRead    s += row[c], with row = t.cells[r] taken once per row;
//   RowWrite   row[c] = r + c / 4 + k, k new every run, so that every write
//              changes the cell (the loop formats and writes new values too);
//   CellsRead  s += t.cells[r][c].
//
// Every benchmark checks that the cells hold what the script and the loop
// computed, and fails when they do not.
//
// Counters: cpu_ns (with cpu_min_ns, cpu_max_ns) is the script's process
// CPU time per access, ref_ns the reference's, ratio the median of the
// per-round ratios with ratio_min and ratio_max.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "ScriptBenchSupport.h"
#include "script/ScriptValue.h"
#include "table/StyleManager.h"

namespace {

constexpr int kAccessRows = 1000;
constexpr int kAccessCols = 100;
constexpr long kAccesses = static_cast<long>(kAccessRows) * kAccessCols;

// Logical row r and column c are physical r - 1 and c - 1; every cell holds
// r + c / 4 as "%f" text.
std::unique_ptr<CTable> MakeAccessTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager, "T", "基准表");
    table->OnNewTable(kAccessRows, kAccessCols, 0, 0);
    for (int r = 0; r < kAccessRows; ++r)
        for (int c = 0; c < kAccessCols; ++c)
            ScriptBench::WriteNumber(*table, r, c, (r + 1) + (c + 1) / 4.0);
    return table;
}

double ReferenceSum(const CTable& table)
{
    double sum = 0;
    for (int r = 0; r < kAccessRows; ++r)
        for (int c = 0; c < kAccessCols; ++c)
            sum += ScriptBench::ReadNumber(table, r, c);
    return sum;
}

// Runs a reading script and checks that it saw what the reference sees.
void CheckSum(benchmark::State& state, ScriptBench::Engine& engine, CompiledScript* script, double expected)
{
    CScriptValue value;
    if (!engine.engine.Execute(script, &value) || std::fabs(value.GetNumber() - expected) > 1e-6)
        state.SkipWithError("the script and the reference disagree");
}

// Sums every cell through `read`, after `perRow` at the start of each row.
void RunReads(benchmark::State& state, const std::string& perRow, const std::string& read)
{
    auto table = MakeAccessTable();
    ScriptBench::Engine engine(*table);
    CompiledScript* script = engine.Compile("var s = 0;\n"
                                            "for (var r = 1; r <= 1000; r++) {\n" +
                                            perRow +
                                            "  for (var c = 1; c <= 100; c++)\n"
                                            "    s += " + read + ";\n"
                                            "}\n"
                                            "s;\n");
    double referenceSum = 0;
    ScriptBench::Interleave(
        state, [&] { engine.Run(script); },
        [&] {
            referenceSum = ReferenceSum(*table);
            benchmark::DoNotOptimize(referenceSum);
        },
        kAccesses);
    CheckSum(state, engine, script, ReferenceSum(*table));
}

void BM_RowRead(benchmark::State& state)
{
    RunReads(state, "  var row = t.cells[r];\n", "row[c]");
}
BENCHMARK(BM_RowRead)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_CellsRead(benchmark::State& state)
{
    RunReads(state, "", "t.cells[r][c]");
}
BENCHMARK(BM_CellsRead)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_RowWrite(benchmark::State& state)
{
    auto table = MakeAccessTable();
    ScriptBench::Engine engine(*table);
    // Runs count k up from 1; the loop writes k + 0.5 for its own count, so
    // that neither side finds the value it writes already in a cell.
    CompiledScript* script = engine.Compile(
        "k = (typeof k === 'number' ? k : 0) + 1;\n"
        "for (var r = 1; r <= 1000; r++) {\n"
        "  var row = t.cells[r];\n"
        "  for (var c = 1; c <= 100; c++)\n"
        "    row[c] = r + c / 4 + k;\n"
        "}\n");
    CompiledScript* count = engine.Compile("k;\n");
    int loopRuns = 0;
    const auto loop = [&] {
        const double k = ++loopRuns + 0.5;
        for (int r = 0; r < kAccessRows; ++r)
            for (int c = 0; c < kAccessCols; ++c)
                ScriptBench::WriteNumber(*table, r, c, (r + 1) + (c + 1) / 4.0 + k);
    };
    ScriptBench::Interleave(state, [&] { engine.Run(script); }, loop, kAccesses);
    // What each side wrote, checked on the cells it leaves.
    const auto expected = [](double k) {
        double sum = 0;
        for (int r = 1; r <= kAccessRows; ++r)
            for (int c = 1; c <= kAccessCols; ++c)
                sum += r + c / 4.0 + k;
        return sum;
    };
    engine.Run(script);
    CScriptValue k;
    if (!engine.engine.Execute(count, &k) || std::fabs(ReferenceSum(*table) - expected(k.GetNumber())) > 1e-3) {
        state.SkipWithError("the script wrote other values than its loop computes");
        return;
    }
    loop();
    if (std::fabs(ReferenceSum(*table) - expected(loopRuns + 0.5)) > 1e-3)
        state.SkipWithError("the loop wrote other values than it computes");
}
BENCHMARK(BM_RowWrite)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

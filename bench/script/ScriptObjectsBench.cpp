// The table and audit script objects against the same work written in C++
// over CTable, each pair in one run, interleaved after a warm-up; every
// pair reports the median of its per-round time ratios (script over
// reference) and the spread of the middle half (p25, p75).
//
//   Cells   a compiled script reads and writes every cell of a 1000 x 100
//           table through t.cells[r][c] (target: 30 times C++ at most).
//   Audit   100,000 audit.a checks over _cells as the formula compiler
//           writes them, inside with(t){with(audit){...}}, half of them
//           failing and recording their three cells (target: 30 times the
//           same checks in C++ at most).
//   Labels  100,000 reads of cells by label against as many cells[r][c]
//           reads of the same cells (target: labels 2 times at most).
//
// The scripts are compiled once and run again and again, so the engine's
// JIT compilers take over.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 100;
constexpr int kAuditRounds = 100;  // 1000 checks per run
constexpr int kLabelRounds = 100;  // 1000 reads per run

// The cell's value as a number, and a number written back as "%f" text.
double ReadNumber(const CTable& table, int row, int col)
{
    return std::strtod(table.GetCellValue(row, col).c_str(), nullptr);
}

void WriteNumber(CTable& table, int row, int col, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    table.SetCellValue(row, col, text);
}

// One engine with one table object "t" and the audit object.
struct Engine {
    explicit Engine(CTable& table)
    {
        if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
            std::abort();
        JSContext* cx = engine.GetContext();
        auto* native = new CScriptTable(&table);
        CScriptProxy::pushObject(cx, native->newJSObject(cx, engine.GetGlobalJsObject(), "t"),
                                 native);
        audit = new CScriptAudit;
        CScriptProxy::pushObject(cx, audit->newJSObject(cx, engine.GetGlobalJsObject(), "audit"),
                                 audit);
        std::string ignored;
        if (!engine.Eval("prelude.js", "function formula_abs(x) { return Math.abs(x); }", ignored))
            std::abort();
    }

    CompiledScript* Compile(const std::string& text)
    {
        CompiledScript* script = engine.Compile(text.c_str(), "bench.js", 1);
        if (!script)
            std::abort();
        return script;
    }

    void Run(CompiledScript* script)
    {
        if (!engine.Execute(script, nullptr))
            std::abort();
    }

    CScriptEngine engine;
    CScriptAudit* audit = nullptr;  // belongs to the engine
};

// Rounds of script and reference, alternating; the counters of the pair.
void Interleave(benchmark::State& state, const std::function<void()>& script,
                const std::function<void()>& reference)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 3; ++i) {
        script();
        reference();
    }
    std::vector<double> ratios;
    double scriptSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        script();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        const double r = std::chrono::duration<double>(t2 - t1).count();
        scriptSeconds += s;
        referenceSeconds += r;
        ratios.push_back(r > 0 ? s / r : 0);
    }
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&](double q) { return ratios[static_cast<size_t>(q * (ratios.size() - 1))]; };
    state.counters["script_ms"] = 1000 * scriptSeconds / state.iterations();
    state.counters["reference_ms"] = 1000 * referenceSeconds / state.iterations();
    state.counters["ratio"] = at(0.5);
    state.counters["ratio_p25"] = at(0.25);
    state.counters["ratio_p75"] = at(0.75);
}

void BM_Cells(benchmark::State& state)
{
    CTable table(new ZelkorTable::StyleManager, "T", "基准表");
    table.OnNewTable(kRows, kCols, 0, 0);
    Engine engine(table);
    CompiledScript* script = engine.Compile(
        "for (var r = 1; r <= 1000; r++) {\n"
        "  var row = t.cells[r];\n"
        "  for (var c = 1; c <= 100; c++)\n"
        "    row[c] = row[c] + 1;\n"
        "}\n");
    Interleave(
        state, [&] { engine.Run(script); },
        [&] {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    WriteNumber(table, r, c, ReadNumber(table, r, c) + 1);
        });
}
BENCHMARK(BM_Cells)->Unit(benchmark::kMillisecond)->Iterations(15);

// Column 1 holds the sum of columns 2 and 3 in odd rows only.
void FillAuditTable(CTable& table)
{
    table.OnNewTable(kRows, 3, 0, 0);
    for (int r = 0; r < kRows; ++r) {
        table.SetCellValue(r, 1, "1.5");
        table.SetCellValue(r, 2, "2.25");
        table.SetCellValue(r, 0, r % 2 == 0 ? "3.75" : "4");
    }
}

void BM_Audit(benchmark::State& state)
{
    CTable table(new ZelkorTable::StyleManager, "T", "基准表");
    FillAuditTable(table);
    Engine engine(table);
    std::string text = "with(t){with(audit){\n";
    char line[512];
    for (int r = 1; r <= kRows; ++r) {
        std::snprintf(line, sizeof line,
                      "audit.a((formula_abs(t.cells[%d][1]-(t.cells[%d][2]+t.cells[%d][3]))"
                      "<=0.000001),'合计', t._cells[%d][1], t._cells[%d][2], t._cells[%d][3]);\n",
                      r, r, r, r, r, r);
        text += line;
    }
    text += "}}\n";
    CompiledScript* script = engine.Compile(text);
    size_t scriptErrors = 0;
    size_t referenceErrors = 0;
    Interleave(
        state,
        [&] {
            for (int k = 0; k < kAuditRounds; ++k)
                engine.Run(script);
            std::unique_ptr<CAuditResult> result(engine.audit->getAuditResult());
            scriptErrors = result->getErrors().size();
        },
        [&] {
            CAuditResult result;
            for (int k = 0; k < kAuditRounds; ++k) {
                for (int r = 0; r < kRows; ++r) {
                    const double sum = ReadNumber(table, r, 1) + ReadNumber(table, r, 2);
                    if (std::fabs(ReadNumber(table, r, 0) - sum) <= 0.000001)
                        continue;
                    auto* info = new CAuditResult::AuditInfo("合计");
                    for (int c = 0; c < 3; ++c)
                        info->AddCell(&table, c, r);
                    result.error(info);
                }
            }
            referenceErrors = result.getErrors().size();
        });
    if (scriptErrors != referenceErrors || scriptErrors != kAuditRounds * kRows / 2)
        state.SkipWithError("the script and the reference disagree");
}
BENCHMARK(BM_Audit)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Labels(benchmark::State& state)
{
    // Labels exist for the first 100 rows: 100 rows of 10 cells.
    CTable table(new ZelkorTable::StyleManager, "T", "基准表");
    table.OnNewTable(100, 10, 0, 0);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 10; ++c)
            WriteNumber(table, r, c, r + c / 10.0);
    Engine engine(table);
    std::string labels = "var s = 0;\n";
    std::string cells = "var s = 0;\n";
    char line[128];
    for (int r = 1; r <= 100; ++r) {
        for (int c = 1; c <= 10; ++c) {
            std::snprintf(line, sizeof line, "s += t.%s;\n",
                          (CTable::ConvertColToColLabel(c) + std::to_string(r)).c_str());
            labels += line;
            std::snprintf(line, sizeof line, "s += t.cells[%d][%d];\n", r, c);
            cells += line;
        }
    }
    for (char& ch : labels)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    CompiledScript* labelScript = engine.Compile(labels);
    CompiledScript* cellScript = engine.Compile(cells);
    Interleave(
        state,
        [&] {
            for (int k = 0; k < kLabelRounds; ++k)
                engine.Run(labelScript);
        },
        [&] {
            for (int k = 0; k < kLabelRounds; ++k)
                engine.Run(cellScript);
        });
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();

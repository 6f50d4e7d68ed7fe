// The table and audit script objects against the same work written in C++
// over CTable, each pair in one run, interleaved after a warm-up; every
// pair reports the median of its per-round ratios of process CPU time
// (script over reference) with the lowest and highest (ScriptBenchSupport.h).
// The three kinds of cell access alone are in ScriptCellAccessBench.cpp.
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

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "ScriptBenchSupport.h"
#include "script/AuditResult.h"
#include "script/ScriptValue.h"
#include "table/StyleManager.h"

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 100;
constexpr int kAuditRounds = 100;  // 1000 checks per run
constexpr int kLabelRounds = 100;  // 1000 reads per run

using ScriptBench::Engine;
using ScriptBench::Interleave;
using ScriptBench::ReadNumber;
using ScriptBench::WriteNumber;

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
    // Each run of either side adds 1 to every cell, so after all of them
    // every cell holds the number of runs.
    int runs = 0;
    Interleave(
        state,
        [&] {
            engine.Run(script);
            ++runs;
        },
        [&] {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    WriteNumber(table, r, c, ReadNumber(table, r, c) + 1);
            ++runs;
        });
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (ReadNumber(table, r, c) != runs) {
                state.SkipWithError("the script and the reference disagree");
                return;
            }
}
BENCHMARK(BM_Cells)->Unit(benchmark::kMillisecond)->Iterations(9);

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
BENCHMARK(BM_Audit)->Unit(benchmark::kMillisecond)->Iterations(9);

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
    labels += "s;\n";
    cells += "s;\n";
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
    // Both scripts sum the same cells, and the cells sum to what C++ reads.
    double expected = 0;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 10; ++c)
            expected += ReadNumber(table, r, c);
    CScriptValue byLabel;
    CScriptValue byCell;
    if (!engine.engine.Execute(labelScript, &byLabel) || !engine.engine.Execute(cellScript, &byCell) ||
        std::fabs(byLabel.GetNumber() - expected) > 1e-6 || std::fabs(byCell.GetNumber() - expected) > 1e-6)
        state.SkipWithError("the label reads and the cell reads disagree");
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();

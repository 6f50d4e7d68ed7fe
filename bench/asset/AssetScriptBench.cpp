// The calculation scripts of asset tables: 1,000 RunAllCalcScripts of a
// helper over 10 tables of 50 calculated cells each, against executing the
// same compiled scripts directly through CScriptEngine (target: at most
// 1.1 times the reference's process CPU time). Counters as in
// bench/script/ScriptBenchSupport.h: cpu_ms and ref_ms per round of 1,000
// runs, ratio the median of the paired rounds with ratio_min and ratio_max.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "bench/BenchStats.h"
#include "bench/script/ScriptBenchSupport.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

constexpr int kTables = 10;
constexpr int kCells = 50;
constexpr int kRuns = 1000;

// Cells x1..x50 in column 0, y1..y50 in column 1; y = x * 2 + 1.
std::unique_ptr<CTable> MakeScriptedTable(int number, std::string& script)
{
    const std::string id = "T" + std::to_string(number);
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager, id.c_str(), id.c_str());
    table->OnNewTable(kCells, 2, 0, 0);
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < 2; ++col) {
            CCell& cell = table->GetCell(row, col);
            cell.SetName(((col ? "y" : "x") + std::to_string(row + 1)).c_str());
            cell.SetAttribute(CCell::ATTR_STORE, true);
        }
    for (int row = 0; row < kCells; ++row) {
        ScriptBench::WriteNumber(*table, row, 0, row);
        const std::string n = std::to_string(row + 1);
        script += "y" + n + " = x" + n + " * 2 + 1;\n";
    }
    return table;
}

void BM_RunAllCalcScripts(benchmark::State& state)
{
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    CTaskScript suite;
    std::vector<std::string> wrapped;
    for (int i = 1; i <= kTables; ++i) {
        std::string script;
        owned.push_back(MakeScriptedTable(i, script));
        tables.push_back(owned.back().get());
        suite.setCalcScript(tables.back()->GetTableID().c_str(), script.c_str());
        wrapped.push_back(CScriptEngine::PredealScript("with(T" + std::to_string(i) + "){\n" + script + "\n}"));
    }
    TableScriptEngineFactory factory;
    ScriptEngineHelper helper(&factory);
    static_cast<void>(helper.Init(tables, suite));
    // The reference runs on a second factory prepared for the same tables,
    // so neither side's scripts are destroyed by the other's preparation.
    TableScriptEngineFactory direct;
    direct.InitTables(tables);
    std::vector<CompiledScript*> compiled;
    for (const std::string& text : wrapped) {
        CompiledScript* script = direct.GetEngine()->Compile(text.c_str(), "bench", 0);
        if (!script) {
            state.SkipWithError("a script does not compile");
            return;
        }
        compiled.push_back(script);
    }
    // Each way on its own must calculate every y of every table.
    auto check = [&](const char* who, auto run) {
        for (CTable* table : tables)
            for (int row = 0; row < kCells; ++row)
                ScriptBench::WriteNumber(*table, row, 1, -1);
        run();
        for (CTable* table : tables)
            for (int row = 0; row < kCells; ++row)
                BenchStats::CheckSame("asset_script_bench", who, ScriptBench::ReadNumber(*table, row, 1), 2.0 * row + 1);
    };
    check("the cells the helper calculated", [&] { helper.RunAllCalcScripts(); });
    check("the cells the scripts calculated", [&] {
        for (CompiledScript* script : compiled)
            static_cast<void>(direct.GetEngine()->Execute(script, nullptr));
    });
    ScriptBench::Interleave(
        state,
        [&] {
            for (int run = 0; run < kRuns; ++run)
                helper.RunAllCalcScripts();
        },
        [&] {
            for (int run = 0; run < kRuns; ++run)
                for (CompiledScript* script : compiled)
                    static_cast<void>(direct.GetEngine()->Execute(script, nullptr));
        });
}
BENCHMARK(BM_RunAllCalcScripts)->Unit(benchmark::kMillisecond)->Iterations(9)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

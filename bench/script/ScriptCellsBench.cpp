// A compiled script that reads and writes every cell of a 1000 x 100 table
// through script objects (t.cells[r][c], as calculation formulas address
// cells), against the same loop written in C++ over CTable. The script is
// compiled once and run again and again, so the engine's JIT compilers take
// over; the "ratio" counter is script time over C++ time.
//
// The script objects are a lean stand-in for the table objects of the
// binding, written on the same framework (CScriptObject, CScriptProxy): a
// table object serving "cells", a rows object serving row numbers and row
// objects serving column numbers, created on first use and cached.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptObject.h"
#include "script/ScriptProxy.h"
#include "script/ScriptValue.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 100;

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

class RowObject : public CScriptObject {
public:
    RowObject(CTable* table, int row) : m_pTable(table), m_nRow(row) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override
    {
        if (!id.IsIndex())
            return CScriptObject::getProperty(cx, obj, id, vp);
        const int col = id.GetIndex();
        if (col < 1 || col > m_pTable->GetColumnCount())
            return 0;
        vp.SetNumber(ReadNumber(*m_pTable, m_nRow, col - 1));
        return 1;
    }

    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override
    {
        if (!id.IsIndex())
            return CScriptObject::setProperty(cx, obj, id, vp);
        const int col = id.GetIndex();
        double value = 0;
        if (col < 1 || col > m_pTable->GetColumnCount() || !vp.ToNumber(value))
            return 0;
        WriteNumber(*m_pTable, m_nRow, col - 1, value);
        return 1;
    }

private:
    CTable* m_pTable;
    int m_nRow;
};

class RowsObject : public CScriptObject {
public:
    explicit RowsObject(CTable* table) : m_pTable(table) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override
    {
        if (!id.IsIndex())
            return CScriptObject::getProperty(cx, obj, id, vp);
        const int row = id.GetIndex();
        if (row < 1 || row > m_pTable->GetRowCount())
            return 0;
        CScriptObject*& cached = m_rows[row];
        if (!cached) {
            auto* native = new RowObject(m_pTable, row - 1);
            JSObject* rowObject = native->newJSObject(cx, obj, nullptr);
            if (!rowObject) {
                delete native;
                return 0;
            }
            CScriptProxy::pushObject(cx, rowObject, native);
            cached = native;
        }
        vp.SetObject(cached->GetJSObject());
        return 1;
    }

private:
    CTable* m_pTable;
    std::map<int, CScriptObject*> m_rows;  // owned by the registry
};

class CellsProp : public CScriptProp {
public:
    explicit CellsProp(CTable* table) : m_pTable(table) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId&, ScriptSlot vp) override
    {
        if (!m_pRows) {
            auto* native = new RowsObject(m_pTable);
            JSObject* rows = native->newJSObject(cx, obj, nullptr);
            if (!rows) {
                delete native;
                return 0;
            }
            CScriptProxy::pushObject(cx, rows, native);
            m_pRows = native;
        }
        vp.SetObject(m_pRows->GetJSObject());
        return 1;
    }

private:
    CTable* m_pTable;
    CScriptObject* m_pRows = nullptr;
};

class TableObject : public CScriptObject {
public:
    explicit TableObject(CTable* table) { addProperty("cells", new CellsProp(table)); }
};

const char* const kScript =
    "for (var r = 1; r <= 1000; r++) {\n"
    "  var row = t.cells[r];\n"
    "  for (var c = 1; c <= 100; c++)\n"
    "    row[c] = row[c] + 1;\n"
    "}\n";

struct Fixture {
    Fixture() : table(new ZelkorTable::StyleManager, "T", "基准表")
    {
        table.OnNewTable(kRows, kCols, 0, 0);
        JSScriptRuntime::GetInstance();
        engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime());
        auto* native = new TableObject(&table);
        JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "t");
        CScriptProxy::pushObject(engine.GetContext(), obj, native);
        script = engine.Compile(kScript, "bench.js", 1);
    }

    void RunCpp()
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                WriteNumber(table, r, c, ReadNumber(table, r, c) + 1);
    }

    bool RunScript() { return engine.Execute(script, nullptr) != 0; }

    CTable table;
    CScriptEngine engine;
    CompiledScript* script = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_CellsCpp(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.RunCpp();
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_CellsCpp)->Unit(benchmark::kMillisecond);

void BM_CellsScript(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.script) {
        state.SkipWithError("script did not compile");
        return;
    }
    for (auto _ : state) {
        if (!f.RunScript()) {
            state.SkipWithError("script failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_CellsScript)->Unit(benchmark::kMillisecond);

// Both loops in one run, alternating, after a warm-up; reports the ratio.
void BM_CellsRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Fixture& f = Shared();
    for (int i = 0; i < 3; ++i) {
        f.RunScript();
        f.RunCpp();
    }
    double scriptSeconds = 0;
    double cppSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = f.RunScript();
        const auto t1 = Clock::now();
        f.RunCpp();
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("script failed");
            return;
        }
        scriptSeconds += std::chrono::duration<double>(t1 - t0).count();
        cppSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["script_ms"] = 1000 * scriptSeconds / state.iterations();
    state.counters["cpp_ms"] = 1000 * cppSeconds / state.iterations();
    state.counters["ratio"] = cppSeconds > 0 ? scriptSeconds / cppSeconds : 0;
}
BENCHMARK(BM_CellsRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

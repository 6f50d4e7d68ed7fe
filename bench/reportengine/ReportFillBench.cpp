// A report fill of 100,000 in-memory records into a list design: one band
// row with a text key (fill 2, 1,000 distinct keys) and 20 numeric cells,
// each cell script reading one value of the current record ("v0" ... "v19")
// through a row object registered for the engine's global object. The
// reference loop walks the same records and runs the same compiled cell
// scripts, adding their values in C++; a second reference adds the record
// values directly.
//
// BM_FillRatio runs the three alternately and reports the median ratio of
// fill CPU time over script-loop CPU time (target: at most 3), its spread,
// and the median ratio of fill CPU time over the direct reads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportDataSource.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptObject.h"
#include "script/ScriptProxy.h"
#include "script/ScriptValue.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Measures what a report fill costs beyond running its cell scripts, and beyond reading the
// numbers at all. One lazily built fixture holds the records, the script engine, the design and
// the compiled scripts, and every benchmark uses it. Each pass makes its own record source, whose
// Next() moves a cursor kept in the shared records; the script properties read the record at that
// cursor, so scripts see whichever record was stepped to last. Passes must therefore run one after
// another, never interleaved. The ratio benchmark first checks that fill, script loop and records
// agree on the sums, then times the three in turn.
constexpr int kFillRecords = 100000;
constexpr int kFillKeys = 1000;
constexpr int kFillNumbers = 20;

// keys and values are parallel, one entry a record. current is the index the script properties
// read and is written by FillBenchSource::Next(), so it links the source being walked to the
// scripts.
struct FillRecords {
    std::vector<std::string> keys;
    std::vector<std::array<double, kFillNumbers>> values;
    std::size_t current = 0;
};

class FillBenchSource : public ReportDataSource {
public:
    explicit FillBenchSource(FillRecords& records) : m_records(records) {}
    int GetRecordCount() override { return static_cast<int>(m_records.keys.size()); }
    // Returns 1 after stepping to a record and 0 at the end, where current stays on the last
    // record. The first call yields record 0, so a caller steps before it reads. m_next belongs to
    // the source, so a new source starts over without any reset of the shared cursor.
    int Next() override
    {
        if (m_next >= m_records.keys.size())
            return 0;
        m_records.current = m_next++;
        return 1;
    }

private:
    FillRecords& m_records;
    std::size_t m_next = 0;
};

// One column of the current record: -1 the key, else a value.
class FillBenchProp : public CScriptProp {
public:
    FillBenchProp(FillRecords& records, int column) : m_records(records), m_column(column) {}
    // Looks the record up at each read, so one registered property serves all records and a script
    // compiled once gives new values after each Next().
    int getProperty(JSContext*, JSObject*, const ScriptId&, ScriptSlot vp) override
    {
        if (m_column < 0)
            return vp.SetString(m_records.keys[m_records.current]) ? 1 : 0;
        vp.SetNumber(m_records.values[m_records.current][static_cast<std::size_t>(m_column)]);
        return 1;
    }

private:
    FillRecords& m_records;
    int m_column;
};

// The names added here must match the texts the fixture puts into the design's cells: "key", and
// "v0" up to "v19".
class FillBenchRow : public CScriptObject {
public:
    explicit FillBenchRow(FillRecords& records)
    {
        addProperty("key", new FillBenchProp(records, -1));
        for (int c = 0; c < kFillNumbers; ++c)
            addProperty(("v" + std::to_string(c)).c_str(), new FillBenchProp(records, c));
    }
};

// Members are destroyed in reverse order, so the template goes before the design it points to, and
// the engine before the records that its registered properties refer to. Keep the declarations in
// this order.
struct FillFixture {
    FillFixture() : design(new ZelkorTable::StyleManager, "T01", "清单")
    {
        char text[32];
        for (int i = 0; i < kFillRecords; ++i) {
            // 7919 shares no factor with 1000, so any 1,000 consecutive records hold each key
            // once, in scattered order: record 1 gets K0919, record 2 K0838. Each key thus occurs
            // 100 times. The largest product, 99999 * 7919, is about 792 million and still fits an
            // int.
            std::snprintf(text, sizeof text, "K%04d", (i * 7919) % kFillKeys);
            records.keys.emplace_back(text);
            std::array<double, kFillNumbers> row{};
            // The values are multiples of 0.25, which a double holds exactly; record 5 has 4.25 in
            // v3, from 5 * 0.25 + 3.
            for (int c = 0; c < kFillNumbers; ++c)
                row[static_cast<std::size_t>(c)] = (i % 97) * 0.25 + c;
            records.values.push_back(row);
        }
        if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
            throw std::runtime_error("the script engine did not start");
        auto* row = new FillBenchRow(records);
        // The cells use bare names such as v3, so the row's properties are declared on the global
        // object itself.
        row->declareProperties(engine.GetContext(), engine.GetGlobalJsObject());
        CScriptProxy::pushObject(engine.GetContext(), engine.GetGlobalJsObject(), row);

        design.OnNewTable(1, 1 + kFillNumbers, 0, 0);
        Properties textCell;
        textCell.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
        CCell& key = design.GetCell(0, 0);
        key.SetStyle(design.GetStyleManager()->NewStyle(key.GetStyle(), textCell, nullptr));
        ReportEngine::SetCellFill(&key, 2);
        design.SetCellValue(0, 0, "key");
        texts.push_back("key");
        // Number c sits in column 1 + c, after the key. texts keeps the same order, so scripts[0]
        // is the key and scripts[1 + c] is number c; Check() relies on this.
        for (int c = 0; c < kFillNumbers; ++c) {
            texts.push_back("v" + std::to_string(c));
            design.SetCellValue(0, 1 + c, texts.back().c_str());
        }
        reportTemplate.SetTemplates({&design});
        // Compiled once here, so the script loop's time covers execution and no compilation.
        for (const std::string& source : texts)
            scripts.push_back(engine.Compile(CScriptEngine::PredealScript(source).c_str(), "", 0));
    }

    double RunFill()
    {
        FillBenchSource source(records);
        JsReportEngine fill(&engine);
        std::vector<CTable*> tables = fill.FillReport(&reportTemplate, &source);
        const double rows = tables.empty() ? 0 : tables[0]->GetRowCount();
        // The caller owns the tables FillReport returns. Deleting them here makes their release
        // part of the timed fill.
        for (CTable* table : tables)
            delete table;
        return rows;
    }

    // Runs the key's script as well, 21 scripts a record, to match the cells of the band row. The
    // sum only keeps the work from being dropped; Check() compares the numbers without the key.
    double RunScriptLoop()
    {
        FillBenchSource source(records);
        double sum = 0;
        CScriptValue value;
        while (source.Next())
            for (CompiledScript* script : scripts)
                if (engine.Execute(script, &value))
                    sum += value.GetNumber();
        return sum;
    }

    double RunDirect()
    {
        FillBenchSource source(records);
        double sum = 0;
        std::size_t keyBytes = 0;
        while (source.Next()) {
            // The key's length goes into the result so that this loop touches the key too.
            keyBytes += records.keys[records.current].size();
            for (double v : records.values[records.current])
                sum += v;
        }
        return sum + static_cast<double>(keyBytes);
    }

    // The fill has a row a key whose numbers add up to the records'; the
    // script loop reads the same numbers.
    void Check()
    {
        double expected = 0;
        for (const auto& row : records.values)
            for (double v : row)
                expected += v;
        FillBenchSource source(records);
        JsReportEngine fill(&engine);
        std::vector<CTable*> tables = fill.FillReport(&reportTemplate, &source);
        if (tables.size() != 1 || !tables[0])
            BenchStats::Stop("reportfill_bench", "the fill made no table");
        double filled = 0;
        for (int r = 0; r < tables[0]->GetRowCount(); ++r)
            for (int c = 1; c <= kFillNumbers; ++c)
                filled += std::strtod(tables[0]->GetCellValue(r, c).c_str(), nullptr);
        // Read before the tables are deleted, since the comparison comes after.
        const int rows = tables[0]->GetRowCount();
        for (CTable* table : tables)
            delete table;
        BenchStats::CheckSame("reportfill_bench", "the rows filled and the keys", rows, kFillKeys);
        BenchStats::CheckClose("reportfill_bench", "the sums of the fill and of the records", filled, expected);
        FillBenchSource again(records);
        double looped = 0;
        CScriptValue value;
        // Starts at 1 to leave out the key's script, whose text has no part in the expected sum.
        while (again.Next())
            for (std::size_t i = 1; i < scripts.size(); ++i)
                if (engine.Execute(scripts[i], &value))
                    looped += value.GetNumber();
        BenchStats::CheckClose("reportfill_bench", "the sums of the script loop and of the records", looped, expected);
    }

    FillRecords records;
    CScriptEngine engine;
    CTable design;
    ReportTemplate reportTemplate;
    std::vector<std::string> texts;
    std::vector<CompiledScript*> scripts;
};

FillFixture& SharedFill()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the setup is
    // not measured.
    static FillFixture fixture;
    return fixture;
}

void BM_Fill(benchmark::State& state)
{
    FillFixture& f = SharedFill();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunFill());
    state.SetItemsProcessed(state.iterations() * kFillRecords);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ScriptLoop(benchmark::State& state)
{
    FillFixture& f = SharedFill();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunScriptLoop());
    state.SetItemsProcessed(state.iterations() * kFillRecords);
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DirectRead(benchmark::State& state)
{
    FillFixture& f = SharedFill();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunDirect());
    state.SetItemsProcessed(state.iterations() * kFillRecords);
}
BENCHMARK(BM_DirectRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The three in one run, alternating after a warm-up round.
void BM_FillRatio(benchmark::State& state)
{
    FillFixture& f = SharedFill();
    // Checked before any timing, so that the ratios compare passes that did the same work.
    f.Check();
    benchmark::DoNotOptimize(f.RunFill());
    benchmark::DoNotOptimize(f.RunScriptLoop());
    benchmark::DoNotOptimize(f.RunDirect());
    BenchStats::Pairs loopPairs;
    BenchStats::Pairs directPairs;
    for (auto _ : state) {
        const BenchStats::Times t0 = BenchStats::Now();
        benchmark::DoNotOptimize(f.RunFill());
        const BenchStats::Times t1 = BenchStats::Now();
        benchmark::DoNotOptimize(f.RunScriptLoop());
        const BenchStats::Times t2 = BenchStats::Now();
        benchmark::DoNotOptimize(f.RunDirect());
        const BenchStats::Times t3 = BenchStats::Now();
        // Both ratios of a round use the same fill time, t1 - t0, set against its own script loop
        // and its own direct reads.
        loopPairs.Add(t1 - t0, t2 - t1);
        directPairs.Add(t1 - t0, t3 - t2);
    }
    loopPairs.SetCounters(state);
    // Without a completed round there is no pair to take a median from.
    if (!directPairs.Empty())
        state.counters["direct_ratio_median"] = directPairs.Cpu().median;
}
BENCHMARK(BM_FillRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();

// A table of the previous period from a task script: one compiled script
// makes 1,000 calls of t1.month(-1) (each one finds the kept table object
// and reloads the current unit's data of 2003-12 into its copy), against
// 1,000 LoadData calls of the data source for a copy of the same table and
// period, which is the load each call makes. Each iteration times both in
// alternating order; the program prints the median ratio of CPU time with
// the lowest and highest, and that of wall time.
//
// Target: month at most 1.5x the plain loads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhHelper.h"
#include "report/tasktime/MonthTaskTime.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

// Both sides use this count, in the script's loop and in RunLoads, so the ratio compares equal
// numbers of calls.
constexpr int kCalls = 1000;
// Data rows of the table, numbered from 1 in column 1. The script text in MonthSum repeats this 20
// as a literal, so the two must change together.
constexpr int kCells = 20;
const char* const kMonthUnit = "000001";

// Hands the cell's present style to NewStyle as the base, so a second call for the same cell
// starts from what the first one set; the cover's key cell gets "a" and then "b" this way.
void MonthBenchStyle(CTable& table, int row, int col, const char* key, const char* value)
{
    Properties bag;
    bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// Member order matters: root reads scratch, and as members are destroyed in reverse order, the
// folder object outlives the database and the tables.
struct MonthBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("report_month_bench")};
    std::string root = scratch.String();
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    std::unique_ptr<CTable> copy = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "A", "");
    CMonthTaskTime period{2004, 1, 1, 1, 1, 1};
    CMonthTaskTime previous{2003, 12, 1, 1, 1, 1};
    std::vector<CTable*> tables;
    std::unique_ptr<CFhDBFDatabase> db;
    std::unique_ptr<CDBFBusinessFactory> factory;
    CDBFScriptDataSource source;
    CTaskScript suite;
    std::unique_ptr<CScriptFhHelper> helper;
    CompiledScript* script = nullptr;

    MonthBenchTask()
    {
        cover->OnNewTable(1, 1, 0, 0);
        cover->SetAttribute(0x1, true);
        MonthBenchStyle(*cover, 0, 0, "a", "text");
        MonthBenchStyle(*cover, 0, 0, "b", "6");
        cover->GetCell(0, 0).SetAttribute(CCell::ATTR_KEY, true);
        table->OnNewTable(kCells, 1, 1, 1);
        for (int r = 1; r <= kCells; ++r)
            MonthBenchStyle(*table, r, 1, "d", "2");
        tables = {cover.get(), table.get()};
        db = std::make_unique<CFhDBFDatabase>(root.c_str(), "DB");
        Properties none;
        // One month back from 2004-01 crosses the year to 2003-12, so both periods are created and
        // opened before anything reads them.
        for (CMonthTaskTime* p : {&period, &previous}) {
            if (!db->Create(tables, p) || !db->OpenDatabase(none, tables, p)) {
                std::fprintf(stderr, "cannot create the period database: %s\n", db->GetLastError().c_str());
                std::exit(1);
            }
        }
        // Only the previous period gets a record, since that is the one both sides load.
        MnDatabase* file = db->GetTableDatabase(table.get(), &previous)->GetMainDatabase();
        if (!file->AddRecord("", kMonthUnit))
            std::abort();
        file->SetKeyFields(kMonthUnit);
        // Row r holds r * 1.5, so the column adds up to 1.5 * 210 = 315.
        for (int r = 1; r <= kCells; ++r)
            file->SetFieldValue(file->GetFieldOrderFromName(table->GetCellDBFieldName(r, 1)), r * 1.5);
        if (!file->Update())
            std::abort();

        factory = std::make_unique<CDBFBusinessFactory>(root.c_str());
        source.Init(tables, factory.get(), db.get(), nullptr, none, &period);
        source.SetUnit(kMonthUnit);
        helper = std::make_unique<CScriptFhHelper>(true);
        helper->InitScritpEngine(tables, &source, nullptr, db.get(), nullptr, nullptr, &suite, &period, nullptr,
                                 nullptr);
        // Compiled once here, which keeps compilation out of the timed runs.
        const std::string text = Format("for (var i = 0; i < %d; ++i) t1.month(-1);", kCalls);
        script = helper->GetScriptEngine()->Compile(text.c_str(), "month.js", 0);
        copy->Copy(table.get());
        db->SetReadThrough(copy.get(), table.get());  // as the engine's copies read
        // A null script skips the sums. The exact comparison works because multiples of 0.5 this
        // small add up without rounding, and the -1 of a failed Eval cannot match 315.
        if (!script || CopySum() != MonthSum()) {
            std::fprintf(stderr, "the month script does not run\n");
            std::exit(1);
        }
    }

    // The helper was given the source and the database, so it goes first. The read-through is
    // undone while the copy and the open database both still exist.
    ~MonthBenchTask()
    {
        helper.reset();
        source.Close();
        db->SetReadThrough(copy.get(), nullptr);
        db->CloseDatabase();
    }

    // The script's last expression, s, comes back as text and is parsed. Multiplying each cell by
    // 1 makes it a number, so that += adds instead of joining strings.
    double MonthSum()
    {
        std::string text;
        if (!helper->GetScriptEngine()->Eval("sum.js", "var m = t1.month(-1), s = 0; "
                                             "for (var r = 1; r <= 20; ++r) s += m.cells[r][1] * 1; s", text))
            return -1;
        return std::atof(text.c_str());
    }

    // Loads by the same call that RunLoads times, then parses the cells' texts, so it checks the
    // very path used as the reference.
    double CopySum()
    {
        source.LoadData(copy.get(), &previous);
        double sum = 0;
        for (int r = 1; r <= kCells; ++r)
            sum += std::atof(copy->GetCellValue(r, 1).c_str());
        return sum;
    }

    void RunMonth() { static_cast<void>(helper->GetScriptEngine()->Execute(script, nullptr)); }

    void RunLoads()
    {
        for (int i = 0; i < kCalls; ++i)
            source.LoadData(copy.get(), &previous);
    }
};

// The first call builds the task and later calls return the same one, which lives until the
// program exits.
MonthBenchTask& MonthTask()
{
    static MonthBenchTask task;
    return task;
}

// Gathers pairs over every call of the benchmark function, including the shorter trial runs the
// library makes to reach MinTime; main prints them at the end.
BenchStats::Pairs g_monthPairs;

void MonthAgainstLoadData(benchmark::State& state)
{
    MonthBenchTask& task = MonthTask();
    bool monthFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            // With monthFirst true, turn 0 is the script and turn 1 the loads; with it false, turn
            // 0 gives false and turn 1 true, so the loads go first.
            const bool month = (turn == 0) == monthFirst;
            const BenchStats::Times start = BenchStats::Now();
            if (month)
                task.RunMonth();
            else
                task.RunLoads();
            // The slot depends on the kind and not on the turn, so the ratio stays script over
            // loads whichever ran first.
            times[month ? 0 : 1] = BenchStats::Now() - start;
        }
        monthFirst = !monthFirst;
        g_monthPairs.Add(times[0], times[1]);
    }
    // Twice kCalls, as an iteration runs the script's calls and the plain loads.
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}

BENCHMARK(MonthAgainstLoadData)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MonthTask();  // built once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_monthPairs.Print("month(-1) / LoadData", "at most 1.5");
    return 0;
}

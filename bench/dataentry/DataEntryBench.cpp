// Switching the current unit in data entry: a task of 50 tables (the demo's
// cover and 49 tables of 20 x 10 numeric cells) whose document moves
// between two units as the unit panes do it (SaveModifiedUnit,
// SetCurrentUnitKey, ClearAllTables, LoadUnitData) and reads every cell,
// against calling Load on each table's model and reading the same cells.
// Target: at most 1.2 times.
//
// The unit order file: LoadUnitSortFile of 20,000 keys against a plain loop
// finding the same keys in the cover table (FindRec). Target: at most 1.3
// times.
//
// Both pairs run interleaved on process CPU time; the summary gives the
// median ratio of paired repetitions and its spread.

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchBook.h"
#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/IUnitManager.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

namespace fs = std::filesystem;

// Does not return, so the code after a failed test may take it that the step succeeded.
void EntryBenchFail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The demo task with its book replaced: the demo's cover and 49 numeric
// tables, opened into data entry, two units with figures in every table.
struct EntryTask {
    // The order of the members matters: dir is taken from scratch, and doc comes last so that the
    // folder and the message sink are there before the document opens.
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-dataentry-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    std::unique_ptr<CQuorbinDoc> doc;

    EntryTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error))
            EntryBenchFail(error.c_str());
        fs::remove_all(dir / "演示数据");
        // The book is rewritten on disk before the document opens the task, so the document is
        // opened on the 50 tables and not on the demo's own.
        WriteBook((dir / "demo.TSK").string());
        doc = std::make_unique<CQuorbinDoc>();
        if (!doc->OnOpenTask((dir / "demo.kvt").string()) || doc->EnterDataMode(2) != 1)
            EntryBenchFail("the bench task does not open");
        // Each unit has to be added, made current and loaded before its cells are set, and saved
        // before the loop moves on to the next unit.
        for (const char* key : {"110000", "120000"}) {
            if (!doc->GetUnitManager()->AddUnit(key))
                EntryBenchFail("a unit cannot be added");
            doc->SetCurrentUnitKey(key);
            (void)doc->LoadUnitData();
            // Starts at 1 to leave the cover alone; the other 49 tables of 200 cells give 9,800
            // figures for each unit.
            for (std::size_t t = 1; t < doc->GetTables().size(); ++t) {
                CTable* table = doc->GetTables()[t];
                // Row 3, column 4 gets 34, and a table runs from 0 to 199. Both units receive the
                // same figures.
                for (int r = 0; r < 20; ++r)
                    for (int c = 0; c < 10; ++c)
                        (void)table->SetCellValue(r, c, Format("%d", r * 10 + c).c_str());
                table->SetTableDataModified(true);
            }
            (void)doc->SaveAllTables();
        }
    }
    ~EntryTask()
    {
        // Ends the document while its folder and the message sink still exist.
        doc.reset();
    }

    static void WriteBook(const std::string& path)
    {
        // Only the cover at index 0 is kept. The vector holds plain pointers, so the other tables
        // are deleted before resize drops them; T001 to T049 then bring the count back to 50.
        RewriteBenchBook("dataentry_bench", path, [](std::vector<CTable*>& tables, ZelkorTable::StyleManager* styles) {
            for (std::size_t t = 1; t < tables.size(); ++t)
                delete tables[t];
            tables.resize(1);
            for (int t = 1; t < 50; ++t)
                tables.push_back(NewNumericBenchTable(styles, Format("T%03d", t), Format("表%d", t), 20, 10));
        });
    }
};

EntryTask& TheEntryTask()
{
    // Built at the first call and not before main, because opening the task needs the
    // QApplication. CheckEntry makes that first call, which keeps the building out of the timings.
    static EntryTask task;
    return task;
}

// Adds up the text lengths so that each cell's value is really fetched. Both benchmarks pass the
// sum to DoNotOptimize, which stops the compiler from dropping the reads.
double ReadEveryCell(CQuorbinDoc& doc)
{
    double sum = 0;
    for (CTable* table : doc.GetTables())
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (int c = 0; c < table->GetColumnCount(); ++c)
                sum += static_cast<double>(table->GetCellValue(r, c).size());
    return sum;
}

void BM_SwitchUnit(benchmark::State& state)
{
    CQuorbinDoc& doc = *TheEntryTask().doc;
    int turn = 0;
    for (auto _ : state) {
        // Odd turns take 110000 and even turns 120000. CheckEntry ends on 120000 and so does every
        // run of 20 iterations, so the first turn of a run changes the unit too.
        const char* key = (++turn % 2) ? "110000" : "120000";
        const double start = BenchStats::CpuSeconds();
        // The unit being left is saved while its key is still the current one. Only then does the
        // key change, and the tables are cleared before the new unit's data comes in.
        if (!doc.SaveModifiedUnit())
            state.SkipWithError("the unit may not be left");
        doc.SetCurrentUnitKey(key);
        doc.ClearAllTables();
        (void)doc.LoadUnitData();
        benchmark::DoNotOptimize(ReadEveryCell(doc));
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// The lower bound for a switch: the same two keys in the same turns and the same reading of the
// cells, but no saving, no change of the current unit and no clearing.
void BM_LoadModels(benchmark::State& state)
{
    CQuorbinDoc& doc = *TheEntryTask().doc;
    int turn = 0;
    for (auto _ : state) {
        const char* key = (++turn % 2) ? "110000" : "120000";
        const double start = BenchStats::CpuSeconds();
        // A table without a model is passed over here, yet its cells are still read below, as they
        // are in the switch.
        for (CTable* table : doc.GetTables())
            if (ZelkorTable::TableModel* model = table->GetTableModel())
                (void)model->Load(key);
        benchmark::DoNotOptimize(ReadEveryCell(doc));
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// 20,000 units in the cover table of the demo database and their order
// file.
struct OrderTask {
    // A folder of its own, since this task and the entry task are both open at the same time in
    // one process.
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-unitorder-bench"), false};
    fs::path dir = scratch.Path();
    RecordingMessageSink quiet;
    std::unique_ptr<CQuorbinDoc> doc;
    std::vector<std::string> keys;

    OrderTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error))
            EntryBenchFail(error.c_str());
        doc = std::make_unique<CQuorbinDoc>();
        if (!doc->OnOpenTask((dir / "demo.kvt").string()) || doc->EnterDataMode(2) != 1)
            EntryBenchFail("the demo task does not open");
        std::vector<std::string> all;
        doc->GetUnitManager()->GetAllUnits(all);
        // Fills up to 20,000 units, counting those the demo already has. n = 0 gives "200000" and
        // n = 1 gives "200010"; n stays below 20,000, so the last possible key is "399990" and
        // each has six digits.
        for (int n = 0; static_cast<int>(all.size() + keys.size()) < 20000; ++n) {
            const std::string key = Format("%05d", 20000 + n) + "0";
            if (!doc->GetUnitManager()->AddUnit(key.c_str()))
                EntryBenchFail("a unit cannot be added");
            keys.push_back(key);
        }
        // The demo's own units go in front of the added ones, because CheckEntry compares the
        // document's position i with keys[i].
        keys.insert(keys.begin(), all.begin(), all.end());
        // Comes after the last AddUnit, so that the order covers all the units. The file is then
        // written and read back once, which leaves it in place for the benchmark to load.
        doc->InitUnitOrder();
        if (!doc->SaveUnitSortFile() || !doc->LoadUnitSortFile())
            EntryBenchFail("the order file does not read back");
    }
    ~OrderTask()
    {
        doc.reset();
    }
    MnDatabase* Cover() const { return doc->GetCurrentDatabase()->GetCoverTableDatabase()->GetMainDatabase(); }
};

OrderTask& TheOrderTask()
{
    // A static for the same reasons as the entry task: built on first use, once the application
    // exists, and shared by the benchmarks and the check.
    static OrderTask task;
    return task;
}

void BM_LoadUnitSortFile(benchmark::State& state)
{
    // The order file was written when the task was built and is not changed here, so each
    // iteration reads the same 20,000 keys.
    CQuorbinDoc& doc = *TheOrderTask().doc;
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        if (!doc.LoadUnitSortFile())
            state.SkipWithError("the order file was not taken");
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

void BM_FindRecLoop(benchmark::State& state)
{
    OrderTask& task = TheOrderTask();
    // Fetched outside the timing, so the loop is charged for the searches and not for reaching the
    // database.
    MnDatabase* cover = task.Cover();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        // Made anew inside the timing, so the loop also pays for storing its 20,000 results;
        // reserve keeps it from growing step by step.
        std::vector<int> records;
        records.reserve(task.keys.size());
        for (const std::string& key : task.keys)
            records.push_back(cover->FindRec(key.c_str()));
        benchmark::DoNotOptimize(records);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// Manual time makes the library use the CPU seconds given to SetIterationTime. An even number of
// iterations gives each unit the same share, ten switches of 20.
BENCHMARK(BM_SwitchUnit)->UseManualTime()->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModels)->UseManualTime()->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUnitSortFile)->UseManualTime()->MeasureProcessCPUTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRecLoop)->UseManualTime()->MeasureProcessCPUTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Joins the tables in the document's order, so two texts of the same document can be compared
// directly.
std::string EveryCellText(CQuorbinDoc& doc)
{
    std::string texts;
    for (CTable* table : doc.GetTables())
        texts += TableTexts(*table);
    return texts;
}

// Switching to a unit shows the cells its models' loads show; the order
// file gives each position the record FindRec finds for its key.
void CheckEntry()
{
    CQuorbinDoc& doc = *TheEntryTask().doc;
    for (const char* key : {"110000", "120000"}) {
        if (!doc.SaveModifiedUnit())
            BenchStats::Stop("dataentry_bench", "the unit may not be left");
        doc.SetCurrentUnitKey(key);
        doc.ClearAllTables();
        (void)doc.LoadUnitData();
        // Taken before the models load, because both ways fill the same tables and the second
        // would replace what the first showed.
        const std::string switched = EveryCellText(doc);
        for (CTable* table : doc.GetTables())
            if (ZelkorTable::TableModel* model = table->GetTableModel())
                (void)model->Load(key);
        BenchStats::CheckSame("dataentry_bench", "the cells after the switch and after the loads", switched,
                              EveryCellText(doc));
    }
    OrderTask& task = TheOrderTask();
    if (!task.doc->LoadUnitSortFile())
        BenchStats::Stop("dataentry_bench", "the order file was not taken");
    MnDatabase* cover = task.Cover();
    // Position i of the document's order has to give the record of keys[i], so this checks the
    // order as well as the records.
    for (std::size_t i = 0; i < task.keys.size(); ++i)
        BenchStats::CheckSame("dataentry_bench", "the records of the order file and of FindRec",
                              task.doc->GetUnitOrderAt(static_cast<int>(i)), cover->FindRec(task.keys[i].c_str()));
}

class DataEntryReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The names are those of the registered functions; renaming a benchmark means changing
        // them here as well.
        BenchStats::PrintSpread("switch unit / model loads", Ratio("BM_SwitchUnit", "BM_LoadModels"), "target: at most 1.2");
        BenchStats::PrintSpread("order file / FindRec loop", Ratio("BM_LoadUnitSortFile", "BM_FindRecLoop"),
                         "target: at most 1.3");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is made, so it must be set before that.
    // The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the progress windows of data entry
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Runs after the application exists and before any benchmark. It is the first user of both
    // tasks, so they are built here, outside the timings.
    CheckEntry();
    DataEntryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

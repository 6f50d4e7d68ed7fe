// The complete sum as the user runs it: command 40711 through the task
// document's command map ("99999" "全部汇总", the dialog answered by a
// script) over the demo task with 10,000 units of report type "0", each
// with the 8 figures of T01 and 3 rows of the float table T03 (a sum table
// here, summed into one total row), against reading the same DBF records with MnDatabase alone (every
// 'B' field of T01's file and of T03's float region). Target: at most 2
// times.
//
// Both run interleaved on process CPU time, each repetition timing the sum
// or the read alone; the summary gives the median ratio of paired
// repetitions and its spread. Result check: after every
// sum, T01's and T03's records of the summary unit "999997" hold the
// totals of the report units' records, field by field (T01's calculated
// totals calculated again), and its one T03 row the main record's totals;
// else the program stops.

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/QuorbinDocFrame.h"
#include "client/units/dialogs/DlgSum.h"
#include "client/units/dialogs/UnitCommands.h"
#include "dbf/Database.h"
#include "dbf/DbaseField.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAggregationUnits = 10000;
constexpr const char* kAggregationSumUnit = "999997";

int AggregationTyped(CDlgSum& dialog)
{
    dialog.m_strCode = "99999";
    dialog.m_strName = "全部汇总";
    return IDOK;
}

void AggregationFail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Every 'B' field of the current record set to a value.
bool AggregationFillRecord(MnDatabase& file, double value)
{
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        DBASE_FIELD field{};
        if (file.GetFieldInfo(i, field) && field.type == 'B' && !file.SetFieldValue(i, value + i))
            return false;
    }
    return file.Update();
}

// Per 'B' field (by name), the total over the records of report units
// (keys ending in "0") and over those of the summary unit.
// The main record of a float table holds its columns' totals, as the table
// saves them: here those of rows 1..count filled as above.
bool AggregationFillTotals(MnDatabase& main, const MnDatabase& rows, int count)
{
    for (int i = 0; i < main.GetFieldCount(); ++i) {
        DBASE_FIELD field{};
        const int order = main.GetFieldInfo(i, field) && field.type == 'B' ? rows.GetFieldOrderFromName(field.name) : -1;
        if (order < 0)
            continue;
        double total = 0;
        for (int n = 1; n <= count; ++n)
            total += n * 100.0 + order;
        if (!main.SetFieldValue(i, total))
            return false;
    }
    return main.Update();
}

struct AggregationTotals {
    std::map<std::string, double> units;
    std::map<std::string, double> summary;
    int summaryRecords = 0;
};

AggregationTotals AggregationReadTotals(MnDatabase& table)
{
    AggregationTotals totals;
    for (bool more = table.MoveFirst(); more && !table.IsEOF(); more = table.MoveNext()) {
        const std::string key = table.Key();
        const bool summary = key.compare(0, 6, kAggregationSumUnit) == 0;
        if (!summary && (key.size() < 6 || key[5] != '0'))
            continue;
        totals.summaryRecords += summary ? 1 : 0;
        for (int i = 0; i < table.GetFieldCount(); ++i) {
            DBASE_FIELD field{};
            double value = 0;
            if (table.GetFieldInfo(i, field) && field.type == 'B' && table.GetFieldValue(i, value))
                (summary ? totals.summary : totals.units)[field.name] += value;
        }
    }
    return totals;
}

// Every summed field holds the units' total; T01's totals A4 and B4 are
// calculated again after the sum (A4=A1+A2+A3, B4=B1+B2+B3).
void AggregationCheck(MnDatabase& table, const char* what)
{
    const AggregationTotals totals = AggregationReadTotals(table);
    if (totals.summaryRecords == 0)
        AggregationFail(std::string("the sum left no record of ") + kAggregationSumUnit + " in " + what);
    const auto summed = [&](const std::string& name) {
        const auto at = totals.summary.find(name);
        return at == totals.summary.end() ? 0.0 : at->second;
    };
    for (const auto& [name, total] : totals.units) {
        double expected = total;
        if (std::string(what) == "T01" && (name == "A4" || name == "B4")) {
            const std::string column = name.substr(0, 1);
            expected = summed(column + "1") + summed(column + "2") + summed(column + "3");
        }
        if (std::fabs(summed(name) - expected) > 1e-6 * std::max(1.0, std::fabs(expected)))
            AggregationFail(
                Format("%s %s: the sum holds %.4f, expected %.4f", what, name.c_str(), summed(name), expected));
    }
}

// The summary's one total row of T03 holds the totals of the summary's
// main record, field by field.
void AggregationCheckTotalRow(MnDatabase& main, MnDatabase& rows)
{
    const AggregationTotals totals = AggregationReadTotals(main);
    const AggregationTotals row = AggregationReadTotals(rows);
    if (row.summaryRecords != 1)
        AggregationFail(Format("T03's rows: the sum left %d rows of %s, not one", row.summaryRecords, kAggregationSumUnit));
    int compared = 0;
    for (const auto& [name, value] : row.summary) {
        const auto at = totals.summary.find(name);
        compared += at != totals.summary.end() ? 1 : 0;
        if (at != totals.summary.end() && std::fabs(at->second - value) > 1e-6 * std::max(1.0, std::fabs(value)))
            AggregationFail(Format("T03's total row %s holds %.4f, the main record %.4f", name.c_str(), value, at->second));
    }
    if (compared == 0)
        AggregationFail("T03's total row has no field of its main record");
}

struct AggregationTask {
    fs::path dir;
    CQuorbinDoc doc;
    RecordingMessageSink quiet;

    // T01's file and T03's float rows as the document has them now: a sum
    // opens the task's tables anew.
    MnDatabase& Figures() { return *Table("T01", -1); }
    MnDatabase& Rows() { return *Table("T03", 1); }
    MnDatabase* Table(const char* name, int part)
    {
        CTable* table = doc.FindTable(name);
        TableDBFDatabase* files =
            table && doc.GetCurrentDatabase() ? doc.GetCurrentDatabase()->GetTableDatabase(table, doc.GetCurTaskTime())
                                              : nullptr;
        MnDatabase* file = files ? files->GetDatabase(part) : nullptr;
        if (!file)
            AggregationFail(std::string("the table file of ") + name + " is not open");
        return file;
    }

    AggregationTask() : dir(fs::temp_directory_path() / ("zk-aggregation-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(dir);
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string()) ||
            doc.EnterDataMode(doc.GetMode()) != 1)
            AggregationFail("the demo task did not open: " + error);
        // The float rows go into one total row of the sum unit, as a
        // summary unit usually keeps them.
        std::ofstream((dir / "floattable.properties").string(), std::ios::binary)
            << "table.T03.template2.isSum=false\r\ntable.T03.template2.isDetial=0\r\n";
        CTable* balance = doc.FindTable("T01");
        CTable* staff = doc.FindTable("T03");
        staff->SetAttribute(0x8, true);
        if (!balance || !staff)
            AggregationFail("the demo has no T01 or T03");
        MnDatabase* figures = Table("T01", -1);
        MnDatabase* staffMain = Table("T03", -1);
        MnDatabase* rows = Table("T03", 1);

        IUnitManager* units = doc.GetUnitManager();
        figures->BeginAppends();
        staffMain->BeginAppends();
        rows->BeginAppends();
        for (int i = 0; i < kAggregationUnits; ++i) {
            const std::string key = Format("%05d0", 20000 + i);
            if (units->AddUnit(key.c_str()) != 1 || units->SetUnitName(key.c_str(), Format("单位%d", i).c_str()) != 1)
                AggregationFail("unit " + key + " could not be added");
            if (!figures->AddRecord("", key))
                AggregationFail("T01 of " + key);
            figures->SetKeyFields(key);
            if (!AggregationFillRecord(*figures, i % 97))
                AggregationFail("T01 of " + key);
            if (!staffMain->AddRecord("", key))
                AggregationFail("T03 of " + key);
            staffMain->SetKeyFields(key);
            if (!AggregationFillTotals(*staffMain, *rows, 3))
                AggregationFail("T03 of " + key);
            for (int n = 1; n <= 3; ++n) {
                if (!rows->AddRecord("", key))
                    AggregationFail("T03 rows of " + key);
                rows->SetKeyFields(key + Format("%09d", n));
                if (!AggregationFillRecord(*rows, n * 100.0))
                    AggregationFail("T03 rows of " + key);
            }
        }
        if (!figures->EndAppends() || !staffMain->EndAppends() || !rows->EndAppends())
            AggregationFail("the record counts could not be written");
        doc.InitUnitOrder();
        doc.ResetUnitTree();
        CDlgSum::s_pRunner = AggregationTyped;
    }
    ~AggregationTask()
    {
        CDlgSum::s_pRunner = nullptr;
        fs::remove_all(dir);
    }
};

AggregationTask& Task()
{
    static AggregationTask task;
    return task;
}

void BM_CompleteSumCommand(benchmark::State& state)
{
    AggregationTask& task = Task();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        if (!task.doc.GetFrameDocument().OnCommand(40711))
            AggregationFail("40711 was not handled");
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
        if (!task.quiet.Texts().empty())
            AggregationFail("the sum said: " + task.quiet.Texts().front());
        AggregationCheck(task.Figures(), "T01");
        AggregationCheck(*task.Table("T03", -1), "T03");
        AggregationCheckTotalRow(*task.Table("T03", -1), task.Rows());
    }
}

double AggregationReadAll(MnDatabase& file)
{
    std::vector<int> numeric;
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        DBASE_FIELD field{};
        if (file.GetFieldInfo(i, field) && field.type == 'B')
            numeric.push_back(i);
    }
    double total = 0;
    for (bool more = file.MoveFirst(); more; more = file.MoveNext())
        for (int i : numeric) {
            double value = 0;
            if (file.GetFieldValue(i, value))
                total += value;
        }
    return total;
}

void BM_ReadRecords(benchmark::State& state)
{
    AggregationTask& task = Task();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        double total = AggregationReadAll(task.Figures()) + AggregationReadAll(task.Rows());
        benchmark::DoNotOptimize(total);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

BENCHMARK(BM_CompleteSumCommand)->UseManualTime()->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecords)->UseManualTime()->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kMillisecond);

class AggregationReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The times each repetition set by hand (process CPU seconds of the
        // sum alone, or of the read alone): the benchmark's own CPU column
        // would also count the result check after every sum, which reads
        // T01 and T03 whole and is no part of what the user waits for.
        const BenchStats::Spread s = WallRatio("BM_CompleteSumCommand", "BM_ReadRecords");
        std::printf("%-34s median %6.3fx  (low %.3f, high %.3f, %zu runs; %s)\n", "complete sum / read records",
                    s.median, s.low, s.high, s.count, "target: at most 2");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the progress windows of the sum
    UnitCommands::Install();               // the sum commands, as the program installs them
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    AggregationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

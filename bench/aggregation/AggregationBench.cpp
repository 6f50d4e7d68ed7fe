// The complete sum as the user runs it: command 40711 through the task
// document's command map ("99999" "全部汇总", the dialog answered by a
// script) over the demo task with 10,000 units of report type "0", each
// with the 8 figures of T01 and 3 rows of the float table T03 (a sum table
// here, summed into one total row), against reading the same DBF records with MnDatabase alone (every
// 'B' field of T01's file and of T03's float region). Target: at most 2
// times.
//
// Both run interleaved on process CPU time; the summary gives the median
// ratio of paired repetitions and its spread.

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/app/doc/QuorbinDocFrame.h"
#include "client/units/dialogs/DlgSum.h"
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

struct AggregationTask {
    fs::path dir;
    CQuorbinDoc doc;
    RecordingMessageSink quiet;
    MnDatabase* figures = nullptr;
    MnDatabase* rows = nullptr;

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
        TableDBFDatabase* balances = doc.GetCurrentDatabase()->GetTableDatabase(balance, doc.GetCurTaskTime());
        TableDBFDatabase* staffs = doc.GetCurrentDatabase()->GetTableDatabase(staff, doc.GetCurTaskTime());
        figures = balances ? balances->GetMainDatabase() : nullptr;
        MnDatabase* staffMain = staffs ? staffs->GetMainDatabase() : nullptr;
        rows = staffs ? staffs->GetDatabase(1) : nullptr;
        if (!figures || !staffMain || !rows)
            AggregationFail("the demo's table files did not open");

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
            if (!staffMain->Update())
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
    }
    if (!task.quiet.Texts().empty())
        AggregationFail("the sum said: " + task.quiet.Texts().front());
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
        double total = AggregationReadAll(*task.figures) + AggregationReadAll(*task.rows);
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
        const BenchStats::Spread s = Ratio("BM_CompleteSumCommand", "BM_ReadRecords");
        std::printf("%-34s median %6.3fx  (low %.3f, high %.3f, %zu runs; %s)\n", "complete sum / read records",
                    s.median, s.low, s.high, s.count, "target: at most 2");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the progress windows of the sum
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    AggregationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

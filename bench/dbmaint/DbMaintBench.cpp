// Database maintenance against a bare copy of the same records: the merge
// of 2,000 units new to an empty database (cover, T01 and three T03 rows
// each), and the pack of a database of 2,000 units. The reference opens the
// same tables and copies every record with AddRecord, a copy of each field
// by position and Update. Before the runs each is checked: the merge leaves
// the records the copy does, and the pack of a copy whose cover lost a tenth
// of its units leaves exactly the live records, set by set.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchFloatSet.h"
#include "bench/BenchStats.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/units/DBFMergeJob.h"
#include "client/document/DBFPackup.h"
#include "client/document/UnitMergeChoices.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/types/Variant.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUnits = 2000;

double MaintCpuSeconds()
{
    return BenchStats::Now().cpu;
}


// The demo task with a database "源" of 2,000 units and an empty database
// "空" to copy before each run.
struct BenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-dbmaint-bench"), false};
    fs::path dir = scratch.Path();
    CQuorbinDoc doc;
    std::string period;

    BenchTask()
    {
        RecordingMessageSink quiet;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string()) || !doc.OnOpenTask((dir / "demo.kvt").string()))
            std::exit(1);
        period = doc.GetCurTaskTime()->toString();
        std::vector<CTable*> tables = doc.GetTables();
        for (const char* name : {"源", "空"}) {
            CFhDBFDatabase database(dir.string().c_str(), name);
            if (!database.Create(tables, doc.GetCurTaskTime()))
                std::exit(1);
        }
        Fill();
    }
    ~BenchTask()
    {
        doc.OnCloseDocument();
    }
    void Fill()
    {
        MnDatabase cover, balance, staff;
        const std::string root = (dir / "源").string(), folder = (dir / "源" / period).string();
        if (!cover.Open(root.c_str(), "FM") || !balance.Open(folder.c_str(), "T01") ||
            !staff.Open(folder.c_str(), BenchFloatSet(doc.FindTable("T03")).c_str()))
            std::exit(1);
        for (int i = 0; i < kUnits; ++i) {
            const std::string code = Format("2%04d", i), key = code + "0";
            (void)cover.AddRecord("", key);
            cover.SetFieldValue("DWDM", code.c_str());
            cover.SetFieldValue("BBLX", "0");
            cover.SetFieldValue("DWMC", Format("单位%d", i).c_str());
            if (!cover.Update())
                std::exit(1);
            (void)balance.AddRecord("", key);
            for (int f = 2; f < balance.GetFieldCount(); ++f)
                (void)balance.SetFieldValue(f, 10.0 * f + i);
            if (!balance.Update())
                std::exit(1);
            for (int n = 1; n <= 3; ++n) {
                (void)staff.AddRecord("", key);
                staff.SetKeyFields(key + Format("%09d", n));
                staff.SetFieldValue("XM", Format("职工%d", n).c_str());
                staff.SetFieldValue("XB", "1");
                staff.SetFieldValue("YGZ", 1000.0 * n);
                if (!staff.Update())
                    std::exit(1);
            }
        }
        if (!cover.Close() || !balance.Close() || !staff.Close())
            std::exit(1);
    }
    // A fresh empty target "目标".
    void FreshTarget()
    {
        fs::remove_all(dir / "目标");
        fs::copy(dir / "空", dir / "目标", fs::copy_options::recursive);
    }
};

BenchTask& Task()
{
    static BenchTask task;
    return task;
}

// Written as the merge writes: in large blocks, the record count once.
void CopyEveryRecord(MnDatabase& from, MnDatabase& to)
{
    to.BeginAppends(true);
    for (bool more = from.MoveFirst(); more && !from.IsEOF(); more = from.MoveNext()) {
        (void)to.AddRecord(from.Date(), from.Unit());
        for (int f = 2; f < from.GetFieldCount(); ++f) {
            Variant value;
            if (from.GetFieldValue(f, value))
                (void)to.SetFieldValue(f, value);
        }
        (void)to.Update();
    }
    (void)to.EndAppends();
}

// The reference: the same sets opened and copied record by record.
void BareCopy(const fs::path& source, const fs::path& target, const std::string& period, CTable* staffTable)
{
    const std::pair<std::string, std::string> sets[] = {
        {"", "FM"}, {period, "T01"}, {period, "T03"}, {period, BenchFloatSet(staffTable)}};
    for (const auto& [sub, name] : sets) {
        MnDatabase from, to;
        if (!from.Open((source / sub).string().c_str(), name.c_str()) ||
            !to.Open((target / sub).string().c_str(), name.c_str()))
            std::exit(1);
        CopyEveryRecord(from, to);
        (void)to.Close();
    }
}

// Each set of a database: its records' dates, units and field values; only
// the records of the given units when there are any.
std::string DatabaseDigest(const fs::path& root, const std::string& period, CTable* staffTable,
                           const std::set<std::string>& units = {})
{
    const std::pair<std::string, std::string> sets[] = {
        {"", "FM"}, {period, "T01"}, {period, "T03"}, {period, BenchFloatSet(staffTable)}};
    std::string digest;
    for (const auto& [sub, name] : sets) {
        MnDatabase set;
        if (!set.Open((root / sub).string().c_str(), name.c_str()))
            BenchStats::Stop("dbmaint_bench", "the set " + name + " does not open");
        digest += name + ":\n";
        for (bool more = set.MoveFirst(); more && !set.IsEOF(); more = set.MoveNext()) {
            if (!units.empty() && !units.count(set.Unit()))
                continue;
            digest += set.Date() + "|" + set.Unit();
            for (int f = 2; f < set.GetFieldCount(); ++f) {
                std::string text;
                (void)set.GetFieldValue(f, text);
                digest += "|" + text;
            }
            digest += "\n";
        }
        (void)set.Close();
    }
    return digest;
}

// The merge into an empty database leaves the records the bare copy does.
void CheckMerge()
{
    BenchTask& task = Task();
    UnitMergeChoices choices;
    task.FreshTarget();
    {
        DBFMergeJob job((task.dir / "源").string(), (task.dir / "目标").string(), &task.doc, &choices);
        job.m_pTaskTime = task.doc.GetCurTaskTime();
        job.m_vecTableIDs = {"T01", "T03"};
        (void)job.CombineDatabases(nullptr);
    }
    const std::string merged = DatabaseDigest(task.dir / "目标", task.period, task.doc.FindTable("T03"));
    task.FreshTarget();
    BareCopy(task.dir / "源", task.dir / "目标", task.period, task.doc.FindTable("T03"));
    BenchStats::CheckSame("dbmaint_bench", "the records merged and copied", merged,
                          DatabaseDigest(task.dir / "目标", task.period, task.doc.FindTable("T03")));
}

// The pack of a copy whose cover lost every tenth unit leaves, set by set,
// the live records of the copy: those of the units its cover still holds.
void CheckPack()
{
    BenchTask& task = Task();
    const fs::path copy = task.dir / "打包";
    fs::remove_all(copy);
    fs::copy(task.dir / "源", copy, fs::copy_options::recursive);
    std::set<std::string> live;
    {
        MnDatabase cover;
        if (!cover.Open(copy.string().c_str(), "FM"))
            BenchStats::Stop("dbmaint_bench", "the copy's cover does not open");
        for (int i = 0; i < kUnits; i += 10)
            if (!cover.DeleteAll(Format("2%04d0", i)))
                BenchStats::Stop("dbmaint_bench", "a unit of the copy's cover cannot be deleted");
        for (bool more = cover.MoveFirst(); more && !cover.IsEOF(); more = cover.MoveNext())
            live.insert(cover.Unit());
        (void)cover.Close();
    }
    if (live.size() != kUnits - kUnits / 10)
        BenchStats::Stop("dbmaint_bench", "the copy's cover keeps " + std::to_string(live.size()) + " units");
    CTable* staff = task.doc.FindTable("T03");
    const std::string expected = DatabaseDigest(copy, task.period, staff, live);
    {
        CFhDBFDatabase database(task.dir.string().c_str(), "打包");
        CDBFPackup packup(&database, task.doc.GetTables());
        if (packup.PackTo(task.doc.GetCurTaskTime(), (task.dir / "work").string()) != 1)
            BenchStats::Stop("dbmaint_bench", "the pack of the copy failed at " + packup.GetFailedTableID());
    }
    BenchStats::CheckSame("dbmaint_bench", "the records packed and the live records", DatabaseDigest(copy, task.period, staff),
                          expected);
    fs::remove_all(copy);
}

void BM_CombineDatabases(benchmark::State& state)
{
    BenchTask& task = Task();
    UnitMergeChoices choices;
    for (auto _ : state) {
        task.FreshTarget();
        DBFMergeJob job((task.dir / "源").string(), (task.dir / "目标").string(), &task.doc, &choices);
        job.m_pTaskTime = task.doc.GetCurTaskTime();
        job.m_vecTableIDs = {"T01", "T03"};
        const double start = MaintCpuSeconds();
        (void)job.CombineDatabases(nullptr);
        state.SetIterationTime(MaintCpuSeconds() - start);
    }
}

void BM_CopyRecordsPlainly(benchmark::State& state)
{
    BenchTask& task = Task();
    for (auto _ : state) {
        task.FreshTarget();
        const double start = MaintCpuSeconds();
        BareCopy(task.dir / "源", task.dir / "目标", task.period, task.doc.FindTable("T03"));
        state.SetIterationTime(MaintCpuSeconds() - start);
    }
}

void BM_PackTo(benchmark::State& state)
{
    BenchTask& task = Task();
    for (auto _ : state) {
        CFhDBFDatabase database(task.dir.string().c_str(), "源");
        CDBFPackup packup(&database, task.doc.GetTables());
        const double start = MaintCpuSeconds();
        if (packup.PackTo(task.doc.GetCurTaskTime(), (task.dir / "work").string()) != 1)
            std::exit(1);
        state.SetIterationTime(MaintCpuSeconds() - start);
    }
}

BENCHMARK(BM_CombineDatabases)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRecordsPlainly)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackTo)->MeasureProcessCPUTime()->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

class DbMaintReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The manual times are the process CPU seconds of the timed work.
        BenchStats::PrintSpread("merge / bare copy", WallRatio("BM_CombineDatabases", "BM_CopyRecordsPlainly"),
                         "target: at most 1.5");
        BenchStats::PrintSpread("pack / bare copy", WallRatio("BM_PackTo", "BM_CopyRecordsPlainly"),
                                "target: at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckMerge();
    CheckPack();
    DbMaintReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

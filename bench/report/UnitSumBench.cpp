// Unit sums of 1,000 and 10,000 units into a summary unit: a fixed table of
// 200 summable cells (10 rows of 20) and a float table whose region of five
// numeric columns holds 20 rows per unit, summed in detail mode. The
// reference is a typed scan of the same DBF files: every record of both
// files read in file order, the unit code compared with the summed set and
// the summed fields read as doubles, field numbers resolved once. Each round
// times both in alternating order on process CPU time (wall time beside it);
// the program prints the median ratio with its lowest and highest.
//
// Target: the sum at most 3x the scan.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchStats.h"

#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/model/DBFTableModel.h"
#include "report/task/DfCodeDef.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/unit/DBFUnitManager.h"
#include "report/unit/DBFUnitSum.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kFixedRows = 10;
constexpr int kFixedCols = 20;
constexpr int kRegionCols = 5;
constexpr int kRowsPerUnit = 20;
const char* const kTarget = "999999";

void SumBenchStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> props)
{
    Properties bag;
    for (const auto& [key, value] : props)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

void SumBenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "unit sum bench: %s failed\n", what);
        std::exit(1);
    }
}

struct UnitSumBenchTask {
    std::string root;
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> fixed = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    std::unique_ptr<CTable> floating = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T2", "表二");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::vector<CTable*> tables;
    std::unique_ptr<CFhDBFDatabase> db;
    DfCodeDef codeDef;
    DBFTableModel model;
    std::list<std::string> units;
    MnDatabase* fixedFile = nullptr;
    MnDatabase* region = nullptr;
    std::vector<int> fixedFields;
    std::vector<int> regionFields;
    std::set<std::string> unitSet;
    std::vector<double> values;

    explicit UnitSumBenchTask(int unitCount)
    {
        root = (std::filesystem::temp_directory_path()
                / Format("unit_sum_bench_%d_%d", static_cast<int>(::getpid()), unitCount))
                   .string();
        std::filesystem::create_directories(root);
        cover->OnNewTable(1, 2, 0, 0);
        cover->SetAttribute(0x1, true);
        SumBenchStyle(*cover, 0, 0, {{"a", "text"}, {"b", "6"}});
        cover->GetCell(0, 0).SetAttribute(CCell::ATTR_KEY, true);
        SumBenchStyle(*cover, 0, 1, {{"a", "text"}, {"b", "40"}});
        cover->GetCell(0, 1).SetName("NAME");

        fixed->OnNewTable(kFixedRows, kFixedCols, 0, 0);
        fixed->SetAttribute(8, true);
        for (int r = 0; r < kFixedRows; ++r)
            for (int c = 0; c < kFixedCols; ++c)
                SumBenchStyle(*fixed, r, c, {{"d", "2"}});

        floating->OnNewTable(2, kRegionCols, 0, 0);
        floating->SetFloatTemplateRow(1, true);
        floating->SetAttribute(8, true);
        for (int c = 0; c < kRegionCols; ++c)
            SumBenchStyle(*floating, 1, c, {{"d", "2"}});

        tables = {cover.get(), fixed.get(), floating.get()};
        db = std::make_unique<CFhDBFDatabase>(root.c_str(), "DB");
        SumBenchCheck(db->Create(tables, &period) == 1, "Create");
        SumBenchCheck(db->OpenDatabase(Properties(), tables, &period) == 1, "OpenDatabase");
        codeDef.SetMainNameDesc("NAME");
        CDBFUnitManager manager(cover.get(), db.get(), &codeDef);

        fixedFile = db->GetTableDatabase(fixed.get(), &period)->GetMainDatabase();
        for (int r = 0; r < kFixedRows; ++r)
            for (int c = 0; c < kFixedCols; ++c)
                fixedFields.push_back(fixedFile->GetFieldOrderFromName(fixed->GetCellDBFieldName(r, c)));
        TableDBFDatabase* floatSet = db->GetTableDatabase(floating.get(), &period);
        MnDatabase* floatMain = floatSet->GetMainDatabase();
        region = floatSet->GetDatabase(1);
        for (int c = 0; c < kRegionCols; ++c)
            regionFields.push_back(region->GetFieldOrderFromName(floating->GetCellDBFieldName(1, c)));

        for (int u = 1; u <= unitCount; ++u) {
            const std::string unit = Format("%06d", u);
            SumBenchCheck(manager.AddUnit(unit.c_str()) == 1, "AddUnit");
            units.push_back(unit);
            unitSet.insert(unit);
            SumBenchCheck(fixedFile->AddRecord("", unit), "AddRecord");
            fixedFile->SetKeyFields(unit);
            for (std::size_t i = 0; i < fixedFields.size(); ++i)
                fixedFile->SetFieldValue(fixedFields[i], u * 0.25 + static_cast<double>(i));
            SumBenchCheck(fixedFile->Update(), "Update");
            SumBenchCheck(floatMain->AddRecord("", unit), "AddRecord");
            floatMain->SetKeyFields(unit);
            SumBenchCheck(floatMain->Update(), "Update");
            for (int n = 1; n <= kRowsPerUnit; ++n) {
                SumBenchCheck(region->AddRecord("", unit), "AddRecord");
                region->SetKeyFields(unit + Format("%09d", n));
                for (int field : regionFields)
                    region->SetFieldValue(field, n * 1.5);
                SumBenchCheck(region->Update(), "Update");
            }
        }
        SumBenchCheck(manager.AddUnit(kTarget) == 1, "AddUnit");
        model.Init(fixed.get(), fixedFile, nullptr, Properties());
        fixed->SetTableModel(&model);
        values.resize(fixedFields.size() + regionFields.size());
        Sum();  // the summary unit's rows exist from here on, as after any first sum
    }

    ~UnitSumBenchTask()
    {
        fixed->SetTableModel(nullptr);
        db->CloseDatabase();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void Sum()
    {
        CDBFUnitSum sum(tables, &period, db.get(), nullptr, Properties());
        SumBenchCheck(sum.SelSum(kTarget, units, nullptr) == 1, "SelSum");
    }

    // Every record of a file in file order; the summed fields of the records
    // of the summed units are added up.
    double Scan(MnDatabase* file, const std::vector<int>& fields)
    {
        double total = 0;
        for (bool on = file->MoveFirst(); on && !file->IsEOF(); on = file->MoveNext()) {
            std::string code = file->Unit();
            code.erase(code.find_last_not_of(' ') + 1);
            if (!unitSet.count(code))
                continue;
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (file->GetFieldValue(fields[i], values[i]))
                    total += values[i];
        }
        return total;
    }

    double Read() { return Scan(fixedFile, fixedFields) + Scan(region, regionFields); }
};

UnitSumBenchTask& SumBenchTask(int units)
{
    static std::map<int, std::unique_ptr<UnitSumBenchTask>> tasks;
    std::unique_ptr<UnitSumBenchTask>& task = tasks[units];
    if (!task)
        task = std::make_unique<UnitSumBenchTask>(units);
    return *task;
}

struct SumBenchRatios {
    std::vector<double> cpu;
    std::vector<double> wall;
};
std::map<int, SumBenchRatios> g_sumRatios;

void SelSumAgainstTypedScan(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    UnitSumBenchTask& task = SumBenchTask(units);
    using Clock = std::chrono::steady_clock;
    bool sumFirst = true;
    for (auto _ : state) {
        double cpu[2] = {};
        double wall[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool sum = (turn == 0) == sumFirst;
            const double cpuStart = BenchStats::CpuSeconds();
            const auto start = Clock::now();
            if (sum)
                task.Sum();
            else
                benchmark::DoNotOptimize(task.Read());
            wall[sum ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
            cpu[sum ? 0 : 1] = BenchStats::CpuSeconds() - cpuStart;
        }
        sumFirst = !sumFirst;
        if (cpu[1] > 0)
            g_sumRatios[units].cpu.push_back(cpu[0] / cpu[1]);
        if (wall[1] > 0)
            g_sumRatios[units].wall.push_back(wall[0] / wall[1]);
    }
}

BENCHMARK(SelSumAgainstTypedScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [units, ratios] : g_sumRatios) {
        const BenchStats::Spread cpu = BenchStats::Of(ratios.cpu);
        const BenchStats::Spread wall = BenchStats::Of(ratios.wall);
        std::printf("SelSum of %d units / typed scan, CPU time: median %.2f (lowest %.2f, highest %.2f, %zu rounds; "
                    "target: at most 3); wall time: median %.2f (%.2f-%.2f)\n",
                    units, cpu.median, cpu.low, cpu.high, cpu.count, wall.median, wall.low, wall.high);
    }
    return 0;
}

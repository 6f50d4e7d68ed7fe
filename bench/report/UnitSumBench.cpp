// A unit sum of 2,000 units into a summary unit: a fixed table of 200
// summable cells (10 rows of 20) and a float table whose region of five
// numeric columns holds 20 rows per unit, summed in detail mode. The
// reference reads the same fields with MnDatabase::Find of each record's
// key and typed reads into an array of doubles, field numbers resolved once.
// Each iteration times both in alternating order; the program prints the
// median ratio with its lowest and highest.
//
// Target: the sum at most 4x the reads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

constexpr int kUnits = 2000;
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
    std::vector<std::string> rowKeys;
    std::vector<double> values;

    UnitSumBenchTask()
    {
        root = (std::filesystem::temp_directory_path() / Format("unit_sum_bench_%d", static_cast<int>(::getpid())))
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

        for (int u = 1; u <= kUnits; ++u) {
            const std::string unit = Format("%06d", u);
            SumBenchCheck(manager.AddUnit(unit.c_str()) == 1, "AddUnit");
            units.push_back(unit);
            SumBenchCheck(fixedFile->AddRecord("", unit), "AddRecord");
            fixedFile->SetKeyFields(unit);
            for (std::size_t i = 0; i < fixedFields.size(); ++i)
                fixedFile->SetFieldValue(fixedFields[i], u * 0.25 + static_cast<double>(i));
            SumBenchCheck(fixedFile->Update(), "Update");
            SumBenchCheck(floatMain->AddRecord("", unit), "AddRecord");
            floatMain->SetKeyFields(unit);
            SumBenchCheck(floatMain->Update(), "Update");
            for (int n = 1; n <= kRowsPerUnit; ++n) {
                rowKeys.push_back(unit + Format("%09d", n));
                SumBenchCheck(region->AddRecord("", unit), "AddRecord");
                region->SetKeyFields(rowKeys.back());
                for (int field : regionFields)
                    region->SetFieldValue(field, n * 1.5);
                SumBenchCheck(region->Update(), "Update");
            }
        }
        SumBenchCheck(manager.AddUnit(kTarget) == 1, "AddUnit");
        model.Init(fixed.get(), fixedFile, nullptr, Properties());
        fixed->SetTableModel(&model);
        values.resize(fixedFields.size() + regionFields.size());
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

    double Read()
    {
        double total = 0;
        for (const std::string& unit : units) {
            if (!fixedFile->Find(unit.c_str()))
                continue;
            for (std::size_t i = 0; i < fixedFields.size(); ++i)
                if (fixedFile->GetFieldValue(fixedFields[i], values[i]))
                    total += values[i];
        }
        for (const std::string& key : rowKeys) {
            if (!region->Find(key.c_str()))
                continue;
            for (std::size_t i = 0; i < regionFields.size(); ++i)
                if (region->GetFieldValue(regionFields[i], values[i]))
                    total += values[i];
        }
        return total;
    }
};

UnitSumBenchTask& SumBenchTask()
{
    static UnitSumBenchTask task;
    return task;
}

std::vector<double> g_sumRatios;

void SelSumAgainstTypedReads(benchmark::State& state)
{
    UnitSumBenchTask& task = SumBenchTask();
    using Clock = std::chrono::steady_clock;
    bool sumFirst = true;
    for (auto _ : state) {
        double seconds[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool sum = (turn == 0) == sumFirst;
            const auto start = Clock::now();
            if (sum)
                task.Sum();
            else
                benchmark::DoNotOptimize(task.Read());
            seconds[sum ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
        }
        sumFirst = !sumFirst;
        if (seconds[1] > 0)
            g_sumRatios.push_back(seconds[0] / seconds[1]);
    }
}

BENCHMARK(SelSumAgainstTypedReads)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SumBenchTask();  // built once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_sumRatios.empty()) {
        std::sort(g_sumRatios.begin(), g_sumRatios.end());
        std::printf("SelSum / Find and typed reads: median %.2f (lowest %.2f, highest %.2f, %zu runs; target: at most 4)\n",
                    g_sumRatios[g_sumRatios.size() / 2], g_sumRatios.front(), g_sumRatios.back(), g_sumRatios.size());
    }
    return 0;
}

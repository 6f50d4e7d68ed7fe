// 100,000 records (1,000 record tables, each appended 100 times) grouped into
// a vertical design with a nested region: the outer key in column 0 (1,000
// keys, half of them Chinese), the nested key in column 1 (10 keys), 20
// numeric band cells after them. The reference loop adds the same 20 cells'
// atof values of the same records into an array.
//
// BM_GroupingRatio runs both alternately and reports the median of the
// per-round ratios (grouping CPU time over loop CPU time) and their spread;
// the target is a median of at most 3.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/text/Format.h"
#include "reportengine/FloatRegion.h"
#include "reportengine/RegionValue.h"
#include "reportengine/RegionGroups.h"
#include "reportengine/RegionValueTree.h"
#include "reportengine/ReportEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kRecordTables = 1000;
constexpr int kPasses = 100;
constexpr int kNumbers = 20;
constexpr int kFirstNumber = 2;
constexpr int kBandRow = 1;

struct GroupingFixture {
    GroupingFixture() : design(new ZelkorTable::StyleManager, "T01", "分组")
    {
        design.OnNewTable(2, kFirstNumber + kNumbers, 0, 0);
        Properties text;
        text.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
        for (int col : {0, 1}) {
            CCell& cell = design.GetCell(kBandRow, col);
            cell.SetStyle(design.GetStyleManager()->NewStyle(cell.GetStyle(), text, nullptr));
            ReportEngine::SetCellFill(&cell, 2);
        }
        region = std::make_unique<FloatRegion>(&design, kBandRow, 0, 2);

        for (int i = 0; i < kRecordTables; ++i) {
            auto record = std::make_unique<CTable>(design.GetStyleManager(), "A", "");
            record->Copy(&design);
            record->ClearDataArea();
            const std::string key = i % 2 ? Format("单位%04d", i) : Format("U%04d", i);
            record->SetCellValue(kBandRow, 0, key.c_str());
            record->SetCellValue(kBandRow, 1, Format("k%d", i % 10).c_str());
            for (int c = 0; c < kNumbers; ++c)
                record->SetCellValue(kBandRow, kFirstNumber + c, Format("%d.%02d", i + c, c).c_str());
            records.push_back(std::move(record));
        }
    }

    // Returns a value that depends on the work, so that none is dropped.
    double RunGrouping()
    {
        RegionValueTree tree(region.get());
        for (int pass = 0; pass < kPasses; ++pass) {
            for (const auto& record : records) {
                const std::string key = record->GetCellValue(kBandRow, 0);
                region->AppendValue(record.get(), tree.GetRegion(key.c_str()));
            }
        }
        return std::atof(tree.GetRegion("U0000")->GetValue(kBandRow, kFirstNumber)) + tree.GetRegionRowsOrCols();
    }

    // The groups' sums of each numeric cell against the loop's: the same
    // records, added once per pass.
    void CheckSums()
    {
        RegionValueTree tree(region.get());
        for (int pass = 0; pass < kPasses; ++pass)
            for (const auto& record : records)
                region->AppendValue(record.get(), tree.GetRegion(record->GetCellValue(kBandRow, 0).c_str()));
        std::vector<double> grouped(kNumbers, 0.0);
        for (const auto& [key, group] : tree.GetValues())
            for (int c = 0; c < kNumbers; ++c) {
                const char* value = group->GetValue(kBandRow, kFirstNumber + c);
                grouped[c] += value ? std::atof(value) : 0;
            }
        std::vector<double> sums(kNumbers, 0.0);
        for (int pass = 0; pass < kPasses; ++pass)
            for (const auto& record : records)
                for (int c = 0; c < kNumbers; ++c)
                    sums[c] += std::atof(record->GetCellValue(kBandRow, kFirstNumber + c).c_str());
        for (int c = 0; c < kNumbers; ++c)
            BenchStats::CheckClose("reportengine_bench", "the grouped and the looped sums", grouped[c], sums[c]);
    }

    double RunLoop()
    {
        std::vector<double> sums(kNumbers, 0.0);
        for (int pass = 0; pass < kPasses; ++pass)
            for (const auto& record : records)
                for (int c = 0; c < kNumbers; ++c)
                    sums[c] += std::atof(record->GetCellValue(kBandRow, kFirstNumber + c).c_str());
        return sums[0];
    }

    CTable design;
    std::unique_ptr<FloatRegion> region;
    std::vector<std::unique_ptr<CTable>> records;
};

GroupingFixture& SharedGrouping()
{
    static GroupingFixture fixture;
    return fixture;
}

void BM_Grouping(benchmark::State& state)
{
    GroupingFixture& f = SharedGrouping();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunGrouping());
    state.SetItemsProcessed(state.iterations() * kRecordTables * kPasses);
}
BENCHMARK(BM_Grouping)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PlainLoop(benchmark::State& state)
{
    GroupingFixture& f = SharedGrouping();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunLoop());
    state.SetItemsProcessed(state.iterations() * kRecordTables * kPasses);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Both in one run, alternating after a warm-up round.
void BM_GroupingRatio(benchmark::State& state)
{
    GroupingFixture& f = SharedGrouping();
    f.CheckSums();
    benchmark::DoNotOptimize(f.RunGrouping());
    benchmark::DoNotOptimize(f.RunLoop());
    BenchStats::Pairs pairs;
    for (auto _ : state) {
        const BenchStats::Times t0 = BenchStats::Now();
        benchmark::DoNotOptimize(f.RunGrouping());
        const BenchStats::Times t1 = BenchStats::Now();
        benchmark::DoNotOptimize(f.RunLoop());
        const BenchStats::Times t2 = BenchStats::Now();
        pairs.Add(t1 - t0, t2 - t1);
    }
    pairs.SetCounters(state);
}
BENCHMARK(BM_GroupingRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();

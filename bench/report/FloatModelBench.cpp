// One unit's 10,000 float rows of 20 numeric cells, read in one run three
// ways: every cell through the bound table (the model's Load, then
// CTable::GetCellValue of every cell, its number text); one keyed
// MnDatabase::Find per row followed by a typed read of each of its 20
// doubles (the reference); and, for comparison, a Find of the row's key for
// every value. Each iteration runs every pass three times, the passes
// taking turns from a rotating first, and times each pass by the sum of its
// runs; the program prints the median ratios of CPU time with their lowest
// and highest values, and those of wall time. The timed pass over the bound
// table keeps a hash of the texts; after the timings the texts are read
// again, untimed: they must hash the same, every run of a pass in a round
// must give what its first did, and the texts' sum read as numbers must
// equal the sums of both references; the program stops when they do not.
//
// Target: the bound table at most 3x one Find a row and its typed reads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/text/Format.h"
#include "report/database/FhDBFDatabase.h"
#include "report/model/DBFFloatTableModel.h"
#include "report/tasktime/MonthTaskTime.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kRows = 10000;
constexpr int kFields = 20;
// Each round runs every pass this many times, the passes taking turns, and
// times each pass by the sum of its runs: one run of the reference is a few
// milliseconds, and alone it met the machine in another state than the
// bound pass beside it did.
constexpr int kRunsPerRound = 3;
const char* const kUnit = "000001";

struct FloatBenchTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("report_bench")};
    std::string root = scratch.String();
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::unique_ptr<CFhDBFDatabase> db;
    DBFFloatTableModel model;
    MnDatabase* region = nullptr;
    std::vector<std::string> keys;
    std::vector<int> fields;

    FloatBenchTask()
    {
        cover->OnNewTable(1, 1, 0, 0);
        cover->SetAttribute(0x1, true);
        Properties text;
        text.SetString("a", "text");
        text.SetString("b", "6");
        CCell& key = cover->GetCell(0, 0);
        key.SetStyle(cover->GetStyleManager()->NewStyle(key.GetStyle(), text, nullptr));
        key.SetAttribute(CCell::ATTR_KEY, true);
        table->OnNewTable(2, kFields, 0, 0);
        table->SetFloatTemplateRow(1, true);
        Properties numeric;
        numeric.SetString("d", "2");
        for (int c = 0; c < kFields; ++c) {
            CCell& cell = table->GetCell(1, c);
            cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), numeric, nullptr));
        }
        db = std::make_unique<CFhDBFDatabase>(root.c_str(), "DB");
        std::vector<CTable*> tables{cover.get(), table.get()};
        if (!db->Create(tables, &period) || !db->OpenDatabase(Properties(), tables, &period)) {
            std::fprintf(stderr, "cannot create the period database: %s\n", db->GetLastError().c_str());
            std::exit(1);
        }
        TableDBFDatabase* set = db->GetTableDatabase(table.get(), &period);
        region = set->GetDatabase(1);
        for (int c = 0; c < kFields; ++c)
            fields.push_back(region->GetFieldOrderFromName(table->GetCellDBFieldName(1, c)));
        for (int r = 1; r <= kRows; ++r) {
            keys.push_back(kUnit + Format("%09d", r));
            if (!region->AddRecord("", kUnit))
                std::abort();
            region->SetKeyFields(keys.back());
            if (!region->Update())
                std::abort();
            for (int c = 0; c < kFields; ++c)
                region->SetFieldValue(fields[static_cast<std::size_t>(c)], r * 1.25 + c);
            if (!region->Update())
                std::abort();
        }
        model.Init(table.get(), set, nullptr, Properties());
        table->SetTableModel(&model);
    }

    ~FloatBenchTask()
    {
        table->SetTableModel(nullptr);
        db->CloseDatabase();
    }

    // The passes stay functions of their own, so that a profile can be
    // taken of each (valgrind --toggle-collect).
    //
    // Every cell's text through the bound table, as the window reads it;
    // the texts are folded into a hash, so that reading them as numbers for
    // the check stays out of the timing (the references sum typed values
    // and parse nothing).
    [[gnu::noinline]] std::uint64_t ReadBound()
    {
        model.Load(kUnit);
        std::uint64_t hash = kHashStart;
        const int rows = table->GetRowCount();
        for (int r = 2; r < rows; ++r)
            for (int c = 0; c < kFields; ++c)
                hash = Fold(hash, table->GetCellValue(r, c));
        return hash;
    }

    // The check of ReadBound, untimed: the same texts with their hash, and
    // the sum they read as numbers.
    double SumBound(std::uint64_t& hash)
    {
        model.Load(kUnit);
        hash = kHashStart;
        double sum = 0;
        const int rows = table->GetRowCount();
        for (int r = 2; r < rows; ++r)
            for (int c = 0; c < kFields; ++c) {
                const std::string text = table->GetCellValue(r, c);
                hash = Fold(hash, text);
                sum += std::strtod(text.c_str(), nullptr);
            }
        return sum;
    }

    // FNV-1a over the text's bytes eight at a time (the last eight, or
    // four, overlapping those before) and its length: every byte counts,
    // at a cost near the references' one addition a value, where a byte at
    // a time cost a fifth of the bound pass.
    static constexpr std::uint64_t kHashStart = 14695981039346656037ULL;
    static constexpr std::uint64_t kHashPrime = 1099511628211ULL;
    static std::uint64_t Fold(std::uint64_t hash, const std::string& text)
    {
        const char* at = text.data();
        const std::size_t n = text.size();
        const auto mix = [&hash](std::uint64_t word) { hash = (hash ^ word) * kHashPrime; };
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                mix(Load<std::uint64_t>(at + i));
            mix(Load<std::uint64_t>(at + n - 8));
        } else if (n >= 4) {
            mix(Load<std::uint32_t>(at) | std::uint64_t{Load<std::uint32_t>(at + n - 4)} << 32);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                mix(static_cast<unsigned char>(at[i]));
        }
        mix(n);  // the end of a text
        return hash;
    }
    template <class Word>
    static Word Load(const char* at)
    {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }

    [[gnu::noinline]] double ReadDirectPerRow()
    {
        double sum = 0;
        for (const std::string& key : keys) {
            if (!region->Find(key.c_str()))
                continue;
            for (int field : fields) {
                double value = 0;
                if (region->GetFieldValue(field, value))
                    sum += value;
            }
        }
        return sum;
    }

    [[gnu::noinline]] double ReadDirect()
    {
        double sum = 0;
        for (const std::string& key : keys) {
            for (int field : fields) {
                double value = 0;
                if (region->Find(key.c_str()) && region->GetFieldValue(field, value))
                    sum += value;
            }
        }
        return sum;
    }
};

FloatBenchTask& Task()
{
    static FloatBenchTask task;
    return task;
}

BenchStats::Pairs g_valuePairs;
BenchStats::Pairs g_rowPairs;

void FloatRowsBoundAgainstFind(benchmark::State& state)
{
    FloatBenchTask& task = Task();
    int first = 0;
    for (auto _ : state) {
        BenchStats::Times times[3];
        double sums[3] = {};
        std::uint64_t hash = 0;
        bool steady = true;  // every run of a pass gave what its first did
        for (int turn = 0; turn < 3 * kRunsPerRound; ++turn) {
            const int pass = (first + turn) % 3;
            const bool again = turn >= 3;
            const BenchStats::Times start = BenchStats::Now();
            if (pass == 0) {
                const std::uint64_t read = task.ReadBound();
                steady = steady && (!again || read == hash);
                hash = read;
            } else {
                const double sum = pass == 1 ? task.ReadDirect() : task.ReadDirectPerRow();
                steady = steady && (!again || sum == sums[pass]);
                sums[pass] = sum;
            }
            times[pass] += BenchStats::Now() - start;
        }
        std::uint64_t checked = 0;
        sums[0] = task.SumBound(checked);
        if (!steady || checked != hash || sums[0] != sums[1] || sums[0] != sums[2] || sums[0] == 0) {
            std::fprintf(stderr,
                         "report_bench: the bound table reads %.2f (%s texts than its timed pass), Find per value "
                         "%.2f, Find per row %.2f%s\n",
                         sums[0], checked == hash ? "the same" : "other", sums[1], sums[2],
                         steady ? "" : "; the runs of a round differ");
            std::exit(1);
        }
        first = (first + 1) % 3;
        g_valuePairs.Add(times[0], times[1]);
        g_rowPairs.Add(times[0], times[2]);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kFields * 3 * kRunsPerRound);
}

BENCHMARK(FloatRowsBoundAgainstFind)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Task();  // built once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rowPairs.Print("bound table / Find per row", "at most 3");
    g_valuePairs.Print("bound table / Find per value");
    return 0;
}

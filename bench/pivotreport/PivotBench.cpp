// The classification pivot (类款项数据透视) against one bare pass over the
// same float region, each timed in turn (process CPU time, the wall clock
// beside), nine rounds, the first of a pair alternating:
//   ours: what the pivot dialog does to show the result (units copied in,
//         CLKXPivot::Build, the result's logical rows and columns made, the
//         result freed) over 2,000 units, 20 categories (codes 101 to 122
//         of a dictionary of levels 1 and 3, none ending in "0", so each
//         takes its own code) and three amount fields, 40,000 records (20
//         a unit);
//   reference: MoveFirst ... MoveNext over the same records, the unit, the
//         code and the three amounts read and summed per unit and code.
// Result check: every sum the pivot writes is the reference's, written
// "%f" (both add the same values in record order). Target 1.2x.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/pivotreport/InTurn.h"
#include "client/analysis/pivot/Pivot.h"
#include "client/analysis/tests/LkxTaskSupport.h"
#include "platform/text/Format.h"
#include "table/Table.h"

namespace {

constexpr int kPivotUnits = 2000;
constexpr int kPivotCategories = 20;
constexpr int kPivotFields = 3;
constexpr int kPivotRounds = 9;

std::string PivotUnitKey(int i)
{
    return Format("%04d%02d", 1000 + i / 100, i % 100);
}

// The k-th category code: 101 upward, no code ending in "0" (such a code
// would stand for its whole upper level).
std::string PivotCode(int k)
{
    const int code = 101 + k + k / 9;
    return std::to_string(code);
}

std::vector<std::pair<std::string, std::string>> PivotCategories()
{
    std::vector<std::pair<std::string, std::string>> categories;
    for (int k = 0; k < kPivotCategories; ++k)
        categories.emplace_back(PivotCode(k), Format("类%d", k + 1));
    return categories;
}

struct PivotTask : AnalysisTest::LkxTask {
    MnDatabase* region = nullptr;

    PivotTask() : LkxTask(PivotCategories(), kPivotFields)
    {
        if (!Open())
            BenchStats::Stop("pivot_bench", "the period database could not be made");
        region = Region();
        for (int i = 0; i < kPivotUnits; ++i)
            units[PivotUnitKey(i)] = Format("单位%d", i);
        for (int i = 0; i < kPivotUnits; ++i)
            for (int n = 0; n < 40000 / kPivotUnits; ++n) {
                std::vector<double> amounts;
                for (int j = 0; j < kPivotFields; ++j)
                    amounts.push_back(static_cast<double>((i + n * (j + 1)) % 97) + 0.25);
                if (!AddRow(PivotUnitKey(i), n + 1, PivotCode((i * 7 + n * 3) % kPivotCategories), amounts))
                    BenchStats::Stop("pivot_bench", "a record could not be written");
            }
    }

    // The units the dialog hands to the pivot, named as the unit tree names
    // them: made once, as the unit choice makes them before the dialog.
    std::map<std::string, std::string> units;

    // What the pivot dialog does to show a result: the units copied into a
    // new pivot, the build and the result's logical rows and columns made
    // for its view (CPivotView::Rebuild).
    std::unique_ptr<CTable> Pivot()
    {
        Quarne::CLKXPivot pivot;
        pivot.SetSourceTable(lk.get());
        pivot.SetSelection(CRect(0, 1, 3 + kPivotFields, kPivotCategories));
        pivot.Units() = units;
        pivot.SetDictionFactory(&dictions);
        pivot.SetDataTable(region);
        if (!pivot.Build())
            BenchStats::Stop("pivot_bench", "the pivot built nothing");
        std::unique_ptr<CTable> result = std::move(pivot.TakeResult().front());
        result->CreateRefTable();
        return result;
    }

    // The reference: one pass, sums per unit of category x field.
    std::map<std::string, std::vector<double>> BarePass() const
    {
        std::map<std::string, std::vector<double>> sums;
        std::map<std::string, int> categories;
        for (int k = 0; k < kPivotCategories; ++k)
            categories[PivotCode(k)] = k;
        const int codeField = region->GetFieldOrderFromName(CodeField());
        int orders[kPivotFields];
        for (int j = 0; j < kPivotFields; ++j)
            orders[j] = region->GetFieldOrderFromName(Format("JE%d", j + 1));
        std::string code;
        for (bool on = region->MoveFirst(); on && !region->IsEOF(); on = region->MoveNext()) {
            std::string unit = region->Unit();
            unit.erase(unit.find_last_not_of(' ') + 1);
            region->GetFieldValue(codeField, code);
            const auto category = categories.find(code);
            if (category == categories.end())
                continue;
            std::vector<double>& row = sums[unit];
            if (row.empty())
                row.assign(kPivotCategories * kPivotFields, 0.0);
            for (int j = 0; j < kPivotFields; ++j) {
                double value = 0;
                region->GetFieldValue(orders[j], value);
                row[static_cast<std::size_t>(category->second * kPivotFields + j)] += value;
            }
        }
        return sums;
    }
};

void CheckPivot(const CTable& result, const std::map<std::string, std::vector<double>>& sums)
{
    int row = 2;
    for (const auto& [unit, values] : sums) {
        for (std::size_t k = 0; k < values.size(); ++k)
            BenchStats::CheckSame("pivot_bench", ("the sum of " + unit).c_str(),
                                  result.GetCellValue(row, static_cast<int>(k) + 2), Format("%f", values[k]));
        ++row;
    }
    if (row != kPivotUnits + 2)
        BenchStats::Stop("pivot_bench", "the reference saw " + std::to_string(row - 2) + " units");
}

}  // namespace

int main()
{
    PivotTask task;
    CheckPivot(*task.Pivot(), task.BarePass());
    TimeInTurn(
        kPivotRounds, [&] { (void)task.Pivot(); },
        [&] {
            if (task.BarePass().size() != kPivotUnits)
                BenchStats::Stop("pivot_bench", "the bare pass lost units");
        })
        .Print("LKX pivot / bare pass", "1.2x");
    return 0;
}

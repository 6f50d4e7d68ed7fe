// Unit sums of 1,000 and 10,000 units (50,000 with --large) into a summary
// unit: a fixed table of 200 summable cells (10 rows of 20) and a float
// table whose region of five numeric columns holds 20 rows per unit, summed
// in detail mode. Three sums are timed, each as a user meets it:
//   (a) into an empty summary unit (the files as they were before any sum),
//   (b) again after every unit's rows changed, so that every row is written,
//   (c) again with nothing changed.
// The reference is a bare typed scan of the same DBF files with DfDbaseFile
// while the task's tables are closed: every field of every record of every
// part read as its type (numbers as doubles, the rest as texts), the totals
// of the units' numeric fields kept apart from the summary unit's. After
// each sum the summary unit's values are read back and must equal the
// scan's totals, and its region must hold every unit's rows; the program
// stops with a message when they do not. Each round times the scan and the
// sum of every kind on process CPU time (wall time beside), the rounds of
// the sizes taking turns; the program prints the median ratio with its
// lowest and highest over the rounds, the sum's CPU time per unit and the
// pages it touched afresh per unit.
//
// Targets: (a) and (b) at most 3x the scan, (c) at most 2x; the cost per
// unit grows at most 5 % from 10,000 to 50,000 units.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchStats.h"

#include "dbf/DbaseFile.h"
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

namespace fs = std::filesystem;

constexpr int kFixedRows = 10;
constexpr int kFixedCols = 20;
constexpr int kRegionCols = 5;
constexpr int kRowsPerUnit = 20;
constexpr int kRounds = 7;

// A sum of 1,000 units takes a few tens of milliseconds, so that one round
// meets whatever else the machine does at that moment: a small size runs
// rounds enough for about 21,000 units' sums of each kind.
int RoundsFor(int units)
{
    return std::max(kRounds, 21000 / std::max(units, 1));
}
const char* const kTarget = "999999";

void SumBenchStyle(CTable& table, int row, int col, std::initializer_list<std::pair<const char*, const char*>> props)
{
    Properties bag;
    for (const auto& [key, value] : props)
        bag.SetString(key, value);
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

void SumBenchCheck(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "unit_sum_bench: %s\n", what.c_str());
        std::exit(1);
    }
}

// What a scan of one table's files found: the totals of every numeric field
// by its name over the units' records and over the summary unit's, and the
// records of each.
struct SumBenchTotals {
    std::map<std::string, double, std::less<>> units;
    std::map<std::string, double, std::less<>> target;
    long unitRecords = 0;
    long targetRecords = 0;
    std::size_t textBytes = 0;
};

// Every record of every part of a table (<base>_<n>.dbf), every field read
// as its type. The unit code is field P_MAINCODE of part 0.
void SumBenchScanTable(const std::string& base, SumBenchTotals& totals)
{
    for (int part = 0;; ++part) {
        const std::string path = base + "_" + std::to_string(part) + ".dbf";
        if (!fs::exists(path))
            break;
        DfDbaseFile file;
        SumBenchCheck(file.OpenDBF(path) == 1, "cannot open " + path);
        const CDbfFieldArray& fields = file.GetFields();
        const int count = file.GetFieldCount();
        std::vector<char> types(static_cast<std::size_t>(count));
        std::vector<std::string> names(static_cast<std::size_t>(count));
        std::vector<double> units(static_cast<std::size_t>(count), 0.0);
        std::vector<double> target(static_cast<std::size_t>(count), 0.0);
        int codeField = -1;
        for (int f = 0; f < count; ++f) {
            types[static_cast<std::size_t>(f)] = fields[f].type;
            names[static_cast<std::size_t>(f)] = std::string(fields[f].Name());
            if (names[static_cast<std::size_t>(f)] == "P_MAINCODE")
                codeField = f;
        }
        std::vector<unsigned char> isTarget;  // part 0 says, for the other parts
        std::vector<double> row(static_cast<std::size_t>(count));
        std::string text;
        std::size_t record = 0;
        for (int on = file.MoveFirst(); on && !file.IsEOF(); on = file.MoveNext(), ++record) {
            bool summary = false;
            for (int f = 0; f < count; ++f) {
                const char type = types[static_cast<std::size_t>(f)];
                if (type == 'B' || type == 'N' || type == 'F') {
                    double value = 0;
                    file.GetFieldValue(f, &value);
                    row[static_cast<std::size_t>(f)] = value;
                } else {
                    file.GetFieldValue(f, text);
                    totals.textBytes += text.size();
                    if (f == codeField)
                        summary = text == kTarget;
                }
            }
            if (part == 0)
                isTarget.push_back(summary ? 1 : 0);
            else
                summary = record < isTarget.size() && isTarget[record];
            std::vector<double>& into = summary ? target : units;
            for (int f = 0; f < count; ++f)
                into[static_cast<std::size_t>(f)] += row[static_cast<std::size_t>(f)];
            if (part == 0)
                ++(summary ? totals.targetRecords : totals.unitRecords);
        }
        for (int f = 0; f < count; ++f) {
            const char type = types[static_cast<std::size_t>(f)];
            if (type == 'B' || type == 'N' || type == 'F') {
                totals.units[names[static_cast<std::size_t>(f)]] += units[static_cast<std::size_t>(f)];
                totals.target[names[static_cast<std::size_t>(f)]] += target[static_cast<std::size_t>(f)];
            }
        }
    }
}

bool SumBenchSame(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

struct UnitSumBenchTask {
    int unitCount;
    BenchStats::ScratchFolder rootFolder;
    BenchStats::ScratchFolder pristineFolder;  // the files before any sum
    std::string root = rootFolder.String();
    std::string pristine = pristineFolder.String();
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
    MnDatabase* floatMain = nullptr;
    MnDatabase* region = nullptr;
    std::vector<int> fixedFields;
    std::vector<int> regionFields;
    std::string fixedBase;
    std::string regionBase;
    int changes = 0;

    explicit UnitSumBenchTask(int count)
        : unitCount(count),
          rootFolder(BenchStats::ScratchFolder::InTemp(Format("unit_sum_bench_%d", count))),
          pristineFolder(rootFolder.String() + "_pristine", false)
    {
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
        SumBenchCheck(db->Create(tables, &period) == 1, "Create failed");
        Open();
        codeDef.SetMainNameDesc("NAME");
        CDBFUnitManager manager(cover.get(), db.get(), &codeDef);
        for (int u = 1; u <= unitCount; ++u) {
            const std::string unit = Format("%06d", u);
            SumBenchCheck(manager.AddUnit(unit.c_str()) == 1, "AddUnit failed");
            units.push_back(unit);
            SumBenchCheck(fixedFile->AddRecord("", unit), "AddRecord failed");
            fixedFile->SetKeyFields(unit);
            SumBenchCheck(fixedFile->Update(), "Update failed");
            SumBenchCheck(floatMain->AddRecord("", unit), "AddRecord failed");
            floatMain->SetKeyFields(unit);
            SumBenchCheck(floatMain->Update(), "Update failed");
            for (int n = 1; n <= kRowsPerUnit; ++n) {
                SumBenchCheck(region->AddRecord("", unit), "AddRecord failed");
                region->SetKeyFields(unit + Format("%09d", n));
                SumBenchCheck(region->Update(), "Update failed");
            }
        }
        SumBenchCheck(manager.AddUnit(kTarget) == 1, "AddUnit failed");
        SetValues(0);
        fixedBase = fs::path(fixedFile->GetDBFileName()).replace_extension().string();
        regionBase = fs::path(region->GetDBFileName()).replace_extension().string();
        Close();
        fs::remove_all(pristine);
        fs::copy(root, pristine, fs::copy_options::recursive);
        Open();
    }

    ~UnitSumBenchTask()
    {
        Close();
    }

    void Open()
    {
        SumBenchCheck(db->OpenDatabase(Properties(), tables, &period) == 1, "OpenDatabase failed");
        fixedFile = db->GetTableDatabase(fixed.get(), &period)->GetMainDatabase();
        TableDBFDatabase* floatSet = db->GetTableDatabase(floating.get(), &period);
        floatMain = floatSet->GetMainDatabase();
        region = floatSet->GetDatabase(1);
        fixedFields.clear();
        for (int r = 0; r < kFixedRows; ++r)
            for (int c = 0; c < kFixedCols; ++c)
                fixedFields.push_back(fixedFile->GetFieldOrderFromName(fixed->GetCellDBFieldName(r, c)));
        regionFields.clear();
        for (int c = 0; c < kRegionCols; ++c)
            regionFields.push_back(region->GetFieldOrderFromName(floating->GetCellDBFieldName(1, c)));
        model.Init(fixed.get(), fixedFile, nullptr, Properties());
        fixed->SetTableModel(&model);
    }

    void Close()
    {
        fixed->SetTableModel(nullptr);
        db->CloseDatabase();
    }

    // Every unit's values, different for every shift.
    void SetValues(int shift)
    {
        int u = 0;
        for (const std::string& unit : units) {
            ++u;
            SumBenchCheck(fixedFile->Find(unit.c_str()), "no fixed record of " + unit);
            for (std::size_t i = 0; i < fixedFields.size(); ++i)
                fixedFile->SetFieldValue(fixedFields[i], u * 0.25 + static_cast<double>(i) + shift * 0.5);
            SumBenchCheck(fixedFile->Update(), "Update failed");
            for (int n = 1; n <= kRowsPerUnit; ++n) {
                SumBenchCheck(region->Find((unit + Format("%09d", n)).c_str()), "no row of " + unit);
                for (int field : regionFields)
                    region->SetFieldValue(field, n * 1.5 + u * 0.01 + shift * 0.5);
                SumBenchCheck(region->Update(), "Update failed");
            }
        }
    }

    // The files as before any sum.
    void Restore()
    {
        Close();
        fs::remove_all(root);
        fs::copy(pristine, root, fs::copy_options::recursive);
        Open();
        changes = 0;
    }

    void Sum()
    {
        CDBFUnitSum sum(tables, &period, db.get(), nullptr, Properties());
        SumBenchCheck(sum.SelSum(kTarget, units, nullptr) == 1, "SelSum failed");
    }

    // With the tables closed.
    void Scan(SumBenchTotals& fixedTotals, SumBenchTotals& regionTotals)
    {
        SumBenchScanTable(fixedBase, fixedTotals);
        SumBenchScanTable(regionBase, regionTotals);
    }

    // The summary unit holds what the scan found for the units.
    void Verify(const SumBenchTotals& fixedTotals, const SumBenchTotals& regionTotals, const char* kind)
    {
        SumBenchCheck(fixedTotals.unitRecords == unitCount && regionTotals.unitRecords == unitCount * kRowsPerUnit,
                      std::string(kind) + ": the scan found another number of records");
        SumBenchCheck(fixedFile->Find(kTarget), std::string(kind) + ": no summary record");
        for (int field : fixedFields) {
            DBASE_FIELD info;
            double value = 0;
            SumBenchCheck(fixedFile->GetFieldInfo(field, info) && fixedFile->GetFieldValue(field, value),
                          std::string(kind) + ": a summary value cannot be read");
            auto total = fixedTotals.units.find(info.Name());
            SumBenchCheck(total != fixedTotals.units.end() && SumBenchSame(value, total->second),
                          Format("%s: the sum of %s is %.6f, the scan's %.6f", kind, std::string(info.Name()).c_str(), value,
                                 total == fixedTotals.units.end() ? 0.0 : total->second));
        }
        std::vector<double> sums(regionFields.size(), 0.0);
        long rows = 0;
        for (bool on = region->MoveFirst(); on && !region->IsEOF(); on = region->MoveNext()) {
            std::string code = region->Unit();
            code.erase(code.find_last_not_of(' ') + 1);
            if (code != kTarget)
                continue;
            ++rows;
            for (std::size_t i = 0; i < regionFields.size(); ++i) {
                double value = 0;
                region->GetFieldValue(regionFields[i], value);
                sums[i] += value;
            }
        }
        SumBenchCheck(rows == unitCount * kRowsPerUnit,
                      Format("%s: the summary unit has %ld rows, not %d", kind, rows, unitCount * kRowsPerUnit));
        for (std::size_t i = 0; i < regionFields.size(); ++i) {
            DBASE_FIELD info;
            SumBenchCheck(region->GetFieldInfo(regionFields[i], info), "no field info");
            auto total = regionTotals.units.find(info.Name());
            SumBenchCheck(total != regionTotals.units.end() && SumBenchSame(sums[i], total->second),
                          Format("%s: the rows' sum of %s differs from the scan's", kind, std::string(info.Name()).c_str()));
        }
    }
};

// Apart, so that a profiler can collect it alone.
__attribute__((noinline)) void RunSum(UnitSumBenchTask& task) { task.Sum(); }

enum SumKind { kIntoEmpty, kAfterChange, kNoChange, kKinds };
const char* const kKindNames[kKinds] = {"(a) into an empty unit", "(b) after every unit changed",
                                        "(c) nothing changed"};
const char* const kKindTargets[kKinds] = {"at most 3", "at most 3", "at most 2"};

struct SumBenchResult {
    BenchStats::Pairs pairs[kKinds];
    std::vector<double> perUnit[kKinds];  // CPU seconds of the sum per unit
    std::vector<double> faultsPerUnit[kKinds];  // pages the sum touched afresh, per unit
};

// The pages the process has touched for the first time so far: memory a
// sum maps afresh costs system time that its instructions do not show.
long SumBenchMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One round of the three sums of a size and their scans.
void RunRound(UnitSumBenchTask& task, SumBenchResult& result)
{
    const int units = task.unitCount;
    for (int k = 0; k < kKinds; ++k) {
        const SumKind kind = static_cast<SumKind>(k);
        if (kind == kIntoEmpty)
            task.Restore();
        else if (kind == kAfterChange)
            task.SetValues(++task.changes);
        SumBenchTotals fixedTotals;
        SumBenchTotals regionTotals;
        task.Close();
        const BenchStats::Times scanStart = BenchStats::Now();
        task.Scan(fixedTotals, regionTotals);
        const BenchStats::Times scan = BenchStats::Now() - scanStart;
        task.Open();
        const long faultsBefore = SumBenchMinorFaults();
        const BenchStats::Times sumStart = BenchStats::Now();
        task.Sum();
        const BenchStats::Times sum = BenchStats::Now() - sumStart;
        result.faultsPerUnit[k].push_back(static_cast<double>(SumBenchMinorFaults() - faultsBefore) / units);
        task.Verify(fixedTotals, regionTotals, kKindNames[k]);
        result.pairs[k].Add(sum, scan);
        result.perUnit[k].push_back(sum.cpu / units);
    }
}

// The rounds of the sizes take turns, so that the growth of the cost per
// unit compares sizes timed over the same minutes of the machine.
std::map<int, SumBenchResult> RunSizes(const std::vector<int>& sizes)
{
    std::vector<std::unique_ptr<UnitSumBenchTask>> tasks;
    int rounds = 0;
    for (int units : sizes) {
        tasks.push_back(std::make_unique<UnitSumBenchTask>(units));
        rounds = std::max(rounds, RoundsFor(units));
    }
    std::map<int, SumBenchResult> results;
    for (int round = 0; round < rounds; ++round)
        for (const auto& task : tasks)
            if (round < RoundsFor(task->unitCount))
                RunRound(*task, results[task->unitCount]);
    return results;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {1000, 10000};
    int profileKind = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--profile=", 10) == 0 && argv[i][10] >= 'a' && argv[i][10] <= 'c') {
            profileKind = argv[i][10] - 'a';
        } else if (std::strcmp(argv[i], "--large") == 0) {
            sizes.push_back(50000);
        } else if (std::strncmp(argv[i], "--units=", 8) == 0) {
            sizes = {std::atoi(argv[i] + 8)};
        } else {
            std::fprintf(stderr, "usage: unit_sum_bench [--large] [--units=N] [--profile=a|b|c]\n");
            return 2;
        }
    }
    // One sum of the kind on the first size, untimed, for a profiler
    // (callgrind's --toggle-collect=*RunSum*).
    if (profileKind >= 0) {
        UnitSumBenchTask task(sizes.front());
        if (profileKind == kIntoEmpty)
            task.Restore();
        else
            task.Sum();
        if (profileKind == kAfterChange)
            task.SetValues(1);
        RunSum(task);
        return 0;
    }
    std::map<int, SumBenchResult> results = RunSizes(sizes);
    for (int units : sizes) {
        for (int k = 0; k < kKinds; ++k) {
            const std::string label = Format("%d units %s", units, kKindNames[k]);
            results[units].pairs[k].Print(label.c_str(), kKindTargets[k]);
        }
        std::fflush(stdout);
    }
    for (int k = 0; k < kKinds; ++k) {
        for (const auto& [units, result] : results) {
            std::printf("%-40s sum CPU per unit median %.2f us, pages touched afresh per unit median %.3f\n",
                        Format("%d units %s", units, kKindNames[k]).c_str(),
                        BenchStats::Of(result.perUnit[k]).median * 1e6,
                        BenchStats::Of(result.faultsPerUnit[k]).median);
        }
        if (results.count(10000) && results.count(50000)) {
            const double growth = BenchStats::Of(results[50000].perUnit[k]).median /
                                      BenchStats::Of(results[10000].perUnit[k]).median -
                                  1;
            std::printf("%-40s per-unit cost 10,000 -> 50,000 units: %+.1f %% (target: at most +5 %%)\n",
                        kKindNames[k], growth * 100);
        }
    }
    return 0;
}

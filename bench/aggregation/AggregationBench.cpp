// The complete sum as the user runs it: command 40711 through the task
// document's command map ("99999" "全部汇总", the dialog answered by a
// script) over the demo task with 1,000, 10,000 and 50,000 units of report
// type "0", each with the 8 figures of T01 and 3 rows of the float table T03
// (a sum table here, summed into one total row). Three sums are timed, each
// as a user meets it:
//   (a) into an empty summary unit (the database's files restored to before
//       any sum ahead of every round),
//   (b) after every unit's figures and rows changed, so that every total
//       changes,
//   (c) again with nothing changed.
// The reference is a bare typed read of the same records with MnDatabase
// (every 'B' field of T01's file, of T03's main records and of its float
// rows) plus a plain write of the summary's three records (T01's, T03's
// main record and its one total row) with the DBF library into a copy of
// the same files, kept open as the document keeps its tables. Targets: (a) and (b) at most 3 times the reference; the cost
// of a sum per unit grows at most 5 % from 10,000 to 50,000 units, for (c)
// too.
//
// Each round runs the reference and the sum of every kind, the first
// alternating, on process CPU time (wall time beside); the database is
// opened again before each, its unit tree built (as the unit tree pane
// builds it to show it), as the user's sum finds it. Result check: after
// every sum, T01's and T03's records of the summary unit "999997" hold the
// totals of the report units' records, field by field (T01's calculated
// totals calculated again), its one T03 row the main record's totals, and
// the reference's totals are the sum's; else the program stops.

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchFloatSet.h"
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

// The reference's work: every 'B' field of every record read as a double
// and added up by field for the report units, then the summary's records
// written with those totals.
struct AggregationPlainTotals {
    std::vector<double> figures;
    std::vector<double> staff;
    std::vector<double> rows;
};

// Per 'B' field in field order, the total over the report units' records.
std::vector<double> AggregationReadTyped(MnDatabase& file)
{
    std::vector<int> numeric;
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        DBASE_FIELD field{};
        if (file.GetFieldInfo(i, field) && field.type == 'B')
            numeric.push_back(i);
    }
    std::vector<double> totals(numeric.size(), 0.0);
    for (bool more = file.MoveFirst(); more && !file.IsEOF(); more = file.MoveNext()) {
        const std::string key = file.Key();
        if (key.size() < 6 || key[5] != '0' || key.compare(0, 6, kAggregationSumUnit) == 0)
            continue;
        for (std::size_t n = 0; n < numeric.size(); ++n) {
            double value = 0;
            if (file.GetFieldValue(numeric[n], value))
                totals[n] += value;
        }
    }
    return totals;
}

// The summary's record written with the totals into the reference's open
// copy of a set: found and rewritten, or appended.
void AggregationWritePlain(MnDatabase& file, const std::string& key, const std::vector<double>& totals)
{
    if (!file.Find(key.c_str())) {
        if (!file.AddRecord("", kAggregationSumUnit))
            AggregationFail("the reference's copy takes no record");
        file.SetKeyFields(key);
    }
    std::size_t n = 0;
    for (int i = 0; i < file.GetFieldCount() && n < totals.size(); ++i) {
        DBASE_FIELD field{};
        if (file.GetFieldInfo(i, field) && field.type == 'B' && !file.SetFieldValue(i, totals[n++]))
            AggregationFail("the reference's copy takes no value");
    }
    if (!file.Update())
        AggregationFail("the reference's copy was not written");
}

struct AggregationTask {
    int unitCount;
    BenchStats::ScratchFolder dirFolder, pristineFolder, plainFolder;
    fs::path dir;
    fs::path pristine;  // the database's files before any sum
    fs::path scratch;   // the copy of the period's files the reference writes into
    CQuorbinDoc doc;
    RecordingMessageSink quiet;
    int database = 0;   // the current database, 1 the first
    std::string databaseName;
    std::string period;
    std::string floatSet;
    int changes = 0;
    // The reference's copies of T01, T03 and its float rows, open as the
    // document keeps the task's tables open for data entry.
    MnDatabase plain[3];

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

    explicit AggregationTask(int units)
        : unitCount(units),
          dirFolder(BenchStats::ScratchFolder::InTemp(Format("zk-aggregation-bench-%d", units)), false),
          pristineFolder(dirFolder.String() + "-pristine", false),
          plainFolder(dirFolder.String() + "-plain", false),
          dir(dirFolder.Path()),
          pristine(pristineFolder.Path()),
          scratch(plainFolder.Path())
    {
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
        if (!balance || !staff)
            AggregationFail("the demo has no T01 or T03");
        staff->SetAttribute(0x8, true);
        database = doc.GetCurrentDatabaseIndex() + 1;
        databaseName = doc.GetCurrentDatabase()->GetDBName();
        floatSet = BenchFloatSet(staff);
        MnDatabase* figures = Table("T01", -1);
        MnDatabase* staffMain = Table("T03", -1);
        MnDatabase* rows = Table("T03", 1);
        period = fs::path(figures->GetDBFileName()).parent_path().string();

        IUnitManager* manager = doc.GetUnitManager();
        figures->BeginAppends();
        staffMain->BeginAppends();
        rows->BeginAppends();
        for (int i = 0; i < unitCount; ++i) {
            const std::string key = Format("%05d0", 20000 + i);
            if (manager->AddUnit(key.c_str()) != 1 || manager->SetUnitName(key.c_str(), Format("单位%d", i).c_str()) != 1)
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
        doc.LeaveCurrentDatabase();
        fs::remove_all(pristine);
        fs::copy(dir / databaseName, pristine, fs::copy_options::recursive);
        fs::remove_all(scratch);
        fs::copy(period, scratch, fs::copy_options::recursive);
        const std::string sets[3] = {"T01", "T03", floatSet};
        for (int n = 0; n < 3; ++n)
            if (!plain[n].Open(scratch.c_str(), sets[n].c_str()))
                AggregationFail("the reference's copy of " + sets[n] + " does not open");
        Reopen();
    }
    ~AggregationTask()
    {
        doc.OnCloseDocument();
        for (MnDatabase& file : plain)
            (void)file.Close();
    }

    // The database opened again for data entry, as the user's sum finds it:
    // its unit tree built, as the unit tree pane builds it to show it.
    void Reopen()
    {
        doc.SelectDatabase(database);
        if (!doc.GetCurrentDatabase() || doc.GetCurrentDatabase()->GetDBName() != databaseName)
            AggregationFail(databaseName + " did not open again");
        doc.InitUnitOrder();
        doc.ResetUnitTree();
        if (!doc.GetUnitTreeBuilder())
            AggregationFail("the unit tree of " + databaseName + " was not built");
    }

    // The database's files as before any sum.
    void Restore()
    {
        doc.LeaveCurrentDatabase();
        fs::remove_all(dir / databaseName);
        fs::copy(pristine, dir / databaseName, fs::copy_options::recursive);
        Reopen();
        changes = 0;
    }

    // Every report unit's figures and rows moved by another amount; each
    // unit's main record of T03 keeps the totals of its three rows.
    void ChangeEveryUnit()
    {
        ++changes;
        doc.LeaveCurrentDatabase();
        const std::pair<std::string, double> sets[] = {{"T01", changes}, {"T03", 3.0 * changes}, {floatSet, changes}};
        for (const auto& [set, shift] : sets) {
            MnDatabase file;
            if (!file.Open(period.c_str(), set.c_str()))
                AggregationFail(set + " does not open for the change");
            for (bool more = file.MoveFirst(); more && !file.IsEOF(); more = file.MoveNext()) {
                const std::string key = file.Key();
                if (key.size() < 6 || key[5] != '0' || key.compare(0, 6, kAggregationSumUnit) == 0)
                    continue;
                for (int i = 0; i < file.GetFieldCount(); ++i) {
                    DBASE_FIELD field{};
                    double value = 0;
                    if (file.GetFieldInfo(i, field) && field.type == 'B' && file.GetFieldValue(i, value) &&
                        !file.SetFieldValue(i, value + shift))
                        AggregationFail(set + " takes no changed value");
                }
                if (!file.Update())
                    AggregationFail(set + " was not changed");
            }
            if (!file.Close())
                AggregationFail(set + " did not close after the change");
        }
        Reopen();
    }

    BenchStats::Times Sum()
    {
        const BenchStats::Times start = BenchStats::Now();
        if (!doc.GetFrameDocument().OnCommand(40711))
            AggregationFail("40711 was not handled");
        const BenchStats::Times spent = BenchStats::Now() - start;
        if (!quiet.Texts().empty())
            AggregationFail("the sum said: " + quiet.Texts().front());
        return spent;
    }

    BenchStats::Times Plain(AggregationPlainTotals& totals)
    {
        const BenchStats::Times start = BenchStats::Now();
        totals.figures = AggregationReadTyped(Figures());
        totals.staff = AggregationReadTyped(*Table("T03", -1));
        totals.rows = AggregationReadTyped(Rows());
        AggregationWritePlain(plain[0], kAggregationSumUnit, totals.figures);
        AggregationWritePlain(plain[1], kAggregationSumUnit, totals.staff);
        AggregationWritePlain(plain[2], std::string(kAggregationSumUnit) + Format("%09d", 1), totals.rows);
        return BenchStats::Now() - start;
    }

    // The summary holds the units' totals, and the reference read the
    // records the check reads.
    void Check(const AggregationPlainTotals& totals)
    {
        AggregationCheck(Figures(), "T01");
        AggregationCheck(*Table("T03", -1), "T03");
        AggregationCheckTotalRow(*Table("T03", -1), Rows());
        const std::pair<MnDatabase*, const std::vector<double>*> sets[] = {
            {&Figures(), &totals.figures}, {Table("T03", -1), &totals.staff}, {&Rows(), &totals.rows}};
        for (const auto& [file, read] : sets) {
            double ours = 0;
            for (const auto& [name, value] : AggregationReadTotals(*file).units)
                ours += value;
            double reference = 0;
            for (double value : *read)
                reference += value;
            BenchStats::CheckClose("aggregation_bench", "the units' totals and the reference's", ours, reference);
        }
    }
};

enum AggregationKind { kIntoEmpty, kAfterChange, kNoChange, kAggregationKinds };
const char* const kAggregationKindNames[kAggregationKinds] = {"(a) into an empty summary", "(b) after every unit changed",
                                                              "(c) nothing changed"};

struct AggregationResult {
    BenchStats::Pairs pairs[kAggregationKinds];
    std::vector<double> perUnit[kAggregationKinds];       // CPU seconds of the sum per unit
    std::vector<double> plainPerUnit[kAggregationKinds];  // and of the reference
};

// A sum of 1,000 units takes some tens of milliseconds: small sizes run
// more rounds, so that a moment of the machine weighs less.
int AggregationRounds(int units) { return std::max(7, 21000 / std::max(units, 1)); }

AggregationResult AggregationRunSize(int units)
{
    AggregationTask task(units);
    AggregationResult result;
    for (int round = 0, rounds = AggregationRounds(units); round < rounds; ++round) {
        for (int k = 0; k < kAggregationKinds; ++k) {
            if (k == kIntoEmpty)
                task.Restore();
            else if (k == kAfterChange)
                task.ChangeEveryUnit();
            else
                task.Reopen();
            AggregationPlainTotals totals;
            BenchStats::Times sum, plain;
            if (round % 2 == 0) {
                plain = task.Plain(totals);
                sum = task.Sum();
            } else {
                sum = task.Sum();
                plain = task.Plain(totals);
            }
            task.Check(totals);
            result.pairs[k].Add(sum, plain);
            result.perUnit[k].push_back(sum.cpu / units);
            result.plainPerUnit[k].push_back(plain.cpu / units);
        }
    }
    return result;
}

// Apart, so that a profiler can collect it alone.
__attribute__((noinline)) void RunSum(AggregationTask& task) { (void)task.Sum(); }

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes = {1000, 10000, 50000};
    int profileKind = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--units=", 8) == 0) {
            sizes = {std::atoi(argv[i] + 8)};
        } else if (std::strncmp(argv[i], "--profile=", 10) == 0 && argv[i][10] >= 'a' && argv[i][10] <= 'c') {
            profileKind = argv[i][10] - 'a';
        } else {
            std::fprintf(stderr, "usage: aggregation_bench [--units=N] [--profile=a|b|c]\n");
            return 2;
        }
    }
    QApplication application(argc, argv);  // the progress windows of the sum
    UnitCommands::Install();               // the sum commands, as the program installs them
    CDlgSum::s_pRunner = AggregationTyped;
    // One sum of the kind on the first size, untimed, for a profiler
    // (callgrind's --toggle-collect=*RunSum*).
    if (profileKind >= 0) {
        AggregationTask task(sizes.front());
        if (profileKind != kIntoEmpty)
            (void)task.Sum();
        if (profileKind == kAfterChange)
            task.ChangeEveryUnit();
        else if (profileKind == kNoChange)
            task.Reopen();
        RunSum(task);
        return 0;
    }
    std::map<int, AggregationResult> results;
    for (int units : sizes) {
        results[units] = AggregationRunSize(units);
        for (int k = 0; k < kAggregationKinds; ++k)
            results[units].pairs[k].Print(Format("%d units %s", units, kAggregationKindNames[k]).c_str(),
                                          k == kNoChange ? "reported" : "at most 3");
        std::fflush(stdout);
    }
    for (int k = 0; k < kAggregationKinds; ++k) {
        for (const auto& [units, result] : results)
            std::printf("%-40s sum CPU per unit median %.2f us\n",
                        Format("%d units %s", units, kAggregationKindNames[k]).c_str(),
                        BenchStats::Of(result.perUnit[k]).median * 1e6);
        if (results.count(10000) && results.count(50000)) {
            // The reference's growth beside it: what the machine adds per
            // unit as the files outgrow its caches, the same for plain work.
            const auto growth = [&](bool plain) {
                const auto median = [&](int units) {
                    const AggregationResult& r = results[units];
                    return BenchStats::Of(plain ? r.plainPerUnit[k] : r.perUnit[k]).median;
                };
                return (median(50000) / median(10000) - 1) * 100;
            };
            std::printf("%-40s per-unit cost 10,000 -> 50,000 units: %+.1f %% (target: at most +5 %%), "
                        "the reference's %+.1f %%\n",
                        kAggregationKindNames[k], growth(false),
                        growth(true));
        }
    }
    CDlgSum::s_pRunner = nullptr;
    return 0;
}

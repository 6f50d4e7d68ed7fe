// A horizontal transcription query ("fm[dwmc]", "t01[4,2]") executed over
// the 10,004 units of a generated task, against reading the same two fields
// of every unit straight from the DBF files with the DBF library (a keyed
// Find in the cover and in T01 per unit, a typed read each). The two are
// timed in turn, the order alternating, and the median ratio of process CPU
// time is printed with its spread (target: at most 2). The timed part is
// Execute alone: checking the result and freeing it come after. Also the
// time of one LoadUnit of the script data source, per unit, alone, with the
// first read of a T01 cell, which fills that cell from the unit's record,
// and with both reads the query makes. "--profile N" runs only N queries,
// for a profiler, "--profile-reference N" only N runs of the reference, each
// opening and closing the files as a timed round does.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "query/CompileTemplate.h"
#include "query/ExecuteQuery.h"
#include "query/TaskLoading.h"
#include "query/tests/QueryTaskFolder.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/factory/ScriptDataSource.h"
#include "report/unit/IUnitManager.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kExtraUnits = 10000;
// A round takes tens of milliseconds: enough of them for a steady median.
constexpr int kRounds = 21;

void BenchCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "query_bench: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    std::printf("writing a task of %d units...\n", kExtraUnits + 4);
    QueryTest::QueryTaskFolder folder(kExtraUnits);
    BenchCheck(folder.ok(), folder.error().c_str());
    CTaskLoading loader;
    BenchCheck(loader.LoadTask(folder.TaskPath().c_str(), QueryTest::QueryTaskFolder::DB_NAME), "LoadTask");
    BenchCheck(loader.OpenDatabase(), "OpenDatabase");
    std::vector<CTable*> tables = loader.GetTables();
    std::vector<std::string> units;
    loader.GetUnitManager()->GetAllUnits(units);

    auto tmpl = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "Q1", "查询");
    tmpl->OnNewTable(2, 3, 0, 0);
    // As a user lays it out (and the query tests do): the name column holds
    // text, the total a number.
    {
        CCell& name = tmpl->GetCell(1, 1);
        Properties style;
        style.SetString("a", "text");
        name.SetStyle(tmpl->GetStyleManager()->NewStyle(name.GetStyle(), style, nullptr));
        name.SetText("fm[dwmc]");
    }
    tmpl->GetCell(1, 2).SetText("t01[4,2]");
    tmpl->SetEmptyRow(0);
    tmpl->CreateRefTable();
    CCompileTemplate compiler(tables);
    std::vector<CTable*> compiled;
    std::set<std::string> keys;
    BenchCheck(compiler.Compile({tmpl.get()}, 2, compiled, keys), "Compile");
    BenchCheck(loader.CloseDatabase(), "CloseDatabase");

    // The reference reads through a database object of its own; the files
    // are opened by one side at a time, outside the timed part.
    auto period = folder.CurrentPeriod();
    CFhDBFDatabase db(folder.Folder().c_str(), QueryTest::QueryTaskFolder::DB_NAME);
    MnDatabase* cover = nullptr;
    MnDatabase* balance = nullptr;
    int nameField = -1, totalField = -1;
    auto openReference = [&] {
        BenchCheck(db.OpenDatabase(Properties(), tables, period.get()) != 0, "reference open");
        cover = db.GetCoverTableDatabase()->GetMainDatabase();
        balance = db.GetTableDatabase(tables[1], period.get())->GetMainDatabase();
        nameField = cover->GetFieldOrderFromName("DWMC");
        totalField = balance->GetFieldOrderFromName(tables[1]->GetCellDBFieldName(4, 2));
    };

    std::size_t rows = 0;
    double sum = 0;
    // What the last query showed and the last reference read: the totals
    // added up and the names.
    double resultTotal = 0, referenceTotal = 0;
    std::size_t resultNames = 0;
    auto ours = [&] {
        // The unit manager is made anew by each open.
        CExecuteQuery executor(tables, loader.GetUnitManager(), loader.GetDataSource(), loader.GetScriptEngine());
        Properties settings;
        return executor.Execute(compiled, "", loader.GetTaskScript(), keys, settings, nullptr);
    };
    // What the user then sees, checked and freed outside the timed part:
    // the result window shows the table and frees it when it closes.
    auto checkAndFree = [&](const std::vector<CTable*>& results) {
        BenchCheck(results.size() == 1, "Execute");
        rows = static_cast<std::size_t>(results[0]->GetRowCount());
        // The first unit's row shows its name and its total.
        const int columns = results[0]->GetColumnCount();
        BenchCheck(rows > 1 && !results[0]->GetCellValue(1, columns - 2).empty()
                && results[0]->GetCellValue(1, columns - 2).find("0.000") == std::string::npos
                && !results[0]->GetCellValue(1, columns - 1).empty(),
            "the result's names and totals");
        resultTotal = 0;
        resultNames = 0;
        for (int row = 1; row < static_cast<int>(rows); ++row) {
            resultTotal += std::atof(results[0]->GetCellValue(row, columns - 1).c_str());
            resultNames += !results[0]->GetCellValue(row, columns - 2).empty();
        }
        for (CTable* table : results)
            delete table;
    };
    // Counted, so that the run shows that the reference read both fields of
    // every unit, as the query does.
    std::size_t namesRead = 0, totalsRead = 0;
    auto reference = [&] {
        std::string name;
        double value = 0;
        namesRead = totalsRead = 0;
        referenceTotal = 0;
        for (const std::string& unit : units) {
            if (cover->Find(unit.c_str()) && cover->GetFieldValue(nameField, name) && !name.empty())
                ++namesRead;
            if (balance->Find(unit.c_str()) && balance->GetFieldValue(totalField, value)) {
                referenceTotal += value;
                ++totalsRead;
            }
        }
        sum += referenceTotal;
    };

    auto timeOurs = [&] {
        BenchCheck(loader.OpenDatabase(), "OpenDatabase");
        const auto t0 = BenchStats::Now();
        std::vector<CTable*> results = ours();
        const auto t1 = BenchStats::Now();
        checkAndFree(results);
        BenchCheck(loader.CloseDatabase(), "CloseDatabase");
        return t1 - t0;
    };
    auto timeReference = [&] {
        openReference();
        const auto t0 = BenchStats::Now();
        reference();
        const auto t1 = BenchStats::Now();
        db.CloseDatabase();
        return t1 - t0;
    };

    // "--profile N": only N runs of the query, for a profiler;
    // "--profile-reference N" the same of the reference.
    // Each run opens and closes the files as a timed round does, so that a
    // profile shows what the rounds pay after an open.
    if (argc > 2 && std::string(argv[1]) == "--profile-reference") {
        for (int run = std::atoi(argv[2]); run > 0; --run)
            (void)timeReference();
        for (CTable* table : compiled)
            delete table;
        return sum < 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--profile") {
        for (int run = std::atoi(argv[2]); run > 0; --run)
            (void)timeOurs();
        for (CTable* table : compiled)
            delete table;
        return 0;
    }

    BenchStats::Pairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        BenchStats::Times a, b;
        if (round % 2 == 0) {
            a = timeOurs();
            b = timeReference();
        } else {
            b = timeReference();
            a = timeOurs();
        }
        pairs.Add(a, b);
        BenchStats::CheckClose("query_bench", "the totals of the result and of the DBF reads", resultTotal,
                               referenceTotal);
        BenchStats::CheckSame("query_bench", "the names of the result and of the DBF reads",
                              static_cast<double>(resultNames), static_cast<double>(namesRead));
        std::printf("round %d: Execute %.3f s CPU, DBF reads %.3f s CPU (%zu result rows)\n", round, a.cpu, b.cpu,
            rows);
    }
    pairs.Print("Execute / DBF reads", "at most 2");
    std::printf("the reference read %zu names and %zu totals of %zu units\n", namesRead, totalsRead, units.size());

    BenchCheck(loader.OpenDatabase(), "OpenDatabase");
    std::vector<double> perUnit;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = BenchStats::Now();
        for (const std::string& unit : units)
            (void)loader.GetDataSource()->LoadUnit(unit.c_str());
        perUnit.push_back((BenchStats::Now() - t0).cpu / static_cast<double>(units.size()) * 1e6);
    }
    const BenchStats::Spread load = BenchStats::Of(perUnit);
    std::printf("LoadUnit per unit: CPU median %.1f us (low %.1f, high %.1f), %zu runs of %zu units\n", load.median,
        load.low, load.high, load.count, units.size());
    // A model fills its cells from the unit's record on reading after
    // LoadUnit (the query's loader only the cells read): one read of T01
    // (资产合计 期末数, physical row 4, column 2) shows what a unit's data costs.
    perUnit.clear();
    std::size_t filled = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = BenchStats::Now();
        for (const std::string& unit : units) {
            (void)loader.GetDataSource()->LoadUnit(unit.c_str());
            filled += !tables[1]->GetCellValue(4, 2).empty();
        }
        perUnit.push_back((BenchStats::Now() - t0).cpu / static_cast<double>(units.size()) * 1e6);
    }
    const BenchStats::Spread read = BenchStats::Of(perUnit);
    std::printf("LoadUnit and one T01 read per unit: CPU median %.1f us (low %.1f, high %.1f), %zu of %zu reads "
                "filled\n",
        read.median, read.low, read.high, filled, units.size() * kRounds);

    // What the query reads of a unit, through the table models alone: the
    // cover's name and T01's total. The floor of the query's data access,
    // against the reference's two finds and two reads.
    perUnit.clear();
    filled = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = BenchStats::Now();
        for (const std::string& unit : units) {
            (void)loader.GetDataSource()->LoadUnit(unit.c_str());
            filled += !tables[0]->GetCellValue(2, 1).empty() && !tables[1]->GetCellValue(4, 2).empty();
        }
        perUnit.push_back((BenchStats::Now() - t0).cpu / static_cast<double>(units.size()) * 1e6);
    }
    const BenchStats::Spread both = BenchStats::Of(perUnit);
    std::printf("LoadUnit and the query's two reads (FM name, T01 total) per unit: CPU median %.1f us (low %.1f, "
                "high %.1f), %zu of %zu units read both\n",
        both.median, both.low, both.high, filled, units.size() * kRounds);

    for (CTable* table : compiled)
        delete table;
    return sum < 0;
}

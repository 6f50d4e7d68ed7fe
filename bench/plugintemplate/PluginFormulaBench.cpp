// The plug-ins' formula language on a table of 100,000 records: the field
// formula "LEN(S)+IF(A>0, A*2, B)", compiled once, evaluated on each record
// with CDbfFormulaEngine, against a bare loop reading S, A and B of each
// record through MnDatabase and computing the same value. Both walk the
// table with MoveFirst/MoveNext; each iteration times both in turn, the
// order alternating. Before timing, every record's two results are compared
// and both branches of the IF must have run; the program stops with a
// message otherwise. Target: at most 1.5.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "plugins/template/DbfFormulaEngine.h"

namespace {

constexpr int kRecords = 100000;
const char* const kFormula = "LEN(S)+IF(A>0, A*2, B)";

struct PluginFormulaFixture {
    PluginFormulaFixture()
    {
        std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                        CDbfFieldArray::MakeField("S", 'C', 12, 0),
                                        CDbfFieldArray::MakeField("A", 'B', 8, 2),
                                        CDbfFieldArray::MakeField("B", 'B', 8, 2)};
        const std::string folder = dir.path.string();
        if (!db.Create(folder.c_str(), "T", fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}, 1))
            Stop("cannot create the table: " + db.GetLastError());
        const int s = db.GetFieldOrderFromName("S");
        const int a = db.GetFieldOrderFromName("A");
        const int b = db.GetFieldOrderFromName("B");
        db.BeginAppends();
        char unit[16];
        for (int i = 0; i < kRecords; ++i) {
            std::snprintf(unit, sizeof unit, "%06d", i);
            if (!db.AddRecord("20240131", unit))
                Stop("cannot add a record: " + db.GetLastError());
            db.SetKeyFields(unit);
            // A is negative, zero or positive in turn, so both branches run.
            // The keyed table holds numbers as binary doubles: a number
            // write into any other type is refused.
            if (!db.SetFieldValue(s, std::string(static_cast<std::size_t>(i % 12), 'x')) ||
                !db.SetFieldValue(a, (i % 3 - 1) * (i % 1000) / 4.0) || !db.SetFieldValue(b, (i % 777) / 2.0))
                Stop("cannot set a field of record " + std::to_string(i + 1));
            if (!db.Update())
                Stop("cannot write a record: " + db.GetLastError());
        }
        if (!db.EndAppends() || !db.Flush())
            Stop("cannot write the table: " + db.GetLastError());
        fieldS = s;
        fieldA = a;
        fieldB = b;

        if (engine.Compile(kFormula) != 0)
            Stop("the formula does not compile: " + engine.GetError());
        tables["T"] = &db;
        engine.BindTables(&tables, "T");
        engine.ResolveFields();
    }

    [[noreturn]] static void Stop(const std::string& message)
    {
        std::fprintf(stderr, "plugin_formula_bench: %s\n", message.c_str());
        std::exit(1);
    }

    double Formula()
    {
        if (engine.Evaluate(text, number, kind) != 0 || kind != ZvTemplate::CDbfFormulaEngine::KIND_NUMBER)
            Stop("the formula cannot be evaluated: " + engine.GetError());
        return number;
    }

    double Bare()
    {
        double a = 0, b = 0;
        if (!db.GetFieldValue(fieldS, s) || !db.GetFieldValue(fieldA, a) || !db.GetFieldValue(fieldB, b))
            Stop("the bare loop cannot read a field");
        return static_cast<double>(s.size()) + (a > 0 ? a * 2 : b);
    }

    // The sum over the table of one side's value.
    template <class Value>
    double Walk(Value value)
    {
        double sum = 0;
        for (bool ok = db.MoveFirst(); ok && !db.IsEOF(); ok = db.MoveNext())
            sum += value();
        return sum;
    }
    double WalkFormula() { return Walk([this] { return Formula(); }); }
    double WalkBare() { return Walk([this] { return Bare(); }); }

    // Every record's two values alike, and as many records as written.
    void Check()
    {
        int records = 0, positive = 0;
        for (bool ok = db.MoveFirst(); ok && !db.IsEOF(); ok = db.MoveNext(), ++records) {
            const double ours = Formula();
            const double reference = Bare();
            if (std::fabs(ours - reference) > 1e-9)
                Stop("record " + std::to_string(records + 1) + ": the formula gives " + std::to_string(ours) +
                     ", the bare loop " + std::to_string(reference));
            double a = 0;
            db.GetFieldValue(fieldA, a);
            positive += a > 0;
        }
        if (records != kRecords)
            Stop("the walk read " + std::to_string(records) + " records of " + std::to_string(kRecords));
        if (positive == 0 || positive == records)
            Stop("the IF took one branch only: " + std::to_string(positive) + " records of A > 0");
    }

    ZkTest::TempDir dir;
    MnDatabase db;
    int fieldS = -1, fieldA = -1, fieldB = -1;
    ZvTemplate::CDbfFormulaEngine::TableMap tables;
    ZvTemplate::CDbfFormulaEngine engine;
    std::string text;
    double number = 0;
    int kind = 0;
    std::string s;
};

PluginFormulaFixture& SharedFixture()
{
    static PluginFormulaFixture fixture;
    return fixture;
}

void BM_PluginFormulaRatio(benchmark::State& state)
{
    PluginFormulaFixture& f = SharedFixture();
    f.Check();
    BenchStats::Pairs pairs;
    bool formulaFirst = true;
    for (auto _ : state) {
        BenchStats::Times ours, reference;
        for (int side = 0; side < 2; ++side) {
            const bool formula = (side == 0) == formulaFirst;
            const BenchStats::Times t0 = BenchStats::Now();
            benchmark::DoNotOptimize(formula ? f.WalkFormula() : f.WalkBare());
            (formula ? ours : reference) = BenchStats::Now() - t0;
        }
        pairs.Add(ours, reference);
        formulaFirst = !formulaFirst;
    }
    pairs.SetCounters(state);
    pairs.Print("formula / bare loop", "at most 1.5");
}
BENCHMARK(BM_PluginFormulaRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(21);

}  // namespace

BENCHMARK_MAIN();

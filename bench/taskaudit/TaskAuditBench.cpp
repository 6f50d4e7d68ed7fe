// The audit engine (CTaskAuditor::Run) on a fixed table of 10,000 units
// with 10 number fields, audited against a target holding the same figures
// but for every tenth unit, against a bare loop that reads each source
// record, looks the unit up in the target by key and compares the same
// fields. Both must find the same differences, unit by unit and line by
// line (checked outside the timing). Target: at most 1.5.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "plugins/ostrevin/TaskAuditor.h"

namespace {

// Unit numbers run from 0 to 9999, so the five digits of Unit give every code the same length. The
// count is a multiple of ten, which makes kUnits / 10 the exact number of differing units: 0, 10,
// 20 and so on up to 9990 are 1,000.
constexpr int kUnits = 10000;
constexpr int kFields = 10;
const char* const kProgram = "taskaudit_bench";

std::string Unit(int n) { return Format("U%05d", n); }

void WriteTable(const std::string& folder, bool target)
{
    std::filesystem::create_directories(folder);
    std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                    CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0)};
    for (int i = 1; i <= kFields; ++i)
        fields.push_back(CDbfFieldArray::MakeField(Format("F%d", i).c_str(), 'B', 8, 0));
    MnDatabase table;
    // Each step runs only if the one before it succeeded; the records are then written through the
    // reopened table.
    if (!table.Create(folder.c_str(), "FIX", fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}, 1) ||
        !table.Close() || !table.Open(folder.c_str(), "FIX"))
        BenchStats::Stop(kProgram, "cannot create a table in " + folder);
    table.BeginAppends();
    for (int u = 0; u < kUnits; ++u) {
        if (!table.AddRecord("", Unit(u)))
            BenchStats::Stop(kProgram, "cannot add a record");
        table.SetKeyFields(Unit(u));
        // Unit 10 gets 6 in F1 of the source (10 * 0.5 + 1) and 7 in the target, while its F2 is 7
        // in both. All figures are multiples of 0.5, which a double holds exactly, so the bare
        // loop can compare them with != and meets no rounding.
        for (int f = 1; f <= kFields; ++f)
            table.SetFieldValue(table.GetFieldOrderFromName(Format("F%d", f)),
                                u * 0.5 + f + (target && u % 10 == 0 && f == 1 ? 1 : 0));
        if (!table.Update())
            BenchStats::Stop(kProgram, "cannot write a record: " + table.GetLastError());
    }
    if (!table.EndAppends() || !table.Close())
        BenchStats::Stop(kProgram, "cannot write the table in " + folder);
}

struct AuditFixture {
    AuditFixture()
    {
        task = dir.path.string() + "/task";
        source = dir.path.string() + "/source/db/202401";
        target = task + "/db/202401";
        WriteTable(source, false);
        WriteTable(target, true);
        {
            // The block ends the life of maker before the same file is opened again below to take
            // the rows.
            DfDbaseFile maker(task + "/hdzh.dbf");
            for (const char* name : {"KIND", "F1", "F2", "F3", "F4", "F5", "F6", "F7"})
                maker.AddField(name, 'C', 20, 0);
            if (maker.Save(0x03) != 1)
                BenchStats::Stop(kProgram, "cannot write the mapping file");
        }
        // Each inner list becomes one record, filled from the first column on. The second and
        // third columns pair the names of the two sides, which are alike here because WriteTable
        // makes both tables.
        std::vector<std::vector<std::string>> rows{{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE"},
                                                   {"SYS_TABLE_BEGIN", "FIX", "FIX"},
                                                   {"SYS_FIELD_BEGIN"}};
        for (int f = 1; f <= kFields; ++f)
            rows.push_back({"", Format("F%d", f), Format("F%d", f)});
        rows.push_back({"SYS_FIELD_END"});
        rows.push_back({"SYS_TABLE_END"});
        DfDbaseFile file;
        if (file.OpenDBF(task + "/hdzh.dbf") != 1)
            BenchStats::Stop(kProgram, "cannot open the mapping file");
        for (const auto& row : rows) {
            if (file.AddByBuffer() != 1)
                BenchStats::Stop(kProgram, "cannot write the mapping file");
            for (std::size_t i = 0; i < row.size(); ++i)
                file.SetFieldValue(static_cast<int>(i), row[i]);
        }
        if (file.Flush() != 1)
            BenchStats::Stop(kProgram, "cannot write the mapping file");
        file.CloseDBF();
        // The keys start with the name that Ours gives Prepare as its last argument, and hdzh is
        // the mapping file without its extension.
        ZkTest::WriteFile(task + "/ZVDataConvert.properties",
                          "bench.referfilename=hdzh\r\nbench.logfilename=log.txt\r\n");
        // The entry hands the audit a list of units it already holds.
        for (int u = 0; u < kUnits; ++u)
            units.push_back(Unit(u));
    }

    // The number of units audited; their difference lines into out when given.
    std::size_t Ours(Ostrevin::CUnitTexts* out = nullptr)
    {
        // A new auditor for each call keeps the results of one run out of the next. Preparing it
        // and handing over the units therefore count in the measured time, as opening the tables
        // does in Bare.
        Ostrevin::CTaskAuditor auditor;
        if (auditor.Prepare(task + "/", "task", "bench") != 0)
            BenchStats::Stop(kProgram, "the mapping file does not read");
        auditor.ReserveUnits(units.size());
        for (const std::string& unit : units)
            auditor.InsertUnit(unit, "", "");
        if (auditor.Run(source, target) != 0)
            BenchStats::Stop(kProgram, "the audit did not run");
        // Results are looked up by table name. The size counts the units with an entry, including
        // those without a difference, which is why the check in BM_AuditRatio expects all 10,000
        // and not 1,000.
        auto found = auditor.GetAuditResults().find("FIX");
        if (found == auditor.GetAuditResults().end())
            return 0;
        // The timed calls pass no out, so they do not pay for this copy.
        if (out)
            *out = found->second;
        return found->second.size();
    }

    // A difference the bare loop finds: the unit, the field and both values.
    struct Difference {
        std::string unit;
        int field;
        double source, target;
    };

    // Differences come out in the order in which the source yields its records, and by field
    // number within a unit. BM_AuditRatio compares the joined text, so this order has to match the
    // one in which the audit's results are iterated.
    std::vector<Difference> Bare()
    {
        MnDatabase from, to;
        if (!from.Open(source.c_str(), "FIX") || !to.Open(target.c_str(), "FIX"))
            BenchStats::Stop(kProgram, "cannot open the bare loop's tables");
        int in[kFields], out[kFields];
        // Field positions are looked up once per call and not once per record; index 0 stands for
        // F1.
        for (int f = 0; f < kFields; ++f) {
            in[f] = from.GetFieldOrderFromName(Format("F%d", f + 1));
            out[f] = to.GetFieldOrderFromName(Format("F%d", f + 1));
        }
        const int unitField = from.GetFieldOrderFromName("P_MAINCODE");
        std::string unit;
        std::vector<Difference> differences;
        for (bool ok = from.MoveFirst(); ok && !from.IsEOF(); ok = from.MoveNext()) {
            from.GetFieldValue(unitField, unit);
            const int rec = to.FindRec(unit.c_str());
            // A unit that the target lacks is passed over and adds no difference.
            if (rec <= 0 || !to.Move(rec))
                continue;
            for (int f = 0; f < kFields; ++f) {
                double a = 0, b = 0;
                from.GetFieldValue(in[f], a);
                to.GetFieldValue(out[f], b);
                if (a != b)
                    differences.push_back({unit, f + 1, a, b});
            }
        }
        (void)from.Close();
        (void)to.Close();
        return differences;
    }

    ZkTest::TempDir dir;
    std::string task, source, target;
    std::vector<std::string> units;
};

// The bare loop's differences as the audit writes them, unit by unit.
std::string AsLines(const std::vector<AuditFixture::Difference>& differences)
{
    // Unit 10 gives U00010: 源任务: F1="6.000000" 目标任务: F1="7.000000" and a CRLF, since %f prints six
    // decimals. A change to the audit's wording has to be repeated here, or the check of the lines
    // fails.
    std::string lines;
    for (const auto& d : differences) {
        const std::string name = Format("F%d", d.field);
        lines += d.unit + ": " +
                 Format("源任务: %s=\"%f\" 目标任务: %s=\"%f\"\r\n", name.c_str(), d.source, name.c_str(), d.target);
    }
    return lines;
}

// The audit's results the same way, the units that agree left out.
std::string AsLines(const Ostrevin::CUnitTexts& results)
{
    std::string lines;
    for (const auto& [unit, text] : results)
        for (std::size_t at = 0; at < text.size();) {
            // The end lies just past the next newline. Without one, find returns npos and min
            // falls back to the last character, so the rest of the text is taken: "ab\ncd" splits
            // at 3 and then at 5. An empty text never enters the loop, so size() - 1 cannot wrap
            // around.
            const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
            lines += unit + ": " + text.substr(at, end - at);
            at = end;
        }
    return lines;
}

AuditFixture& Fixture()
{
    // Built at the first call, which BM_AuditRatio makes before its loop, so writing the tables is
    // not timed.
    static AuditFixture fixture;
    return fixture;
}

void BM_AuditRatio(benchmark::State& state)
{
    AuditFixture& fixture = Fixture();
    Ostrevin::CUnitTexts results;
    BenchStats::CheckSame(kProgram, "the units audited", static_cast<double>(fixture.Ours(&results)), kUnits);
    const std::vector<AuditFixture::Difference> differences = fixture.Bare();
    BenchStats::CheckSame(kProgram, "the differences", static_cast<double>(differences.size()), kUnits / 10);
    BenchStats::CheckSame(kProgram, "the difference lines", AsLines(results), AsLines(differences));
    BenchStats::Pairs pairs;
    int turn = 0;
    for (auto _ : state) {
        BenchStats::Times a, b;
        auto ours = [&] {
            const BenchStats::Times t0 = BenchStats::Now();
            benchmark::DoNotOptimize(fixture.Ours());
            return BenchStats::Now() - t0;
        };
        auto bare = [&] {
            const BenchStats::Times t0 = BenchStats::Now();
            benchmark::DoNotOptimize(fixture.Bare());
            return BenchStats::Now() - t0;
        };
        // The two ways swap places each iteration, so neither gains from running second every
        // time.
        if (turn++ % 2 == 0) {
            a = ours();
            b = bare();
        } else {
            b = bare();
            a = ours();
        }
        pairs.Add(a, b);
    }
    pairs.SetCounters(state);
    pairs.Print("audit vs bare read and compare", "1.5x");
}
// One iteration holds both ways, so the time the library reports is their sum; the ratio comes
// from the pairs alone.
BENCHMARK(BM_AuditRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The conversion plug-ins' data loader on 20,000 source records of a fixed
// table (one record per unit) and 20,000 of a float table (100 rows of each
// of 200 units), 10 number fields each, loaded by CDataConverter::Run
// through a mapping file into empty targets, against a bare loop that reads
// the same source fields and writes them with MnDatabase::AddRecord/Update
// into the same empty targets. Each iteration empties the targets (not
// timed) and times both sides, the order alternating. Before timing, both
// sides' targets are compared field by field; the program stops with a
// message when they differ. The float loop finds each unit's next row
// through the key index, so it does not grow with the square of the rows.
// Target: at most 1.5.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Format.h"
#include "plugins/template/DataConverter.h"

namespace {

constexpr int kFixedUnits = 20000;
constexpr int kFloatUnits = 200;
// 200 units of 100 rows make 20,000 records, the same number as the fixed table's 20,000 units of
// one record, so both tables weigh alike and a full load counts 40,000.
constexpr int kFloatRows = 100;
constexpr int kFields = 10;
const char* const kProgram = "conversion_bench";

// The source and both targets are created from this one list, so their fields agree in name, type
// and width.
std::vector<DBASE_FIELD> TableFields(bool floating)
{
    // Six characters hold exactly what Unit makes, a "U" and five digits.
    std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                    CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0)};
    // P_FLOAT stands before the number fields, so F1 is the third field of the fixed table and the
    // fourth of the float table. The code therefore looks fields up by name and not by a common
    // position. Nine characters hold a row number written with "%09d".
    if (floating)
        fields.push_back(CDbfFieldArray::MakeField("P_FLOAT", 'C', 9, 0));
    for (int i = 1; i <= kFields; ++i)
        fields.push_back(CDbfFieldArray::MakeField(("F" + std::to_string(i)).c_str(), 'B', 8, 0));
    return fields;
}

std::vector<std::string> KeyFields(bool floating)
{
    // The unit comes first and the row second; WriteSource joins the key text in this same order,
    // so the two must change together.
    return floating ? std::vector<std::string>{"P_MAINCODE", "P_FLOAT"} : std::vector<std::string>{"P_MAINCODE"};
}

void CreateTable(const std::string& folder, const char* name, bool floating)
{
    std::filesystem::create_directories(folder);
    // Takes away an earlier table of this name, which is how Empty clears a filled target. remove
    // only returns false for a file that is not there, so the first call in a new folder passes
    // too.
    for (const char* ending : {"_0.dbf", ".fdi", ".tdx"})
        std::filesystem::remove(folder + "/" + name + ending);
    MnDatabase table;
    const std::vector<DBASE_FIELD> fields = TableFields(floating);
    // Close runs only if Create succeeded, and a failure of either ends the program with the
    // table's own error text.
    if (!table.Create(folder.c_str(), name, fields.data(), static_cast<long>(fields.size()), KeyFields(floating), 1) ||
        !table.Close())
        BenchStats::Stop(kProgram, std::string("cannot create ") + name + ": " + table.GetLastError());
}

// The zero padding keeps every name six characters long up to 99999 and makes text order the same
// as number order: 7 gives "U00007".
std::string Unit(int n) { return Format("U%05d", n); }

struct ConversionFixture {
    // The paths are set first because the steps after them build on these strings. Both targets
    // are left created and empty, as Check expects them.
    ConversionFixture()
    {
        task = dir.path.string() + "/task";
        source = dir.path.string() + "/source/db/202401";
        ours = task + "/db/202401";
        reference = dir.path.string() + "/reference/db/202401";
        WriteSource("FIX", false);
        WriteSource("FLT", true);
        WriteMapping();
        Empty(ours);
        Empty(reference);
        // The float table's units U00000 to U00199 are also among these 20,000, so one list
        // chooses the units of both tables.
        for (int u = 0; u < kFixedUnits; ++u)
            units.push_back(Unit(u));
    }

    void WriteSource(const char* name, bool floating)
    {
        CreateTable(source, name, floating);
        MnDatabase table;
        if (!table.Open(source.c_str(), name))
            BenchStats::Stop(kProgram, "cannot open the source " + std::string(name));
        // Paired with the EndAppends after the loops, which has to come before Close.
        table.BeginAppends();
        const int units = floating ? kFloatUnits : kFixedUnits;
        for (int u = 0; u < units; ++u)
            for (int r = 1; r <= (floating ? kFloatRows : 1); ++r) {
                if (!table.AddRecord("", Unit(u)))
                    BenchStats::Stop(kProgram, "cannot add a source record");
                // The float key is the unit followed by the row in nine digits, so unit 3, row 7
                // becomes "U00003000000007". The fixed key is the unit alone.
                table.SetKeyFields(floating ? Unit(u) + Format("%09d", r) : Unit(u));
                // Unit 3, row 7, field 2 gets 1.5 + 7 + 2 = 10.5. Every value is a whole number or
                // a half, which a double holds exactly.
                for (int f = 1; f <= kFields; ++f)
                    table.SetFieldValue(table.GetFieldOrderFromName("F" + std::to_string(f)), u * 0.5 + r + f);
                if (!table.Update())
                    BenchStats::Stop(kProgram, "cannot write a source record: " + table.GetLastError());
            }
        if (!table.EndAppends() || !table.Close())
            BenchStats::Stop(kProgram, "cannot write the source " + std::string(name));
    }

    void WriteMapping()
    {
        std::filesystem::create_directories(task);
        {
            // The inner block ends the maker's life before the same file is opened again for its
            // rows.
            DfDbaseFile maker(task + "/map.dbf");
            for (const char* name : {"KIND", "F1", "F2", "F3", "F4", "F5"})
                maker.AddField(name, 'C', 20, 0);
            if (maker.Save(0x03) != 1)
                BenchStats::Stop(kProgram, "cannot write the mapping file");
        }
        // One row for the unit field, then 14 for each table: two opening rows, ten fields and two
        // closing rows, 29 in all.
        std::vector<std::vector<std::string>> rows{{"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE"}};
        for (const char* table : {"FIX", "FLT"}) {
            rows.push_back({"SYS_TABLE_BEGIN", table, table});
            rows.push_back({"SYS_FIELD_BEGIN"});
            // The first column stays empty on a field row, and each field is mapped to its own
            // name, since source and target have the same fields.
            for (int f = 1; f <= kFields; ++f)
                rows.push_back({"", "F" + std::to_string(f), "F" + std::to_string(f)});
            rows.push_back({"SYS_FIELD_END"});
            rows.push_back({"SYS_TABLE_END"});
        }
        DfDbaseFile file;
        if (file.OpenDBF(task + "/map.dbf") != 1)
            BenchStats::Stop(kProgram, "cannot open the mapping file");
        for (const auto& row : rows) {
            if (file.AddByBuffer() != 1)
                BenchStats::Stop(kProgram, "cannot write the mapping file");
            // Sets only the columns the row has; a row such as SYS_FIELD_END fills the first and
            // leaves the other five untouched.
            for (std::size_t i = 0; i < row.size(); ++i)
                file.SetFieldValue(static_cast<int>(i), row[i]);
        }
        if (file.Flush() != 1)
            BenchStats::Stop(kProgram, "cannot write the mapping file");
        file.CloseDBF();
        // The part before the dot is the name that Ours passes to LoadSettings as its last
        // argument, and the value is the mapping file's name without its ending.
        ZkTest::WriteFile(task + "/ZVDataConvert.properties", "bench.referfilename=map\r\n");
    }

    void Empty(const std::string& folder)
    {
        CreateTable(folder, "FIX", false);
        CreateTable(folder, "FLT", true);
    }

    void Ours()
    {
        // A new converter for each call carries nothing over from the last run. Reading the
        // mapping and handing over the 20,000 units are thus part of the loader's time.
        ZvTemplate::CDataConverter converter;
        if (converter.LoadSettings(task + "/", "task", "bench") != 0 || converter.GetTableMappings().size() != 2)
            BenchStats::Stop(kProgram, "the mapping file does not read");
        // The chosen units, as a caller holds them: their names are made
        // once, not timed.
        for (const std::string& unit : units)
            converter.InsertUnitKey(unit);
        // The count must be 20,000 + 200 * 100 = 40,000, so a run that loads only part of the
        // records cannot pass for a fast one.
        if (converter.Run(source, ours, false) != 0 || converter.GetTotalCount() != kFixedUnits + kFloatUnits * kFloatRows)
            BenchStats::Stop(kProgram, "the conversion loaded " + std::to_string(converter.GetTotalCount()) + " records");
    }

    // Reads every source record's fields and writes them into a new target
    // record, numbering each unit's float rows from 1.
    void Bare(const char* name, bool floating)
    {
        MnDatabase from, to;
        if (!from.Open(source.c_str(), name) || !to.Open(reference.c_str(), name))
            BenchStats::Stop(kProgram, "cannot open the bare loop's tables");
        // The field positions are looked up once for each database, so the loop over the records
        // makes no search by name.
        int in[kFields], out[kFields];
        for (int f = 0; f < kFields; ++f) {
            in[f] = from.GetFieldOrderFromName("F" + std::to_string(f + 1));
            out[f] = to.GetFieldOrderFromName("F" + std::to_string(f + 1));
        }
        const int unitField = from.GetFieldOrderFromName("P_MAINCODE");
        const int floatField = to.GetFieldOrderFromName("P_FLOAT");
        std::string unit, last;
        int row = 0;
        for (bool ok = from.MoveFirst(); ok && !from.IsEOF(); ok = from.MoveNext()) {
            from.GetFieldValue(unitField, unit);
            // Counts on a unit's records lying next to each other, as WriteSource appends them:
            // U00000 a hundred times gives 1 to 100, and the first U00001 gives 1 again. No unit
            // is empty, so the first record differs from the empty last and also gets 1.
            row = unit == last ? row + 1 : 1;
            last = unit;
            if (!to.AddRecord("", unit))
                BenchStats::Stop(kProgram, "cannot add a record");
            if (floating)
                to.SetFieldValue(floatField, Format("%09d", row));
            for (int f = 0; f < kFields; ++f) {
                double value = 0;
                from.GetFieldValue(in[f], value);
                to.SetFieldValue(out[f], value);
            }
            if (!to.Update())
                BenchStats::Stop(kProgram, "cannot write a record: " + to.GetLastError());
        }
        // Closing belongs to the timed call, so any writing left until then is counted.
        if (!from.Close() || !to.Close())
            BenchStats::Stop(kProgram, "cannot close the bare loop's tables");
    }
    void Reference()
    {
        Bare("FIX", false);
        Bare("FLT", true);
    }

    // Every key and field of a table, one line per record in key order.
    std::string Dump(const std::string& folder, const char* name)
    {
        MnDatabase table;
        if (!table.Open(folder.c_str(), name))
            BenchStats::Stop(kProgram, "cannot open " + folder + "/" + name);
        std::string text;
        std::string key;
        // Walks the key index, so the two targets may hold their records in a different order in
        // the file and still give the same text.
        for (int rec = table.FindRecFirst("", key); rec > 0; rec = table.FindRecNext(key)) {
            if (!table.Move(rec))
                BenchStats::Stop(kProgram, "cannot read " + key);
            text += key;
            for (int f = 1; f <= kFields; ++f) {
                double value = 0;
                table.GetFieldValue(table.GetFieldOrderFromName("F" + std::to_string(f)), value);
                // Seventeen significant digits tell any two different numbers apart, so equal text
                // means equal values.
                text += Format(" %.17g", value);
            }
            text += "\n";
        }
        (void)table.Close();
        return text;
    }

    // Both sides must start on empty targets, and the emptying at the end gives the first timed
    // iteration the same start.
    void Check()
    {
        Ours();
        Reference();
        for (const char* name : {"FIX", "FLT"})
            BenchStats::CheckSame(kProgram, name, Dump(ours, name), Dump(reference, name));
        Empty(ours);
        Empty(reference);
    }

    ZkTest::TempDir dir;
    std::string task, source, ours, reference;
    std::vector<std::string> units;
};

void BM_ConversionRatio(benchmark::State& state)
{
    // Static, so the source tables are written once however often the library calls this function;
    // Check still runs at each call.
    static ConversionFixture f;
    f.Check();
    BenchStats::Pairs pairs;
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times mine, bare;
        for (int side = 0; side < 2; ++side) {
            // With oursFirst true, side 0 is the loader and side 1 the bare loop; with it false
            // they change places. Each side runs once in either case.
            const bool loader = (side == 0) == oursFirst;
            // The library's own timer covers both sides together, so each side is measured here
            // for the ratio of the pair.
            const BenchStats::Times t0 = BenchStats::Now();
            if (loader)
                f.Ours();
            else
                f.Reference();
            (loader ? mine : bare) = BenchStats::Now() - t0;
        }
        // Without this the next iteration would write into filled tables. It waits until both
        // sides have run and stays off the library's timer.
        state.PauseTiming();
        f.Empty(f.ours);
        f.Empty(f.reference);
        state.ResumeTiming();
        pairs.Add(mine, bare);
        // Over the seven iterations the loader goes first four times and the bare loop three, so
        // an advantage of running second does not fall to one side alone.
        oursFirst = !oursFirst;
    }
    pairs.SetCounters(state);
    pairs.Print("conversion / bare loop", "at most 1.5");
}
BENCHMARK(BM_ConversionRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();

// Two exchange paths, each against the work it cannot avoid, in one run:
//
// - CDBFCombine::ReflectCombine of 10,000 source records that fills five
//   numeric target fields from T!F references to the cover table in the
//   parent folder, against the same walk with the positional copy alone
//   (target: at most 3x);
// - UnitDataXMLWriter::OutputXML of 1,000 units x 5 tables of 200 cells,
//   against loading every unit into the models and reading those cells
//   through the bound tables (target: at most 2x).
//
// Each iteration times both passes of a pair in alternating order; the
// program prints the median ratio of CPU time with the lowest and highest,
// and that of wall time beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchStats.h"
#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "platform/text/Format.h"
#include "platform/xml/SaxReader.h"
#include "report/combine/DBFCombine.h"
#include "report/database/FhDBFDatabase.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "report/model/DBFTableModel.h"
#include "report/tasktime/MonthTaskTime.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// The suffix keeps the two tasks apart: both live in main at once, so "combine" and "xml" must
// give different folders under the temporary directory.
std::filesystem::path ExchangeRoot(const char* what)
{
    return BenchStats::ScratchFolder::InTemp(Format("exchange_bench_%s", what));
}

// Ends the program with status 1 on a failed setup, write or check, so no ratio is printed from
// data that is not in order. Being noreturn, it lets callers go on without a return path of their
// own.
[[noreturn]] void ExchangeDie(const char* what)
{
    std::fprintf(stderr, "exchange_bench: %s\n", what);
    std::exit(1);
}

// --- the combination ----------------------------------------------------------------

constexpr int kCombineRecords = 10000;

// Makes the folder if needed, creates a table in it keyed by P_MAINCODE and returns it open; the
// caller owns it.
std::unique_ptr<MnDatabase> ExchangeTable(const std::string& folder, const char* name,
                                          const std::vector<std::string>& numbers)
{
    std::filesystem::create_directories(folder);
    // The order matters: these two character fields take positions 0 and 1, so the first name in
    // numbers becomes field 2. The loops that fill fields 2 to 6 rely on it.
    std::vector<DBASE_FIELD> fields = {CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                       CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0)};
    for (const std::string& n : numbers)
        fields.push_back(CDbfFieldArray::MakeField(n.c_str(), 'B', 8, 2));
    auto table = std::make_unique<MnDatabase>();
    if (!table->Create(folder.c_str(), name, fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}))
        ExchangeDie("cannot create a table");
    return table;
}

// Holds the files and the two targets of the combination pair. The scratch folder is declared
// first because root and period are built from it, and so that it is destroyed after the tables
// lying in it.
struct CombineBenchTask {
    BenchStats::ScratchFolder scratch{ExchangeRoot("combine")};
    std::string root = scratch.String();
    // The source lies here and the cover table one level up in DB, which is what makes the FM
    // references reach into the parent folder.
    std::string period = root + "/DB/200503";
    std::unique_ptr<MnDatabase> withExpressions;
    std::unique_ptr<MnDatabase> copyOnly;
    std::map<std::string, std::string> expressions;
    // An empty map with a name, since Combine takes its map by non-const reference and could not
    // bind a temporary.
    std::map<std::string, std::string> none;
    std::set<std::string> units;

    CombineBenchTask()
    {
        auto cover = ExchangeTable(root + "/DB", "FM", {"E1", "E2", "E3", "E4", "E5"});
        auto source = ExchangeTable(period, "NF", {"A1", "A2", "A3", "A4", "A5"});
        for (int i = 1; i <= kCombineRecords; ++i) {
            const std::string unit = Format("%06d", i);
            units.insert(unit);
            // Cover and source get identical numbers under the same unit, so Check can hold the
            // copied and the referenced totals to one expected sum. Unit 000001 gets 3.5 in field
            // 2 and 7.5 in field 6.
            for (MnDatabase* t : {cover.get(), source.get()}) {
                if (!t->AddRecord("200503", unit))
                    ExchangeDie("add");
                t->SetKeyFields(unit);
                for (int f = 2; f < 7; ++f)
                    t->SetFieldValue(f, i * 1.5 + f);
                if (!t->Update())
                    ExchangeDie("update");
            }
        }
        // Both tables are closed before the first walk because ReflectCombine receives a folder
        // and the name NF, not these objects.
        if (!cover->Close() || !source->Close())
            ExchangeDie("close");
        // A1 to A5 repeat the source's fields in the same positions, so the positional copy fills
        // them. X1 to X5 have no counterpart in the source and get values through the expressions
        // alone.
        const std::vector<std::string> targetFields = {"A1", "A2", "A3", "A4", "A5", "X1", "X2", "X3", "X4", "X5"};
        withExpressions = ExchangeTable(root + "/target", "TE", targetFields);
        copyOnly = ExchangeTable(root + "/target", "TC", targetFields);
        for (int f = 1; f <= 5; ++f)
            expressions[Format("X%d", f)] = Format("FM!E%d", f);
        // The first walk adds the records; the timed ones rewrite them.
        if (!Combine(*withExpressions, expressions) || !Combine(*copyOnly, none))
            ExchangeDie("combine");
    }

    ~CombineBenchTask()
    {
        (void)withExpressions->Close();
        (void)copyOnly->Close();
    }

    // The totals of a target's fields A1..A5 and X1..X5.
    static std::pair<double, double> Totals(MnDatabase& target)
    {
        // Walks the whole target from its first record, moving its cursor. Fields are looked up by
        // name for each record, which is affordable because no timing covers this.
        double copied = 0, referenced = 0;
        for (bool more = target.MoveFirst(); more && !target.IsEOF(); more = target.MoveNext())
            for (int f = 1; f <= 5; ++f) {
                double a = 0, x = 0;
                target.GetFieldValue(target.GetFieldOrderFromName(Format("A%d", f).c_str()), a);
                target.GetFieldValue(target.GetFieldOrderFromName(Format("X%d", f).c_str()), x);
                copied += a;
                referenced += x;
            }
        return {copied, referenced};
    }

    // Both walks copy the same numbers; the references bring in the cover's.
    void Check()
    {
        // Repeats the constructor's formula: 7.5 times the sum of 1 to 10,000, plus 20 for each
        // record, gives 375,237,500.
        double expected = 0;
        for (int i = 1; i <= kCombineRecords; ++i)
            for (int f = 2; f < 7; ++f)
                expected += i * 1.5 + f;
        const auto [copied, referenced] = Totals(*withExpressions);
        const auto [copiedOnly, referencedNone] = Totals(*copyOnly);
        BenchStats::CheckClose("exchange_bench", "the copied fields of both walks", copied, copiedOnly);
        BenchStats::CheckClose("exchange_bench", "the copied fields and the source's", copied, expected);
        BenchStats::CheckClose("exchange_bench", "the referenced fields and the cover's", referenced, expected);
        // A total of exactly zero shows that the reference walk resolved no expression, so it
        // stands for the copy alone.
        BenchStats::CheckSame("exchange_bench", "the referenced fields without references", referencedNone, 0.0);
    }

    // Runs one walk over all units with a fresh CDBFCombine, so no state of that object passes
    // from one timed run to the next. Any result other than 1 counts as failure.
    bool Combine(MnDatabase& target, std::map<std::string, std::string>& map)
    {
        CDBFCombine combine;
        return combine.ReflectCombine(target, "NF", 1, map, units, 7, period.c_str(), false, 0) == 1;
    }
};

// --- the unit data XML ------------------------------------------------------------

constexpr int kXmlUnits = 1000;
// With 1,000 units, 5 tables of 10 x 20 cells make 1,000,000 cells for one pass.
constexpr int kXmlTables = 5;
constexpr int kXmlRows = 10;
constexpr int kXmlCols = 20;

// Counts the bytes and keeps none of them.
class ExchangeCountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    // No put area is ever set, so single characters arrive here one at a time. The result must
    // differ from eof, which the stream would take as a failed write.
    int_type overflow(int_type c) override
    {
        ++count;
        return traits_type::not_eof(c);
    }
    // Returning n reports the whole block as accepted; a smaller number would put the stream into
    // an error state.
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

// Builds a period database with five filled tables and binds a model to each. The vector tables
// holds plain pointers into owned, and the CTable objects in turn hold plain pointers to the
// models, so both owners must outlive their use.
struct XmlBenchTask {
    BenchStats::ScratchFolder scratch{ExchangeRoot("xml")};
    std::string root = scratch.String();
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    std::vector<std::unique_ptr<DBFTableModel>> models;
    std::unique_ptr<CFhDBFDatabase> db;
    std::list<std::string> units;

    XmlBenchTask()
    {
        cover->OnNewTable(1, 1, 0, 0);
        cover->SetAttribute(0x1, true);
        Properties text;
        text.SetString("a", "text");
        text.SetString("b", "6");
        CCell& key = cover->GetCell(0, 0);
        key.SetStyle(cover->GetStyleManager()->NewStyle(key.GetStyle(), text, nullptr));
        key.SetAttribute(CCell::ATTR_KEY, true);
        // The database is created with the cover and the data tables together, while the member
        // tables leaves the cover out, so neither the writer nor the model reads are asked for it.
        std::vector<CTable*> all{cover.get()};
        Properties numeric;
        numeric.SetString("d", "2");
        for (int t = 1; t <= kXmlTables; ++t) {
            owned.push_back(std::make_unique<CTable>(new ZelkorTable::StyleManager(), Format("T%d", t).c_str(), "表"));
            CTable* table = owned.back().get();
            table->OnNewTable(kXmlRows, kXmlCols, 0, 0);
            for (int r = 0; r < kXmlRows; ++r)
                for (int c = 0; c < kXmlCols; ++c) {
                    CCell& cell = table->GetCell(r, c);
                    cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), numeric, nullptr));
                }
            tables.push_back(table);
            all.push_back(table);
        }
        db = std::make_unique<CFhDBFDatabase>(root.c_str(), "DB");
        if (!db->Create(all, &period) || !db->OpenDatabase(Properties(), all, &period))
            ExchangeDie("cannot create the period database");
        for (CTable* table : tables) {
            MnDatabase* data = db->GetTableDatabase(table, &period)->GetMainDatabase();
            // Field orders are looked up once per table, row by row, instead of 200 times for each
            // unit. Index f stands for row f / 20 and column f % 20.
            std::vector<int> fields;
            for (int r = 0; r < kXmlRows; ++r)
                for (int c = 0; c < kXmlCols; ++c)
                    fields.push_back(data->GetFieldOrderFromName(table->GetCellDBFieldName(r, c)));
            for (int u = 1; u <= kXmlUnits; ++u) {
                const std::string unit = Format("%06d", u);
                if (!data->AddRecord("", unit))
                    ExchangeDie("add");
                data->SetKeyFields(unit);
                // Unit 3 gets 0.75 + 21 = 21.75 in row 1, column 1 (f = 21). Steps of 0.25 need no
                // more than two decimals.
                for (std::size_t f = 0; f < fields.size(); ++f)
                    data->SetFieldValue(fields[f], u * 0.25 + static_cast<double>(f));
                if (!data->Update())
                    ExchangeDie("update");
            }
            models.push_back(std::make_unique<DBFTableModel>());
            // The model reads through data, which was obtained from db, so db stays open until the
            // destructor.
            models.back()->Init(table, data, nullptr, Properties());
            table->SetTableModel(models.back().get());
        }
        for (int u = 1; u <= kXmlUnits; ++u)
            units.push_back(Format("%06d", u));
    }

    // Runs before any member is destroyed: the tables let go of their models first, then the
    // database closes, and after that the members go in reverse order of declaration.
    ~XmlBenchTask()
    {
        for (CTable* table : tables)
            table->SetTableModel(nullptr);
        db->CloseDatabase();
    }

    // Writes all units into the counting buffer, so the time holds the making of the XML but no
    // storing of it. The byte count is returned as a double to match Read, because ExchangePair
    // puts both results into one conditional expression.
    double Write()
    {
        ExchangeCountingBuffer buffer;
        std::ostream out(&buffer);
        UnitDataXMLWriter writer;
        if (!writer.OutputXML("TASK", tables, &period, db.get(), nullptr, units, out, nullptr))
            ExchangeDie("OutputXML");
        return static_cast<double>(buffer.count);
    }

    // The XML holds a cell for every cell the models read, with its value.
    void Check()
    {
        // Uses a real string stream instead of Write, whose buffer keeps nothing that could be
        // parsed.
        std::ostringstream out;
        UnitDataXMLWriter writer;
        if (!writer.OutputXML("TASK", tables, &period, db.get(), nullptr, units, out, nullptr))
            ExchangeDie("OutputXML");
        // Read back by the SAX reader: a cell element per value.
        struct CellCounter : Xml::SaxSink {
            double bytes = 0;
            long cells = 0;
            void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override
            {
                if (qname != "cell")
                    return;
                ++cells;
                // Adds up the lengths of the value attributes, the same measure that Read takes
                // from the tables.
                for (const Xml::SaxAttribute& attribute : attributes)
                    if (attribute.localName == "value")
                        bytes += static_cast<double>(attribute.value.size());
            }
            void EndElement(std::string_view) override {}
            void Characters(std::string_view) override {}
        } counter;
        std::string error;
        if (!Xml::SaxReader::ParseBytes(out.str(), counter, &error))
            ExchangeDie(("the XML does not read back: " + error).c_str());
        BenchStats::CheckSame("exchange_bench", "the cells of the XML and of the models", static_cast<double>(counter.cells),
                              static_cast<double>(kXmlUnits * kXmlTables * kXmlRows * kXmlCols));
        // Whole numbers of this size are exact in a double, so the two length totals can be
        // compared for equality.
        BenchStats::CheckSame("exchange_bench", "the value bytes of the XML and of the models", counter.bytes, Read());
    }

    // The reference pass: loads each unit into every table's model and reads all cells through the
    // table. Summing the text lengths gives the reads a result that is used.
    double Read()
    {
        double sum = 0;
        for (const std::string& unit : units) {
            for (CTable* table : tables) {
                ZelkorTable::TableModel* model = table->GetTableModel();
                // The model is emptied before the next unit is loaded, as the same five models
                // serve all 1,000 units.
                model->Clear();
                model->Load(unit.c_str());
                for (int r = 0; r < kXmlRows; ++r)
                    for (int c = 0; c < kXmlCols; ++c)
                        sum += static_cast<double>(table->GetCellValue(r, c).size());
            }
        }
        return sum;
    }
};

// These outlive the benchmark functions, so main can print them after the run. The library may
// call a function with a minimum time more than once while it settles the iteration count, and the
// pairs of those calls gather here too.
BenchStats::Pairs g_combinePairs;
BenchStats::Pairs g_xmlPairs;

// Times both passes in each iteration and swaps their order from one iteration to the next, so an
// advantage of running second does not always fall to the same side.
template <typename Ours, typename Reference>
void ExchangePair(benchmark::State& state, BenchStats::Pairs& pairs, Ours ours, Reference reference)
{
    bool oursFirst = true;
    for (auto _ : state) {
        BenchStats::Times times[2];
        for (int turn = 0; turn < 2; ++turn) {
            // With oursFirst true, turn 0 runs ours and turn 1 the reference; with it false, turn
            // 0 compares true with false and the reference goes first.
            const bool runOurs = (turn == 0) == oursFirst;
            const BenchStats::Times start = BenchStats::Now();
            benchmark::DoNotOptimize(runOurs ? ours() : reference());
            // Slot 0 belongs to ours whatever the order of the turns, so the pair added below
            // always has the ratio the right way round.
            times[runOurs ? 0 : 1] = BenchStats::Now() - start;
        }
        oursFirst = !oursFirst;
        pairs.Add(times[0], times[1]);
    }
}

// Benchmark functions receive nothing but the state, so they reach the tasks through these
// pointers. They own nothing and must be set before the benchmarks run.
CombineBenchTask* g_combine = nullptr;
XmlBenchTask* g_xml = nullptr;

void CombineExpressionsAgainstCopy(benchmark::State& state)
{
    ExchangePair(
        state, g_combinePairs, [] { return g_combine->Combine(*g_combine->withExpressions, g_combine->expressions); },
        [] { return g_combine->Combine(*g_combine->copyOnly, g_combine->none); });
    // One iteration walks the records twice, once per pass, which makes 20,000 items.
    state.SetItemsProcessed(state.iterations() * kCombineRecords * 2);
}

void XmlAgainstModelReads(benchmark::State& state)
{
    ExchangePair(state, g_xmlPairs, [] { return g_xml->Write(); }, [] { return g_xml->Read(); });
    // The product starts from the library's 64-bit iteration count, so it is computed in 64 bits;
    // one iteration counts 2,000,000 cells.
    state.SetItemsProcessed(state.iterations() * kXmlUnits * kXmlTables * kXmlRows * kXmlCols * 2);
}

BENCHMARK(CombineExpressionsAgainstCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);
// A fixed count gives seven pairs, an odd number with a middle value for the median.
BENCHMARK(XmlAgainstModelReads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv before the costly setup starts.
    benchmark::Initialize(&argc, argv);
    // Built once, outside every timing.
    CombineBenchTask combine;
    XmlBenchTask xml;
    g_combine = &combine;
    g_xml = &xml;
    // Both checks come before the first timing, so a pass that gives wrong data stops the program
    // instead of yielding a ratio.
    combine.Check();
    xml.Check();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed here because the library reports the time of a whole iteration, both passes
    // together, and not their ratio.
    g_combinePairs.Print("T!F combination / positional copy", "at most 3");
    g_xmlPairs.Print("unit data XML / model reads", "at most 2");
    return 0;
}

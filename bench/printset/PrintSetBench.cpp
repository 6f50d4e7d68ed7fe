// Print schemes and the print-objects clipboard.
//
// LoadPrintSet of a scheme file of 50 tables with 20 objects each against
// ClearLayouts plus a parse of the same bytes by the table book's register
// into tables of its own, freed after (target: at most 1.2).
// Copy and paste of 1,000 selected objects through the in-process
// clipboard against writing the same objects with the book's page-setup
// writer and reading them back with its graphic reader (target: at most
// 1.3). Each paste's objects are taken out again outside the timing.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "client/analysis/printing/PrintObjectsClipboard.h"
#include "client/analysis/printing/PrintSetHelper.h"
#include "client/analysis/printing/PrintSetXml.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testsupport/TestSupport.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/DrawRect.h"
#include "table/print/TablePrintSetup.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

// The scheme holds 50 × 20 = 1,000 objects and the clipboard case also moves 1,000.
// PrintSetBenchCheck compares the loaded and pasted counts with these constants, so changing one
// changes both the load and the number expected.
constexpr int kSchemeTables = 50;
constexpr int kSchemeObjects = 20;
constexpr int kClipObjects = 1000;

// The tables and the config are handed to the helper as pointers, so they have to live as long as
// the helper does. Here owned keeps the tables alive, while tables is the plain pointer list that
// the helper's constructor takes.
struct SchemeBench {
    ZkTest::TempDir dir;
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    std::vector<std::unique_ptr<CTable>> owned;
    std::vector<CTable*> tables;
    Config config;
    std::unique_ptr<Quarne::CPrintSetHelper> helper;
    std::string bytes;

    SchemeBench()
    {
        // Tables are named T1 to T50. The objects overlap in steps of 10 and sit one unit lower in
        // each table: for t = 2 and o = 3 the rectangle is (30, 2, 80, 42).
        for (int t = 0; t < kSchemeTables; ++t) {
            const std::string id = "T" + std::to_string(t + 1);
            owned.push_back(std::make_unique<CTable>(styles, id.c_str(), id.c_str()));
            owned.back()->OnNewTable(10, 5, 0, 0);
            tables.push_back(owned.back().get());
            for (int o = 0; o < kSchemeObjects; ++o)
                tables.back()->GetPrintSetup()->Add(
                    new CDrawRect(CRect(o * 10, t, o * 10 + 50, t + 40), CDrawRect::rectangle));
        }
        config.Attach((dir / "config.properties").c_str());
        // Made only now, when the table list is full and the config is attached to its file. The
        // helper works in the temporary directory, which is where the saved scheme is read back
        // from below.
        helper = std::make_unique<Quarne::CPrintSetHelper>(tables, &config, dir.path.string());
        (void)helper->AddPrintSet("方案");
        // Every table gets 20 objects again before the save. The check expects a load to give
        // 1,000 objects, one set per table, so a change to either filling loop must keep the saved
        // scheme at that number.
        for (CTable* table : tables)
            for (int o = 0; o < kSchemeObjects; ++o)
                table->GetPrintSetup()->Add(new CDrawRect(CRect(o * 10, 0, o * 10 + 50, 40), CDrawRect::rectangle));
        // The scheme has to be saved before its file is read into bytes. ClearAndBookParse then
        // parses from memory, so reading the file is no part of its time.
        helper->SavePrintSet();
        (void)AtomicFile::ReadBytes(dir / "方案.printset", bytes);
    }
};

SchemeBench& Scheme()
{
    // Built on the first call, which comes from PrintSetBenchCheck before any benchmark runs, so
    // the building is not timed. Both scheme benchmarks work on this one set of tables.
    static SchemeBench* bench = new SchemeBench;
    return *bench;
}

void LoadPrintSet(benchmark::State& state)
{
    SchemeBench& s = Scheme();
    // Nothing is cleared between rounds: from the second on, the load meets tables that still hold
    // the layouts of the load before.
    for (auto _ : state)
        s.helper->LoadPrintSet("方案");
}
BENCHMARK(LoadPrintSet)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void ClearAndBookParse(benchmark::State& state)
{
    SchemeBench& s = Scheme();
    for (auto _ : state) {
        s.helper->ClearLayouts();
        // The root name is ZelkorPrint here because the bytes are a scheme file; BookWriteRead,
        // which writes its own book, uses ZelkorBook.
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorPrint");
        SAXRegisterZelkorBook registry;
        std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
        SAXHelper reader(handlers.get());
        std::istringstream in(s.bytes);
        (void)reader.parse(in);
        // The tables the parse made are the caller's to delete. The deletes count in the time
        // here, whereas BookWriteRead pauses the timer for them.
        for (CTable* table : root->GetTables())
            delete table;
    }
}
BENCHMARK(ClearAndBookParse)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Members are built in the order they are declared, so styles has to stay above the two tables
// whose constructors take it.
struct ClipBench {
    ZelkorTable::StyleManager* styles = new ZelkorTable::StyleManager();
    CTable source{styles, "S", "源"};
    CTable target{styles, "D", "目标"};

    ClipBench()
    {
        source.OnNewTable(5, 5, 0, 0);
        target.OnNewTable(5, 5, 0, 0);
        CTablePrintSetup& setup = *source.GetPrintSetup();
        // Each object goes both into the layout and into the selection, as the same pointer,
        // because the copy takes selected objects. The last one, o = 999, lies at (999, 999, 1029,
        // 1019).
        for (int o = 0; o < kClipObjects; ++o) {
            auto* rect = new CDrawRect(CRect(o, o, o + 30, o + 20), CDrawRect::ellipse);
            setup.Add(rect);
            setup.m_selection.push_back(rect);
        }
    }
    // Deletes a table's print objects. The selection holds raw pointers, so it is cleared before
    // the objects go, and the swap leaves the layout with an empty list before the first delete.
    // On a table without objects the loop does nothing.
    void Empty(CTable& table)
    {
        CTablePrintSetup& setup = *table.GetPrintSetup();
        setup.ClearCommandQueue();
        setup.m_selection.clear();
        std::list<CDrawBase*> objects;
        objects.swap(*setup.GetObjects());
        for (CDrawBase* object : objects)
            delete object;
    }
};

ClipBench& Clip()
{
    static ClipBench* bench = new ClipBench;
    return *bench;
}

void CopyPaste(benchmark::State& state)
{
    ClipBench& c = Clip();
    for (auto _ : state) {
        Quarne::CopyPrintObjects(&c.source);
        // SkipWithError marks the run as failed but does not leave the function, so the lines
        // below still run in that round.
        if (!Quarne::PastePrintObjects(&c.target))
            state.SkipWithError("nothing pasted");
        // Without emptying the target, each round would paste into a layout 1,000 objects larger
        // than the last. The timer stands still meanwhile, so only the copy and the paste are
        // measured.
        state.PauseTiming();
        c.Empty(c.target);
        state.ResumeTiming();
    }
}
BENCHMARK(CopyPaste)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The book's page-setup writer over the same objects, and its reader.
class BookPageSetup : public nsXMLZelkorBook::XMLPrintPageSetup {
public:
    explicit BookPageSetup(CTablePrintSetup* setup) : XMLPrintPageSetup(setup, nullptr) {}
    bool Write(CXmlWriterHelper* w) { return WriteXML(w); }
};

void BookWriteRead(benchmark::State& state)
{
    ClipBench& c = Clip();
    for (auto _ : state) {
        std::ostringstream out;
        {
            // The writer has a block of its own so that it is gone before the text is taken from
            // the stream below.
            CXmlWriterHelper w;
            w.SetOutput(out);
            BookPageSetup page(c.source.GetPrintSetup());
            // The chain writes a whole book with one table around the page setup, in document
            // order, and stops at the first call that fails.
            if (!(w.startDocument() && w.StartElement("ZelkorBook") &&
                  w.StartElementWithAttributes("Table", {{"TableID", "D"}}) && page.Write(&w) &&
                  w.EndElement("Table") && w.EndElement("ZelkorBook") && w.endDocument()))
                state.SkipWithError("write failed");
        }
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
        SAXRegisterZelkorBook registry;
        std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
        SAXHelper reader(handlers.get());
        std::istringstream in(out.str());
        (void)reader.parse(in);
        // Deleting the tables is left out of the time, as emptying the target is in CopyPaste, so
        // the two sides compare like with like.
        state.PauseTiming();
        for (CTable* table : root->GetTables())
            delete table;
        state.ResumeTiming();
    }
}
BENCHMARK(BookWriteRead)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Runs before the benchmarks and also builds both fixtures through Scheme() and Clip(), which
// keeps that work out of the first timed round.
void PrintSetBenchCheck()
{
    SchemeBench& s = Scheme();
    s.helper->LoadPrintSet("方案");
    std::size_t loaded = 0;
    for (CTable* table : s.tables)
        loaded += table->GetPrintSetup()->GetObjects()->size();
    BenchStats::CheckSame("printset_bench", "the objects the scheme loads", static_cast<double>(loaded),
                          static_cast<double>(kSchemeTables * kSchemeObjects));
    ClipBench& c = Clip();
    Quarne::CopyPrintObjects(&c.source);
    (void)Quarne::PastePrintObjects(&c.target);
    BenchStats::CheckSame("printset_bench", "the objects pasted",
                          static_cast<double>(c.target.GetPrintSetup()->GetObjects()->size()),
                          static_cast<double>(kClipObjects));
    // Takes the check's own paste out again, so that CopyPaste starts with an empty target.
    c.Empty(c.target);
}

class PrintSetBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        // The second and third arguments repeat the names of the benchmark functions above; a
        // renamed function needs the same change here.
        PrintRatio("LoadPrintSet / ClearAndBookParse", "LoadPrintSet", "ClearAndBookParse", "at most 1.2");
        PrintRatio("CopyPaste / BookWriteRead", "CopyPaste", "BookWriteRead", "at most 1.3");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    PrintSetBenchCheck();
    PrintSetBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

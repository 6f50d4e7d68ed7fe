// Opening a task: the demo's cover and 199 tables of 100 x 20 cells (200
// tables of 2,000 cells) opened by the task document (book, definition,
// code list, formula sets, option file, checks) against the book alone
// parsed with SAXHelper into a ZelkorBook. Target: at most 1.3 times.
//
// The unit tree: CDefaultUnitTreeBuilder::Build over 20,000 units of a
// period database's unit manager (two levels) against a plain loop asking
// the same manager for every unit's name and parent. Target: at most 1.5
// times.
//
// Both pairs run interleaved on process CPU time; the summary gives the
// median ratio of paired repetitions and its spread.

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/TableTexts.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/ui/DefaultUnitTreeBuilder.h"
#include "report/unit/DBFUnitManager.h"
#include "report/unit/IUnitManager.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace {

namespace fs = std::filesystem;

// Reads a book; the tables go to the caller.
std::vector<CTable*> ParseTaskBook(const std::string& path)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    // A book that does not parse yields an empty list, which CheckTaskAndTree reports as a
    // different number of tables.
    if (!helper.parse(path.c_str()))
        return {};
    return root->GetTables();
}

// The demo folder supplies the files around the book; only demo.TSK is then overwritten with the
// larger book. The scratch folder is declared before dir because dir is initialised from it.
struct BigTask {
    BenchStats::ScratchFolder scratch{BenchStats::ScratchFolder::InTemp("zk-taskdoc-bench"), false};
    fs::path dir = scratch.Path();
    std::string task;
    std::string book;

    BigTask()
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        task = (dir / "demo.kvt").string();
        book = (dir / "demo.TSK").string();
        std::vector<CTable*> tables = ParseTaskBook(book);
        tables.resize(1);  // the cover; the demo's others give way
        // The new tables share the cover's style manager, so the cover has to stay alive while
        // they are built and written.
        ZelkorTable::StyleManager* styles = tables.front()->GetStyleManager();
        // Counting from 1 to 199 adds T001 to T199 to the cover, which makes the 200 tables.
        for (int t = 1; t < 200; ++t) {
            auto* table = new CTable(styles, Format("T%03d", t).c_str(), Format("表%d", t).c_str());
            table->OnNewTable(100, 20, 0, 0);
            for (int r = 0; r < 100; ++r)
                for (int c = 0; c < 20; ++c)
                    table->GetCell(r, c).SetText(c == 0 ? Format("项目%d", r + 1) : std::string());
            tables.push_back(table);
        }
        nsXMLZelkorBook::XMLZelkorBook writer;
        Properties parameters;
        parameters.SetString("task.id", "DEMO");
        writer.Init(tables, &parameters, nullptr, nullptr);
        if (!writer.WriteXML(book.c_str()))
            std::exit(1);
        // The writer was given pointers to these tables, so they are deleted only after WriteXML
        // has returned.
        for (CTable* table : tables)
            delete table;
    }
};

BigTask& TheTask()
{
    // Built at the first call. CheckTaskAndTree makes that call before the benchmarks run, which
    // keeps the making of the book out of the timed spans.
    static BigTask task;
    return task;
}

void BM_OpenTask(benchmark::State& state)
{
    RecordingMessageSink quiet;
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        {
            CQuorbinDoc doc;
            if (!doc.OnOpenTask(TheTask().task))
                state.SkipWithError("the task did not open");
        }
        // The benchmarks here are registered with UseManualTime, so this CPU time is what gets
        // reported, not the wall clock.
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

void BM_ParseBook(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        // The returned list lives until the loop ends, so both the parse and the deletions fall
        // into the measured time.
        for (CTable* table : ParseTaskBook(TheTask().book))
            delete table;
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// 20,000 units of a cover table in a period database: 20 heads with 1,000
// units under each, added in a scattered order.
struct BenchUnits {
    // Members are declared in the order they depend on each other: root is taken from rootScratch,
    // and the unit manager, declared last, is given pointers to the cover, the database and
    // codeDef.
    BenchStats::ScratchFolder rootScratch{BenchStats::ScratchFolder::InTemp("zk-unittree-bench"), false};
    fs::path root = rootScratch.Path();
    std::unique_ptr<CTable> cover = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "FM", "封面");
    CMonthTaskTime period{2005, 3, 1, 1, 1, 1};
    std::vector<CTable*> tables;
    std::unique_ptr<CFhDBFDatabase> db;
    DfCodeDef codeDef;
    std::unique_ptr<CDBFUnitManager> units;

    BenchUnits()
    {
        fs::create_directories(root);
        cover->OnNewTable(1, 3, 0, 0);
        cover->SetAttribute(0x1, true);
        // codeDef refers to the second and third of these names below, so they have to change
        // together. The 5 set for the first and third columns matches the five digits of the
        // codes.
        const char* names[] = {"DWDM", "DWMC", "SJDM"};
        const char* widths[] = {"5", "40", "5"};
        for (int c = 0; c < 3; ++c) {
            Properties bag;
            bag.SetString("a", "text");
            bag.SetString("b", widths[c]);
            CCell& cell = cover->GetCell(0, c);
            cell.SetStyle(cover->GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
            cell.SetName(names[c]);
        }
        cover->GetCell(0, 0).SetAttribute(CCell::ATTR_KEY, true);
        cover->GetCell(0, 0).SetKeyOrder(1);
        tables = {cover.get()};
        db = std::make_unique<CFhDBFDatabase>(root.string().c_str(), "DB");
        // The database is created first and opened only if that succeeded, with the same tables
        // and period for both steps.
        if (db->Create(tables, &period) != 1 || db->OpenDatabase(Properties(), tables, &period) != 1)
            std::exit(1);
        codeDef.SetMainNameDesc("DWMC");
        codeDef.SetSuperiorCodeDesc("SJDM");
        units = std::make_unique<CDBFUnitManager>(cover.get(), db.get(), &codeDef);
        for (int i = 0; i < 20000; ++i) {
            // 7919 shares no factor with 20000, so each number from 0 to 19999 turns up exactly
            // once: i = 1 gives 7919, i = 2 gives 15838 and i = 3 gives 3757. The largest product,
            // about 158 million, still fits an int.
            const int number = (i * 7919) % 20000;
            const std::string code = Format("%05d", number);
            // Numbers below 20 are the heads. The other 19,980 go under the head number % 20,
            // which makes 999 for each: 07919 belongs to 00019. A unit may be added before its
            // parent, as 07919 is the second one in and 00019 comes later.
            if (units->AddUnit(code.c_str()) != 1 ||
                units->SetUnitName(code.c_str(), Format("单位%d", number).c_str()) != 1 ||
                units->SetParentUnit(code.c_str(), number < 20 ? "" : Format("%05d", number % 20).c_str()) != 1)
                std::exit(1);
        }
    }
    ~BenchUnits()
    {
        // The manager goes before the database it points to, and both go before rootScratch and
        // its folder are destroyed.
        units.reset();
        db.reset();
    }
};

IUnitManager& TheUnits()
{
    static BenchUnits units;
    return *units.units;
}

void BM_BuildUnitTree(benchmark::State& state)
{
    // The builder is made once outside the timed span; only Build is measured, each time on the
    // same builder.
    CDefaultUnitTreeBuilder builder(&TheUnits(), "");
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        builder.Build();
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

void BM_ReadUnitsPlainly(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        // The list of codes is fetched inside the timed span, and name and parent are kept as
        // strings for every unit, so the loop pays for reading and storing them and for nothing
        // else.
        std::vector<std::string> codes;
        TheUnits().GetAllUnits(codes);
        std::vector<std::pair<std::string, std::string>> read;
        read.reserve(codes.size());
        for (const std::string& code : codes)
            read.emplace_back(TheUnits().GetUnitName(code.c_str()), TheUnits().GetParentUnit(code.c_str()));
        benchmark::DoNotOptimize(read);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// TaskDocReporter looks the results up by these function names as text, so a renamed benchmark has
// to be renamed there too.
BENCHMARK(BM_OpenTask)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBook)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildUnitTree)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUnitsPlainly)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The opened task holds the tables of its book, cell for cell; the tree
// holds every unit under its parent.
void CheckTaskAndTree()
{
    RecordingMessageSink quiet;
    CQuorbinDoc doc;
    if (!doc.OnOpenTask(TheTask().task))
        BenchStats::Stop("taskdoc_bench", "the task did not open");
    const std::vector<CTable*> parsed = ParseTaskBook(TheTask().book);
    BenchStats::CheckSame("taskdoc_bench", "the tables opened and parsed", static_cast<double>(doc.GetTables().size()),
                          static_cast<double>(parsed.size()));
    // The counts are compared first because this loop uses one index for both lists.
    for (std::size_t t = 0; t < parsed.size(); ++t)
        BenchStats::CheckSame("taskdoc_bench", "the cells opened and parsed", TableTexts(*doc.GetTables()[t]),
                              TableTexts(*parsed[t]));
    // The parsed tables belong to this function; those of doc are left to the document.
    for (CTable* table : parsed)
        delete table;

    CDefaultUnitTreeBuilder builder(&TheUnits(), "");
    builder.Build();
    std::vector<ITreeNodeBuilder::Node*> nodes;
    builder.GetAllNodes(nodes);
    std::vector<std::string> codes;
    TheUnits().GetAllUnits(codes);
    BenchStats::CheckSame("taskdoc_bench", "the nodes and the units", static_cast<double>(nodes.size()),
                          static_cast<double>(codes.size()));
    // With as many nodes as units, each node's name and parent are compared with what the manager
    // says for its code.
    for (const ITreeNodeBuilder::Node* node : nodes) {
        BenchStats::CheckSame("taskdoc_bench", "the nodes' names", node->name, TheUnits().GetUnitName(node->code.c_str()));
        BenchStats::CheckSame("taskdoc_bench", "the nodes' parents", node->parentCode,
                              TheUnits().GetParentUnit(node->code.c_str()));
    }
}

class TaskDocReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        // The base class finishes its own output first, so the two ratio lines come last.
        BenchStats::Reporter::Finalize();
        BenchStats::PrintSpread("open task / parse book", Ratio("BM_OpenTask", "BM_ParseBook"), "target: at most 1.3");
        BenchStats::PrintSpread("unit tree / plain read", Ratio("BM_BuildUnitTree", "BM_ReadUnitsPlainly"),
                        "target: at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is constructed, so this has to come before
    // it. It replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the tree builder's progress window
    // Initialize gets its own count and this list in place of argc and argv. The list has to
    // outlive the call, as the library edits the array in place.
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Runs before the timing, so a wrong result is found first and both fixtures are already built
    // when the benchmarks start.
    CheckTaskAndTree();
    TaskDocReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

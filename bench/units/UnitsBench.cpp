// The unit tree by selective-sum schema: CUnitTreeBuilderBySumSchema::Build
// over the demo task with 2,000 units and a schema of 20 nodes, against a
// loop that loads each unit through the script data source and runs the
// same compiled conditions (the global one, then the nodes until one
// holds). Target: at most 1.3 times.
//
// The unit list: the texts of both columns of all 20,000 rows as the list
// pane's model serves them while the list scrolls, against reading the same
// units' keys and names with GetUnitKeyByRecord and GetUnitNameByRecord.
// Target: at most 1.5 times.
//
// Both pairs run interleaved on process CPU time; the summary gives the
// median ratio of paired repetitions and its spread.

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include "bench/BenchStats.h"
#include "bench/DemoBenchTask.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/SchemaCondition.h"
#include "client/document/SelSumSchema.h"
#include "client/document/UnitTreeBuilderBySumSchema.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/unit/IUnitManager.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptValue.h"

namespace {

std::string BenchSchemaText()
{
    std::string xml = "<selsum name=\"B\"><script>var base = 0;</script>"
                      "<scriptglobalcondition>fm.b2 != \"9\"</scriptglobalcondition>";
    for (int n = 0; n < 20; ++n)
        xml += Format("<node id=\"3%04d\" name=\"N%d\" logicexpr=\"t02.b4 &gt; base + %d\"/>", n, n, 100 - 5 * n);
    return xml + "</selsum>";
}

DemoBenchTask& SchemaTask()
{
    static DemoBenchTask task("units-schema", 2000, true);
    return task;
}

CSelSumSchema& BenchSchema()
{
    static CSelSumSchema schema;
    static const bool loaded = schema.LoadBytes(BenchSchemaText());
    if (!loaded) {
        std::fprintf(stderr, "the schema did not read: %s\n", schema.GetLastError().c_str());
        std::exit(1);
    }
    return schema;
}

// The units the last tree and the last loop placed under a schema node.
int g_treePlaced = -1;
int g_loopPlaced = -1;

// The units hanging below the tree's nodes other than "其他".
int PlacedInTree(const std::list<ITreeNodeBuilder::Node*>& nodes, bool inOthers)
{
    int placed = 0;
    for (const ITreeNodeBuilder::Node* node : nodes) {
        if (node->children.empty())
            placed += !inOthers;
        else
            placed += PlacedInTree(node->children, inOthers || node->name == "其他");
    }
    return placed;
}

void BM_SchemaTree(benchmark::State& state)
{
    CUnitTreeBuilderBySumSchema builder(&SchemaTask().doc, &BenchSchema());
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        builder.Build();
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    g_treePlaced = PlacedInTree(roots, false);
}

void BM_LoadAndEvaluate(benchmark::State& state)
{
    CQuorbinDoc& doc = SchemaTask().doc;
    CScriptEngine& engine = *doc.GetScriptEngine();
    CSelSumSchema& schema = BenchSchema();
    CompiledScript* global = engine.Compile(schema.GetGlobalConditionScript().c_str(), "", 0);
    std::vector<CompiledScript*> conditions;
    for (const CSelSumSchema::SelSumNode* node : schema.GetNodes())
        conditions.push_back(engine.Compile(
            CScriptEngine::PredealScript(schema.GetScript() + "\n" + node->logicExpr).c_str(), "", 0));
    std::vector<std::string> units;
    doc.GetUnitManager()->GetAllUnits(units);
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        int placed = 0;
        for (const std::string& unit : units) {
            if (!doc.GetScriptDataSource()->LoadUnit(unit.c_str()))
                continue;
            CScriptValue value;
            if (!engine.Execute(global, &value) || (value.IsBool() && !value.GetBool()))
                continue;
            for (CompiledScript* condition : conditions)
                if (engine.Execute(condition, &value) && IsSchemaConditionTrue(value)) {
                    ++placed;
                    break;
                }
        }
        benchmark::DoNotOptimize(placed);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
        g_loopPlaced = placed;
    }
    for (CompiledScript* condition : conditions)
        engine.DestroyScript(condition);
    engine.DestroyScript(global);
}

DemoBenchTask& ListTask()
{
    static DemoBenchTask task("units-list", 20000, true);
    return task;
}

// The list is a widget: it must go before the application does, so main
// drops it rather than leaving it to the destructors of statics.
std::unique_ptr<CSelUnitListView>& BenchListSlot()
{
    static std::unique_ptr<CSelUnitListView> list;
    return list;
}

CSelUnitListView& BenchList()
{
    std::unique_ptr<CSelUnitListView>& list = BenchListSlot();
    if (!list)
        list = std::make_unique<CSelUnitListView>([] { return &ListTask().doc; });
    return *list;
}

void BM_ListTexts(benchmark::State& state)
{
    QAbstractItemModel* model = BenchList().GetList().GetSafeHwnd()->model();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        const int rows = model->rowCount();
        qsizetype length = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 2; ++column)
                length += model->data(model->index(row, column), Qt::DisplayRole).toString().size();
        benchmark::DoNotOptimize(length);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

void BM_ReadListTexts(benchmark::State& state)
{
    CQuorbinDoc& doc = ListTask().doc;
    const int rows = BenchList().GetList().GetRowCount();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        std::size_t length = 0;
        for (int row = 0; row < rows; ++row) {
            const int record = doc.GetUnitOrderAt(row);
            length += doc.GetUnitKeyByRecord(record).size() + doc.GetUnitNameByRecord(record).size();
        }
        benchmark::DoNotOptimize(length);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

BENCHMARK(BM_SchemaTree)->UseManualTime()->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndEvaluate)->UseManualTime()->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTexts)->UseManualTime()->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListTexts)->UseManualTime()->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The list shows each unit's key and name, in the unit order.
void CheckListTexts()
{
    QAbstractItemModel* model = BenchList().GetList().GetSafeHwnd()->model();
    CQuorbinDoc& doc = ListTask().doc;
    const int rows = BenchList().GetList().GetRowCount();
    BenchStats::CheckSame("units_bench", "the rows of the list", model->rowCount(), rows);
    for (int row = 0; row < rows; ++row) {
        const int record = doc.GetUnitOrderAt(row);
        BenchStats::CheckSame("units_bench", "the keys listed", model->data(model->index(row, 0)).toString().toStdString(),
                              doc.GetUnitKeyByRecord(record));
        // The list may add to the name (a summary unit's count of units).
        const std::string name = doc.GetUnitNameByRecord(record);
        BenchStats::CheckSame("units_bench", "the names listed",
                              model->data(model->index(row, 1)).toString().toStdString().substr(0, name.size()), name);
    }
}

class UnitsReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        BenchStats::PrintSpread("schema tree / load and evaluate", Ratio("BM_SchemaTree", "BM_LoadAndEvaluate"),
                         "target: at most 1.3");
        BenchStats::PrintSpread("list texts / read by record", Ratio("BM_ListTexts", "BM_ReadListTexts"),
                         "target: at most 1.5");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);  // the builders' progress windows
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckListTexts();
    UnitsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_treePlaced >= 0 && g_loopPlaced >= 0)
        BenchStats::CheckSame("units_bench", "the units placed by the tree and by the loop", g_treePlaced, g_loopPlaced);
    BenchListSlot().reset();
    return 0;
}

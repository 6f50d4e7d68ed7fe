// The unit selection's condition query: CUnitSelectCore::RunQuery of
// "T02[B4] > 0" over the demo task with 2,000 units, each unit made current
// and its data loaded as the selection dialog does, against a bare loop that
// loads each unit through the script data source and evaluates the same
// compiled script. Target: at most 1.3 times.
//
// Inverting the selection of 20,000 nodes (反选), against the same set
// difference written out over the node vector; a figure to report, no
// target.
//
// Both pairs run interleaved on process CPU time; the summary gives the
// median ratio of paired repetitions and its spread.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/BenchStats.h"
#include "bench/DemoBenchTask.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/UnitSelectCore.h"
#include "report/unit/IUnitManager.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptValue.h"
#include "table/Table.h"

namespace {

DemoBenchTask& Task()
{
    static DemoBenchTask task("unitselect", 2000, false);
    return task;
}

// The selection dialog's way through the units (DocUnitQuery.cpp).
struct DocumentSource : Report::IUnitQuerySource {
    CQuorbinDoc& doc;
    explicit DocumentSource(CQuorbinDoc& document) : doc(document) {}
    std::vector<std::string> GetUnits() override
    {
        std::vector<std::string> units;
        doc.GetUnitManager()->GetAllUnits(units);
        return units;
    }
    void LoadUnit(const std::string& key) override
    {
        doc.SetCurrentUnitKey(key);
        (void)doc.LoadUnitData();
    }
};

constexpr const char* kCondition = "T02[B4] > 0";

void BM_ConditionQuery(benchmark::State& state)
{
    CQuorbinDoc& doc = Task().doc;
    std::set<std::string> selection;
    Report::CUnitSelectCore core(selection);
    DocumentSource source(doc);
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        (void)core.RunQuery(kCondition, doc.GetTables(), doc.GetCoverTable()->GetTableID(), *doc.GetScriptEngine(),
                            source, nullptr);
        benchmark::DoNotOptimize(selection.size());
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
    state.counters["chosen"] = static_cast<double>(selection.size());
}

void BM_LoadAndEval(benchmark::State& state)
{
    CQuorbinDoc& doc = Task().doc;
    CScriptEngine& engine = *doc.GetScriptEngine();
    std::string script;
    (void)Report::CUnitSelectCore::BuildQueryScript(kCondition, doc.GetTables(), doc.GetCoverTable()->GetTableID(),
                                                     script);
    CompiledScript* compiled = engine.Compile(CScriptEngine::PredealScript(script).c_str(), "", 0);
    std::vector<std::string> units;
    doc.GetUnitManager()->GetAllUnits(units);
    std::size_t chosen = 0;
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        chosen = 0;
        for (const std::string& unit : units) {
            if (!doc.GetScriptDataSource()->LoadUnit(unit.c_str()))
                continue;
            CScriptValue value;
            if (engine.Eval(compiled, &value) && value.IsTrue())
                ++chosen;
        }
        benchmark::DoNotOptimize(chosen);
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
    state.counters["chosen"] = static_cast<double>(chosen);
    engine.DestroyScript(compiled);
}

// 20,000 nodes under one root.
struct WideBuilder : IUnitTreeBuilder {
    std::vector<std::unique_ptr<Node>> owned;
    std::vector<Node*> nodes;
    WideBuilder()
    {
        for (int i = 0; i < 20000; ++i) {
            owned.push_back(std::make_unique<Node>());
            owned.back()->code = std::to_string(100000 + i);
            owned.back()->parentCode = i ? "100000" : "";
            nodes.push_back(owned.back().get());
        }
    }
    void Build() override {}
    void GetRootNodes(std::list<Node*>& roots) override { roots.push_back(nodes.front()); }
    Node* GetNode(const char*) override { return nullptr; }
    void GetAllNodes(std::vector<Node*>& all) override { all.insert(all.end(), nodes.begin(), nodes.end()); }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}
};

WideBuilder& Wide()
{
    static WideBuilder builder;
    return builder;
}

std::set<std::string> EveryOther()
{
    std::set<std::string> keys;
    for (std::size_t i = 0; i < Wide().nodes.size(); i += 2)
        keys.insert(Wide().nodes[i]->code);
    return keys;
}

void BM_Invert(benchmark::State& state)
{
    std::set<std::string> selection = EveryOther();
    Report::CUnitSelectCore core(selection);
    core.SetBuilder(&Wide());
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        core.Invert();
        benchmark::DoNotOptimize(selection.size());
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

void BM_SetDifference(benchmark::State& state)
{
    std::set<std::string> selection = EveryOther();
    for (auto _ : state) {
        const double start = BenchStats::CpuSeconds();
        std::vector<ITreeNodeBuilder::Node*> nodes;
        Wide().GetAllNodes(nodes);
        std::set<std::string> inverted;
        for (const ITreeNodeBuilder::Node* node : nodes)
            if (!selection.count(node->code))
                inverted.insert(node->code);
        selection.swap(inverted);
        benchmark::DoNotOptimize(selection.size());
        state.SetIterationTime(BenchStats::CpuSeconds() - start);
    }
}

// One inversion gives the set difference.
void CheckInvert()
{
    std::set<std::string> selection = EveryOther();
    Report::CUnitSelectCore core(selection);
    core.SetBuilder(&Wide());
    core.Invert();
    const std::set<std::string> every = EveryOther();
    std::set<std::string> difference;
    for (const ITreeNodeBuilder::Node* node : Wide().nodes)
        if (!every.count(node->code))
            difference.insert(node->code);
    if (selection != difference)
        BenchStats::Stop("unitselect_bench", "the inverted selection (" + std::to_string(selection.size()) +
                                                 " units) is not the set difference (" +
                                                 std::to_string(difference.size()) + " units)");
}

BENCHMARK(BM_ConditionQuery)->UseManualTime()->MeasureProcessCPUTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndEval)->UseManualTime()->MeasureProcessCPUTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert)->UseManualTime()->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDifference)->UseManualTime()->MeasureProcessCPUTime()->Iterations(20)->Unit(benchmark::kMillisecond);

class SelectReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        BenchStats::PrintSpread("condition query / load and eval", Ratio("BM_ConditionQuery", "BM_LoadAndEval"),
                          "target: at most 1.3");
        BenchStats::PrintSpread("invert / set difference", Ratio("BM_Invert", "BM_SetDifference"), "no target");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckInvert();
    SelectReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The query and the loop must choose the same units, every run.
    const std::vector<double>& query = reporter.Counter("BM_ConditionQuery", "chosen");
    const std::vector<double>& loop = reporter.Counter("BM_LoadAndEval", "chosen");
    for (std::size_t i = 0; i < query.size() && i < loop.size(); ++i)
        BenchStats::CheckSame("unitselect_bench", "the units chosen by the query and by the loop", query[i], loop[i]);
    return 0;
}

// 10,000 update rounds over the commands of menu and toolbar 127: through
// the CommandRouter (a task document, a view, its document, the window, the
// frame and the application on the route; the frame answers) against calling
// the same update handlers directly. BM_RouterUpdateRatio runs both in turn
// in each iteration and reports the median of the per-iteration ratios of
// CPU time and their spread; BM_CreateAndShowMainFrame times creating and showing the
// main window. Run with QT_QPA_PLATFORM=offscreen on a machine without a
// display.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <set>
#include <vector>

#include "bench/BenchStats.h"
#include "client/tableviews/CommandBarTables.h"
#include "client/frame/MainFrame.h"
#include "platform/ui/qt/CommandRouter.h"

namespace {

constexpr int kUpdateRounds = 10000;

void CollectIds(const std::vector<CommandBarEntry>& entries, std::set<unsigned>& ids)
{
    for (const CommandBarEntry& entry : entries) {
        if (entry.id != 0)
            ids.insert(entry.id);
        CollectIds(entry.items, ids);
    }
}

struct RouteBench {
    std::vector<unsigned> ids;
    std::vector<CommandTarget::UpdateHandler> handlers;
    CommandTarget doc, view, viewDoc, window, frame, app;
    CommandRouter router;
    // The enabled commands each way counted: both must count the same.
    long routedEnabled = 0;
    long directEnabled = 0;

    RouteBench()
    {
        std::set<unsigned> all;
        CollectIds(MenuTable(127), all);
        CollectIds(ToolBarTable(127), all);
        ids.assign(all.begin(), all.end());
        for (unsigned id : ids) {
            CommandTarget::UpdateHandler handler = [this](CommandState& s) { s.Enable((s.id & 1) != 0); };
            handlers.push_back(handler);
            frame.AddUpdate(id, handler);
        }
        router.SetRouteProvider([this] {
            return CommandRoute{&doc, &view, &viewDoc, &window, &frame, &app};
        });
    }

    BenchStats::Times Routed()
    {
        const BenchStats::Times t0 = BenchStats::Now();
        std::vector<CommandState> states;
        for (int round = 0; round < kUpdateRounds; ++round) {
            router.QueryAll(ids, states);
            for (const CommandState& state : states)
                routedEnabled += state.enabled ? 1 : 0;
        }
        return BenchStats::Now() - t0;
    }

    BenchStats::Times Direct()
    {
        const BenchStats::Times t0 = BenchStats::Now();
        for (int round = 0; round < kUpdateRounds; ++round) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                CommandState state;
                state.id = ids[i];
                handlers[i](state);
                directEnabled += state.enabled ? 1 : 0;
            }
        }
        return BenchStats::Now() - t0;
    }
};

void BM_RouterUpdateRatio(benchmark::State& state)
{
    RouteBench bench;
    bench.Routed();
    bench.Direct();
    BenchStats::Pairs pairs;
    BenchStats::Times routedTotal;
    BenchStats::Times directTotal;
    for (auto _ : state) {
        const BenchStats::Times routed = bench.Routed();
        const BenchStats::Times direct = bench.Direct();
        routedTotal += routed;
        directTotal += direct;
        pairs.Add(routed, direct);
    }
    BenchStats::CheckSame("mainframe_bench", "the enabled commands", static_cast<double>(bench.routedEnabled),
                          static_cast<double>(bench.directEnabled));
    if (bench.routedEnabled == 0)
        BenchStats::Stop("mainframe_bench", "no command was enabled");
    state.counters["commands"] = static_cast<double>(bench.ids.size());
    state.counters["routed_cpu_ms"] = 1000 * routedTotal.cpu / state.iterations();
    state.counters["direct_cpu_ms"] = 1000 * directTotal.cpu / state.iterations();
    pairs.SetCounters(state);
}
BENCHMARK(BM_RouterUpdateRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

void BM_CreateAndShowMainFrame(benchmark::State& state)
{
    for (auto _ : state) {
        CMainFrame frame{CMainFrameServices{}};
        frame.resize(1024, 768);
        frame.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frame.isVisible());
    }
}
BENCHMARK(BM_CreateAndShowMainFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

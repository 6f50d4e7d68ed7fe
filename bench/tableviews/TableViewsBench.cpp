// 1,000 rounds of command 32773 (ten rows after the focus row) and 57643
// through the main frame's CommandRouter and the base table view, against
// executing the same CommandMacro of ten CommandInsertRow and Undo on the
// CTable directly, in turn within each iteration; the ratio is the median
// of the per-iteration CPU ratios with their spread. The view is answered
// "ten rows" without its dialog, so the dialog's widgets are not timed.
// BM_FitZoomAndRepaint times a fit zoom (1054 with "自适应") and a
// synchronous repaint of the grid over a table of 2,000 rows. Run with
// QT_QPA_PLATFORM=offscreen on a machine without a display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "bench/BenchStats.h"
#include "client/document/BaseDoc.h"
#include "client/frame/MainFrame.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/ChildFrame.h"
#include "platform/ui/qt/CommandRouter.h"
#include "table/CommandInsertRow.h"
#include "table/CommandMacro.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

constexpr int kRounds = 1000;
constexpr int kRows = 10;

struct BenchDoc : CBaseDoc {
    CTable* table = nullptr;
    CTable* GetCurrentTable() override { return table; }
};

// The view of the benchmark answers the number dialog itself.
class BenchView : public Quarne::CBaseView {
public:
    using CBaseView::CBaseView;

protected:
    bool AskLineCount(bool, int& count, bool& after) override
    {
        count = kRows;
        after = true;
        return true;
    }
};

std::unique_ptr<CTable> NewBenchTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "B", "基准");
    table->OnNewTable(rows, cols, true);
    table->CreateRefTable();
    table->m_FocusCell = CPoint(1, 5);
    table->m_SelectedRange = CRect(1, 5, 1, 5);
    return table;
}

struct ViewBench {
    explicit ViewBench(int rows, int cols) : table(NewBenchTable(rows, cols))
    {
        doc.table = table.get();
        CMainFrameServices services;
        services.application = &application;
        frame = std::make_unique<CMainFrame>(std::move(services));
        frame->LoadCommandBars(1);
        auto* child = new Quarne::CChildFrame;
        view = new BenchView(&doc, child);
        child->SetActiveView(view);
        QMdiSubWindow* sub = frame->GetMdiArea()->addSubWindow(child);
        frame->resize(1024, 768);
        frame->show();
        sub->showMaximized();
        frame->GetMdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        view->OnInitialUpdate();
    }

    BenchStats::Times Routed()
    {
        const BenchStats::Times t0 = BenchStats::Now();
        CommandRouter& router = frame->GetRouter();
        for (int round = 0; round < kRounds; ++round) {
            (void)router.Execute(32773);
            (void)router.Execute(57643);
        }
        return BenchStats::Now() - t0;
    }

    BenchStats::Times Direct()
    {
        const BenchStats::Times t0 = BenchStats::Now();
        CTable& t = *table;
        for (int round = 0; round < kRounds; ++round) {
            auto* macro = new ZelkorTable::CommandMacro("插入多行");
            for (int i = 0; i < kRows; ++i)
                macro->Add(new ZelkorTable::CommandInsertRow(&t, t.m_FocusCell.y + 1));
            t.Execute(macro);
            t.Undo();
        }
        return BenchStats::Now() - t0;
    }

    // One round each way: both must insert the same rows and undo them.
    void CheckRows()
    {
        const int before = table->GetRowCount();
        CommandRouter& router = frame->GetRouter();
        (void)router.Execute(32773);
        const int routed = table->GetRowCount();
        (void)router.Execute(57643);
        BenchStats::CheckSame("tableviews_bench", "the rows after the routed undo", table->GetRowCount(), before);
        auto* macro = new ZelkorTable::CommandMacro("插入多行");
        for (int i = 0; i < kRows; ++i)
            macro->Add(new ZelkorTable::CommandInsertRow(table.get(), table->m_FocusCell.y + 1));
        table->Execute(macro);
        BenchStats::CheckSame("tableviews_bench", "the rows inserted", routed, table->GetRowCount());
        BenchStats::CheckSame("tableviews_bench", "the rows inserted and asked for", routed, before + kRows);
        table->Undo();
        BenchStats::CheckSame("tableviews_bench", "the rows after the undo", table->GetRowCount(), before);
    }

    CommandTarget application;
    BenchDoc doc;
    std::unique_ptr<CTable> table;
    std::unique_ptr<CMainFrame> frame;
    BenchView* view = nullptr;
};

void BM_InsertRowsRouterRatio(benchmark::State& state)
{
    ViewBench bench(40, 8);
    const int rows = bench.table->GetRowCount();  // the 40 rows and the two head rows
    bench.CheckRows();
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
    BenchStats::CheckSame("tableviews_bench", "the rows after the rounds", bench.table->GetRowCount(), rows);
    state.counters["routed_cpu_ms"] = 1000 * routedTotal.cpu / static_cast<double>(state.iterations());
    state.counters["direct_cpu_ms"] = 1000 * directTotal.cpu / static_cast<double>(state.iterations());
    pairs.SetCounters(state);
}
BENCHMARK(BM_InsertRowsRouterRatio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(9);

void BM_FitZoomAndRepaint(benchmark::State& state)
{
    ViewBench bench(2000, 12);
    auto* combo = bench.frame->findChild<QComboBox*>(QStringLiteral("1054"));
    combo->setEditText(QStringLiteral("自适应"));
    QWidget* grid = bench.view->GetEditWnd()->GetWindow();
    for (auto _ : state) {
        (void)bench.frame->GetRouter().Execute(1054);
        grid->repaint();
    }
    benchmark::DoNotOptimize(bench.table->GetWndYScale());
}
BENCHMARK(BM_FitZoomAndRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

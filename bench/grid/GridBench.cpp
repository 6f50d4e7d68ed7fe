// A grid window of 1280 x 960 pixels over a table of 100,000 rows and 20
// columns, painted into an image: the first screen, and the last screen
// after scrolling to the end. The repetitions of both run interleaved; the
// summary gives the median of last / first over the paired repetitions with
// its spread (target: at most 2). "layout" times the scroll's new layout
// (InitForDisp) of either screen the same way.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/BenchStats.h"
#include "platform/gdi/Dc.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace {

constexpr int kGridRows = 100000;
constexpr int kGridCols = 20;
constexpr int kGridWidth = 1280;
constexpr int kGridHeight = 960;

struct GridBenchSetup {
    QWidget parent;
    CTableWnd wnd;
    std::unique_ptr<CTable> table;
    int lastTop = 0;

    GridBenchSetup()
    {
        parent.resize(kGridWidth, kGridHeight);
        if (!wnd.Create(&parent, 100))
            std::abort();
        wnd.GetWindow()->setGeometry(0, 0, kGridWidth, kGridHeight);
        table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "G1", "网格");
        table->OnNewTable(kGridRows, kGridCols, 0, 0);
        char text[32];
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridCols; ++c) {
                // One length everywhere, so that both screens carry the same glyphs.
                std::snprintf(text, sizeof text, "%06d.%02d", (r * 7 + c) % 1000000, (r + c) % 100);
                table->SetCellValue(r, c, text);
            }
        wnd.SetTable(table.get());
        wnd.Init();
        lastTop = kGridRows - wnd.GetDrawInfo().pageHeight;
    }

    void ScrollTo(int top)
    {
        table->m_ScrollOrigin = CPoint(0, top);
        table->m_SelectedRange = CRect(0, top, 0, top);
        table->m_FocusCell = CPoint(0, top);
        wnd.InitForDisp();
    }
};

GridBenchSetup& Setup()
{
    static GridBenchSetup* setup = new GridBenchSetup();
    return *setup;
}

void PaintScreen(benchmark::State& state, bool last)
{
    GridBenchSetup& s = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.ScrollTo(last ? s.lastTop : 0);
        CImageDC dc(kGridWidth, kGridHeight, 96);
        state.ResumeTiming();
        s.wnd.OnPrepareDC(&dc);
        s.wnd.OnDraw(&dc, CRect(0, 0, kGridWidth, kGridHeight));
        benchmark::DoNotOptimize(dc.GetPixel(5, 5));
    }
}

// The pixels of a painted screen that are not the colour of its top-left.
long InkOfScreen(bool last)
{
    GridBenchSetup& s = Setup();
    s.ScrollTo(last ? s.lastTop : 0);
    CImageDC dc(kGridWidth, kGridHeight, 96);
    s.wnd.OnPrepareDC(&dc);
    s.wnd.OnDraw(&dc, CRect(0, 0, kGridWidth, kGridHeight));
    const COLORREF background = dc.GetPixel(0, 0);
    long ink = 0;
    for (int y = 0; y < kGridHeight; y += 2)
        for (int x = 0; x < kGridWidth; x += 2)
            ink += dc.GetPixel(x, y) != background;
    return ink;
}

// Both screens must show a full page of cells: the same rows, about the
// same ink (the digits differ, their number does not).
void CheckScreens()
{
    GridBenchSetup& s = Setup();
    s.ScrollTo(0);
    const int firstRows = s.wnd.GetDrawInfo().pageHeight;
    s.ScrollTo(s.lastTop);
    BenchStats::CheckSame("grid_bench", "the rows of the first and the last screen", firstRows,
                          s.wnd.GetDrawInfo().pageHeight);
    const double first = static_cast<double>(InkOfScreen(false));
    const double last = static_cast<double>(InkOfScreen(true));
    if (first == 0 || last < first * 0.9 || last > first * 1.1)
        BenchStats::Stop("grid_bench", "the first and the last screen show different amounts: " +
                                           std::to_string(first) + " and " + std::to_string(last) + " pixels");
}

void BM_GridPaintFirstScreen(benchmark::State& state) { PaintScreen(state, false); }
void BM_GridPaintLastScreen(benchmark::State& state) { PaintScreen(state, true); }

void LayoutScreen(benchmark::State& state, bool last)
{
    GridBenchSetup& s = Setup();
    for (auto _ : state)
        s.ScrollTo(last ? s.lastTop : 0);
}

void BM_GridLayoutFirstScreen(benchmark::State& state) { LayoutScreen(state, false); }
void BM_GridLayoutLastScreen(benchmark::State& state) { LayoutScreen(state, true); }

BENCHMARK(BM_GridPaintFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridPaintLastScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridLayoutFirstScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridLayoutLastScreen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    CheckScreens();
    BenchStats::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("paint last / first", "BM_GridPaintLastScreen", "BM_GridPaintFirstScreen", "at most 2");
    reporter.PrintRatio("layout last / first", "BM_GridLayoutLastScreen", "BM_GridLayoutFirstScreen");
    benchmark::Shutdown();
    return 0;
}

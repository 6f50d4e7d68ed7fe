// A table of 10,000 rows and 20 columns with a header row, printed to a PDF
// file on landscape B4 at natural size, page by page as a table view prints.
// Reported: pages per second of CPU and of the wall clock, and the ratio of
// the CPU time of the last ten pages to that of the first ten (median over
// the runs, with its spread), which shows whether a page costs more the
// further down the table it lies (target: at most 1.5).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPdfPages.h"
#include "bench/BenchStats.h"
#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 20;

std::unique_ptr<CTable> MakeBenchTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "B1", "打印表");
    table->OnNewTable(kRows, kCols, 1, 0);
    char text[64];
    for (int c = 0; c < kCols; ++c) {
        std::snprintf(text, sizeof text, "栏目%d", c + 1);
        table->SetCellValue(0, c, text);
    }
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // Texts of one length everywhere, so that late pages carry no
            // more glyphs than early ones.
            std::snprintf(text, sizeof text, "%06d.%02d", r * 7 + c, (r + c) % 100);
            table->SetCellValue(r, c, text);
        }
    }
    table->GetPrintSetup()->SetTableHead(1, 0);
    return table;
}

CTable& BenchTable()
{
    static std::unique_ptr<CTable> table = MakeBenchTable();
    return *table;
}

BenchStats::Pairs g_pagePairs;

using BenchStats::PdfPages;

void BM_PrintTableToPdf(benchmark::State& state)
{
    CTable& table = BenchTable();
    CTablePrintSetup& layout = *table.GetPrintSetup();
    CTablePrinter& printer = *table.GetTablePrinter();
    CTablePager& pager = printer.GetPager();
    const std::string path = "/tmp/zk-print-bench-" + std::to_string(::getpid()) + ".pdf";
    CSize mm;
    GetPaperSizeMm(12, 2, &mm);
    auto points = [](int millimetres) { return static_cast<int>(std::lround(millimetres * 72 / 25.4)); };
    const CRect draw(points(layout.Left), points(layout.Top), points(mm.cx - layout.Right),
                     points(mm.cy - layout.Bottom));
    long long pagesPrinted = 0;
    BenchStats::Times total;
    for (auto _ : state) {
        const BenchStats::Times start = BenchStats::Now();
        CPdfDC dc(path, 12, 2);
        if (!dc.IsOpen()) {
            state.SkipWithError("cannot write the PDF file");
            break;
        }
        pager.SetTableHead(layout.HoriTableHead, layout.VertTableHead);
        pager.PageByScale(&table, draw.Size(), layout.HoriScale, layout.VertScale);
        const int pages = pager.GetPageCountX() * pager.GetPageCountY();
        CPrintInfo info;
        info.SetMaxPage(static_cast<unsigned>(pages));
        info.m_rectDraw = draw;
        std::vector<BenchStats::Times> pageTimes;
        pageTimes.reserve(static_cast<std::size_t>(pages));
        for (int page = 1; page <= pages; ++page) {
            const BenchStats::Times begin = BenchStats::Now();
            if (page > 1)
                dc.NewPage();
            SetPrintMapping(dc, pager.GetZoomRatio());
            info.m_nCurPage = static_cast<unsigned>(page);
            printer.PrintPage(page, &dc, &info);
            pageTimes.push_back(BenchStats::Now() - begin);
        }
        dc.EndDoc();
        total += BenchStats::Now() - start;
        if (pagesPrinted == 0) {
            // The file holds every page the pager made, and enough of them
            // for the first and last ten.
            state.PauseTiming();
            BenchStats::CheckSame("print_bench", "the pages of the file and of the pager", PdfPages(path), pages);
            if (pages < 20)
                BenchStats::Stop("print_bench", "fewer than 20 pages: " + std::to_string(pages));
            state.ResumeTiming();
        }
        pagesPrinted += pages;
        if (pages >= 20) {
            BenchStats::Times first, last;
            for (int i = 0; i < 10; ++i) {
                first += pageTimes[static_cast<std::size_t>(i)];
                last += pageTimes[pageTimes.size() - 1 - static_cast<std::size_t>(i)];
            }
            g_pagePairs.Add(last, first);
        }
    }
    ::unlink(path.c_str());
    state.counters["pages"] = benchmark::Counter(static_cast<double>(pagesPrinted) / std::max<long long>(state.iterations(), 1));
    state.counters["pages_per_cpu_s"] = benchmark::Counter(total.cpu > 0 ? pagesPrinted / total.cpu : 0);
    state.counters["pages_per_s"] = benchmark::Counter(total.wall > 0 ? pagesPrinted / total.wall : 0);
    // The CPU ratio of the last ten pages to the first ten.
    g_pagePairs.SetCounters(state, "last10_over_first10_");
}
BENCHMARK(BM_PrintTableToPdf)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

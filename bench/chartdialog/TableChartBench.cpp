/*
 * Measures what a full rebuild of a table chart costs against redrawing a finished one. One shared
 * scene holds a table and two builders with equal settings: the first is set again and rendered on
 * every pass of Rebuild, the second has built a chart once, which MakeBitmap redraws. Before any
 * timing, main requires both ways to give the same picture, so the ratio printed at the end
 * compares equal results.
 */
#include <QImage>

#include <memory>
#include <string>

#include "bench/BenchStats.h"
#include "charts/dialog/TableChartBuilder.h"
#include "charts/model/Chart.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

constexpr int kBenchRows = 20;
constexpr int kBenchCols = 10;

// A report table: a heading row, an item column and 20 × 10 figures.
std::unique_ptr<CTable> BenchTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "资产负债表");
    table->OnNewTable(kBenchRows + 1, kBenchCols + 1, 0, 0);
    for (int c = 1; c <= kBenchCols; ++c)
        table->GetCell(0, c).SetText("第" + std::to_string(c) + "期");
    for (int r = 1; r <= kBenchRows; ++r) {
        table->GetCell(r, 0).SetText("项目" + std::to_string(r));
        // Spreads the figures between 50.00 and 349.00 and gives the same ones on every run: row
        // 1, column 1 is 50 + 48 = 98.00, and row 20, column 10 is 50 + 850 % 300 = 300.00.
        for (int c = 1; c <= kBenchCols; ++c)
            table->GetCell(r, c).SetText(std::to_string(50 + (r * 37 + c * 11) % 300) + ".00");
    }
    table->SetEmptyRow(0);
    table->SetEmptyCol(0);
    return table;
}

// The settings the dialog copies in when it opens: a bar chart, side by
// side, with its legend.
void BenchSettings(ZelkorChart::TableChartBuilder& b, CTable* table)
{
    b.m_pTable = table;
    // The range is inclusive and starts past the heading row and the item column, so it ends at
    // index 10 of 11 columns and index 20 of 21 rows.
    b.m_nFirstCol = 1;
    b.m_nFirstRow = 1;
    b.m_nLastCol = kBenchCols;
    b.m_nLastRow = kBenchRows;
    b.m_strChartType = "bar";
    b.m_nSubStyle = 3;
    b.m_bShowLegend = true;
    b.m_strDataLabelFormat = "";
}

struct BenchScene {
    // Declared first because the constructor hands its raw pointer to both builders; it is
    // therefore also destroyed last, after them and the chart.
    std::unique_ptr<CTable> table = BenchTable();
    ZelkorChart::TableChartBuilder rebuilt;
    ZelkorChart::TableChartBuilder once;
    std::unique_ptr<ZelkorChart::CChart> chart;

    BenchScene()
    {
        BenchSettings(rebuilt, table.get());
        BenchSettings(once, table.get());
        chart = once.BuildChart(0, 0, 530, 400);
    }
};

BenchScene& Scene()
{
    static BenchScene scene;
    return scene;
}

// What the dialog does after each keystroke.
void Rebuild(benchmark::State& state)
{
    BenchScene& scene = Scene();
    for (auto _ : state) {
        BenchSettings(scene.rebuilt, scene.table.get());
        std::unique_ptr<QImage> image = scene.rebuilt.RenderBitmap(0, 0, 530, 400, nullptr);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(Rebuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void MakeBitmap(benchmark::State& state)
{
    BenchScene& scene = Scene();
    for (auto _ : state) {
        std::unique_ptr<QImage> image = scene.chart->MakeBitmap(nullptr);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(MakeBitmap)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class TableChartBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("Rebuild / MakeBitmap", "Rebuild", "MakeBitmap", "at most 1.2, under 30 ms a rebuild");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Fonts resolved and the scene built once, outside every timing.
    Scene().chart->MakeBitmap(nullptr);
    {
        // A rebuild from the same settings must draw the very same picture.
        BenchSettings(Scene().rebuilt, Scene().table.get());
        const std::unique_ptr<QImage> rebuilt = Scene().rebuilt.RenderBitmap(0, 0, 530, 400, nullptr);
        const std::unique_ptr<QImage> once = Scene().chart->MakeBitmap(nullptr);
        // Two null images would compare equal, so one side is tested for null before the pixels
        // are compared.
        if (!rebuilt || !once || rebuilt->isNull() || *rebuilt != *once)
            BenchStats::Stop("chartdialog_bench", "the rebuilt chart and the chart built once draw different pictures");
    }
    TableChartBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

/*
 * Times a bar chart of ten sets by 24 categories drawn by the chart library against a similar
 * picture painted directly with QPainter. One chart scene, built on first use, serves both library
 * benchmarks, which differ only in a call log that exists while the second one draws. The
 * hand-drawn picture takes its figures from the same formula as the chart. Before the timed runs,
 * main checks that both pictures have one size and are not blank; the reporter then prints the two
 * ratios.
 */
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "charts/model/BarChart.h"
#include "charts/model/DataSet.h"
#include "charts/model/Legend.h"
#include "charts/model/TextStyle.h"
#include "charts/model/Title.h"
#include "platform/chartkit/Fonts.h"
#include "platform/chartkit/Recorder.h"

namespace {

constexpr int kChartSets = 10;
constexpr int kChartCategories = 24;

// Stays between 50 and 349, below the 350 that the bare picture uses as the top of its scale: set
// 0, category 0 gives 50, and set 9, category 23 gives 50 + 586 % 300 = 336.
double ChartValue(int set, int category) { return 50 + (set * 37 + category * 11) % 300; }

// The chart as the chart dialog would set it up.
struct ChartBenchScene {
    // The member order matters: title takes the address of titleStyle and so must follow it, and
    // chart comes last so that it is destroyed while the data, legend and title it was given still
    // exist.
    ZelkorChart::CDefaultDataSets data;
    ZelkorChart::CDefaultLegend legend;
    ZelkorChart::CTextStyle titleStyle{"simsun.ttc", 14, 0xFFFF0002, 0xFF000000};
    ZelkorChart::CDefaultTitle title{"资产负债表 期末数", ZelkorChart::ITitle::TopCenter, &titleStyle, 0xFF000000};
    ZelkorChart::CBarChart chart{600, 400, static_cast<int>(0xFFFF0000), static_cast<int>(0xFF000000), 0};

    ChartBenchScene()
    {
        std::vector<std::string> labels;
        for (int c = 0; c < kChartCategories; ++c)
            labels.push_back("项目" + std::to_string(c + 1));
        for (int s = 0; s < kChartSets; ++s) {
            std::vector<double> values;
            for (int c = 0; c < kChartCategories; ++c)
                values.push_back(ChartValue(s, c));
            ZelkorChart::CDefaultDataSet set(values, "单位" + std::to_string(s + 1), 0xFFFFFFFF, nullptr);
            data.AddDataSet(&set);
        }
        data.SetLabels(labels);
        chart.SetData(&data);
        chart.SetLengend(&legend);
        chart.SetTitle(&title);
        chart.SetChartSize(80, 60, 370, 290);
        chart.Set3D(false);
        chart.SetSubStyle(ZelkorChart::CChart::Side);
        chart.SetDataLabelFormat(" ");
        chart.GetXAxis()->SetTitle("项目");
        chart.GetYAxis()->SetTitle("金额");
    }
};

ChartBenchScene& ChartScene()
{
    static ChartBenchScene scene;
    return scene;
}

void MakeBitmap(benchmark::State& state)
{
    ChartBenchScene& scene = ChartScene();
    for (auto _ : state) {
        std::unique_ptr<QImage> image = scene.chart.MakeBitmap(nullptr);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(MakeBitmap)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void MakeBitmapRecorded(benchmark::State& state)
{
    ChartBenchScene& scene = ChartScene();
    // The log is passed to nothing; that it exists during the loop is what sets this benchmark
    // apart from MakeBitmap. Clearing it after each picture falls inside the timed loop, so that
    // cost is counted too.
    ChartKit::CallLog log;
    for (auto _ : state) {
        std::unique_ptr<QImage> image = scene.chart.MakeBitmap(nullptr);
        benchmark::DoNotOptimize(image.get());
        log.Clear();
    }
}
BENCHMARK(MakeBitmapRecorded)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same picture drawn by hand: plot area, grid, 240 bars, axes, turned
// category labels, value labels, titles and a legend of ten keys.
struct BarePicture {
    QFont labelFont, titleFont, legendFont;
    std::vector<QString> labels, names;
    // Needs one colour for each set: with fewer entries than kChartSets the remaining ones would
    // be invalid colours. QColor ignores the alpha byte of such a number, so these are opaque.
    const QColor palette[kChartSets] = {0x4472C4, 0xED7D31, 0x70AD47, 0xFFC000, 0x5B9BD5,
                                        0xA5A5A5, 0x264478, 0x9E480E, 0x43682B, 0x997300};

    BarePicture()
    {
        const QString serif = QString::fromStdString(ChartKit::ResolveFace("simsun.ttc"));
        labelFont = titleFont = legendFont = QFont(serif);
        labelFont.setPixelSize(12);
        titleFont.setPixelSize(19);
        legendFont.setPixelSize(13);
        for (int c = 0; c < kChartCategories; ++c)
            labels.push_back(QString::fromStdString("项目" + std::to_string(c + 1)));
        for (int s = 0; s < kChartSets; ++s)
            names.push_back(QString::fromStdString("单位" + std::to_string(s + 1)));
    }

    QImage Draw() const
    {
        QImage image(600, 400, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so the whole picture has to be filled before
        // anything is drawn.
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF plot(80, 60, 370, 254);
        p.fillRect(plot, QColor(0xD0D0D0));
        p.setPen(QPen(Qt::black, 1));
        // Eight lines divide the height into seven steps of 254 / 7 = 36.3 pixels, each worth 50
        // on the scale of 350. The value labels further down use the same positions, so the 7, the
        // 50 and the 350 must change together.
        for (int t = 0; t <= 7; ++t)
            p.drawLine(QLineF(plot.left(), plot.bottom() - t * plot.height() / 7, plot.right(),
                              plot.bottom() - t * plot.height() / 7));
        // A category gets 370 / 24 = 15.42 pixels. Its ten bars share the middle 80 percent, one
        // every 1.23 pixels, and each fills 80 percent of its share, 0.99 pixels.
        const double slot = plot.width() / kChartCategories;
        const double bar = slot * 0.8 / kChartSets * 0.8;
        for (int c = 0; c < kChartCategories; ++c)
            for (int s = 0; s < kChartSets; ++s) {
                // A value of 50 gives 50 / 350 * 254 = 36.3 pixels. The division is not cut to a
                // whole number because ChartValue returns a double.
                const double h = ChartValue(s, c) / 350 * plot.height();
                p.setPen(QPen(palette[s].darker(135), 1));
                p.setBrush(palette[s]);
                p.drawRect(QRectF(plot.left() + c * slot + slot * 0.1 + s * slot * 0.08, plot.bottom() - h, bar, h));
            }
        // Drawn after the bars and one pixel outside the plot area, so the thicker axis lines
        // frame the bars.
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QLineF(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1));
        p.drawLine(QLineF(plot.left() - 1, plot.top(), plot.left() - 1, plot.bottom()));
        p.setFont(labelFont);
        for (int c = 0; c < kChartCategories; ++c) {
            // Without the save and restore, the shift and the turn of each label would add up with
            // those of the labels before it.
            p.save();
            // Moves the origin to the middle of the slot, 5 pixels below the plot. After the turn
            // by -90 degrees, local x points up the screen, so right-aligned text ends at the axis
            // and the rectangle reaches 60 pixels down.
            p.translate(plot.left() + (c + 0.5) * slot, plot.bottom() + 5);
            p.rotate(-90);
            p.drawText(QRectF(-60, -8, 60, 16), Qt::AlignRight | Qt::AlignVCenter, labels[c]);
            p.restore();
        }
        for (int t = 0; t <= 7; ++t)
            p.drawText(QRectF(20, plot.bottom() - t * plot.height() / 7 - 8, 55, 16), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(t * 50));
        p.setFont(titleFont);
        p.drawText(QRectF(0, 0, 600, 30), Qt::AlignCenter, QStringLiteral("资产负债表 期末数"));
        p.setFont(labelFont);
        p.drawText(QRectF(200, 370, 200, 20), Qt::AlignCenter, QStringLiteral("项目"));
        p.setFont(legendFont);
        for (int s = 0; s < kChartSets; ++s) {
            p.setBrush(palette[s]);
            p.drawRect(QRectF(470, 64 + s * 19, 10, 10));
            p.drawText(QRectF(484, 60 + s * 19, 100, 19), Qt::AlignLeft | Qt::AlignVCenter, names[s]);
        }
        p.end();
        return image;
    }
};

void BarePainter(benchmark::State& state)
{
    // Made outside the loop, so resolving the font and building the label strings is not part of
    // the measured time.
    const BarePicture picture;
    for (auto _ : state) {
        QImage image = picture.Draw();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BarePainter)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class ChartBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        PrintRatio("MakeBitmap / BarePainter", "MakeBitmap", "BarePainter", "at most 1.5");
        PrintRatio("MakeBitmapRecorded / MakeBitmap", "MakeBitmapRecorded", "MakeBitmap", "the recorder's cost");
    }
};

// Both pictures must be of the chart's size with something drawn on them.
void CheckPictures()
{
    const std::unique_ptr<QImage> ours = ChartScene().chart.MakeBitmap(nullptr);
    const QImage bare = BarePicture().Draw();
    if (!ours)
        BenchStats::Stop("chart_bench", "MakeBitmap made no picture");
    BenchStats::CheckSame("chart_bench", "the picture widths", ours->width(), bare.width());
    BenchStats::CheckSame("chart_bench", "the picture heights", ours->height(), bare.height());
    // The cast gives both list entries the same pointer type, without which the type of the list
    // could not be deduced.
    for (const QImage* image : {static_cast<const QImage*>(ours.get()), &bare}) {
        const QRgb first = image->pixel(0, 0);
        int differing = 0;
        // Every fourth pixel both ways makes 150 * 100 = 15,000 samples. The top left corner
        // stands for the background, and fewer than 100 samples that differ from it count as
        // blank.
        for (int y = 0; y < image->height(); y += 4)
            for (int x = 0; x < image->width(); x += 4)
                differing += image->pixel(x, y) != first;
        if (differing < 100)
            BenchStats::Stop("chart_bench", image == &bare ? "the bare picture is blank" : "the chart is blank");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Fonts resolved and the scene built once, outside every timing.
    ChartScene().chart.MakeBitmap(nullptr);
    CheckPictures();
    ChartBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>

#include "ChartTestSupport.h"
#include "charts/model/BarChart.h"
#include "platform/chartkit/Recorder.h"
#include "platform/testsupport/TestSupport.h"

using namespace ZelkorChart;
using ChartTest::Rgb;

namespace {

// A default bar chart (3D, side by side, black grid lines) in a 250 × 200
// picture, plot area 30..180 × 30..150: two named sets and one unnamed.
struct RenderBarScene {
    ChartTest::Scene scene;
    CBarChart chart;
    RenderBarScene()
    {
        const CDefaultDataSet a({10, 20, 30}, "甲", 0xFF0000, nullptr);
        const CDefaultDataSet b({30, 20, 10}, "乙", 0x00FF00, nullptr);
        const CDefaultDataSet c({5, 5, 5}, "", 0x0000FF, nullptr);
        for (const CDefaultDataSet* set : {&a, &b, &c})
            scene.data.AddDataSet(const_cast<CDefaultDataSet*>(set));
        scene.data.SetLabels({"A", "B", "C"});
        chart.SetData(&scene.data);
        chart.SetLengend(&scene.legend);
        chart.SetChartSize(30, 30, 150, 120);
    }
};

}  // namespace

TEST(ChartRenderTest, ABarChartIsWrittenAndDrawnAsTheLayoutSays)
{
    // Written beside the gallery, for a reviewer to see the default look.
    std::filesystem::create_directories(ZK_CHART_GALLERY);
    const std::string path = std::string(ZK_CHART_GALLERY) + "/t.png";
    std::filesystem::remove(path);
    RenderBarScene s;
    ASSERT_TRUE(s.chart.MakeChart(path.c_str()));
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format().toStdString(), "png");
    EXPECT_EQ(reader.size(), QSize(250, 200));
    const QImage png = reader.read().convertToFormat(QImage::Format_ARGB32);

    // Slots of 50, groups of 40 (bar gap 0.2) in three columns of 13.3, bars
    // 10.7 wide, values 0..30 over 120 pixels; 3D faces reach 8 pixels up
    // and right.
    EXPECT_EQ(Rgb(png, 42, 145), 0xFF0000u) << "first set, first category";
    EXPECT_EQ(Rgb(png, 55, 145), 0x00FF00u) << "second set";
    EXPECT_EQ(Rgb(png, 68, 145), 0x0000FFu) << "third set";
    EXPECT_EQ(Rgb(png, 55, 35 + 8), 0x00FF00u) << "30 reaches the top, under the 3D face";
    EXPECT_EQ(Rgb(png, 82, 120), 0xD0D0D0u) << "the layer colour between the groups";
    EXPECT_EQ(Rgb(png, 42, 100), 0xD0D0D0u) << "above the first bar";
    EXPECT_EQ(Rgb(png, 82, 110), 0x000000u) << "a grid line at 10";
    EXPECT_EQ(Rgb(png, 100, 151), 0x000000u) << "the x axis, two pixels";
    EXPECT_EQ(Rgb(png, 29, 90), 0x000000u) << "the y axis";
    EXPECT_TRUE(ChartTest::HasInk(png, 50, 153, 62, 170, 0xFFFFFF)) << "the label A";

    // The legend right of the plot: a key of each named set's colour with
    // text to its right; none for the unnamed set.
    for (unsigned colour : {0xFF0000u, 0x00FF00u}) {
        const auto [x, y] = ChartTest::Find(png, 185, 30, 250, 150, colour);
        ASSERT_GE(x, 0) << std::hex << colour;
        EXPECT_TRUE(ChartTest::HasInk(png, x + 12, y - 2, 250, y + 10, 0xFFFFFF)) << std::hex << colour;
    }
    EXPECT_EQ(ChartTest::Find(png, 185, 30, 250, 150, 0x0000FF).first, -1);

    // The image of MakeBitmap is the picture of the file.
    const std::unique_ptr<QImage> bitmap = s.chart.MakeBitmap(nullptr);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->size(), QSize(250, 200));
    int differences = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 250; ++x)
            differences += bitmap->pixel(x, y) != png.pixel(x, y);
    EXPECT_EQ(differences, 0);
}

TEST(ChartRenderTest, AFailedWriteIsReportedAndLeavesNoFile)
{
    ZkTest::TempDir dir;
    RenderBarScene s;
    EXPECT_FALSE(s.chart.MakeChart((dir / "t.gif").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "t.gif"));
    EXPECT_FALSE(s.chart.MakeChart((dir / "no/such/folder/t.png").c_str()));
    EXPECT_FALSE(s.chart.MakeChart(nullptr));
    // A size the kit refuses: false, and the picture already there stays.
    ASSERT_TRUE(s.chart.MakeChart((dir / "t.bmp").c_str()));
    const std::string before = ZkTest::ReadFile(dir / "t.bmp");
    s.chart.SetSize(100000, 200);
    EXPECT_FALSE(s.chart.MakeChart((dir / "t.bmp").c_str()));
    EXPECT_EQ(s.chart.MakeBitmap(nullptr), nullptr);
    EXPECT_EQ(ZkTest::ReadFile(dir / "t.bmp"), before);
    s.chart.SetSize(0, 0);
    EXPECT_EQ(s.chart.MakeBitmap(nullptr), nullptr);
}

TEST(ChartRenderTest, BadInputStillGivesAPicture)
{
    // Ten thousand categories, a hundred sets, values that are no finite
    // number or huge or all equal, empty and very long labels, names that are
    // no UTF-8: a picture every time.
    ChartTest::Scene scene;
    std::vector<double> many(10000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<double>(i % 7);
    const std::vector<std::vector<double>> sets = {
        many, {NAN, INFINITY, -INFINITY}, {1e300, -1e300, 0}, {3, 3, 3}, {}};
    std::vector<std::string> labels(10000, "货币资金");
    labels[0] = std::string(10000, 'x');
    labels[1] = "";
    labels[2] = "\xff\xfe";
    for (const auto& values : sets) {
        scene.data.DeleteAll();
        // A hundred sets, or ten over the ten thousand categories.
        const int count = values.size() > 100 ? 10 : 100;
        for (int i = 0; i < count; ++i) {
            CDefaultDataSet set(values, i % 2 ? "\xc3" : "名", 0xFFFFFFFF, &scene.symbol);
            scene.data.AddDataSet(&set);
        }
        scene.data.SetLabels(labels);
        for (int subStyle : {0, 1, 3}) {
            CBarChart chart(400, 300, 0xFFFF0000, 0xFF000000, 0);
            chart.SetData(&scene.data);
            chart.SetLengend(&scene.legend);
            chart.SetSubStyle(static_cast<CChart::EN_SubStyle>(subStyle));
            chart.ShowAggregateLabel(true);
            const std::unique_ptr<QImage> image = chart.MakeBitmap(nullptr);
            ASSERT_TRUE(image) << values.size() << " values, sub-style " << subStyle;
            EXPECT_EQ(image->size(), QSize(400, 300));
        }
    }
}

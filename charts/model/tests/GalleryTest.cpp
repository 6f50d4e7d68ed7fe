/*
 * Draws charts end to end into PNG files and checks the files as read back from disk. The first
 * test takes each GalleryRow through GalleryWrite, which builds the chart with the factory and the
 * model classes; the second calls the kit directly for a pie and a polar chart. The checks look
 * for colours in fixed regions of the picture, so they depend on the chart size, the plot
 * rectangle and the first gallery colour set here. Both tests write into the folder named by
 * ZK_CHART_GALLERY.
 */
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ChartTestSupport.h"
#include "charts/model/BubbleChart.h"
#include "charts/model/ChartFactory.h"
#include "charts/model/XYChart.h"
#include "platform/chartkit/ChartKit.h"

// One picture per kind, of the demo task's T01 期末数 of its four units, set
// up as the chart dialog sets a chart up (600 × 400, legend, titles, the
// dialog's eleven colours), written into the test's output folder for a
// reviewer to open; the render checks run on the written files.

using namespace ZelkorChart;

namespace {

// The first colour is the one the test searches for as the first legend key, so the two must
// change together.
const std::vector<Color> kGalleryColours = {0x9999FF, 0x993366, 0xFFFFCC, 0xCCCCFF, 0x660066, 0xFF8080,
                                            0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00};

struct GalleryRow {
    const char* file;
    const char* kind;
    int subStyle;
    // Takes precedence over branchesOnly, which is read only when this is false.
    bool byItem;  // one data set per item (else per unit)
    // Leaves out the first unit, whose values are the sums of the other three (240 = 100 + 80 +
    // 60), so a stacked chart does not count them twice.
    bool branchesOnly;
};

std::string GalleryFolder()
{
    const std::string folder = ZK_CHART_GALLERY;
    std::filesystem::create_directories(folder);
    return folder;
}

// The chart area 600 × 400 with a legend: plot 80..450 × 60..350.
bool GalleryWrite(const GalleryRow& row, const std::string& path)
{
    // Declared before the chart and so destroyed after it: the chart is given pointers to the
    // data, legend and title in here.
    ChartTest::Scene scene;
    if (row.byItem)
        scene.ByItem();
    else if (row.branchesOnly)
        scene.ByUnit({ChartTest::kUnits.begin() + 1, ChartTest::kUnits.end()});
    else
        scene.ByUnit();
    // A copy, because data() of a non-const string gives a writable char*, which row.kind cannot.
    std::string kind = row.kind;
    std::unique_ptr<CChart> chart(CChartFactory::CreateChart(kind.data(), 600, 400));
    if (!chart)
        return false;
    chart->SetDataColorSet(kGalleryColours);
    // Left, top, width and height: 80 + 370 = 450 and 60 + 290 = 350 are the right and bottom
    // edges that the checks use.
    chart->SetChartSize(80, 60, 370, 290);
    chart->SetData(&scene.data);
    chart->Set3D(false);
    chart->SetLengend(&scene.legend);
    scene.title.SetTitle("资产负债表 期末数");
    scene.title.SetTextStyle(&scene.titleStyle);
    chart->SetTitle(&scene.title);
    chart->SetBG(0xFFFFFF, 0xFF000000, 0);
    chart->SetSubStyle(static_cast<CChart::EN_SubStyle>(row.subStyle));
    chart->SetDataLabelFormat(" ");
    // CXYChart stores only the pointer to this style, so the object must last until MakeChart has
    // returned.
    CTextStyle aggregate("simsun.ttc", 9, 0xFFFF0002, 0xFF000000);
    auto* xy = dynamic_cast<CXYChart*>(chart.get());
    xy->SetGridColor(0x000000, 0xFF000000);
    xy->GetXAxis()->SetTitle(row.byItem ? "单位" : "项目");
    xy->GetYAxis()->SetTitle("金额（万元）");
    xy->SetLineWidth(1);
    xy->SetAggregateLabelStyle(&aggregate);
    // Compared as a std::string, since == on two char pointers would compare addresses. Both bar
    // rows match and show their values.
    if (std::string(row.kind) == "bar") {
        xy->ShowAggregateLabel(true);
        xy->SetAggregateLabelFormat("{value}");
    }
    if (auto* bubbles = dynamic_cast<CBubbleChart*>(chart.get()))
        bubbles->SetScaleType(CBubbleChart::Pixels);
    return chart->MakeChart(path.c_str());
}

}  // namespace

TEST(ChartGalleryTest, EachKindIsAChartOfTheDemoUnits)
{
    const std::string folder = GalleryFolder();
    const GalleryRow rows[] = {
        {"bar.png", "bar", 3, false, false},         {"bar-stacked.png", "bar", 1, false, true},
        {"line.png", "line", 0, false, false},       {"area.png", "area", 1, false, true},
        {"scatter.png", "scatter", 0, true, false},  {"bubble.png", "bubble", 1, true, false},
        {"trend.png", "trend", 0, false, false},     {"trend-lowess.png", "trend", 3, false, false},
    };
    for (const GalleryRow& row : rows) {
        const std::string path = folder + "/" + row.file;
        // Removes the picture of an earlier run, so the checks below cannot pass on an old file.
        std::filesystem::remove(path);
        ASSERT_TRUE(GalleryWrite(row, path)) << row.file;
        QImageReader reader(QString::fromStdString(path));
        ASSERT_EQ(reader.format().toStdString(), "png") << row.file;
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(600, 400)) << row.file;
        // The title centred at the top, the plot area in the layer colour,
        // the axis labels beside their axes, the legend right of the plot
        // with the first colour's key and its text.
        EXPECT_TRUE(ChartTest::HasInk(image, 200, 0, 400, 30, 0xFFFFFF)) << row.file;
        // Together with the check above this tells a centred title from one at the left: the
        // middle of the top strip has ink, its left end none.
        EXPECT_FALSE(ChartTest::HasInk(image, 0, 0, 150, 30, 0xFFFFFF)) << row.file;
        // Find returns (-1, -1) when no pixel matches, so a first value of 0 or more means the
        // colour was found.
        EXPECT_GE(ChartTest::Find(image, 80, 60, 450, 350, 0xD0D0D0).first, 0) << row.file;
        EXPECT_TRUE(ChartTest::HasInk(image, 20, 60, 78, 350, 0xFFFFFF)) << row.file << ": y labels";
        // The four item names take 8 + 8 + 4 + 8 bytes in GBK, so Operate gets 370 / 29 = 12
        // pixels per byte. The labels stay level and the plot still ends at 350, just above this
        // strip.
        EXPECT_TRUE(ChartTest::HasInk(image, 80, 352, 450, 400, 0xFFFFFF)) << row.file << ": x labels";
        // The search starts right of the plot, so bars or lines in the same colour do not count as
        // the legend key.
        const auto [x, y] = ChartTest::Find(image, 452, 60, 600, 350, 0x9999FF);
        // Stops the test when there is no key, because x and y place the region of the next check.
        ASSERT_GE(x, 0) << row.file << ": the first legend key";
        EXPECT_TRUE(ChartTest::HasInk(image, x + 12, y - 2, 600, y + 12, 0xFFFFFF)) << row.file;
    }
}

TEST(ChartGalleryTest, TheKitsRoundChartsOfTheGroup)
{
    // The pie and the polar chart that the round kinds will draw, through
    // the kit directly: the group's items as sectors, its units as areas.
    const std::string folder = GalleryFolder();
    // These pointers lead into the strings of kItems, a constant that outlives both charts.
    std::vector<const char*> items;
    for (const std::string& item : ChartTest::kItems)
        items.push_back(item.c_str());
    const int colours[] = {0x9999FF, 0x993366, 0xFFFFCC, 0xCCCCFF, 0x660066};

    ChartKit::Chart* pie = CPieChart_create(600, 400, static_cast<int>(0xFFFF0000), static_cast<int>(0xFF000000), 0);
    CBaseChart_setColors(pie, static_cast<int>(0xFFFF0008), colours, 5);
    // Only the first three values become sectors: the fourth is their total, 240 + 70 + 80 = 390,
    // and would take half the pie.
    CPieChart_setData(pie, ChartTest::kUnits[0].values.data(), 3, items.data(), 3);
    CBaseChart_addTitle2(pie, 8, "演示集团", "simsun.ttc", 14, static_cast<int>(0xFFFF0002),
                         static_cast<int>(0xFF000000), static_cast<int>(0xFF000000));
    CBaseChart_addLegend(pie, 470, 60, true, "simsun.ttc", 10);
    CPieChart_setPieSize(pie, 250, 215, 135);
    CPieChart_setLabelPos(pie, 12, -1);
    CPieChart_setJoinLine(pie, 0x000000, 1);
    CPieChart_setLabelStyle(pie, "simsun.ttc", 9, static_cast<int>(0xFFFF0002));
    CPieChart_setLabelFormat(pie, "{label}<*br*>{value} ({percent}%)");
    // A failed EXPECT lets the test go on, so the chart is still destroyed below; an ASSERT would
    // return before that.
    EXPECT_TRUE(CBaseChart_makeChart(pie, (folder + "/pie-kit.png").c_str()));
    CBaseChart_destroy(pie);

    ChartKit::Chart* polar =
        CPolarChart_create(600, 400, static_cast<int>(0xFFFF0000), static_cast<int>(0xFF000000), 0);
    CBaseChart_setColors(polar, static_cast<int>(0xFFFF0008), colours, 5);
    // Starts at 1 to leave out the group, so colours[u - 1] begins at the first colour. The
    // unsigned subtraction wraps and sets the top byte to 0x80: 0x009999FF becomes 0x809999FF, a
    // half transparent fill through which overlapping areas stay visible.
    for (std::size_t u = 1; u < ChartTest::kUnits.size(); ++u)
        CPolarChart_addAreaLayer(polar, ChartTest::kUnits[u].values.data(), 4,
                                 static_cast<int>(static_cast<unsigned>(colours[u - 1]) - 0x80000000u),
                                 ChartTest::kUnits[u].name.c_str());
    CAngularAxis_setLabelStyle(CPolarChart_angularAxis(polar), "simsun.ttc", 10, static_cast<int>(0xFFFF0002), 0);
    CAngularAxis_setLabels(CPolarChart_angularAxis(polar), items.data(), 4);
    CBaseChart_addTitle2(polar, 8, "各单位期末数", "simsun.ttc", 14, static_cast<int>(0xFFFF0002),
                         static_cast<int>(0xFF000000), static_cast<int>(0xFF000000));
    CBaseChart_addLegend(polar, 470, 60, true, "simsun.ttc", 10);
    CPolarChart_setPlotArea(polar, 250, 215, 140, static_cast<int>(0xFF000000), static_cast<int>(0xFF000000), 1);
    EXPECT_TRUE(CBaseChart_makeChart(polar, (folder + "/polar-kit.png").c_str()));
    CBaseChart_destroy(polar);

    for (const char* file : {"/pie-kit.png", "/polar-kit.png"}) {
        const QImage image(QString::fromStdString(folder + file));
        // A file that cannot be loaded gives a null image of size 0 × 0, so this check catches it
        // too.
        ASSERT_EQ(image.size(), QSize(600, 400)) << file;
        EXPECT_TRUE(ChartTest::HasInk(image, 200, 0, 300, 30, 0xFFFFFF)) << file;
        EXPECT_TRUE(ChartTest::HasInk(image, 470, 60, 600, 200, 0xFFFFFF)) << file << ": the legend";
    }
}

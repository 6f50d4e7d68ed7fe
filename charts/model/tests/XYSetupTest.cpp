/*
 * Checks how line and bar charts set up the kit before it draws: plot area, axis labels, legend,
 * title, colours and the data layer. A test configures a chart, draws it with MakeBitmap while a
 * CallLog is alive, and compares the recorded calls, arguments included, as text. SetupDraw serves
 * where one kind of call is enough; a test that compares several kinds from the same drawing keeps
 * its own log. Expected positions are worked out from the chart rectangle and the label lengths,
 * so a change to the layout rules shows up here as changed numbers.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ChartTestSupport.h"
#include "charts/model/BarChart.h"
#include "charts/model/LineChart.h"
#include "platform/chartkit/Recorder.h"
#include "platform/gdi/tests/FontLeakSuppression.h"

using namespace ZelkorChart;
using ChartKit::CallLog;

namespace {

// The calls of one drawing of the chart.
std::vector<std::string> SetupDraw(CChart& chart, const std::string& name)
{
    // The log must exist before the drawing, since it is MakeBitmap that makes the calls.
    CallLog log;
    chart.MakeBitmap(nullptr);
    return log.Named(name);
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}  // namespace

TEST(XYSetupTest, CrowdedLabelsTurnAndRaiseThePlotBottom)
{
    // The plot rectangle 100..500 × 50..350: p = 400 / (1 + the labels' GBK bytes).
    struct Row {
        // Lengths count in GBK, where a Chinese character takes two bytes: "货币资金" is 8, though the
        // UTF-8 string holds 12.
        std::vector<std::string> labels;
        // The angle depends on p. 99 bytes give 400 / 100 = 4, still 45°; 100 bytes give 400 /
        // 101, just under 4, and the labels stand upright.
        int angle;
        // Only slanted labels move the left edge, and only when 5 × the first label's bytes
        // exceeds 75: 20 bytes give 25, while the 8 bytes of the first row give less than 0 and
        // leave it at 100.
        int plotX;
        // The longest single label sets the loss of height, not the sum: 4 per byte at 45°, 6 per
        // byte upright. In the first row that is 4 × 8 = 32, whatever the number of labels.
        int plotHeight;
    };
    const std::string twenty = "货币资金货币资金货币";  // 20 bytes
    const Row rows[] = {
        // 12 × 8 + 3 = 99 bytes: p = 4, turned 45°, bottom raised by 4 × 8.
        {[] {
             std::vector<std::string> l(12, "货币资金");
             l.push_back("abc");
             return l;
         }(),
         45, 100, 300 - 32},
        // 56 bytes: p = 7, flat.
        {std::vector<std::string>(7, "货币资金"), 0, 100, 300},
        // 50 bytes: p = 7.8, flat.
        {{Repeat("x", 50)}, 0, 100, 300},
        // 100 bytes: p = 3, upright, bottom raised by 6 × 10.
        {std::vector<std::string>(10, Repeat("y", 10)), 90, 100, 300 - 60},
        // A first label of 20 bytes at 45° (20 + 79 bytes): shifted 5 × 20 − 75.
        {{twenty, Repeat("z", 79)}, 45, 125, 300 - 4 * 79},
        // The same first label upright: no shift.
        {{twenty, Repeat("z", 90)}, 90, 100, 300 - 6 * 90},
        // No labels at all: flat, the first label counts 0.
        {{}, 0, 100, 300},
    };
    for (const Row& row : rows) {
        ChartTest::Scene scene;
        // One set with a value for each label; the row without labels therefore has a set with no
        // values.
        ChartTest::AddSets(scene.data, 1, static_cast<int>(row.labels.size()), nullptr);
        scene.data.SetLabels(row.labels);
        CLineChart chart(600, 400, 0xFFFF0000, 0xFF000000, 0);
        chart.SetData(&scene.data);
        chart.SetChartSize(100, 50, 400, 300);
        CallLog log;
        chart.MakeBitmap(nullptr);
        // Only the left edge and the height vary. The width stays 400 after a shift, so a plot
        // moved to 125 ends at 525 instead of 500.
        const std::string area = "CXYChart_setPlotArea(k, " + std::to_string(row.plotX) + ", 50, 400, " +
                                 std::to_string(row.plotHeight) + ", 0xFFFF0000, -1, 0xFF000000, 0x0, 0x0) -> plotArea";
        EXPECT_EQ(log.Named("CXYChart_setPlotArea"), (std::vector<std::string>{area})) << row.labels.size();
        // Crowding turns the labels of the x axis alone; the y axis stays at angle 0 in every row.
        EXPECT_EQ(log.Named("CAxis_setLabelStyle"),
                  (std::vector<std::string>{
                      "CAxis_setLabelStyle(xAxis, \"simsun.ttc\", 9, 0xFFFF0002, " + std::to_string(row.angle) + ")",
                      "CAxis_setLabelStyle(yAxis, \"simsun.ttc\", 9, 0xFFFF0002, 0)"}));
        EXPECT_EQ(log.Named("CPlotArea_setBackground"),
                  (std::vector<std::string>{"CPlotArea_setBackground(plotArea, 0xD0D0D0, -1, -1)"}));
    }
}

TEST(XYSetupTest, AnAutomaticLegendSitsRightOfThePlot)
{
    ChartTest::Scene scene;
    scene.ByUnit();
    CBarChart chart(600, 400, 0xFFFF0000, 0xFF000000, 0);
    chart.SetData(&scene.data);
    chart.SetLengend(&scene.legend);
    // The plot ends at 50 + 400 = 450, and the legend's first place is 450 + 150 / 4 = 487,
    // rounded down.
    chart.SetChartSize(50, 30, 400, 300);
    CallLog log;
    chart.MakeBitmap(nullptr);
    // x = 450 + (600 − 450) / 4; the text at most 600 − 450 − 10 wide.
    EXPECT_EQ(log.Named("CBaseChart_addLegend"),
              (std::vector<std::string>{"CBaseChart_addLegend(k, 487, 30, true, \"simsun.ttc\", 10) -> legend"}));
    EXPECT_EQ(log.Named("CTextBox_setMaxWidth"), (std::vector<std::string>{"CTextBox_setMaxWidth(legend, 140)"}));
    // The legend's width depends on how the font measures its text, so it is read from the log and
    // the expected place is computed from it.
    const std::vector<std::string> widths = log.Named("CBox_getWidth");
    ASSERT_EQ(widths.size(), 1u);
    // A logged call ends in "-> " and its result; the 3 skips that arrow to reach the number.
    const int w = std::stoi(widths[0].substr(widths[0].find("-> ") + 3));
    const int m = (600 - 450 - w) / 2;
    // The legend is centred in the 150 pixels beside the plot as long as its margin is 10 to 15. A
    // width of 124 gives m = 13 and x = 463. A width of 135 gives m = 7, so it starts 10 right of
    // the plot, at 460. A width of 60 gives m = 45, so it keeps 15 from the picture's edge, at
    // 525.
    const int x = m < 10 ? 460 : m > 15 ? 600 - w - 15 : 600 - m - w;
    EXPECT_EQ(log.Named("CBox_setPos"), (std::vector<std::string>{"CBox_setPos(legend, " + std::to_string(x) + ", 30)"}));
    EXPECT_EQ(log.Named("CBaseChart_layoutLegend").size(), 2u) << "once to measure, once after the set-up";

    // A legend placed by the caller is added where it says, and nothing more.
    CDefaultLegend placed(20, 25, false, &scene.titleStyle);
    chart.SetLengend(&placed);
    const std::vector<std::string> added = SetupDraw(chart, "CBaseChart_addLegend");
    EXPECT_EQ(added, (std::vector<std::string>{"CBaseChart_addLegend(k, 20, 25, false, \"simsun.ttc\", 14) -> legend"}));
}

TEST(XYSetupTest, TitleColoursAndBackgroundReachTheKit)
{
    ChartTest::Scene scene;
    scene.ByUnit();
    CBarChart chart(600, 400, 0xFFFF0000, 0xFF000000, 0);
    chart.SetData(&scene.data);
    // With no style given the title still gets a font: "simsun.ttc" at size 10 in 0xFFFF0002,
    // while its own background 0x123456 goes over as the last argument.
    CDefaultTitle plain("资产负债表", ITitle::TopCenter, nullptr, 0x123456);
    chart.SetTitle(&plain);
    chart.SetDataColor(0x112233);
    // The log writes colours without leading zeros, so 0x00BB00 is expected as 0xBB00.
    chart.SetDataColorSet({0xAA0000, 0x00BB00});
    chart.SetBG(0xFFFFFF, 0xFF000000, 2);
    CallLog log;
    chart.MakeBitmap(nullptr);
    EXPECT_EQ(log.Named("CBaseChart_addTitle2"),
              (std::vector<std::string>{"CBaseChart_addTitle2(k, 8, \"资产负债表\", \"simsun.ttc\", 10, 0xFFFF0002, "
                                        "0xFF000000, 0x123456) -> title1"}));
    // The set wins over the single colour: it is set last.
    EXPECT_EQ(log.Named("CBaseChart_setColors"),
              (std::vector<std::string>{"CBaseChart_setColors(k, 0xFFFF0008, [0x112233], 1)",
                                        "CBaseChart_setColors(k, 0xFFFF0008, [0xAA0000, 0xBB00], 2)"}));
    EXPECT_EQ(log.Named("CBaseChart_setBackground"),
              (std::vector<std::string>{"CBaseChart_setBackground(k, 0xFFFFFF, 0xFF000000, 2)"}));
    EXPECT_EQ(log.Named("CBaseChart_setDefaultFonts"),
              (std::vector<std::string>{"CBaseChart_setDefaultFonts(k, \"simsun.ttc\", null, null, null)"}));
}

TEST(XYSetupTest, LabelsComeFromTheAxisOrTheDataAndGoOverWhole)
{
    ChartTest::Scene scene;
    ChartTest::AddSets(scene.data, 1, 3, nullptr);
    scene.data.SetLabels({"甲", "乙", "丙"});
    CLineChart chart(600, 400, 0xFFFF0000, 0xFF000000, 0);
    chart.SetData(&scene.data);
    EXPECT_EQ(SetupDraw(chart, "CAxis_setLabels"),
              (std::vector<std::string>{"CAxis_setLabels(xAxis, [\"甲\", \"乙\", \"丙\"], 3)"}))
        << "the x axis takes the data's labels, the y axis none";

    // Labels set on an axis win over the data's, and the count goes with them: 2 here, although
    // the data has three.
    chart.GetXAxis()->SetLabels({"一", "\xff"});
    chart.GetYAxis()->SetLabels({"低", "高"});
    EXPECT_EQ(SetupDraw(chart, "CAxis_setLabels"),
              (std::vector<std::string>{"CAxis_setLabels(xAxis, [\"一\", null], 2)",
                                        "CAxis_setLabels(yAxis, [\"低\", \"高\"], 2)"}))
        << "a text that is no UTF-8 goes over as null";

    // More labels than the old table of 50 held: every one goes over.
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(std::to_string(i));
    chart.GetXAxis()->SetLabels(many);
    const std::vector<std::string> calls = SetupDraw(chart, "CAxis_setLabels");
    ASSERT_FALSE(calls.empty());
    // Checking the end of the list is enough to show that nothing was cut: the last label is "59"
    // and the count 60.
    EXPECT_NE(calls[0].find("\"59\"], 60)"), std::string::npos) << calls[0];
}

TEST(XYSetupTest, OneLayerTakesTheFirstTenDataSets)
{
    ChartTest::Scene scene;
    CDefaultDataSymbol symbol(CDefaultDataSymbol::Circle, 5, 0x00FF00, -1, 2);
    // With the coloured set added below there are twelve sets, of which the last two, "coloured"
    // among them, stay out of the layer.
    ChartTest::AddSets(scene.data, 11, 2, &symbol);
    CDefaultDataSet coloured({1}, "\xc0", 0x0000FF, nullptr);
    scene.data.AddDataSet(&coloured);
    CLineChart chart;
    chart.SetData(&scene.data);
    CallLog log;
    chart.MakeBitmap(nullptr);
    EXPECT_EQ(log.Named("CLayer_addDataSet").size(), 10u);
    EXPECT_EQ(log.Named("CLayer_addDataSet")[0], "CLayer_addDataSet(L1, [1, 2], 2, -1, \"S0\") -> d1");
    // The symbol's own settings go over unchanged in the order of its constructor, with Circle
    // logged as 7 and 0x00FF00 as 0xFF00.
    EXPECT_EQ(log.Named("CDataSet_setDataSymbol")[0], "CDataSet_setDataSymbol(d1, 7, 5, 0xFF00, -1, 2)");
    EXPECT_TRUE(log.Named("CDataSet_setDataColor").empty()) << "colour -1 is left to the palette";
    // The layer's settings, once: 3D, line width, combine method, formats.
    EXPECT_EQ(log.Named("CLayer_set3D"), (std::vector<std::string>{"CLayer_set3D(L1, -1, 0)"}));
    EXPECT_EQ(log.Named("CLayer_setDataCombineMethod"),
              (std::vector<std::string>{"CLayer_setDataCombineMethod(L1, -1)"}));
    EXPECT_EQ(log.Named("CLayer_setDataLabelFormat"),
              (std::vector<std::string>{"CLayer_setDataLabelFormat(L1, \"{value}\")"}));

    // The coloured one as the only set, with a name that is no UTF-8.
    CDefaultDataSets one(&coloured);
    chart.SetData(&one);
    chart.ShowDataLabel(true);
    chart.ShowAggregateLabel(true);
    // Of this style only the font and the size arrive; the colour 0x0 does not, and the expected
    // call below keeps 0xFFFF0002.
    CTextStyle aggregate("simhei.ttf", 11, 0x0, 0x0);
    chart.SetAggregateLabelStyle(&aggregate);
    chart.SetAggregateLabelFormat("{value}万");
    // A second log keeps this drawing apart from the first, and its handles count from L1 and d1
    // again.
    CallLog again;
    chart.MakeBitmap(nullptr);
    // The colour argument is -1 even for a set that has a colour, which goes over in setDataColor
    // instead. The name that is no UTF-8 becomes null.
    EXPECT_EQ(again.Named("CLayer_addDataSet"),
              (std::vector<std::string>{"CLayer_addDataSet(L1, [1], 1, -1, null) -> d1"}));
    EXPECT_EQ(again.Named("CDataSet_setDataColor"),
              (std::vector<std::string>{"CDataSet_setDataColor(d1, 0xFF, -1, -1, -1)"}));
    // Switching the aggregate labels on sets the default look first, and the chart's own style
    // follows. The order matters, as the later call is the one that holds.
    EXPECT_EQ(again.Named("CLayer_setAggregateLabelStyle"),
              (std::vector<std::string>{"CLayer_setAggregateLabelStyle(L1, null, 8, 0xFFFF0002, 0)",
                                        "CLayer_setAggregateLabelStyle(L1, \"simhei.ttf\", 11, 0xFFFF0002, 0)"}));
    // Data labels were switched on without a style of their own, so the default call stands alone.
    EXPECT_EQ(again.Named("CLayer_setDataLabelStyle"),
              (std::vector<std::string>{"CLayer_setDataLabelStyle(L1, null, 8, 0xFFFF0002, 0)"}));
    EXPECT_EQ(again.Named("CLayer_setAggregateLabelFormat"),
              (std::vector<std::string>{"CLayer_setAggregateLabelFormat(L1, \"{value}万\")"}));
}

TEST(XYSetupTest, AChartWithoutDataDrawsAsOneWithNoDataSets)
{
    CBarChart chart;
    // SetData is never called, so the chart has no data object at all; with this sub-style too it
    // must give a picture of the default size, with no sets and no axis labels.
    chart.SetSubStyle(CChart::Overlay);
    CallLog log;
    const std::unique_ptr<QImage> image = chart.MakeBitmap(nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(250, 200));
    EXPECT_TRUE(log.Named("CLayer_addDataSet").empty());
    EXPECT_TRUE(log.Named("CAxis_setLabels").empty());
}

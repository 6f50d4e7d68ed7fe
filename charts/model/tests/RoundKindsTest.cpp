/*
 * Checks pie and radar charts by the calls they make to the drawing kit, not by pixels. A test
 * fills a scene, hands its data to a chart, draws it with MakeBitmap while a CallLog is alive, and
 * compares the recorded calls as text. Settings stay on the chart between drawings, so later
 * checks build on earlier ones. The pie draws the first data set only, while the radar gives each
 * set a layer of its own, up to ten.
 */
#include <gtest/gtest.h>

#include "ChartTestSupport.h"
#include "charts/model/PieChart.h"
#include "charts/model/RadiaChart.h"
#include "platform/chartkit/Recorder.h"

using namespace ZelkorChart;
using ChartKit::CallLog;

namespace {

// Draws the chart once more under a log of its own and returns the calls of that name; the image
// is dropped. Each use is a full drawing, so the result holds nothing from earlier ones.
std::vector<std::string> RoundCalls(CChart& chart, const std::string& name)
{
    CallLog log;
    chart.MakeBitmap(nullptr);
    return log.Named(name);
}

}  // namespace

TEST(PieChartTest, SettingsReadBack)
{
    CPieChart pie(600, 400, 0xFFFF0000, 0xFF000000, 0);
    int a = 0, b = 0, c = 0, d = 0;
    pie.GetExplode(a, b, c);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({-1, -1, 0})) << "no sector exploded";
    pie.SetJoinLine(0xffffff, 2);
    pie.GetJoinLine(a, b);
    // White comes back with 0x80 in its top byte, and black, below, as plain 0, so the value read
    // is not always the value set. The cast is needed because 0x80ffffff is negative as an int.
    EXPECT_EQ(static_cast<unsigned>(a), 0x80ffffffu);
    EXPECT_EQ(b, 2);
    pie.SetJoinLine(0x000000, 1);
    pie.GetJoinLine(a, b);
    EXPECT_EQ(a, 0);
    pie.SetLabelPos(5);
    pie.GetLabelLayout(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0, 5, -1, -1}));
    EXPECT_EQ(pie.GetLabelStyle(3), nullptr);
    // Both start with the opposite of what is expected, so a getter that wrote nothing would fail.
    double angle = 1;
    bool clockwise = false;
    pie.GetStartAngel(angle, clockwise);
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(clockwise);
}

TEST(PieChartTest, DrawsTheFirstSetWithItsSettings)
{
    ChartTest::Scene scene;
    scene.ByUnit();
    CPieChart pie(600, 400, 0xFFFF0000, 0xFF000000, 0);
    pie.SetData(&scene.data);
    // The centre follows from this rectangle: 90 + 300 / 2 = 240 and 70 + 260 / 2 = 200.
    pie.SetChartSize(90, 70, 300, 260);
    pie.SetLabelPos(5);
    pie.SetDataLabelFormat("{label}");
    CallLog log;
    pie.MakeBitmap(nullptr);
    EXPECT_EQ(log.Named("CPieChart_setData"),
              std::vector<std::string>({R"(CPieChart_setData(k, [240, 70, 80, 390], 4, ["货币资金", "应收账款", "存货", "资产合计"], 4))"}))
        << "the first of four sets";
    EXPECT_EQ(log.Named("CPieChart_setExplodeGroup"), std::vector<std::string>({"CPieChart_setExplodeGroup(k, -1, -1, 0)"}));
    EXPECT_EQ(log.Named("CPieChart_set3D"), std::vector<std::string>({"CPieChart_set3D(k, -1, -1, false)"}));
    // The radius follows the height only: 260 / 2.
    EXPECT_EQ(log.Named("CPieChart_setPieSize"), std::vector<std::string>({"CPieChart_setPieSize(k, 240, 200, 130)"}));
    EXPECT_TRUE(log.Named("CPieChart_setStartAngle").empty()) << "angle 0 leaves the kit's";
    // The position 5 is not part of this call, which keeps -1 in its place; it goes over in
    // setLabelPos.
    EXPECT_EQ(log.Named("CPieChart_setLabelLayout"), std::vector<std::string>({"CPieChart_setLabelLayout(k, 0, -1, -1, -1)"}));
    EXPECT_EQ(log.Named("CPieChart_setLabelPos"), std::vector<std::string>({"CPieChart_setLabelPos(k, 5, -1)"}));
    EXPECT_EQ(log.Named("CPieChart_setLabelStyle"),
              std::vector<std::string>({R"(CPieChart_setLabelStyle(k, "simsun.ttc", 9, 0xFFFF0002))"}));
    EXPECT_EQ(log.Named("CPieChart_setLabelFormat"), std::vector<std::string>({R"(CPieChart_setLabelFormat(k, "{label}"))"}));

    CTextStyle style("simhei.ttf", 12, 0x112233, 0xFF000000);
    // Index -1 stands for the labels as a whole: the style replaces the one in the call that names
    // no sector.
    pie.SetLabelStyle(-1, &style);
    pie.SetStartAngle(90, false);
    pie.Set3D(false);
    EXPECT_EQ(RoundCalls(pie, "CPieChart_setStartAngle"), std::vector<std::string>({"CPieChart_setStartAngle(k, 90, false)"}));
    EXPECT_EQ(RoundCalls(pie, "CPieChart_setLabelStyle"),
              std::vector<std::string>({R"(CPieChart_setLabelStyle(k, "simhei.ttf", 12, 0x112233))"}));
    // A flat pie leaves the call out instead of passing a depth of 0.
    EXPECT_TRUE(RoundCalls(pie, "CPieChart_set3D").empty());
}

TEST(PieChartTest, WithoutDataOnlyTheFrame)
{
    ChartTest::Scene scene;
    CPieChart pie(300, 200, 0xFFFF0000, 0xFF000000, 0);
    // The scene has no sets yet, which must skip the pie but not the title; a null data pointer,
    // further down, must still give an image.
    pie.SetData(&scene.data);
    pie.SetTitle(&scene.title);
    EXPECT_TRUE(RoundCalls(pie, "CPieChart_setData").empty());
    EXPECT_EQ(RoundCalls(pie, "CBaseChart_addTitle2").size(), 1u);
    pie.SetData(nullptr);
    EXPECT_TRUE(pie.MakeBitmap(nullptr) != nullptr);
}

TEST(RadiaChartTest, TenHalfTransparentAreasAndThePlotCircle)
{
    ChartTest::Scene scene;
    // Two sets more than the ten that are drawn, so the limit shows in the layer count.
    ChartTest::AddSets(scene.data, 12, 5, &scene.symbol);
    scene.data.SetLabels({"a", "b", "c", "d", "e"});
    CRadiaChart radar(600, 400, 0xFFFF0000, 0xFF000000, 0);
    radar.SetData(&scene.data);
    radar.SetChartSize(50, 40, 400, 300);
    radar.SetDataLabelFormat("{value}");
    CallLog log;
    radar.MakeBitmap(nullptr);
    EXPECT_EQ(log.Named("CPolarChart_addAreaLayer").size(), 10u);
    EXPECT_EQ(log.Named("CPolarLayer_setDataLabelFormat").size(), 10u);
    EXPECT_EQ(log.Named("CAngularAxis_setLabels"),
              std::vector<std::string>({R"(CAngularAxis_setLabels(angularAxis, ["a", "b", "c", "d", "e"], 5))"}));
    EXPECT_EQ(log.Named("CAngularAxis_setLabelStyle"),
              std::vector<std::string>({R"(CAngularAxis_setLabelStyle(angularAxis, "simsun.ttc", 10, 0xFFFF0002, 0))"}));
    // The circle lies in the middle of the chart rectangle: 50 + 400 / 2 = 250, 40 + 300 / 2 =
    // 190, with half the height, 150, as radius.
    EXPECT_EQ(log.Named("CPolarChart_setPlotArea"),
              std::vector<std::string>({"CPolarChart_setPlotArea(k, 250, 190, 150, 0xFF000000, 0xFF000000, 1)"}));
    EXPECT_TRUE(log.Named("CXYChart_setPlotArea").empty()) << "no XY set-up";

    ChartTest::Scene blue;
    // The colour 0x0000FF reaches the kit as 0x800000FF, half transparent, so that areas lying
    // over each other stay visible.
    ZelkorChart::CDefaultDataSet set({1, 2, 3}, "蓝", 0x0000FF, nullptr);
    blue.data.AddDataSet(&set);
    radar.SetData(&blue.data);
    CTextStyle spokes("simhei.ttf", 20, 0x123456, 0xFF000000);
    // Only the font name of this style reaches the spoke labels: the size stays 10 and the colour
    // 0xFFFF0002.
    radar.GetAngularAixs()->SetTitleStyle(&spokes);
    EXPECT_EQ(RoundCalls(radar, "CPolarChart_addAreaLayer"),
              std::vector<std::string>({R"(CPolarChart_addAreaLayer(k, [1, 2, 3], 3, 0x800000FF, "蓝") -> L1)"}));
    EXPECT_EQ(RoundCalls(radar, "CAngularAxis_setLabelStyle"),
              std::vector<std::string>({R"(CAngularAxis_setLabelStyle(angularAxis, "simhei.ttf", 10, 0xFFFF0002, 0))"}));
}

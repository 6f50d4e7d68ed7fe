/*
 * Checks which kit calls each chart kind makes, mostly by comparing recorded calls as text. A
 * CallLog collects the calls of one drawing; KindsCalls filters them by name, and the table of
 * KindRow entries pairs a chart, a sub-style and data sets with the calls expected in order.
 * KindsOf supplies the factories for the table, so each row draws a chart of its own. Two further
 * tests cover a trend chart with an unlisted sub-style and bubbles without a colour. A change in
 * the order of kit calls can fail these tests even when the picture stays the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ChartTestSupport.h"
#include "charts/model/AreaChart.h"
#include "charts/model/BarChart.h"
#include "charts/model/BubbleChart.h"
#include "charts/model/LineChart.h"
#include "charts/model/ScatterChart.h"
#include "charts/model/TrendChart.h"
#include "platform/chartkit/Recorder.h"

using namespace ZelkorChart;
using ChartKit::CallLog;

namespace {

// The calls of one drawing whose names are listed, in order.
std::vector<std::string> KindsCalls(CChart& chart, const std::vector<std::string>& names)
{
    // The log has to exist before the drawing starts, since it is read for the calls made by
    // MakeBitmap.
    CallLog log;
    chart.MakeBitmap(nullptr);
    // The name is compared together with its opening bracket, so CXYChart_addTrendLayer does not
    // also pick CXYChart_addTrendLayer2. The outer loop runs over the calls, so the result keeps
    // their order, whatever the order of the names.
    std::vector<std::string> picked;
    for (const std::string& call : log.Calls())
        for (const std::string& name : names)
            if (call.compare(0, name.size() + 1, name + "(") == 0)
                picked.push_back(call);
    return picked;
}

struct KindRow {
    const char* what;
    // A factory rather than a chart, so the table can be built first and each chart made when its
    // row runs.
    std::function<std::unique_ptr<CChart>()> make;
    int subStyle;
    // One inner list per data set; the test names them S0, S1 and so on, as the expected calls
    // show.
    std::vector<std::vector<double>> sets;
    std::vector<std::string> names;     // the calls to compare
    std::vector<std::string> expected;  // in order
};

// The kind cannot be deduced from a lambda, so callers write it out, as in KindsOf<CBarChart>.
// Without an argument the chart keeps the defaults of its constructor.
template <class Kind>
std::function<std::unique_ptr<CChart>()> KindsOf(std::function<void(Kind&)> tune = nullptr)
{
    // Captures tune by copy, because the returned function is called after this one has ended.
    return [tune] {
        auto chart = std::make_unique<Kind>(600, 400, 0xFFFF0000, 0xFF000000, 0);
        if (tune)
            tune(*chart);
        return chart;
    };
}

}  // namespace

TEST(XYKindsTest, EachKindAndSubStyleBuildsItsLayers)
{
    const std::vector<std::vector<double>> three = {{1, 2}, {3, 4}, {5, 6}};
    // Added to the names of most rows, so that a layer of another type or one too many appears as
    // an extra call and fails the comparison.
    const std::vector<std::string> layers = {"CXYChart_addBarLayer2", "CXYChart_addAreaLayer2", "CXYChart_addLineLayer2",
                                             "CXYChart_addScatterLayer", "CXYChart_addTrendLayer",
                                             "CXYChart_addTrendLayer2", "CXYChart_addSplineLayer"};
    // Takes the first list by value and extends that copy, so layers stays the same for the next
    // row.
    auto with = [](std::vector<std::string> names, const std::vector<std::string>& more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    // Data is chosen to show the grouping. Scatter leaves the third of three sets out, and bubble
    // 1 takes sets 0, 1 and 2 as x, y and size and leaves out the fourth. Sizes 3.7 and -2.5
    // become the texts 3 and -2, cut towards zero. In the lowess row the points 1, 2, 3 lie on a
    // straight line, so smoothing returns them unchanged. L1, L2 and so on number the layers as
    // they are created.
    const KindRow rows[] = {
        {"bar 0: a layer per set, the gap on the last", KindsOf<CBarChart>([](CBarChart& c) { c.SetBarGap(0.5, 0.3); }), 0,
         three, with(layers, {"CLayer_setDataCombineMethod", "CBarLayer_setBarGap"}),
         {"CXYChart_addBarLayer2(k, 3, 0) -> L1", "CLayer_setDataCombineMethod(L1, 0)",
          "CXYChart_addBarLayer2(k, 3, 0) -> L2", "CLayer_setDataCombineMethod(L2, 0)",
          "CXYChart_addBarLayer2(k, 3, 0) -> L3", "CLayer_setDataCombineMethod(L3, 0)",
          "CBarLayer_setBarGap(L3, 0.5, 0.3)"}},
        {"bar: a gap of exactly -1 is not set", KindsOf<CBarChart>([](CBarChart& c) { c.SetBarGap(-1.0, 0.7); }), 0,
         three, {"CBarLayer_setBarGap"}, {}},
        {"bar 3: one layer, widths and label size set",
         KindsOf<CBarChart>([](CBarChart& c) {
             // Both numbers come back in the expected CBarLayer_setBarWidth call, in the same
             // order.
             c.SetBarWidth(20, 5);
             c.SetMinLabelSize(4);
         }),
         3, three,
         with(layers, {"CLayer_setDataCombineMethod", "CBarLayer_setBarWidth", "CBarLayer_setMinLabelSize"}),
         {"CXYChart_addBarLayer2(k, 3, 0) -> L1", "CLayer_setDataCombineMethod(L1, 3)",
          "CBarLayer_setBarWidth(L1, 20, 5)", "CBarLayer_setMinLabelSize(L1, 4)"}},
        {"area without a minimum label size passes 0", KindsOf<CAreaChart>(), 1, three,
         with(layers, {"CAreaLayer_setMinLabelSize"}),
         {"CXYChart_addAreaLayer2(k, 1, 0) -> L1", "CAreaLayer_setMinLabelSize(L1, 0)"}},
        {"line", KindsOf<CLineChart>(), 4, three, with(layers, {"CLayer_addDataSet"}),
         {"CXYChart_addLineLayer2(k, 0, 0) -> L1", "CLayer_addDataSet(L1, [1, 2], 2, -1, \"S0\") -> d1",
          "CLayer_addDataSet(L1, [3, 4], 2, -1, \"S1\") -> d2",
          "CLayer_addDataSet(L1, [5, 6], 2, -1, \"S2\") -> d3"}},
        {"scatter: one pair of three sets, a symbol of (2, 7, -1, -1)", KindsOf<CScatterChart>(), 2, three,
         with(layers, {"CLayer_setDataCombineMethod", "CXYChart_setPlotArea"}),
         {"CXYChart_addScatterLayer(k, [1, 2], 2, [3, 4], 2, \"S0\", 2, 7, -1, -1) -> L1",
          "CLayer_setDataCombineMethod(L1, 2)",
          "CXYChart_setPlotArea(k, 0, 0, 600, 400, 0xFFFF0000, -1, 0xFF000000, 0x0, 0x0) -> plotArea"}},
        {"bubble 0: pairs over 1, 2, ..., half transparent, sizes truncated",
         KindsOf<CBubbleChart>([](CBubbleChart& c) { c.SetScaleType(CBubbleChart::YAxisUnits); }), 0,
         {{10, 20}, {3.7, -2.5}}, with(layers, {"CLineLayer_setSymbolScale", "CLayer_addExtraField"}),
         {"CXYChart_addScatterLayer(k, [1, 2], 2, [10, 20], 2, \"S0\", 7, 9, 0x8000FF00, 0x8000FF00) -> L1",
          "CLineLayer_setSymbolScale(L1, [3.7, -2.5], 2, 2, [], 0)", "CLayer_addExtraField(L1, [\"3\", \"-2\"], 2)"}},
        {"bubble 1: triples", KindsOf<CBubbleChart>(), 1, {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
         with(layers, {"CLineLayer_setSymbolScale"}),
         {"CXYChart_addScatterLayer(k, [1, 2], 2, [3, 4], 2, \"S0\", 7, 9, 0x8000FF00, 0x8000FF00) -> L1",
          "CLineLayer_setSymbolScale(L1, [5, 6], 2, 0, [], 0)"}},
        {"bubble 2: no bubbles", KindsOf<CBubbleChart>(), 2, three, layers, {}},
        {"trend 0: the lines, then a trend line each", KindsOf<CTrendChart>(), 0, {{1, 2}, {3, 4}},
         with(layers, {"CLayer_setLineWidth"}),
         {"CXYChart_addLineLayer2(k, 0, 0) -> L1", "CLayer_setLineWidth(L1, 2)",
          "CXYChart_addTrendLayer(k, [1, 2], 2, -1, null, 0) -> L2", "CLayer_setLineWidth(L2, 2)",
          "CXYChart_addTrendLayer(k, [3, 4], 2, -1, null, 0) -> L3", "CLayer_setLineWidth(L3, 2)"}},
        {"trend 1: a scatter pair with its fitted line", KindsOf<CTrendChart>(), 1, three,
         with(layers, {"CXYChart_setPlotArea", "CAxis_setTitle", "CLayer_setDataCombineMethod"}),
         {"CXYChart_addScatterLayer(k, [1, 2], 2, [3, 4], 2, \"S0\", 2, 7, -1, -1) -> L1",
          "CXYChart_addTrendLayer2(k, [1, 2], 2, [3, 4], 2, -1, null, 0) -> L2",
          "CXYChart_setPlotArea(k, 0, 0, 600, 400, 0xFFFF0000, -1, 0xFF000000, 0x0, 0x0) -> plotArea",
          "CLayer_setDataCombineMethod(L1, 1)", "CAxis_setTitle(xAxis, \"\", null, 8, 0xFFFF0002) -> xTitle",
          "CAxis_setTitle(yAxis, \"\", null, 8, 0xFFFF0002) -> yTitle"}},
        {"trend 1 with one set: no plot area", KindsOf<CTrendChart>(), 1, {{1, 2}},
         with(layers, {"CXYChart_setPlotArea"}), {}},
        {"trend 3: lowess curves", KindsOf<CTrendChart>([](CTrendChart& c) { c.SetSmoothNess(0.5); }), 3, {{1, 2, 3}},
         with(layers, {"CArrayMath_create", "CArrayMath_lowess", "CArrayMath_destroy"}),
         {"CXYChart_addLineLayer2(k, 0, 0) -> L1", "CArrayMath_create([1, 2, 3], 3) -> m", "CArrayMath_lowess(m, 0.5, 0)",
          "CXYChart_addSplineLayer(k, [1, 2, 3], 3, -1, null) -> L2", "CArrayMath_destroy(m)"}},
    };
    for (const KindRow& row : rows) {
        ChartTest::Scene scene;
        for (std::size_t i = 0; i < row.sets.size(); ++i) {
            // Sets 1 and 2 are green and the others keep the default colour. The bubble rows
            // therefore expect 0x8000FF00, the green with 0x80 in its top byte. No set has a
            // symbol, so the scatter rows show the fallback of AddScatterPair.
            CDefaultDataSet set(row.sets[i], "S" + std::to_string(i), i == 1 || i == 2 ? 0x00FF00 : 0xFFFFFFFF,
                                nullptr);
            scene.data.AddDataSet(&set);
        }
        std::unique_ptr<CChart> chart = row.make();
        chart->SetData(&scene.data);
        chart->SetSubStyle(static_cast<CChart::EN_SubStyle>(row.subStyle));
        // The whole list is compared, so a missing call, an extra one or a changed order fails the
        // row, and an empty list demands that none of the named calls is made.
        EXPECT_EQ(KindsCalls(*chart, row.names), row.expected) << row.what;
    }
}

TEST(XYKindsTest, TrendWithAnUnknownSubStyleIsAnEmptyPicture)
{
    ChartTest::Scene scene;
    scene.ByUnit();
    // The values that CTrendChart handles are 0, 1 and 3; these lie below, between and above them
    // and reach its default branch.
    for (int subStyle : {-1, 2, 7}) {
        CTrendChart chart(300, 200, 0xFFFF0000, 0xFF000000, 0);
        chart.SetData(&scene.data);
        chart.SetSubStyle(static_cast<CChart::EN_SubStyle>(subStyle));
        CallLog log;
        const std::unique_ptr<QImage> image = chart.MakeBitmap(nullptr);
        // The pointer is dereferenced below, so the test stops here when no image came back.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(300, 200));
        // The size comes from the constructor, but the colours are the constants of NewKitChart,
        // not the arguments given above.
        EXPECT_EQ(log.Calls().front(), "CXYChart_create(300, 200, 0xFFFF0000, 0xFF000000, 0) -> k");
        // An exact count, so a call from Operate or from a layer would fail the test even if it
        // left no trace in the picture.
        EXPECT_EQ(log.Calls().size(), 3u) << "create, the picture, destroy";
        EXPECT_FALSE(ChartTest::HasInk(*image, 0, 0, 300, 200, 0xFFFFFF));
    }
}

TEST(XYKindsTest, BubblesWithoutColourKeepTheDefault)
{
    ChartTest::Scene scene;
    // Two sets are enough for one pair and so for the single layer expected below; AddSets gives
    // them the default colour.
    ChartTest::AddSets(scene.data, 2, 2, nullptr);
    CBubbleChart chart;
    chart.SetData(&scene.data);
    chart.SetSubStyle(CChart::Overlay);
    CallLog log;
    chart.MakeBitmap(nullptr);
    ASSERT_EQ(log.Named("CXYChart_addScatterLayer").size(), 1u);
    // The default colour 0xFFFFFFFF is -1 as an int and goes over unchanged, without the half
    // transparency that a set's own colour gets in the table above.
    EXPECT_NE(log.Named("CXYChart_addScatterLayer")[0].find("7, 9, -1, -1)"), std::string::npos);
    // The test never calls Set3D, so this call shows that a new chart starts with 3D switched on.
    EXPECT_EQ(log.Named("CLayer_set3D"), (std::vector<std::string>{"CLayer_set3D(L1, -1, 0)"}));
}

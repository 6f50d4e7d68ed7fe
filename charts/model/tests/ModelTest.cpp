/*
 * Checks the chart model through its getters, without drawing: the values an object has before
 * anything is set, how a collection takes over a data set, and which class the factory makes from
 * a keyword. The collection test changes the source after adding it, so that a copy can be told
 * from a shared object. The factory test records messages while it runs, so an unknown keyword is
 * checked by its null result and by the text reported.
 */
#include <gtest/gtest.h>

#include "ChartTestSupport.h"
#include "charts/model/Axis.h"
#include "charts/model/BarChart.h"
#include "charts/model/ChartFactory.h"
#include "charts/model/LineChart.h"
#include "charts/model/AreaChart.h"
#include "charts/model/BubbleChart.h"
#include "charts/model/ScatterChart.h"
#include "charts/model/PieChart.h"
#include "charts/model/RadiaChart.h"
#include "charts/model/TrendChart.h"
#include "platform/ui/MessageSink.h"

using namespace ZelkorChart;

TEST(ChartModelTest, DefaultsWhereTheModelLeavesAChoice)
{
    CTextStyle style;
    EXPECT_EQ(style.GetFontName(), "");
    EXPECT_EQ(style.GetFontHeight(), 10);
    EXPECT_EQ(style.GetFontColor(), 0xFFFF0002u);
    EXPECT_EQ(style.GetBGColor(), 0xFF000000u);
    CDefaultAxis axis;
    EXPECT_EQ(axis.GetLabelGap(), 0);
    EXPECT_EQ(axis.GetWidth(), 2);
    CDefaultDataSymbol symbol;
    EXPECT_EQ(symbol.GetType(), 2);
    EXPECT_EQ(symbol.Size(), 7);
    EXPECT_EQ(symbol.FillColor(), 0xFFFFFFFFu);
    EXPECT_EQ(symbol.LineWidth(), 1);
    CDefaultLegend legend;
    EXPECT_EQ(legend.GetRect().left, -1);
    EXPECT_TRUE(legend.IsVertical());

    CBarChart chart;
    EXPECT_EQ(chart.GetChartSize(), CRect(0, 0, 250, 200)) << "the whole picture until it is set";
    // The four numbers are left, top, width and height, while the rectangle holds edges: right is
    // 30 + 150 = 180, bottom 30 + 120 = 150.
    chart.SetChartSize(30, 30, 150, 120);
    EXPECT_EQ(chart.GetChartSize(), CRect(30, 30, 180, 150));
    EXPECT_EQ(chart.GetDataLabelFormat(), "{value}");
    EXPECT_TRUE(chart.Is3D());
    EXPECT_EQ(chart.GetLayerColor(), 0xD0D0D0u);
    EXPECT_EQ(chart.GetLineWidth(), 2);
    // The getter gives -1, not the gap that is drawn: the render test measures groups of 40 in
    // slots of 50, a gap of 0.2.
    EXPECT_EQ(chart.GetBarGap(), -1.0);
    EXPECT_EQ(CTrendChart().GetSmoothNess(), 0.25);
}

TEST(ChartModelTest, DataSetsOwnTheirCopies)
{
    CDefaultDataSymbol symbol;
    CDefaultDataSets sets;
    {
        CDefaultDataSet source({1, 2, 3}, "甲", 0x00FF00, &symbol);
        sets.AddDataSet(&source);
        source.SetData({9});
        source.SetName("乙");
    }
    ASSERT_EQ(sets.GetCount(), 1);
    auto* copy = dynamic_cast<CDefaultDataSet*>(sets.GetDataSet(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetData(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(copy->GetLength(), 3);
    EXPECT_EQ(copy->GetName(), "甲");
    EXPECT_EQ(copy->GetColor(), 0x00FF00u);
    // The symbol is shared, not copied, so it must live as long as the sets that point to it.
    EXPECT_EQ(copy->GetDataSymbol(), &symbol);
    EXPECT_EQ(sets.GetDataSet(-1), nullptr);
    EXPECT_EQ(sets.GetDataSet(1), nullptr);
    // A null set still adds an entry, an empty one, so index 1 is filled now although it gave null
    // just above.
    sets.AddDataSet(nullptr);
    auto* empty = dynamic_cast<CDefaultDataSet*>(sets.GetDataSet(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(empty->GetDataSymbol(), nullptr);
    EXPECT_EQ(empty->GetColor(), 0xFFFFFFFFu);
    sets.SetLabels({"a"});
    // The labels go with the sets, so a collection that is filled again needs its labels set
    // again.
    sets.DeleteAll();
    EXPECT_EQ(sets.GetCount(), 0);
    EXPECT_TRUE(sets.GetLabels().empty());
}

TEST(ChartFactoryTest, KeywordsInAnyCaseMakeTheirKinds)
{
    RecordingMessageSink sink;
    struct Row {
        const char* keyword;
        const char* lowered;
        bool (*isKind)(CChart*);
    };
    const Row rows[] = {
        {"BAR", "bar", [](CChart* c) { return dynamic_cast<CBarChart*>(c) != nullptr; }},
        {"Line", "line", [](CChart* c) { return dynamic_cast<CLineChart*>(c) != nullptr; }},
        {"scatter", "scatter", [](CChart* c) { return dynamic_cast<CScatterChart*>(c) != nullptr; }},
        {"BUBBLE", "bubble", [](CChart* c) { return dynamic_cast<CBubbleChart*>(c) != nullptr; }},
        {"area", "area", [](CChart* c) { return dynamic_cast<CAreaChart*>(c) != nullptr; }},
        {"Trend", "trend", [](CChart* c) { return dynamic_cast<CTrendChart*>(c) != nullptr; }},
        {"PIE", "pie", [](CChart* c) { return dynamic_cast<CPieChart*>(c) != nullptr; }},
        {"radia", "radia", [](CChart* c) { return dynamic_cast<CRadiaChart*>(c) != nullptr; }},
    };
    for (const Row& row : rows) {
        // CreateChart lowers the keyword in the caller's memory, so it gets a writable copy and
        // not the literal.
        std::string buffer = row.keyword;
        std::unique_ptr<CChart> chart(CChartFactory::CreateChart(buffer.data(), 600, 400));
        ASSERT_TRUE(chart && row.isKind(chart.get())) << row.keyword;
        EXPECT_EQ(buffer, row.lowered);
        EXPECT_EQ(chart->GetWidth(), 600);
        EXPECT_EQ(chart->GetHeight(), 400);
        // Charts from the factory start with no label format, unlike a default-built CBarChart,
        // which has "{value}".
        EXPECT_EQ(chart->GetDataLabelFormat(), "") << row.keyword;
        EXPECT_EQ(chart->GetBGColor(), 0xFFFF0000u);
    }
    EXPECT_TRUE(sink.Messages().empty());
    std::string radar = "Radar";
    // An unknown keyword gives null and one message, which quotes the word already in lower case.
    EXPECT_EQ(CChartFactory::CreateChart(radar.data(), 10, 10), nullptr);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"暂时还不支持此种类型的图 ：radar"}));
    EXPECT_EQ(sink.Messages()[0].type, MB_OK);
}

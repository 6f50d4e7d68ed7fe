#pragma once

// What the chart model's tests share: the demo task's T01 期末数 of its four
// units, charts set up as the chart dialog sets them, and pictures.

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "charts/model/Chart.h"
#include "charts/model/DataSet.h"
#include "charts/model/DataSymbol.h"
#include "charts/model/Legend.h"
#include "charts/model/TextStyle.h"
#include "charts/model/Title.h"
#include "platform/chartkit/tests/KitTestSupport.h"

namespace ChartTest {

// Rows of the balance sheet and the units of the demo tree.
inline const std::vector<std::string> kItems = {"货币资金", "应收账款", "存货", "资产合计"};
struct Unit {
    std::string name;
    std::vector<double> values;
};
inline const std::vector<Unit> kUnits = {
    {"演示集团", {240, 70, 80, 390}},
    {"第一分公司", {100, 50, 30, 180}},
    {"第二分公司", {80, 20, 10, 110}},
    {"第三分公司", {60, 0, 40, 100}},
};

// The model objects a chart refers to, kept alive while it draws.
struct Scene {
    ZelkorChart::CDefaultDataSymbol symbol{ZelkorChart::CDefaultDataSymbol::Diamond, 7, -1, -1, 1};
    ZelkorChart::CDefaultDataSets data;
    ZelkorChart::CDefaultLegend legend;
    ZelkorChart::CTextStyle titleStyle{"simsun.ttc", 14, 0xFFFF0002, 0xFF000000};
    ZelkorChart::CDefaultTitle title{"", ZelkorChart::ITitle::TopCenter, nullptr, 0xFF000000};

    // One data set per unit, one category per item.
    void ByUnit(const std::vector<Unit>& units = kUnits)
    {
        data.DeleteAll();
        for (const Unit& u : units) {
            ZelkorChart::CDefaultDataSet set(u.values, u.name, 0xFFFFFFFF, &symbol);
            data.AddDataSet(&set);
        }
        data.SetLabels(kItems);
    }
    // One data set per item over the units.
    void ByItem()
    {
        data.DeleteAll();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < kItems.size(); ++i) {
            std::vector<double> values;
            for (const Unit& u : kUnits)
                values.push_back(u.values[i]);
            ZelkorChart::CDefaultDataSet set(values, kItems[i], 0xFFFFFFFF, &symbol);
            data.AddDataSet(&set);
        }
        for (const Unit& u : kUnits)
            names.push_back(u.name);
        data.SetLabels(names);
    }
};

// Numbered values and names: set i holds i + 1, i + 2, ...
inline void AddSets(ZelkorChart::CDefaultDataSets& data, int count, int length, ZelkorChart::IDataSymbol* symbol)
{
    for (int i = 0; i < count; ++i) {
        std::vector<double> values;
        for (int k = 0; k < length; ++k)
            values.push_back(i + k + 1);
        ZelkorChart::CDefaultDataSet set(values, "S" + std::to_string(i), 0xFFFFFFFF, symbol);
        data.AddDataSet(&set);
    }
}

using KitTest::HasInk;
using KitTest::Rgb;

// The first pixel of exactly the colour, scanning rows; (-1, -1) when none.
inline std::pair<int, int> Find(const QImage& image, int left, int top, int right, int bottom, unsigned colour)
{
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            if (Rgb(image, x, y) == colour)
                return {x, y};
    return {-1, -1};
}

}  // namespace ChartTest

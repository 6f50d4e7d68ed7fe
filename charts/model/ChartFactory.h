#pragma once

// Charts by keyword: "bar", "line", "scatter", "bubble", "area", "trend",
// "pie", "radia" in any letter case (the caller's buffer is lower-cased in
// place); any other keyword shows
// "暂时还不支持此种类型的图 ：" with it and gives null.

#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class CChart;

class TAVIMOR_API CChartFactory {
public:
    // A new chart the caller owns, or null.
    static CChart* CreateChart(char* type, int width, int height);
};

}  // namespace ZelkorChart

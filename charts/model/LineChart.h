#pragma once

// Line chart: one line layer with every data set (up to ten).

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CLineChart : public CXYChart {
public:
    CLineChart() = default;
    CLineChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
};

}  // namespace ZelkorChart

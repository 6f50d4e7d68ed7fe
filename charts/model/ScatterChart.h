#pragma once

// Scatter chart: data sets in pairs (0, 1), (2, 3), ...; the first of a pair
// gives the x values, the name and the symbol, the second the y values.
// Both axes are numeric.

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CScatterChart : public CXYChart {
public:
    CScatterChart() = default;
    CScatterChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
};

}  // namespace ZelkorChart

#pragma once

// Area chart: one stacked area layer with every data set (up to ten); the
// minimum label size (0) always reaches the kit.

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CAreaChart : public CXYChart {
public:
    CAreaChart() = default;
    CAreaChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
    void SetMinLabelSize(int size) { m_minLabelSize = size; }
    int GetMinLabelSize() const { return m_minLabelSize; }

private:
    int m_minLabelSize = 0;
};

}  // namespace ZelkorChart

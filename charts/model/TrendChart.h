#pragma once

// Trend chart. Sub-style 0: the lines and a straight trend line for each of
// the first ten; 1: scatter pairs, each with its fitted line; 3: the lines and
// a lowess curve of each of the first ten with the smoothness (the share of
// points each local fit uses); any other: an empty picture.

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CTrendChart : public CXYChart {
public:
    CTrendChart() = default;
    CTrendChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
    void SetSmoothNess(double smoothness) { m_smoothness = smoothness; }
    double GetSmoothNess() const { return m_smoothness; }

private:
    double m_smoothness = 0.25;
};

}  // namespace ZelkorChart

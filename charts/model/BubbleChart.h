#pragma once

// Bubble chart. Sub-style 0 takes data sets in pairs (y values, sizes) over
// x = 1, 2, ...; sub-style 1 in triples (x, y, sizes); any other draws no
// bubbles. Bubbles take the size set's colour, half transparent.

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CBubbleChart : public CXYChart {
public:
    CBubbleChart() = default;
    CBubbleChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
    enum En_ScaleType { Pixels = 0, XAxisUnits = 1, YAxisUnits = 2 };
    void SetScaleType(En_ScaleType type) { m_scaleType = type; }
    En_ScaleType GetScaleType() const { return m_scaleType; }

private:
    En_ScaleType m_scaleType = Pixels;
};

}  // namespace ZelkorChart

#pragma once

// Bar chart. Sub-style 0 gives every data set a bar layer of its own; any
// other puts the first ten on one layer whose combine method is the
// sub-style. Gap, width and minimum label size reach the last layer only,
// each when it is set (-1: not set).

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CBarChart : public CXYChart {
public:
    CBarChart() = default;
    CBarChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
    void SetBarGap(double gap, double subBarGap)
    {
        m_barGap = gap;
        m_subBarGap = subBarGap;
    }
    double GetBarGap() const { return m_barGap; }
    double GetSubBarGap() const { return m_subBarGap; }
    void SetBarWidth(int width, int subBarWidth)
    {
        m_barWidth = width;
        m_subBarWidth = subBarWidth;
    }
    int GetBarWidth() const { return m_barWidth; }
    int GetSubBarWidth() const { return m_subBarWidth; }
    void SetMinLabelSize(int size) { m_minLabelSize = size; }
    int GetMinLabelSize() const { return m_minLabelSize; }

private:
    double m_barGap = -1.0;
    double m_subBarGap = 0.2;
    int m_barWidth = -1;
    int m_subBarWidth = -1;
    int m_minLabelSize = -1;
};

}  // namespace ZelkorChart

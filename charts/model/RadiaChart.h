#pragma once

// Radar chart: each of the first ten data sets a half-transparent filled
// polygon over spokes named by the data's category labels. It derives from
// the XY chart only for its storage: axes, flags and colours inherited from
// it are kept but not drawn, and the sub-style is not used.

#include "charts/model/XYChart.h"

namespace ZelkorChart {

class TAVIMOR_API CRadiaChart : public CXYChart {
public:
    CRadiaChart() = default;
    CRadiaChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect)
        : CXYChart(width, height, bgColor, bgEdgeColor, raisedEffect)
    {
    }

    ChartKit::Chart* PrepareChart() override;
    // Its title style names the spokes' font.
    IAxis* GetAngularAixs() { return &m_angularAxis; }

private:
    CDefaultAxis m_angularAxis;
};

}  // namespace ZelkorChart

/*
 * Fills one kit area layer, applies the shared settings through Operate and returns a kit chart
 * that its caller destroys.
 */
#include "charts/model/AreaChart.h"

#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CAreaChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    ChartKit::Layer* layer = CXYChart_addAreaLayer2(k, 1, 0);
    AttachDataToLayer(GetData(), layer);
    Operate(k);
    CAreaLayer_setMinLabelSize(layer, m_minLabelSize);
    return k;
}

}  // namespace ZelkorChart

/*
 * Builds a kit chart with one line layer from the chart's data, then applies the set-up.
 */
#include "charts/model/LineChart.h"

#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CLineChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    AttachDataToLayer(GetData(), CXYChart_addLineLayer2(k, 0, 0));
    Operate(k);
    return k;
}

}  // namespace ZelkorChart

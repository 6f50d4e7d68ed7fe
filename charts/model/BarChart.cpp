/*
 * Builds the kit chart with its bar layers, then applies the shared settings and the bar settings
 * that were set.
 */
#include "charts/model/BarChart.h"

#include "charts/model/DataSet.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CBarChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    ChartKit::Layer* layer = CXYChart_addBarLayer2(k, 3, 0);
    if (m_subStyle == Overlay) {
        const int count = DataCount();
        for (int i = 0; i < count; ++i) {
            AttachDataToLayer(DataAt(i), layer);
            // A layer is added just when another set follows, so three sets give three layers and
            // the variable ends on the one holding the last set.
            if (i + 1 < count)
                layer = CXYChart_addBarLayer2(k, 3, 0);
        }
    } else {
        AttachDataToLayer(GetData(), layer);
    }
    Operate(k);
    if (m_barGap != -1.0)
        CBarLayer_setBarGap(layer, m_barGap, m_subBarGap);
    if (m_barWidth != -1)
        CBarLayer_setBarWidth(layer, m_barWidth, m_subBarWidth);
    if (m_minLabelSize != -1)
        CBarLayer_setMinLabelSize(layer, m_minLabelSize);
    return k;
}

}  // namespace ZelkorChart

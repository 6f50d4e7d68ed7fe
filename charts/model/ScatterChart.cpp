/*
 * Draws each complete pair of data sets as one scatter layer and finishes with the set-up for
 * numeric axes.
 */
#include "charts/model/ScatterChart.h"

#include "charts/model/DataSet.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CScatterChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    // A last set without a partner draws nothing: with three sets the loop ends at i = 2.
    for (int i = 0; i + 1 < DataCount(); i += 2) {
        CDefaultDataSet* x = DataAt(i);
        CDefaultDataSet* y = DataAt(i + 1);
        if (!x || !y)
            continue;
        ChartKit::Layer* layer = AddScatterPair(k, x, y);
        CLayer_setDataCombineMethod(layer, m_subStyle);
        ScatterLabelStyles(layer);
        CLayer_setDataLabelFormat(layer, m_dataLabelFormat.c_str());
    }
    OperateNumeric(k);
    return k;
}

}  // namespace ZelkorChart

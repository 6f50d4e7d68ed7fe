/*
 * Builds the kit chart for three sub-styles that lay fitted lines or smoothed curves over the
 * data. The two line sub-styles end with the label-measuring Operate of CXYChart, while the
 * scatter pairs do their own axis set-up step by step. In each of them the layers are added before
 * the common set-up runs, and the finished chart is returned to the caller.
 */
#include "charts/model/TrendChart.h"

#include <algorithm>

#include "charts/model/DataSet.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CTrendChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    // The same limit of ten as in AttachDataToLayer, so a trend or curve belongs to a set whose
    // line is drawn too.
    const int firstTen = std::min(DataCount(), 10);
    switch (m_subStyle) {
    case 0:
        AttachDataToLayer(GetData(), CXYChart_addLineLayer2(k, 0, 0));
        for (int i = 0; i < firstTen; ++i) {
            CDefaultDataSet* data = DataAt(i);
            if (!data)
                continue;
            ChartKit::Layer* trend =
                CXYChart_addTrendLayer(k, data->Values().data(), data->GetLength(), -1, nullptr, 0);
            CLayer_setLineWidth(trend, m_lineWidth);
            CLayer_setDataLabelFormat(trend, m_dataLabelFormat.c_str());
        }
        Operate(k);
        break;
    case 1: {
        for (int i = 0; i + 1 < DataCount(); i += 2) {
            CDefaultDataSet* x = DataAt(i);
            CDefaultDataSet* y = DataAt(i + 1);
            if (!x || !y)
                continue;
            ChartKit::Layer* scatter = AddScatterPair(k, x, y);
            CLayer_setDataLabelFormat(scatter, m_dataLabelFormat.c_str());
            ChartKit::Layer* trend = CXYChart_addTrendLayer2(k, x->Values().data(), x->GetLength(),
                                                             y->Values().data(), y->GetLength(), -1, nullptr, 0);
            CLayer_setLineWidth(trend, m_lineWidth);
            CLayer_setDataLabelFormat(trend, m_dataLabelFormat.c_str());
            // Done inside the loop, so a chart without one complete pair gets no plot area.
            const CRect plot = GetChartSize();
            SetPlotArea(k, plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
            CLayer_setDataCombineMethod(scatter, m_subStyle);
            ScatterLabelStyles(scatter);
        }
        // The base is named explicitly: a plain Operate would run CXYChart's version, which
        // measures the labels to turn them and shorten the plot.
        CChart::Operate(k);
        CAxis_setWidth(CXYChart_xAxis(k), m_xAxis.GetWidth());
        CAxis_setWidth(CXYChart_yAxis(k), m_yAxis.GetWidth());
        // The axis titles go over as they are, in the kit's own font.
        const std::string xTitle = m_xAxis.GetTitle();
        const std::string yTitle = m_yAxis.GetTitle();
        CAxis_setTitle(CXYChart_xAxis(k), xTitle.c_str(), nullptr, 8, static_cast<int>(kTextColor));
        CAxis_setTitle(CXYChart_yAxis(k), yTitle.c_str(), nullptr, 8, static_cast<int>(kTextColor));
        CXYChart_swapXY(k, m_swapXY);
        CXYChart_setXAxisOnTop(k, m_xAxisOnTop);
        CXYChart_setYAxisOnRight(k, m_yAxisOnRight);
        break;
    }
    case 3:
        AttachDataToLayer(GetData(), CXYChart_addLineLayer2(k, 0, 0));
        for (int i = 0; i < firstTen; ++i) {
            CDefaultDataSet* data = DataAt(i);
            if (!data)
                continue;
            ChartKit::ArrayMath* m = CArrayMath_create(data->Values().data(), data->GetLength());
            CArrayMath_lowess(m, m_smoothness, 0);
            // The spline layer is built from smooth before m is destroyed, so the result is read
            // while the object that computed it still exists.
            const ChartKit::DoubleArray smooth = CArrayMath_result(m);
            ChartKit::Layer* spline = CXYChart_addSplineLayer(k, smooth.data, smooth.len, -1, nullptr);
            CArrayMath_destroy(m);
            CLayer_setLineWidth(spline, m_lineWidth);
        }
        Operate(k);
        break;
    // Sub-style 2 and other unlisted values return the chart as created, without layers or axis
    // set-up.
    default:
        break;
    }
    return k;
}

}  // namespace ZelkorChart

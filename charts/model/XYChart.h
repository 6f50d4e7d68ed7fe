#pragma once

// What every chart with an x and a y axis needs: two axes, grid colours,
// axis placement, data and aggregate labels, line width, the plot-area
// colour, and the code that attaches data sets to a kit layer. The kinds
// (BarChart.h, ...) build their layers and then call Operate (the full
// set-up, labels measured to turn and make room for them) or
// OperateNumeric (both axes numeric).

#include <string>

#include "charts/model/Axis.h"
#include "charts/model/Chart.h"

namespace ChartKit {
struct Layer;
}

namespace ZelkorChart {

class IDataSet;
class ITextStyle;

class TAVIMOR_API CXYChart : public CChart {
public:
    CXYChart() = default;
    // CChart(width, height), then SetBG with the last three.
    CXYChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect);

    void Operate(ChartKit::Chart* c) override;

    // Attaches the chart's own data (the argument is not read; callers pass
    // GetData()): the first ten data sets, then the layer's settings once.
    virtual void AttachDataToLayer(IDataSets* data, ChartKit::Layer* layer);
    // One data set, then the layer's settings.
    virtual void AttachDataToLayer(IDataSet* data, ChartKit::Layer* layer);
    virtual void SetLayerBGColor(Color color) { m_layerColor = color; }

    IAxis* GetXAxis() { return &m_xAxis; }
    IAxis* GetYAxis() { return &m_yAxis; }
    void SwapXY(bool swap) { m_swapXY = swap; }
    bool IsXYSwaped() const { return m_swapXY; }
    void SetXAxisOnTop(bool onTop) { m_xAxisOnTop = onTop; }
    bool IsXAxisOnTop() const { return m_xAxisOnTop; }
    void SetYAxisOnRight(bool onRight) { m_yAxisOnRight = onRight; }
    bool IsYAxisOnRight() const { return m_yAxisOnRight; }
    void ShowAggregateLabel(bool show) { m_showAggregateLabel = show; }
    void SetAggregateLabelStyle(ITextStyle* style) { m_aggregateLabelStyle = style; }
    ITextStyle* GetAggregateLabelStyle() const { return m_aggregateLabelStyle; }
    void SetAggregateLabelFormat(const char* format) { m_aggregateLabelFormat = format ? format : ""; }
    std::string GetAggregateLabelFormat() const { return m_aggregateLabelFormat; }
    void ShowDataLabel(bool show) { m_showDataLabel = show; }
    void SetDataLabelStyler(ITextStyle* style) { m_dataLabelStyle = style; }
    ITextStyle* GetDataLabelStyler() const { return m_dataLabelStyle; }
    void SetGridColor(Color hGrid, Color vGrid)
    {
        m_hGridColor = hGrid;
        m_vGridColor = vGrid;
    }
    Color GetHGridColor() const { return m_hGridColor; }
    Color GetVGridColor() const { return m_vGridColor; }
    void SetLineWidth(int width) { m_lineWidth = width; }
    int GetLineWidth() const { return m_lineWidth; }
    Color GetLayerColor() const { return m_layerColor; }

protected:
    // A new kit XY chart of the chart's size on the background colour.
    ChartKit::Chart* NewKitChart();
    // The scatter layer of a pair: x values, name and symbol of the first
    // (a diamond of 7 in the data colour when it has none), y values of the
    // second.
    ChartKit::Layer* AddScatterPair(ChartKit::Chart* c, CDefaultDataSet* x, CDefaultDataSet* y);
    // The common set-up, the whole plot rectangle as plot area, axis widths,
    // placement and titles; no label measuring: both axes are numeric.
    void OperateNumeric(ChartKit::Chart* c);
    // The plot area over the rectangle and its background in the layer colour.
    void SetPlotArea(ChartKit::Chart* c, int x, int y, int width, int height);
    void AxisWidthsAndPlacement(ChartKit::Chart* c);
    void AxisTitles(ChartKit::Chart* c);
    // A data set's values, name and colour on a layer, and its symbol.
    void AttachOne(CDefaultDataSet* data, ChartKit::Layer* layer);
    void LayerSettings(ChartKit::Layer* layer);
    // The label and aggregate-label styles that scatter layers take.
    void ScatterLabelStyles(ChartKit::Layer* layer);

    bool m_swapXY = false;
    bool m_xAxisOnTop = false;
    bool m_yAxisOnRight = false;
    bool m_showAggregateLabel = false;
    bool m_showDataLabel = false;
    Color m_hGridColor = 0;
    Color m_vGridColor = 0;
    Color m_layerColor = 0xD0D0D0;
    int m_lineWidth = 2;
    ITextStyle* m_dataLabelStyle = nullptr;
    ITextStyle* m_aggregateLabelStyle = nullptr;
    std::string m_aggregateLabelFormat;
    CDefaultAxis m_xAxis;
    CDefaultAxis m_yAxis;
};

}  // namespace ZelkorChart

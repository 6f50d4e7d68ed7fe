/*
 * Turns the settings and data sets of a chart with two axes into kit calls. A derived kind creates
 * its chart with NewKitChart, adds layers and fills them through AttachDataToLayer or
 * AddScatterPair, then calls Operate or OperateNumeric for the plot area, axes and titles. Operate
 * also derives the angle of the x labels and the height of the plot from the byte lengths of the
 * labels. Styles and symbols are held elsewhere and reached by pointer, so they must be alive
 * while the chart is drawn.
 */
#include "charts/model/XYChart.h"

#include <algorithm>

#include "charts/model/ChartText.h"
#include "charts/model/DataSet.h"
#include "charts/model/DataSymbol.h"
#include "charts/model/TextStyle.h"
#include "platform/chartkit/ChartKit.h"
#include "platform/text/Text.h"

namespace ZelkorChart {

CXYChart::CXYChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect) : CChart(width, height)
{
    SetBG(static_cast<Color>(bgColor), static_cast<Color>(bgEdgeColor), raisedEffect);
}

ChartKit::Chart* CXYChart::NewKitChart()
{
    // The chart takes fixed colours here; m_bgColor and m_bgEdgeColor are applied to the plot area
    // in SetPlotArea.
    return CXYChart_create(m_width, m_height, static_cast<int>(kBackgroundColor), static_cast<int>(kTransparent), 0);
}

ChartKit::Layer* CXYChart::AddScatterPair(ChartKit::Chart* c, CDefaultDataSet* x, CDefaultDataSet* y)
{
    static CDefaultDataSymbol fallback;
    // The kit receives the symbol's values, not the object, so one static fallback can serve all
    // charts.
    IDataSymbol* symbol = x->GetDataSymbol() ? x->GetDataSymbol() : &fallback;
    const auto name = KitText(x->GetName());
    const std::vector<double>& xs = x->Values();
    const std::vector<double>& ys = y->Values();
    return CXYChart_addScatterLayer(c, xs.data(), static_cast<int>(xs.size()), ys.data(), static_cast<int>(ys.size()),
                                    KitPtr(name), symbol->GetType(), symbol->Size(),
                                    static_cast<int>(symbol->FillColor()), static_cast<int>(symbol->EdgeColor()));
}

void CXYChart::SetPlotArea(ChartKit::Chart* c, int x, int y, int width, int height)
{
    ChartKit::PlotArea* area =
        CXYChart_setPlotArea(c, x, y, width, height, static_cast<int>(m_bgColor), -1, static_cast<int>(m_bgEdgeColor),
                             static_cast<int>(m_hGridColor), static_cast<int>(m_vGridColor));
    CPlotArea_setBackground(area, static_cast<int>(m_layerColor), -1, -1);
}

void CXYChart::AxisWidthsAndPlacement(ChartKit::Chart* c)
{
    CAxis_setWidth(CXYChart_xAxis(c), m_xAxis.GetWidth());
    CAxis_setWidth(CXYChart_yAxis(c), m_yAxis.GetWidth());
    CXYChart_swapXY(c, m_swapXY);
    CXYChart_setXAxisOnTop(c, m_xAxisOnTop);
    CXYChart_setYAxisOnRight(c, m_yAxisOnRight);
}

void CXYChart::AxisTitles(ChartKit::Chart* c)
{
    for (CDefaultAxis* axis : {&m_xAxis, &m_yAxis}) {
        ChartKit::Axis* kitAxis = axis == &m_xAxis ? CXYChart_xAxis(c) : CXYChart_yAxis(c);
        const auto text = KitText(axis->GetTitle());
        if (ITextStyle* style = axis->GetTitleStyle()) {
            // GetFontName returns a string by value; the local keeps the pointer from c_str()
            // valid through the call.
            const std::string font = style->GetFontName();
            CAxis_setTitle(kitAxis, KitPtr(text), font.c_str(), style->GetFontHeight(),
                           static_cast<int>(style->GetFontColor()));
        } else {
            CAxis_setTitle(kitAxis, KitPtr(text), "simsun.ttc", 12, static_cast<int>(kTextColor));
        }
    }
}

void CXYChart::Operate(ChartKit::Chart* c)
{
    CChart::Operate(c);
    const CRect plot = GetChartSize();
    // Labels set on the x axis itself win; the data's labels are used only when the axis has none.
    std::vector<std::string> labels = m_xAxis.GetLabels();
    if (labels.empty())
        labels = DataLabels();
    // Labels are measured by the bytes of their GBK form, as they always were.
    long long sum = 1;
    int longest = 0;
    for (const std::string& label : labels) {
        const auto length = static_cast<long long>(Text::GbkLength(label));
        sum += length;
        // The cap of 1 << 20 keeps the length, and its products with 4, 5 and 6 below, within int.
        longest = static_cast<int>(std::min<long long>(std::max<long long>(longest, length), 1 << 20));
    }
    const int first = labels.empty() ? 0 : static_cast<int>(std::min<std::size_t>(Text::GbkLength(labels[0]), 1 << 20));
    // Pixels of plot width per label byte, rounded down. The sum starts at 1, so the division also
    // works with no labels or only empty ones.
    const long long perByte = (plot.right - plot.left) / sum;
    int angle = 0;
    int plotBottom = plot.bottom;
    // With a plot 370 wide, ten labels of 10 bytes give 370 / 101 = 3: they stand upright and the
    // plot loses 60 at the bottom. Ten of 9 bytes give 370 / 91 = 4: they slant and it loses 36.
    // From 7 up they stay level.
    if (perByte < 4) {
        angle = 90;
        plotBottom = plot.bottom - 6 * longest;
    } else if (perByte <= 6) {
        angle = 45;
        plotBottom = plot.bottom - 4 * longest;
    }
    // Moves the plot right when the labels slant and the first is long: 20 bytes give 5 * 20 - 75
    // = 25. At 15 the formula gives 0, so the shift grows from there without a jump. The width is
    // unchanged.
    const int shift = first > 15 && angle > 10 && angle < 50 ? 5 * first - 75 : 0;
    SetPlotArea(c, plot.left + shift, plot.top, plot.right - plot.left, plotBottom - plot.top);
    AxisWidthsAndPlacement(c);
    AxisTitles(c);
    for (CDefaultAxis* axis : {&m_xAxis, &m_yAxis}) {
        CTextStyle fallback("simsun.ttc", 9, kTextColor, kTransparent);
        ITextStyle* style = axis->GetLabelStyle() ? axis->GetLabelStyle() : &fallback;
        const std::string font = style->GetFontName();
        CAxis_setLabelStyle(axis == &m_xAxis ? CXYChart_xAxis(c) : CXYChart_yAxis(c), font.c_str(),
                            style->GetFontHeight(), static_cast<int>(kTextColor), axis == &m_xAxis ? angle : 0);
    }
    if (!labels.empty()) {
        const LabelArray array(labels);
        CAxis_setLabels(CXYChart_xAxis(c), array.Data(), array.Count());
    }
    const std::vector<std::string> yLabels = m_yAxis.GetLabels();
    if (!yLabels.empty()) {
        const LabelArray array(yLabels);
        CAxis_setLabels(CXYChart_yAxis(c), array.Data(), array.Count());
    }
}

void CXYChart::OperateNumeric(ChartKit::Chart* c)
{
    // Operate is virtual, so the base is named here to get the common set-up without the label
    // measuring.
    CChart::Operate(c);
    const CRect plot = GetChartSize();
    SetPlotArea(c, plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    AxisWidthsAndPlacement(c);
    AxisTitles(c);
}

void CXYChart::AttachOne(CDefaultDataSet* data, ChartKit::Layer* layer)
{
    if (!data)
        return;
    const auto name = KitText(data->GetName());
    const std::vector<double>& values = data->Values();
    ChartKit::DataSet* set =
        CLayer_addDataSet(layer, values.data(), static_cast<int>(values.size()), -1, KitPtr(name));
    // For the default colour no call is made, and the -1 passed to CLayer_addDataSet stands.
    if (data->GetColor() != kDefaultColor)
        CDataSet_setDataColor(set, static_cast<int>(data->GetColor()), -1, -1, -1);
    if (IDataSymbol* symbol = data->GetDataSymbol())
        CDataSet_setDataSymbol(set, symbol->GetType(), symbol->Size(), static_cast<int>(symbol->FillColor()),
                               static_cast<int>(symbol->EdgeColor()), symbol->LineWidth());
}

void CXYChart::LayerSettings(ChartKit::Layer* layer)
{
    if (m_3D)
        CLayer_set3D(layer, -1, 0);
    CLayer_setLineWidth(layer, m_lineWidth);
    // The sub-style number doubles as the kit's combine method, so the two numberings must agree.
    CLayer_setDataCombineMethod(layer, m_subStyle);
    if (m_showDataLabel)
        CLayer_setDataLabelStyle(layer, nullptr, 8, static_cast<int>(kTextColor), 0);
    if (m_showAggregateLabel)
        CLayer_setAggregateLabelStyle(layer, nullptr, 8, static_cast<int>(kTextColor), 0);
    CLayer_setDataLabelFormat(layer, m_dataLabelFormat.c_str());
    // Comes after the plain style above, so the caller's font and height are the last ones set. It
    // does not depend on m_showAggregateLabel.
    if (m_aggregateLabelStyle) {
        const std::string font = m_aggregateLabelStyle->GetFontName();
        CLayer_setAggregateLabelStyle(layer, font.c_str(), m_aggregateLabelStyle->GetFontHeight(),
                                      static_cast<int>(kTextColor), 0);
    }
    CLayer_setAggregateLabelFormat(layer, m_aggregateLabelFormat.c_str());
}

void CXYChart::ScatterLabelStyles(ChartKit::Layer* layer)
{
    if (m_showDataLabel)
        CLayer_setDataLabelStyle(layer, nullptr, 8, static_cast<int>(kTextColor), 0);
    if (m_showAggregateLabel)
        CLayer_setAggregateLabelStyle(layer, nullptr, 8, static_cast<int>(kTextColor), 0);
}

void CXYChart::AttachDataToLayer(IDataSets*, ChartKit::Layer* layer)
{
    const int count = std::min(DataCount(), 10);
    for (int i = 0; i < count; ++i)
        AttachOne(DataAt(i), layer);
    LayerSettings(layer);
}

void CXYChart::AttachDataToLayer(IDataSet* data, ChartKit::Layer* layer)
{
    // A null pointer or another kind of IDataSet casts to null; AttachOne then adds nothing, and
    // the layer still gets its settings.
    AttachOne(dynamic_cast<CDefaultDataSet*>(data), layer);
    LayerSettings(layer);
}

}  // namespace ZelkorChart

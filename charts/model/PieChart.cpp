/*
 * Turns the stored pie settings into a kit pie chart. The data and labels go in first, then the
 * common set-up, then the pie's own lines, sectors, size and label style. The setters only store
 * values, so a change shows in the next PrepareChart, not in a kit chart already built.
 */
#include "charts/model/PieChart.h"

#include "charts/model/ChartText.h"
#include "charts/model/DataSet.h"
#include "charts/model/TextStyle.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

CPieChart::CPieChart(int width, int height, int bgColor, int bgEdgeColor, int raisedEffect) : CChart(width, height)
{
    m_bgEdgeColor = kDefaultColor;
    m_raisedEffect = 0;
    SetBG(static_cast<Color>(bgColor), static_cast<Color>(bgEdgeColor), raisedEffect);
}

void CPieChart::SetJoinLine(int color, int width)
{
    m_joinLineColor = static_cast<Color>(color) == 0xFFFFFFu ? 0x80FFFFFFu : static_cast<Color>(color);
    m_joinLineWidth = width;
}

ChartKit::Chart* CPieChart::PrepareChart()
{
    ChartKit::Chart* k =
        CPieChart_create(m_width, m_height, static_cast<int>(kBackgroundColor), static_cast<int>(kTransparent), 0);
    // With no data set the kit gets no data, yet every later setting is still applied.
    if (CDefaultDataSet* first = DataCount() > 0 ? DataAt(0) : nullptr) {
        const std::vector<double>& values = first->Values();
        // Owns the texts its pointer table refers to, so it must live until the setData call
        // returns.
        const LabelArray labels(DataLabels());
        CPieChart_setData(k, values.data(), static_cast<int>(values.size()), labels.Data(), labels.Count());
    }
    Operate(k);
    CPieChart_setLineColor(k, static_cast<int>(m_lineColor), -1);
    CPieChart_setExplodeGroup(k, m_explodeFirst, m_explodeLast, m_explodeDistance);
    if (m_3D)
        CPieChart_set3D(k, -1, -1.0, false);
    const CRect r = GetChartSize();
    // The centre of the rectangle, with half its height as radius: 250 by 200 at the origin gives
    // centre (125, 100) and radius 100.
    CPieChart_setPieSize(k, r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, (r.bottom - r.top) / 2);
    if (m_startAngle != 0.0)
        CPieChart_setStartAngle(k, m_startAngle, m_clockwise);
    // Only the method: position and bounds stay the kit's.
    CPieChart_setLabelLayout(k, m_labelLayout, -1, -1, -1);
    CPieChart_setLabelPos(k, m_labelPos, -1);
    CPieChart_setJoinLine(k, static_cast<int>(m_joinLineColor), m_joinLineWidth);
    // Without a style under -1 the lookup leaves a null entry in the map, and the fixed font below
    // is used.
    if (ITextStyle* style = GetLabelStyle(-1)) {
        const std::string font = style->GetFontName();
        CPieChart_setLabelStyle(k, font.c_str(), style->GetFontHeight(), static_cast<int>(style->GetFontColor()));
    } else {
        CPieChart_setLabelStyle(k, "simsun.ttc", 9, static_cast<int>(kTextColor));
    }
    CPieChart_setLabelFormat(k, m_dataLabelFormat.c_str());
    return k;
}

}  // namespace ZelkorChart

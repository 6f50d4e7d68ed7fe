/*
 * Draws a radar as a polar kit chart with one area layer per data set. The layers and the spokes'
 * font come first, then the common set-up, then the spoke labels and the plot area. Missing data
 * sets are skipped.
 */
#include "charts/model/RadiaChart.h"

#include <algorithm>

#include "charts/model/ChartText.h"
#include "charts/model/DataSet.h"
#include "charts/model/TextStyle.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

ChartKit::Chart* CRadiaChart::PrepareChart()
{
    ChartKit::Chart* k =
        CPolarChart_create(m_width, m_height, static_cast<int>(kBackgroundColor), static_cast<int>(kTransparent), 0);
    const int count = std::min(DataCount(), 10);
    for (int i = 0; i < count; ++i) {
        CDefaultDataSet* set = DataAt(i);
        // A missing set still uses up its index, so an eleventh set does not move up into its
        // place.
        if (!set)
            continue;
        // 0x00FF0000 becomes 0x80FF0000; the default colour is left alone, as subtracting would
        // make it 0x7FFFFFFF, no longer the kit's default.
        Color colour = set->GetColor();
        if (colour != kDefaultColor)
            colour -= 0x80000000u;  // half transparent, modulo 2^32
        // Kept in a local because KitPtr points into it while the layer is added.
        const auto name = KitText(set->GetName());
        const std::vector<double>& values = set->Values();
        ChartKit::Layer* layer = CPolarChart_addAreaLayer(k, values.data(), static_cast<int>(values.size()),
                                                          static_cast<int>(colour), KitPtr(name));
        CPolarLayer_setDataLabelFormat(layer, m_dataLabelFormat.c_str());
    }
    // Only the font name comes from the style; size 10 and the text colour are fixed.
    ITextStyle* spokes = m_angularAxis.GetTitleStyle();
    const std::string font = spokes ? spokes->GetFontName() : "simsun.ttc";
    CAngularAxis_setLabelStyle(CPolarChart_angularAxis(k), font.c_str(), 10, static_cast<int>(kTextColor), 0);
    // The common set-up only: the XY set-up draws axes a radar has not.
    CChart::Operate(k);
    const LabelArray labels(DataLabels());
    CAngularAxis_setLabels(CPolarChart_angularAxis(k), labels.Data(), labels.Count());
    const CRect r = GetChartSize();
    // The radius is half the shorter side: 200 by 160 at (20, 30) gives centre (120, 110) and
    // radius 80.
    CPolarChart_setPlotArea(k, r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2,
                            std::min(r.right - r.left, r.bottom - r.top) / 2, static_cast<int>(kTransparent),
                            static_cast<int>(kTransparent), 1);
    return k;
}

}  // namespace ZelkorChart

/*
 * Draws groups of data sets as scatter layers whose symbols are scaled by a size set. Each
 * complete group gets its own layer, named after the group's first set, with the sizes attached
 * again as text for the data labels. The shared settings follow once the layers exist.
 */
#include "charts/model/BubbleChart.h"

#include <cmath>
#include <cstdio>

#include "charts/model/ChartText.h"
#include "charts/model/DataSet.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

namespace {

// A size as the extra field shows it: truncated toward zero; a size that is
// no finite number shows nothing.
std::string BubbleSizeText(double size)
{
    if (!std::isfinite(size))
        return {};
    // The largest double prints as 309 digits, so with a sign and the terminator the text fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(size));
    // A size of -0.4 truncates to negative zero, which prints as "-0".
    return std::string(buffer) == "-0" ? "0" : buffer;
}

}  // namespace

ChartKit::Chart* CBubbleChart::PrepareChart()
{
    ChartKit::Chart* k = NewKitChart();
    const int step = m_subStyle == 0 ? 2 : m_subStyle == 1 ? 3 : 0;
    // The bound admits complete groups only: five sets in pairs draw i = 0 and i = 2, and the
    // fifth is left out. A step of 0 skips the loop, which would otherwise not advance.
    for (int i = 0; step && i + step - 1 < DataCount(); i += step) {
        CDefaultDataSet* first = DataAt(i);
        CDefaultDataSet* second = DataAt(i + 1);
        CDefaultDataSet* sizesSet = step == 2 ? second : DataAt(i + 2);
        if (!first || !second || !sizesSet)
            continue;
        std::vector<double> xs;
        const std::vector<double>* ys = &second->Values();
        if (step == 2) {
            for (int n = 1; n <= first->GetLength(); ++n)
                xs.push_back(n);
            ys = &first->Values();
        } else {
            xs = first->Values();
        }
        Color colour = sizesSet->GetColor();
        // Red 0x00FF0000 becomes 0x80FF0000 this way. The default colour is a marker rather than a
        // real colour, so it must reach the kit unchanged.
        if (colour != kDefaultColor)
            colour -= 0x80000000u;  // half transparent, modulo 2^32
        const auto name = KitText(first->GetName());
        ChartKit::Layer* layer =
            CXYChart_addScatterLayer(k, xs.data(), static_cast<int>(xs.size()), ys->data(), static_cast<int>(ys->size()),
                                     KitPtr(name), 7, 9, static_cast<int>(colour), static_cast<int>(colour));
        const std::vector<double>& sizes = sizesSet->Values();
        CLineLayer_setSymbolScale(layer, sizes.data(), static_cast<int>(sizes.size()), m_scaleType, nullptr, 0);
        std::vector<std::string> texts;
        for (double size : sizes)
            texts.push_back(BubbleSizeText(size));
        const LabelArray field(texts);
        CLayer_addExtraField(layer, field.Data(), field.Count());
        CLayer_setDataLabelFormat(layer, m_dataLabelFormat.c_str());
        if (m_3D)
            CLayer_set3D(layer, -1, 0);
        if (m_showDataLabel)
            CLayer_setDataLabelStyle(layer, nullptr, 8, static_cast<int>(kTextColor), 0);
    }
    OperateNumeric(k);
    return k;
}

}  // namespace ZelkorChart

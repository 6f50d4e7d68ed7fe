/*
 * Maps a keyword to a new chart object by lower-casing the buffer and comparing it with the known
 * kinds in turn. Each kind gets the same starting look: palette background, transparent edge, no
 * raised effect.
 */
#include "charts/model/ChartFactory.h"

#include <cstring>
#include <string>

#include "charts/model/AreaChart.h"
#include "charts/model/BarChart.h"
#include "charts/model/BubbleChart.h"
#include "charts/model/LineChart.h"
#include "charts/model/PieChart.h"
#include "charts/model/RadiaChart.h"
#include "charts/model/ScatterChart.h"
#include "charts/model/TrendChart.h"
#include "platform/ui/MessageSink.h"

namespace ZelkorChart {

CChart* CChartFactory::CreateChart(char* type, int width, int height)
{
    // Null gives null at once, without the message an unknown keyword raises.
    if (!type)
        return nullptr;
    // Only A to Z change, so "Pie" becomes "pie"; the buffer must be writable, which a string
    // literal is not.
    for (char* p = type; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    const std::string kind = type;
    // The constructors take int, so 0xFFFF0000 travels as -65536 with the same 32 bits.
    const int bg = static_cast<int>(kBackgroundColor);
    const int edge = static_cast<int>(kTransparent);
    if (kind == "pie")
        return new CPieChart(width, height, bg, edge, 0);
    if (kind == "radia")
        return new CRadiaChart(width, height, bg, edge, 0);
    if (kind == "bar")
        return new CBarChart(width, height, bg, edge, 0);
    if (kind == "line")
        return new CLineChart(width, height, bg, edge, 0);
    if (kind == "scatter")
        return new CScatterChart(width, height, bg, edge, 0);
    if (kind == "bubble")
        return new CBubbleChart(width, height, bg, edge, 0);
    if (kind == "area")
        return new CAreaChart(width, height, bg, edge, 0);
    if (kind == "trend")
        return new CTrendChart(width, height, bg, edge, 0);
    MessageBox("暂时还不支持此种类型的图 ：" + kind);
    return nullptr;
}

}  // namespace ZelkorChart

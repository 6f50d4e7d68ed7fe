#pragma once

// Inside the kit: what the calls build. A chart keeps its objects until it
// is destroyed; layout and painting read them when the chart is written.
// Qt-free, so the call layer compiles without Qt.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chartkit/ChartKit.h"

namespace ChartKit {

using Rgba = std::uint32_t;  // the kit's colour encoding (see Colour in Paint.h)

constexpr Rgba kTransparent = 0xFF000000u;
constexpr Rgba kDefaultColor = 0xFFFFFFFFu;  // -1
constexpr Rgba kBackgroundColor = 0xFFFF0000u;
constexpr Rgba kTextColor = 0xFFFF0002u;
constexpr Rgba kFirstDataColor = 0xFFFF0008u;

// A text that may be absent (a null pointer of the caller).
using OptText = std::optional<std::string>;
OptText TextOf(const char* text);

struct TextStyle {
    OptText font;  // null: the chart's default font
    double size = 10;
    Rgba color = kTextColor;
    double angle = 0;
};

enum class BoxKind { Title, Legend, AxisTitle };

struct Box {
    std::string name;  // for the recorder
    BoxKind kind = BoxKind::Title;
    Chart* chart = nullptr;
    OptText text;
    TextStyle style;
    int alignment = 8;
    Rgba bg = kTransparent;
    Rgba edge = kTransparent;
    // Legends: the top left corner, the orientation, the widest text.
    int x = 0;
    int y = 0;
    bool vertical = true;
    int maxWidth = -1;
    // Set by the layout.
    int width = 0;
    int height = 0;
};

struct Symbol {
    int type = 0;  // 0 none
    int size = 7;
    Rgba fill = kDefaultColor;
    Rgba edge = kDefaultColor;
    int lineWidth = 1;
};

struct DataSet {
    std::string name;  // for the recorder
    std::vector<double> values;
    Rgba color = kDefaultColor;
    Rgba edge = kDefaultColor;
    OptText title;  // the legend text
    Symbol symbol;
    int paletteIndex = 0;  // the data colour taken when color is -1
};

enum class LayerKind { Bar, Area, Line, Scatter, Trend, Spline, PolarArea };

struct Layer {
    std::string name;
    LayerKind kind = LayerKind::Bar;
    Chart* chart = nullptr;
    std::vector<std::unique_ptr<DataSet>> dataSets;
    int combine = 0;  // 0 overlay, 1 stack, 2 depth, 3 side by side, 4 percentage
    int depth = 0;
    int lineWidth = 1;
    bool dataLabels = false;
    TextStyle dataLabelStyle;
    bool aggregateLabels = false;
    TextStyle aggregateLabelStyle;
    std::string dataLabelFormat;
    std::string aggregateLabelFormat;
    std::vector<std::vector<std::string>> extraFields;
    double barGap = 0.2;
    double subBarGap = 0.2;
    int barWidth = -1;
    int subBarWidth = -1;
    // Scatter and fitted layers: x values of their points (empty: 0, 1, ...).
    std::vector<double> xValues;
    // Trend layers: the points to fit.
    std::vector<double> fitY;
    std::vector<double> sizes;
    int scaleType = 0;
};

struct Axis {
    std::string name;
    Chart* chart = nullptr;
    int width = 1;
    Box* title = nullptr;
    TextStyle labelStyle;
    std::vector<OptText> labels;
};

struct PlotArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Rgba bg = kTransparent;
    Rgba altBg = kDefaultColor;
    Rgba edge = kDefaultColor;
    Rgba hGrid = kDefaultColor;
    Rgba vGrid = kDefaultColor;
};

struct ArrayMath {
    std::vector<double> values;
};

enum class ChartKind { XY, Pie, Polar };

struct PieParts {
    std::vector<double> values;
    std::vector<OptText> labels;
    int cx = -1, cy = -1, radius = -1;
    Rgba lineColor = kTextColor;
    int explodeFirst = -1, explodeLast = -1, explodeDistance = 0;
    int depth = 0;
    bool threeD = false;
    double startAngle = 0;
    bool clockwise = true;
    int layout = 0;
    int labelPos = 12;
    Rgba joinColor = kTextColor;
    int joinWidth = 1;
    TextStyle labelStyle;
    std::string labelFormat = "{label} ({percent}%)";
};

struct PolarParts {
    int cx = -1, cy = -1, radius = -1;
    Rgba bg = kTransparent;
    Rgba edge = kTransparent;
    int edgeWidth = 1;
};

struct Chart {
    ChartKind kind = ChartKind::XY;
    int width = 0;
    int height = 0;
    Rgba bg = kBackgroundColor;
    Rgba edge = kTransparent;
    int raised = 0;
    OptText defaultFont;
    std::vector<Rgba> palette;  // entries from 0xffff0000
    std::vector<std::unique_ptr<Box>> boxes;
    Box* legend = nullptr;
    std::vector<Box*> titles;
    std::vector<std::unique_ptr<Layer>> layers;
    int dataSetCount = 0;
    Axis xAxis;
    Axis yAxis;
    Axis angularAxis;
    std::optional<PlotArea> plotArea;
    bool swapXY = false;
    bool xAxisOnTop = false;
    bool yAxisOnRight = false;
    PieParts pie;
    PolarParts polar;
    std::string block;  // the last makeChart2 image
    int titleCount = 0;

    Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;
    Box* AddBox(BoxKind kind, const std::string& name);
    Layer* AddLayer(LayerKind kind);
    // A palette entry (0xffff0000 + index) as an opaque or translucent colour.
    Rgba Palette(std::size_t index) const;
    // A colour of the caller with palette references and -1 resolved.
    Rgba Resolve(Rgba color, Rgba fallback) const;
};

// A picture with a side outside 1..16384 is not drawn.
constexpr int kMaxSide = 16384;
inline bool Drawable(const Chart& c)
{
    return c.width >= 1 && c.height >= 1 && c.width <= kMaxSide && c.height <= kMaxSide;
}

}  // namespace ChartKit

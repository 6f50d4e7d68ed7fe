/*
 * Builds a chart in memory from C-style calls, for the picture functions to read later. A create
 * function returns a Chart that owns its boxes, layers and data sets, and the other functions take
 * raw pointers to these parts as handles and write into them. The chart's kind is the gate: XY,
 * pie and polar parts are reached only through a chart of that kind, and a null or wrong handle
 * leaves the scene unchanged. A function that adds a box, layer or data set records its call after
 * making it, so the line can carry the new name. Finished charts go out through
 * CBaseChart_makeChart or CBaseChart_makeChart2, and CBaseChart_destroy ends the life of the chart
 * and of its handles.
 */
#include "platform/chartkit/ChartKit.h"

#include <algorithm>

#include "platform/chartkit/CallLine.h"
#include "platform/chartkit/Output.h"
#include "platform/chartkit/Scene.h"

// The call layer: each call is recorded (when a recorder is installed) and
// stored in the scene. Nothing here draws.

using namespace ChartKit;

namespace {

// Expands to an if in front of a temporary CallLine, so without a recorder the whole chain, its
// arguments included, is not evaluated. Arguments must therefore have no side effects the caller
// relies on, and an else written straight after such a statement would bind to this hidden if.
#define KIT_REC if (ActiveRecorder()) CallLine

// Copies the caller's array, so the caller may free or reuse it after the call. A null pointer or
// a length of zero or less gives an empty vector.
std::vector<double> KitValues(const double* data, int len)
{
    // The check must come before the range constructor, which would read from null or take a
    // negative length as a reversed range.
    if (!data || len <= 0)
        return {};
    return std::vector<double>(data, data + len);
}

// Keeps one entry per text, in order. A null array or a count of zero or less gives an empty list.
std::vector<OptText> KitTexts(const char* const* texts, int count)
{
    std::vector<OptText> list;
    // A null element still takes its place as an empty optional, so {"a", null, "b"} gives three
    // entries and "b" stays at index 2.
    for (int i = 0; texts && i < count; ++i)
        list.push_back(TextOf(texts[i]));
    return list;
}

// A plain conversion with no range check, so special colour values pass through as well as
// ordinary ones.
Rgba KitRgba(int colour) { return static_cast<Rgba>(colour); }

// Shared by the three create functions, which differ only in the kind they pass. The kind is not
// changed afterwards here, and later calls test it to decide whether they apply. The caller owns
// the result and gives it back through CBaseChart_destroy.
Chart* KitCreate(ChartKind kind, int width, int height, int bg, int edge, int raised)
{
    auto* c = new Chart;
    c->kind = kind;
    c->width = width;
    c->height = height;
    c->bg = KitRgba(bg);
    c->edge = KitRgba(edge);
    c->raised = raised;
    return c;
}

// Makes a layer for the XY functions, or returns null when the chart is null or of another kind.
// Callers have to test the result before they fill in more fields.
Layer* KitLayer(Chart* c, LayerKind kind, int combine, int depth)
{
    if (!c || c->kind != ChartKind::XY)
        return nullptr;
    Layer* l = c->AddLayer(kind);
    l->combine = combine;
    l->depth = depth;
    return l;
}

// Bar gap and bar width apply to bar layers only; null counts as no bar layer, so callers need no
// null check of their own.
bool KitIsCategoryBar(const Layer* l) { return l && l->kind == LayerKind::Bar; }

}  // namespace

namespace ChartKit {

// Keeps null apart from an empty text: null becomes an empty optional, while "" becomes an
// optional that holds a text.
OptText TextOf(const char* text) { return text ? OptText(text) : std::nullopt; }

// Gives each axis a pointer back to this chart, which CAxis_setTitle needs to add its box. The
// pointers hold the chart's address, so the chart has to stay where it was made; KitCreate puts it
// on the heap.
Chart::Chart()
{
    xAxis.chart = yAxis.chart = angularAxis.chart = this;
    // The names do more than label: CAxis_setTitle compares them to choose the name of the title
    // box.
    xAxis.name = "xAxis";
    yAxis.name = "yAxis";
    angularAxis.name = "angularAxis";
    xAxis.labelStyle.size = yAxis.labelStyle.size = angularAxis.labelStyle.size = pie.labelStyle.size = 8;
}

// Adds a box that the chart owns. The vector holds unique_ptr, so growing it moves the owners and
// not the boxes, and handles given out earlier stay valid.
Box* Chart::AddBox(BoxKind kind, const std::string& name)
{
    boxes.push_back(std::make_unique<Box>());
    Box* b = boxes.back().get();
    b->kind = kind;
    b->name = name;
    b->chart = this;
    return b;
}

Layer* Chart::AddLayer(LayerKind kind)
{
    layers.push_back(std::make_unique<Layer>());
    Layer* l = layers.back().get();
    l->kind = kind;
    l->chart = this;
    // The size is read after the push, so numbering starts at 1: the first layer is L1, the second
    // L2.
    l->name = "L" + std::to_string(layers.size());
    return l;
}

}  // namespace ChartKit

// --- Charts ---------------------------------------------------------------------

Chart* CXYChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect)
{
    Chart* c = KitCreate(ChartKind::XY, width, height, bgColor, edgeColor, raisedEffect);
    // Recorded after the chart exists, with "k" as the name of the handle made.
    KIT_REC("CXYChart_create").I(width).I(height).C(bgColor).C(edgeColor).I(raisedEffect).Send("k");
    return c;
}

Chart* CPieChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect)
{
    Chart* c = KitCreate(ChartKind::Pie, width, height, bgColor, edgeColor, raisedEffect);
    KIT_REC("CPieChart_create").I(width).I(height).C(bgColor).C(edgeColor).I(raisedEffect).Send("k");
    return c;
}

Chart* CPolarChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect)
{
    Chart* c = KitCreate(ChartKind::Polar, width, height, bgColor, edgeColor, raisedEffect);
    KIT_REC("CPolarChart_create").I(width).I(height).C(bgColor).C(edgeColor).I(raisedEffect).Send("k");
    return c;
}

void CBaseChart_destroy(Chart* c)
{
    // Has to come before the delete, because the line takes the chart's pointer. Deleting null
    // does nothing, so a null chart is recorded and otherwise ignored.
    KIT_REC("CBaseChart_destroy").H(c).Send();
    delete c;
}

// Only the normal font is stored in the chart; the other three go to the recorder alone. A null
// name clears the default font.
void CBaseChart_setDefaultFonts(Chart* c, const char* normal, const char* bold, const char* italic,
                                const char* boldItalic)
{
    KIT_REC("CBaseChart_setDefaultFonts").H(c).T(normal).T(bold).T(italic).T(boldItalic).Send();
    if (c)
        c->defaultFont = TextOf(normal);
}

Box* CBaseChart_addLegend(Chart* c, int x, int y, bool vertical, const char* font, double fontSize)
{
    Box* b = nullptr;
    if (c) {
        b = c->AddBox(BoxKind::Legend, "legend");
        b->x = x;
        b->y = y;
        b->vertical = vertical;
        b->style.font = TextOf(font);
        b->style.size = fontSize;
        // The chart points to the legend added last. An earlier legend box stays in the chart's
        // list, so its handle remains valid.
        c->legend = b;
    }
    KIT_REC("CBaseChart_addLegend").H(c).I(x).I(y).B(vertical).T(font).R(fontSize).Send(b ? b->name : "");
    return b;
}

Box* CBaseChart_addTitle2(Chart* c, int alignment, const char* text, const char* font, double fontSize,
                          int fontColor, int bgColor, int edgeColor)
{
    Box* b = nullptr;
    if (c) {
        // The counter goes up before it is used, so after two titles the next box is named title3.
        // Each call adds a further title and leaves the earlier ones in place.
        b = c->AddBox(BoxKind::Title, "title" + std::to_string(++c->titleCount));
        b->alignment = alignment;
        b->text = TextOf(text);
        b->style = {TextOf(font), fontSize, KitRgba(fontColor), 0};
        b->bg = KitRgba(bgColor);
        b->edge = KitRgba(edgeColor);
        c->titles.push_back(b);
    }
    KIT_REC("CBaseChart_addTitle2").H(c).I(alignment).T(text).T(font).R(fontSize).C(fontColor).C(bgColor)
        .C(edgeColor).Send(b ? b->name : "");
    return b;
}

// Overwrites a run of palette entries, starting at the slot that paletteEntry stands for. Null
// colours, a count of zero or less and an entry below kBackgroundColor change nothing.
void CBaseChart_setColors(Chart* c, int paletteEntry, const int* colors, int count)
{
    KIT_REC("CBaseChart_setColors").H(c).C(paletteEntry).Colours(colors, count).Send();
    const Rgba first = KitRgba(paletteEntry);
    if (!c || !colors || count <= 0 || first < kBackgroundColor)
        return;
    // kBackgroundColor is slot 0 of the palette. The subtraction cannot wrap, since smaller values
    // have returned above.
    const std::size_t from = first - kBackgroundColor;
    // The palette holds the kit's own entries; at most 64 more are kept.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), 64);
    // Together with the cap of 64 entries, this bounds the growth: the highest start is 1024, so a
    // call can enlarge the palette to 1088 entries at most.
    if (from > 1024)
        return;
    // Grows the palette but never shrinks it. With 8 entries present, a start of 10 and 3 colours,
    // it grows to 13: slots 8 and 9 get kDefaultColor and slots 10 to 12 the new colours.
    if (c->palette.size() < from + n)
        c->palette.resize(from + n, kDefaultColor);
    for (std::size_t i = 0; i < n; ++i)
        c->palette[from + i] = KitRgba(colors[i]);
}

void CBaseChart_setBackground(Chart* c, int color, int edgeColor, int raisedEffect)
{
    KIT_REC("CBaseChart_setBackground").H(c).C(color).C(edgeColor).I(raisedEffect).Send();
    if (!c)
        return;
    c->bg = KitRgba(color);
    c->edge = KitRgba(edgeColor);
    c->raised = raisedEffect;
}

// Returns true only when both the chart and the file name are given and WritePicture reports
// success. The call is recorded in either case.
bool CBaseChart_makeChart(Chart* c, const char* fileName)
{
    KIT_REC("CBaseChart_makeChart").H(c).T(fileName).Send();
    return c && fileName && WritePicture(*c, fileName);
}

// Returns a view of a buffer inside the chart, not a copy. The caller must not free it and must
// use it before the next BMP call on this chart or its destruction. Another format, a null chart
// or a failed build gives an empty block.
MemBlock CBaseChart_makeChart2(Chart* c, int format)
{
    KIT_REC("CBaseChart_makeChart2").H(c).I(format).Send();
    if (!c || format != BMP)
        return {};
    // Cleared only after the checks, so a call with another format leaves a block returned earlier
    // intact.
    c->block.clear();
    if (!MakeBmpBlock(*c, c->block))
        return {};
    return {c->block.data(), static_cast<int>(c->block.size())};
}

// --- Boxes ----------------------------------------------------------------------

void CTextBox_setMaxWidth(Box* b, int width)
{
    KIT_REC("CTextBox_setMaxWidth").H(b).I(width).Send();
    if (b)
        b->maxWidth = width;
}

void CBox_setPos(Box* b, int x, int y)
{
    KIT_REC("CBox_setPos").H(b).I(x).I(y).Send();
    if (b) {
        b->x = x;
        b->y = y;
    }
}

// --- XY charts ------------------------------------------------------------------

PlotArea* CXYChart_setPlotArea(Chart* c, int x, int y, int width, int height, int bgColor, int altBgColor,
                               int edgeColor, int hGridColor, int vGridColor)
{
    // The name for the line is worked out from the kind, because recording comes before the area
    // is made; for a null or non-XY chart it is empty.
    KIT_REC("CXYChart_setPlotArea").H(c).I(x).I(y).I(width).I(height).C(bgColor).C(altBgColor).C(edgeColor)
        .C(hGridColor).C(vGridColor).Send(c && c->kind == ChartKind::XY ? "plotArea" : "");
    if (!c || c->kind != ChartKind::XY)
        return nullptr;
    // Replaces all the values at once, so a second call also drops colours set through
    // CPlotArea_setBackground.
    c->plotArea = PlotArea{x, y, width, height, KitRgba(bgColor), KitRgba(altBgColor), KitRgba(edgeColor),
                           KitRgba(hGridColor), KitRgba(vGridColor)};
    // Points into the chart itself, so the handle lives only as long as the chart and must not be
    // deleted.
    return &*c->plotArea;
}

void CPlotArea_setBackground(PlotArea* p, int color, int altColor, int edgeColor)
{
    KIT_REC("CPlotArea_setBackground").H(p).C(color).C(altColor).C(edgeColor).Send();
    if (!p)
        return;
    p->bg = KitRgba(color);
    p->altBg = KitRgba(altColor);
    p->edge = KitRgba(edgeColor);
}

// The axes are members of the chart: the getter makes nothing, records nothing, and returns the
// same pointer at each call. It gives null for other kinds, which the axis functions accept.
Axis* CXYChart_xAxis(Chart* c) { return c && c->kind == ChartKind::XY ? &c->xAxis : nullptr; }
Axis* CXYChart_yAxis(Chart* c) { return c && c->kind == ChartKind::XY ? &c->yAxis : nullptr; }

void CXYChart_swapXY(Chart* c, bool swap)
{
    KIT_REC("CXYChart_swapXY").H(c).B(swap).Send();
    if (c)
        c->swapXY = swap;
}

void CXYChart_setXAxisOnTop(Chart* c, bool onTop)
{
    KIT_REC("CXYChart_setXAxisOnTop").H(c).B(onTop).Send();
    if (c)
        c->xAxisOnTop = onTop;
}

void CXYChart_setYAxisOnRight(Chart* c, bool onRight)
{
    KIT_REC("CXYChart_setYAxisOnRight").H(c).B(onRight).Send();
    if (c)
        c->yAxisOnRight = onRight;
}

Layer* CXYChart_addBarLayer2(Chart* c, int dataCombineMethod, int depth)
{
    // The layer is made first so that its name can go into the line; a refused chart gives a line
    // with an empty name.
    Layer* l = KitLayer(c, LayerKind::Bar, dataCombineMethod, depth);
    KIT_REC("CXYChart_addBarLayer2").H(c).I(dataCombineMethod).I(depth).Send(l ? l->name : "");
    return l;
}

Layer* CXYChart_addAreaLayer2(Chart* c, int dataCombineMethod, int depth)
{
    Layer* l = KitLayer(c, LayerKind::Area, dataCombineMethod, depth);
    KIT_REC("CXYChart_addAreaLayer2").H(c).I(dataCombineMethod).I(depth).Send(l ? l->name : "");
    return l;
}

Layer* CXYChart_addLineLayer2(Chart* c, int dataCombineMethod, int depth)
{
    Layer* l = KitLayer(c, LayerKind::Line, dataCombineMethod, depth);
    KIT_REC("CXYChart_addLineLayer2").H(c).I(dataCombineMethod).I(depth).Send(l ? l->name : "");
    return l;
}

Layer* CXYChart_addScatterLayer(Chart* c, const double* xData, int xLen, const double* yData, int yLen,
                                const char* name, int symbol, int symbolSize, int fillColor, int edgeColor)
{
    Layer* l = KitLayer(c, LayerKind::Scatter, 0, 0);
    KIT_REC("CXYChart_addScatterLayer").H(c).Reals(xData, xLen).Reals(yData, yLen).T(name).I(symbol)
        .I(symbolSize).C(fillColor).C(edgeColor).Send(l ? l->name : "");
    if (!l)
        return nullptr;
    l->xValues = KitValues(xData, xLen);
    // Adds the layer's one data set for the y values. CLayer_addDataSet writes no line for a
    // scatter layer, so the whole call stays one recorded line.
    DataSet* d = CLayer_addDataSet(l, yData, yLen, fillColor, name);
    d->symbol = {symbol, symbolSize, KitRgba(fillColor), KitRgba(edgeColor), 1};
    d->edge = KitRgba(edgeColor);
    return l;
}

// The values go to the layer's fitY and not to a data set. No x values are stored, unlike in
// CXYChart_addTrendLayer2.
Layer* CXYChart_addTrendLayer(Chart* c, const double* data, int len, int color, const char* name, int depth)
{
    Layer* l = KitLayer(c, LayerKind::Trend, 0, depth);
    KIT_REC("CXYChart_addTrendLayer").H(c).Reals(data, len).C(color).T(name).I(depth).Send(l ? l->name : "");
    if (!l)
        return nullptr;
    l->fitY = KitValues(data, len);
    // An empty data set, there to carry the colour, the title and a palette index for the layer.
    CLayer_addDataSet(l, nullptr, 0, color, name);
    return l;
}

Layer* CXYChart_addTrendLayer2(Chart* c, const double* xData, int xLen, const double* yData, int yLen, int color,
                               const char* name, int depth)
{
    Layer* l = KitLayer(c, LayerKind::Trend, 0, depth);
    KIT_REC("CXYChart_addTrendLayer2").H(c).Reals(xData, xLen).Reals(yData, yLen).C(color).T(name).I(depth)
        .Send(l ? l->name : "");
    if (!l)
        return nullptr;
    l->xValues = KitValues(xData, xLen);
    l->fitY = KitValues(yData, yLen);
    CLayer_addDataSet(l, nullptr, 0, color, name);
    return l;
}

Layer* CXYChart_addSplineLayer(Chart* c, const double* data, int len, int color, const char* name)
{
    Layer* l = KitLayer(c, LayerKind::Spline, 0, 0);
    KIT_REC("CXYChart_addSplineLayer").H(c).Reals(data, len).C(color).T(name).Send(l ? l->name : "");
    // Unlike a trend layer, a spline keeps its points in the data set itself.
    if (l)
        CLayer_addDataSet(l, data, len, color, name);
    return l;
}

// --- Layers ---------------------------------------------------------------------

DataSet* CLayer_addDataSet(Layer* l, const double* data, int len, int color, const char* name)
{
    // Stays null for a null layer; the call is then still recorded and null is returned.
    DataSet* d = nullptr;
    if (l) {
        l->dataSets.push_back(std::make_unique<DataSet>());
        d = l->dataSets.back().get();
        d->values = KitValues(data, len);
        d->color = KitRgba(color);
        d->title = TextOf(name);
        // The counter belongs to the chart, so numbering runs on across its layers. With three
        // sets counted, the new one gets palette index 3 and, as the counter has gone up by then,
        // the name d4.
        d->paletteIndex = l->chart->dataSetCount++;
        d->name = "d" + std::to_string(l->chart->dataSetCount);
        // A scatter or fitted layer records its own call; its data set is part of it.
        if (l->kind == LayerKind::Scatter || l->kind == LayerKind::Trend || l->kind == LayerKind::Spline)
            return d;
    }
    KIT_REC("CLayer_addDataSet").H(l).Reals(data, len).C(color).T(name).Send(d ? d->name : "");
    return d;
}

void CDataSet_setDataColor(DataSet* d, int color, int edgeColor, int shadowColor, int shadowEdgeColor)
{
    KIT_REC("CDataSet_setDataColor").H(d).C(color).C(edgeColor).C(shadowColor).C(shadowEdgeColor).Send();
    if (!d)
        return;
    // The two shadow colours are recorded but not stored.
    d->color = KitRgba(color);
    d->edge = KitRgba(edgeColor);
}

void CDataSet_setDataSymbol(DataSet* d, int symbol, int size, int fillColor, int edgeColor, int lineWidth)
{
    KIT_REC("CDataSet_setDataSymbol").H(d).I(symbol).I(size).C(fillColor).C(edgeColor).I(lineWidth).Send();
    if (d)
        d->symbol = {symbol, size, KitRgba(fillColor), KitRgba(edgeColor), lineWidth};
}

void CLayer_set3D(Layer* l, int depth, int gap)
{
    KIT_REC("CLayer_set3D").H(l).I(depth).I(gap).Send();
    // A negative depth selects 8 and larger ones are capped at 100: -1 gives 8, 30 stays 30, 250
    // gives 100. The gap is for the recorder only.
    if (l)
        l->depth = depth < 0 ? 8 : std::min(depth, 100);
}

void CLayer_setLineWidth(Layer* l, int width)
{
    KIT_REC("CLayer_setLineWidth").H(l).I(width).Send();
    if (l)
        l->lineWidth = width;
}

void CLayer_setDataCombineMethod(Layer* l, int method)
{
    KIT_REC("CLayer_setDataCombineMethod").H(l).I(method).Send();
    // Only the five methods; any other value keeps the layer's own.
    if (l && method >= 0 && method <= 4)
        l->combine = method;
}

void CLayer_setDataLabelStyle(Layer* l, const char* font, double fontSize, int fontColor, double angle)
{
    KIT_REC("CLayer_setDataLabelStyle").H(l).T(font).R(fontSize).C(fontColor).R(angle).Send();
    if (!l)
        return;
    // Setting a style is also what turns the data labels on; setting a format alone does not.
    l->dataLabels = true;
    l->dataLabelStyle = {TextOf(font), fontSize, KitRgba(fontColor), angle};
}

void CLayer_setAggregateLabelStyle(Layer* l, const char* font, double fontSize, int fontColor, double angle)
{
    KIT_REC("CLayer_setAggregateLabelStyle").H(l).T(font).R(fontSize).C(fontColor).R(angle).Send();
    if (!l)
        return;
    l->aggregateLabels = true;
    l->aggregateLabelStyle = {TextOf(font), fontSize, KitRgba(fontColor), angle};
}

void CLayer_setDataLabelFormat(Layer* l, const char* format)
{
    KIT_REC("CLayer_setDataLabelFormat").H(l).T(format).Send();
    // A null format is stored as an empty string.
    if (l)
        l->dataLabelFormat = format ? format : "";
}

void CLayer_setAggregateLabelFormat(Layer* l, const char* format)
{
    KIT_REC("CLayer_setAggregateLabelFormat").H(l).T(format).Send();
    if (l)
        l->aggregateLabelFormat = format ? format : "";
}

// Each call appends one more field, so the order of the calls gives the fields their index.
void CLayer_addExtraField(Layer* l, const char* const* texts, int count)
{
    KIT_REC("CLayer_addExtraField").H(l).Texts(texts, count).Send();
    if (!l)
        return;
    std::vector<std::string> field;
    // Null texts become empty strings instead of being skipped, which keeps later texts at their
    // index.
    for (const OptText& t : KitTexts(texts, count))
        field.push_back(t.value_or(""));
    l->extraFields.push_back(std::move(field));
}

void CBarLayer_setBarGap(Layer* l, double barGap, double subBarGap)
{
    KIT_REC("CBarLayer_setBarGap").H(l).R(barGap).R(subBarGap).Send();
    // On a layer of another kind the call is recorded and then ignored.
    if (KitIsCategoryBar(l)) {
        l->barGap = barGap;
        l->subBarGap = subBarGap;
    }
}

void CBarLayer_setBarWidth(Layer* l, int barWidth, int subBarWidth)
{
    KIT_REC("CBarLayer_setBarWidth").H(l).I(barWidth).I(subBarWidth).Send();
    if (KitIsCategoryBar(l)) {
        l->barWidth = barWidth;
        l->subBarWidth = subBarWidth;
    }
}

// Labels of bars and areas are drawn where they fit; the minimum is kept for
// the recorder only.
void CBarLayer_setMinLabelSize(Layer* l, int size) { KIT_REC("CBarLayer_setMinLabelSize").H(l).I(size).Send(); }

void CAreaLayer_setMinLabelSize(Layer* l, int size) { KIT_REC("CAreaLayer_setMinLabelSize").H(l).I(size).Send(); }

void CLineLayer_setSymbolScale(Layer* l, const double* sizes, int len, int scaleType, const double* sizes2, int len2)
{
    KIT_REC("CLineLayer_setSymbolScale").H(l).Reals(sizes, len).I(scaleType).Reals(sizes2, len2).Send();
    if (!l)
        return;
    // Replaces earlier sizes, and null or an empty array clears them. The second array is recorded
    // only.
    l->sizes = KitValues(sizes, len);
    l->scaleType = scaleType;
}

// --- Axes -----------------------------------------------------------------------

void CAxis_setWidth(Axis* a, int width)
{
    KIT_REC("CAxis_setWidth").H(a).I(width).Send();
    if (a)
        a->width = width;
}

Box* CAxis_setTitle(Axis* a, const char* text, const char* font, double fontSize, int fontColor)
{
    Box* b = nullptr;
    if (a) {
        // The title box is made once and reused, so a second call changes the text and style in
        // the same box and returns the same handle. A position set with CBox_setPos is kept.
        if (!a->title)
            a->title = a->chart->AddBox(BoxKind::AxisTitle, a->name == "xAxis" ? "xTitle" : "yTitle");
        b = a->title;
        b->text = TextOf(text);
        b->style = {TextOf(font), fontSize, KitRgba(fontColor), 0};
    }
    KIT_REC("CAxis_setTitle").H(a).T(text).T(font).R(fontSize).C(fontColor).Send(b ? b->name : "");
    return b;
}

void CAxis_setLabelStyle(Axis* a, const char* font, double fontSize, int fontColor, double angle)
{
    KIT_REC("CAxis_setLabelStyle").H(a).T(font).R(fontSize).C(fontColor).R(angle).Send();
    if (a)
        a->labelStyle = {TextOf(font), fontSize, KitRgba(fontColor), angle};
}

void CAxis_setLabels(Axis* a, const char* const* texts, int count)
{
    KIT_REC("CAxis_setLabels").H(a).Texts(texts, count).Send();
    // Replaces the whole list of labels; a null array clears it.
    if (a)
        a->labels = KitTexts(texts, count);
}

// --- Pie charts -----------------------------------------------------------------

namespace {
// Gives the pie setters their only access to the pie parts. For null or another kind of chart it
// returns null, and the setter does nothing beyond recording.
PieParts* KitPie(Chart* c) { return c && c->kind == ChartKind::Pie ? &c->pie : nullptr; }
}  // namespace

void CPieChart_setData(Chart* c, const double* data, int len, const char* const* labels, int labelCount)
{
    KIT_REC("CPieChart_setData").H(c).Reals(data, len).Texts(labels, labelCount).Send();
    if (PieParts* p = KitPie(c)) {
        p->values = KitValues(data, len);
        p->labels = KitTexts(labels, labelCount);
    }
}

void CPieChart_setPieSize(Chart* c, int x, int y, int radius)
{
    KIT_REC("CPieChart_setPieSize").H(c).I(x).I(y).I(radius).Send();
    if (PieParts* p = KitPie(c)) {
        p->cx = x;
        p->cy = y;
        p->radius = radius;
    }
}

void CPieChart_setLineColor(Chart* c, int edgeColor, int joinLineColor)
{
    KIT_REC("CPieChart_setLineColor").H(c).C(edgeColor).C(joinLineColor).Send();
    if (PieParts* p = KitPie(c)) {
        p->lineColor = KitRgba(edgeColor);
        // Here -1 means that the join line keeps its colour; CPieChart_setJoinLine has no such
        // case and stores what it is given.
        if (joinLineColor != -1)
            p->joinColor = KitRgba(joinLineColor);
    }
}

void CPieChart_setExplodeGroup(Chart* c, int startSector, int endSector, int distance)
{
    KIT_REC("CPieChart_setExplodeGroup").H(c).I(startSector).I(endSector).I(distance).Send();
    if (PieParts* p = KitPie(c)) {
        p->explodeFirst = startSector;
        p->explodeLast = endSector;
        // Held between 0 and 1000, so -5 gives 0. The sector numbers are stored as they come.
        p->explodeDistance = std::clamp(distance, 0, 1000);
    }
}

void CPieChart_set3D(Chart* c, int depth, double angle, bool shadowMode)
{
    KIT_REC("CPieChart_set3D").H(c).I(depth).R(angle).B(shadowMode).Send();
    if (PieParts* p = KitPie(c)) {
        p->threeD = true;
        // Any negative depth is stored as -1 and larger ones are capped at 200. The angle and the
        // shadow mode are recorded only.
        p->depth = depth < 0 ? -1 : std::min(depth, 200);
    }
}

void CPieChart_setStartAngle(Chart* c, double startAngle, bool clockwise)
{
    KIT_REC("CPieChart_setStartAngle").H(c).R(startAngle).B(clockwise).Send();
    if (PieParts* p = KitPie(c)) {
        p->startAngle = startAngle;
        p->clockwise = clockwise;
    }
}

void CPieChart_setLabelLayout(Chart* c, int method, int pos, int topBound, int bottomBound)
{
    KIT_REC("CPieChart_setLabelLayout").H(c).I(method).I(pos).I(topBound).I(bottomBound).Send();
    if (PieParts* p = KitPie(c)) {
        p->layout = method;
        // A position of -1 keeps the present one. In CPieChart_setLabelPos -1 is an ordinary
        // position within its limits of -1000 to 1000.
        if (pos != -1)
            p->labelPos = pos;
    }
}

void CPieChart_setLabelPos(Chart* c, int pos, int joinLineColor)
{
    KIT_REC("CPieChart_setLabelPos").H(c).I(pos).C(joinLineColor).Send();
    if (PieParts* p = KitPie(c)) {
        p->labelPos = std::clamp(pos, -1000, 1000);
        if (joinLineColor != -1)
            p->joinColor = KitRgba(joinLineColor);
    }
}

void CPieChart_setJoinLine(Chart* c, int joinLineColor, int joinLineWidth)
{
    KIT_REC("CPieChart_setJoinLine").H(c).C(joinLineColor).I(joinLineWidth).Send();
    if (PieParts* p = KitPie(c)) {
        p->joinColor = KitRgba(joinLineColor);
        p->joinWidth = joinLineWidth;
    }
}

void CPieChart_setLabelStyle(Chart* c, const char* font, double fontSize, int fontColor)
{
    KIT_REC("CPieChart_setLabelStyle").H(c).T(font).R(fontSize).C(fontColor).Send();
    if (PieParts* p = KitPie(c))
        p->labelStyle = {TextOf(font), fontSize, KitRgba(fontColor), 0};
}

void CPieChart_setLabelFormat(Chart* c, const char* format)
{
    KIT_REC("CPieChart_setLabelFormat").H(c).T(format).Send();
    if (PieParts* p = KitPie(c))
        p->labelFormat = format ? format : "";
}

// --- Polar charts ---------------------------------------------------------------

Layer* CPolarChart_addAreaLayer(Chart* c, const double* data, int len, int color, const char* name)
{
    // Refuses charts that are not polar, as KitLayer does for those that are not XY.
    Layer* l = nullptr;
    if (c && c->kind == ChartKind::Polar)
        l = c->AddLayer(LayerKind::PolarArea);
    KIT_REC("CPolarChart_addAreaLayer").H(c).Reals(data, len).C(color).T(name).Send(l ? l->name : "");
    if (l) {
        // Filled in here and not through CLayer_addDataSet, which would record a second line for a
        // polar layer. The numbering uses the same chart counter, so it has to stay in step with
        // that function.
        l->dataSets.push_back(std::make_unique<DataSet>());
        DataSet* d = l->dataSets.back().get();
        d->values = KitValues(data, len);
        d->color = KitRgba(color);
        d->title = TextOf(name);
        d->paletteIndex = c->dataSetCount++;
        d->name = "d" + std::to_string(c->dataSetCount);
    }
    return l;
}

void CPolarLayer_setDataLabelFormat(Layer* l, const char* format)
{
    KIT_REC("CPolarLayer_setDataLabelFormat").H(l).T(format).Send();
    if (l)
        l->dataLabelFormat = format ? format : "";
}

// Like the XY axis getters, this hands out a member of the chart and records nothing.
Axis* CPolarChart_angularAxis(Chart* c) { return c && c->kind == ChartKind::Polar ? &c->angularAxis : nullptr; }

void CAngularAxis_setLabelStyle(Axis* a, const char* font, double fontSize, int fontColor, double angle)
{
    KIT_REC("CAngularAxis_setLabelStyle").H(a).T(font).R(fontSize).C(fontColor).R(angle).Send();
    if (a)
        a->labelStyle = {TextOf(font), fontSize, KitRgba(fontColor), angle};
}

void CAngularAxis_setLabels(Axis* a, const char* const* texts, int count)
{
    KIT_REC("CAngularAxis_setLabels").H(a).Texts(texts, count).Send();
    if (a)
        a->labels = KitTexts(texts, count);
}

void CPolarChart_setPlotArea(Chart* c, int x, int y, int radius, int bgColor, int edgeColor, int edgeWidth)
{
    KIT_REC("CPolarChart_setPlotArea").H(c).I(x).I(y).I(radius).C(bgColor).C(edgeColor).I(edgeWidth).Send();
    if (!c || c->kind != ChartKind::Polar)
        return;
    // Sets every field of the polar area at once, so nothing from an earlier call remains.
    c->polar = {x, y, radius, KitRgba(bgColor), KitRgba(edgeColor), edgeWidth};
}

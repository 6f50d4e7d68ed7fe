/*
 * Draws a chart by first turning its data into an XyFrame, which holds the plot rectangle and both
 * scales, and then passing that frame as const to the painters. XyBars needs the finished frame
 * because column widths come from its category slot. Bars, areas, data labels and the y range take
 * their spans from XyStack, so a label sits on the same top that was drawn and scaled for.
 * Painting runs from back to front: background, grid, border, bars, remaining layers, labels,
 * axes. The painters get pixels from the frame and leave the swapping of axes to Pt where they
 * place data.
 */
#include "platform/chartkit/Paint.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/chartkit/Curves.h"
#include "platform/chartkit/Scale.h"

// XY charts: the plot area with its grid, the layers (bars, areas, lines,
// splines, trend lines, scatter symbols and bubbles), data and aggregate
// labels, then the axes with their labels and titles.
//
// Coordinates go through one frame: a position along the x axis and one
// along the y axis make a point, swapped when the chart swaps its axes.
// Values that are no finite number are left out everywhere.

namespace ChartKit {

namespace {

// False for NaN and for both infinities. NaN also serves as the mark for a missing x, top or size
// further down.
bool XyFinite(double v) { return std::isfinite(v); }

// Far outside the picture, what is no number included.
double XyClampPx(double v) { return std::isnan(v) ? -1e6 : std::clamp(v, -1e6, 1e6); }

// Filled once by XyMakeFrame and read afterwards. xs is set for numeric x axes alone; category
// charts place points by n and the slot width instead.
struct XyFrame {
    QRectF P;
    bool swap = false;
    bool numericX = false;
    int n = 1;  // categories
    Scale xs;
    Scale ys;

    // The x axis runs down the height of the plot area when the axes are swapped.
    double Along() const { return swap ? P.height() : P.width(); }
    // The lower bound of one keeps the division defined even for a frame without categories.
    double Slot() const { return Along() / std::max(1, n); }
    double CatPos(double i) const
    {
        // The half step puts the point in the middle of its slot. With left 50, width 400 and four
        // categories a slot is 100 wide, so category 0 lies at 100 and category 3 at 400. When
        // swapped, category 0 is at the top and the rest follow downwards, whereas XPos counts
        // upwards from the bottom.
        return swap ? P.top() + (i + 0.5) * Slot() : P.left() + (i + 0.5) * Slot();
    }
    double XPos(double v) const
    {
        // The fraction of the way from lo to hi, which lies outside 0 to 1 for values beyond the
        // scale. If both ends were equal, the division would give an infinity or NaN, and
        // XyClampPx turns either into a finite pixel.
        const double f = (v - xs.lo) / (xs.hi - xs.lo);
        return XyClampPx(swap ? P.bottom() - f * P.height() : P.left() + f * P.width());
    }
    // The x position of point i of a data set: its x value or its category.
    double PointX(const Layer& l, std::size_t i) const
    {
        // A missing or non-finite x gives NaN, which callers must test for before drawing.
        // XyClampPx would hide it as a far-off pixel, so the test comes before XPos.
        if (numericX && !l.xValues.empty())
            return i < l.xValues.size() && XyFinite(l.xValues[i]) ? XPos(l.xValues[i]) : NAN;
        // Without x values the index itself is the x value on a numeric axis. On a category axis a
        // layer's x values are not looked at.
        return numericX ? XPos(static_cast<double>(i)) : CatPos(static_cast<double>(i));
    }
    double YPos(double v) const
    {
        const double f = (v - ys.lo) / (ys.hi - ys.lo);
        // Pixels grow downwards, so larger values are subtracted from the bottom edge. Swapped
        // charts measure from the left edge instead.
        return XyClampPx(swap ? P.left() + f * P.width() : P.bottom() - f * P.height());
    }
    // The arguments are the pixel along the x axis and the pixel along the y axis, in that order,
    // whatever the swap. Calling this once per point is what lets the layer painters ignore the
    // orientation.
    QPointF Pt(double x, double y) const { return swap ? QPointF(y, x) : QPointF(x, y); }
};

// One layer for which this is false, such as scatter or a trend with x values, makes the x axis
// numeric for the whole chart.
bool XyIsCategory(const Layer& l)
{
    return l.kind == LayerKind::Bar || l.kind == LayerKind::Area || l.kind == LayerKind::Line ||
           l.kind == LayerKind::Spline || (l.kind == LayerKind::Trend && l.xValues.empty());
}

// Base and top of every point of a layer's data sets, after stacking.
struct XySpan {
    double base = 0;
    // NaN means there is nothing to draw at this point; base is meaningless then. Both fields are
    // in data units, or in percent for combine 4.
    double top = NAN;
};
using XySpans = std::vector<std::vector<XySpan>>;  // [data set][point]

// With combine 1 the values of a point pile up, with combine 4 they pile up as percentages, and
// otherwise each starts at 0. Values 3 and 1 give spans 0 to 3 and 3 to 4 for combine 1, and 0 to
// 75 and 75 to 100 for combine 4. Lines and scatter layers are not stacked, whatever their combine
// says.
XySpans XyStack(const Layer& l)
{
    const bool filled = l.kind == LayerKind::Bar || l.kind == LayerKind::Area;
    const bool stacked = filled && (l.combine == 1 || l.combine == 4);
    std::size_t points = 0;
    // Data sets may differ in length, so the running sums are sized for the longest one.
    for (const auto& d : l.dataSets)
        points = std::max(points, d->values.size());
    std::vector<double> total(points, 0);
    // Absolute values are summed so that mixed signs still share 100 percent: 3 and -1 total 4 and
    // become 75 and -25.
    if (l.combine == 4 && filled)
        for (const auto& d : l.dataSets)
            for (std::size_t i = 0; i < d->values.size(); ++i)
                if (XyFinite(d->values[i]))
                    total[i] += std::fabs(d->values[i]);
    // Positive and negative values stack apart, away from zero on both sides. Values 3, -2 and 4
    // give 0 to 3, 0 to -2 and 3 to 7.
    std::vector<double> up(points, 0), down(points, 0);
    XySpans spans;
    for (const auto& d : l.dataSets) {
        std::vector<XySpan> row(d->values.size());
        for (std::size_t i = 0; i < d->values.size(); ++i) {
            double v = d->values[i];
            // The span keeps its NaN top and the running sum stays put, so the next data set
            // stacks as if this point were absent.
            if (!XyFinite(v))
                continue;
            // A total of 0 would divide by zero, so such a point counts as 0 percent.
            if (l.combine == 4 && filled)
                v = total[i] > 0 ? v / total[i] * 100 : 0;
            if (!stacked) {
                row[i] = {0, v};
                continue;
            }
            // A reference, so that storing next below moves the running sum of the matching side.
            double& acc = v >= 0 ? up[i] : down[i];
            const double next = acc + v;
            // Two finite values can still overflow when added. The point is dropped and the sum
            // stays finite for the data sets after it.
            if (!XyFinite(next))
                continue;
            row[i] = {acc, next};
            acc = next;
        }
        spans.push_back(std::move(row));
    }
    return spans;
}

// Five percent of the range on either side. A single value gives 0, and so do bounds that saw no
// data, whose span is minus infinity.
double XyPad(double lo, double hi)
{
    const double span = hi - lo;
    return XyFinite(span) && span > 0 ? span * 0.05 : 0;
}

XyFrame XyMakeFrame(const Chart& c, const QRectF& P)
{
    XyFrame f;
    f.P = P;
    f.swap = c.swapXY;
    // The bounds start inverted, so the first finite value replaces both. A ymin that is still
    // infinite further down means that no finite y was seen.
    double ymin = INFINITY, ymax = -INFINITY, xmin = INFINITY, xmax = -INFINITY;
    bool includeZero = false;
    // Labels count as categories too, so a label without data still gets its slot.
    std::size_t categories = c.xAxis.labels.size();
    auto seeY = [&](double v) {
        if (XyFinite(v)) {
            ymin = std::min(ymin, v);
            ymax = std::max(ymax, v);
        }
    };
    for (const auto& l : c.layers) {
        if (!XyIsCategory(*l))
            f.numericX = true;
        for (double x : l->xValues)
            if (XyFinite(x)) {
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            }
        // Bars and areas grow from zero, so the y scale has to contain it. This also turns off the
        // padding of the y range below.
        if (l->kind == LayerKind::Bar || l->kind == LayerKind::Area)
            includeZero = true;
        // A trend takes its y values from fitY, not from its data sets, so it bypasses the
        // stacking.
        if (l->kind == LayerKind::Trend) {
            for (double v : l->fitY)
                seeY(v);
            categories = std::max(categories, l->fitY.size());
            continue;
        }
        const bool filled = l->kind == LayerKind::Bar || l->kind == LayerKind::Area;
        for (const auto& row : XyStack(*l))
            for (const XySpan& s : row) {
                seeY(s.top);
                // Bases matter for filled layers. An unstacked span has base 0, and counting it
                // for a line would drag the scale down to zero.
                if (filled && XyFinite(s.top))
                    seeY(s.base);
            }
        for (const auto& d : l->dataSets)
            categories = std::max(categories, d->values.size());
    }
    // At least one category keeps the slot width meaningful, and the upper bound keeps the count
    // within an int.
    f.n = static_cast<int>(std::clamp<std::size_t>(categories, 1, 1 << 24));
    if (f.numericX) {
        // Category layers among numeric ones sit at x = 0, 1, ...
        for (const auto& l : c.layers)
            if (XyIsCategory(*l) && !l->dataSets.empty()) {
                xmin = std::min(xmin, 0.0);
                xmax = std::max(xmax, static_cast<double>(f.n - 1));
            }
        const double pad = XyPad(xmin, xmax);
        // Padding must not carry an axis across zero when the data stays on one side of it. For x
        // from 1 to 101 the pad is 5, so the range becomes 0 to 106 and not -4 to 106.
        f.xs = RoundScale(xmin >= 0 ? std::max(0.0, xmin - pad) : xmin - pad,
                          xmax <= 0 ? std::min(0.0, xmax + pad) : xmax + pad, false);
    }
    // Symbols at the extremes keep clear of the edges of numeric axes.
    if (f.numericX && !includeZero && XyFinite(ymin)) {
        // Same rule as for x: y values from 2 to 42 are padded by 2 and give 0 to 44.
        const double pad = XyPad(ymin, ymax);
        ymin = ymin >= 0 ? std::max(0.0, ymin - pad) : ymin - pad;
        ymax = ymax <= 0 ? std::min(0.0, ymax + pad) : ymax + pad;
    }
    f.ys = RoundScale(ymin, ymax, includeZero);
    return f;
}

QColor XyEdge(const Chart& c, const DataSet& d, const QColor& fill)
{
    // An edge left at the default follows the fill in a darker shade, so it changes along with the
    // data colour.
    if (d.edge == kDefaultColor)
        return fill.darker(135);
    return KitColor(c, d.edge, kTransparent);
}

// --- Layers ---------------------------------------------------------------------

struct XyBarColumn {
    // Not owned. ColumnOf compares this address, so the layout is valid for the very chart it was
    // built from, while that chart lives.
    const Layer* layer;
    int dataSet;  // -1: all the layer's data sets (overlaid or stacked)
};

void XyPaintBar(QPainter& p, const XyFrame& f, QRectF front, const QColor& fill, const QColor& edge, int depth)
{
    // Negative values and swapped axes deliver the corners in reverse. The faces below are built
    // from named corners and need a rectangle of positive size.
    front = front.normalized();
    if (depth > 0) {
        // The cap of 50 pixels keeps the faces inside the 60 pixel margin that PaintXY adds to its
        // clip rectangle.
        const double d = std::min(depth, 50);
        // The depth goes right and up by equal amounts, so the visible extra faces are the top
        // one, painted lighter, and the right one, painted darker.
        const QPointF off(d, -d);
        QPolygonF top, side;
        top << front.topLeft() << front.topLeft() + off << front.topRight() + off << front.topRight();
        side << front.topRight() << front.topRight() + off << front.bottomRight() + off << front.bottomRight();
        p.setPen(Invisible(edge) ? QPen(Qt::NoPen) : QPen(edge, 1));
        p.setBrush(fill.lighter(120));
        p.drawPolygon(top);
        p.setBrush(fill.darker(130));
        p.drawPolygon(side);
    }
    (void)f;
    p.setPen(Invisible(edge) ? QPen(Qt::NoPen) : QPen(edge, 1));
    p.setBrush(fill);
    p.drawRect(front);
}

// Where the bars of a category go: one column per data set of a
// side-by-side layer, one per other bar layer, side by side in a group.
struct XyBarLayout {
    std::vector<XyBarColumn> columns;
    // This and the next two are pixels along the x axis, each no wider than the one before: the
    // group fits the slot, a column is an equal share of the group, and the bar lies centred in
    // its column.
    double group = 0;
    double column = 0;
    double bar = 0;

    // The column of a layer's data set, or -1.
    int ColumnOf(const Layer* l, std::size_t s) const
    {
        // A column with dataSet -1 matches whichever data set of its layer is asked for.
        for (std::size_t j = 0; j < columns.size(); ++j)
            if (columns[j].layer == l && (columns[j].dataSet < 0 || static_cast<std::size_t>(columns[j].dataSet) == s))
                return static_cast<int>(j);
        return -1;
    }
    double Centre(const XyFrame& f, int column, std::size_t category) const
    {
        // Starts at the left end of the group. With a category at 100, a group of 80 and two
        // columns of 40, the centres are 80 and 120. The parameter hides the field of the same
        // name, hence this->column.
        return f.CatPos(static_cast<double>(category)) - group / 2 + (column + 0.5) * this->column;
    }
};

XyBarLayout XyBars(const Chart& c, const XyFrame& f)
{
    XyBarLayout b;
    const Layer* last = nullptr;
    for (const auto& l : c.layers) {
        if (l->kind != LayerKind::Bar || l->dataSets.empty())
            continue;
        // All columns share one group, so one layer must decide the widths: the last bar layer
        // that has data sets.
        last = l.get();
        if (l->combine == 3)
            for (std::size_t i = 0; i < l->dataSets.size(); ++i)
                b.columns.push_back({l.get(), static_cast<int>(i)});
        else
            b.columns.push_back({l.get(), -1});
    }
    if (b.columns.empty())
        return b;
    const double slot = f.Slot();
    // A width given in pixels wins over the gap, which is a share of the slot. A slot of 100 with
    // barGap 0.2 gives a group of 80. The clamp leaves at least a twentieth of the slot to the
    // group.
    b.group = last->barWidth > 0 ? std::min<double>(last->barWidth, slot)
                                 : slot * (1 - std::clamp(last->barGap, 0.0, 0.95));
    b.column = b.group / static_cast<double>(b.columns.size());
    // A lone column has no neighbour to keep away from, so it fills the group. Two columns of 40
    // with subBarGap 0.25 give bars of 30.
    const double gap = b.columns.size() > 1 ? std::clamp(last->subBarGap, 0.0, 0.95) : 0.0;
    b.bar = last->subBarWidth > 0 ? std::min<double>(last->subBarWidth, b.column) : b.column * (1 - gap);
    return b;
}

// Data sets sharing a column are painted in their stored order, so where they overlay each other
// the later one covers the earlier.
void XyPaintBars(QPainter& p, const Chart& c, const XyFrame& f, const XyBarLayout& b)
{
    for (std::size_t j = 0; j < b.columns.size(); ++j) {
        const Layer& l = *b.columns[j].layer;
        const XySpans spans = XyStack(l);
        for (std::size_t s = 0; s < l.dataSets.size(); ++s) {
            // A side-by-side column belongs to one data set; the layer's others have columns of
            // their own.
            if (b.columns[j].dataSet >= 0 && static_cast<std::size_t>(b.columns[j].dataSet) != s)
                continue;
            const DataSet& d = *l.dataSets[s];
            const QColor fill = DataColor(c, d);
            const QColor edge = XyEdge(c, d, fill);
            for (std::size_t i = 0; i < spans[s].size(); ++i) {
                const XySpan& span = spans[s][i];
                if (!XyFinite(span.top))
                    continue;
                const double centre = b.Centre(f, static_cast<int>(j), i);
                // Opposite corners, from base to top. They may come out reversed for negative
                // values, which XyPaintBar puts right.
                const QPointF from = f.Pt(centre - b.bar / 2, f.YPos(span.base));
                const QPointF to = f.Pt(centre + b.bar / 2, f.YPos(span.top));
                XyPaintBar(p, f, QRectF(from, to), fill, edge, l.depth);
            }
        }
    }
}

void XyPaintArea(QPainter& p, const Chart& c, const XyFrame& f, const Layer& l)
{
    const XySpans spans = XyStack(l);
    for (std::size_t s = 0; s < l.dataSets.size(); ++s) {
        const QColor fill = DataColor(c, *l.dataSets[s]);
        // One polygon for each run of finite points.
        std::size_t i = 0;
        while (i < spans[s].size()) {
            while (i < spans[s].size() && !XyFinite(spans[s][i].top))
                ++i;
            QPolygonF tops, bases;
            while (i < spans[s].size() && XyFinite(spans[s][i].top)) {
                const double x = f.CatPos(static_cast<double>(i));
                tops << f.Pt(x, f.YPos(spans[s][i].top));
                // Bases are put in front, so they run backwards while the tops run forwards.
                // Joined as t0 t1 t2 b2 b1 b0, they trace the outline once around; in the same
                // order as the tops the polygon would cross itself.
                bases.prepend(f.Pt(x, f.YPos(spans[s][i].base)));
                ++i;
            }
            // Missing points at the end of the data leave the outer loop one last pass with
            // nothing collected.
            if (tops.isEmpty())
                continue;
            p.setPen(QPen(fill.darker(135), 1));
            p.setBrush(fill);
            p.drawPolygon(tops + bases);
        }
    }
}

// The finite points of a data set as pixels, each run of finite points apart.
std::vector<QPolygonF> XyRuns(const XyFrame& f, const Layer& l, const std::vector<double>& values)
{
    // There is at least one run, and the last one may be empty. A new run opens only after a
    // filled one, so 1, NaN, NaN, 4 gives two runs of one point each.
    std::vector<QPolygonF> runs(1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = f.PointX(l, i);
        if (!XyFinite(values[i]) || !XyFinite(x)) {
            if (!runs.back().isEmpty())
                runs.emplace_back();
            continue;
        }
        runs.back() << f.Pt(x, f.YPos(values[i]));
    }
    return runs;
}

// The lines of a data set go first and its symbols second, so that the symbols lie on top of the
// line.
void XyPaintLines(QPainter& p, const Chart& c, const XyFrame& f, const Layer& l)
{
    for (const auto& d : l.dataSets) {
        const QColor colour = DataColor(c, *d);
        // Qt draws a pen of width 0 as a one-pixel line, so the lower bound keeps very thin lines
        // thin. Round joins avoid spikes at sharp turns.
        p.setPen(QPen(colour, std::max(0.5, KitLineWidth(l.lineWidth)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (const QPolygonF& run : XyRuns(f, l, d->values)) {
            // Two points or fewer have no curve between them and are drawn directly. Splines are
            // built run by run, so a gap is not bridged.
            if (l.kind == LayerKind::Spline && run.size() > 2) {
                std::vector<CurvePoint> through;
                for (const QPointF& q : run)
                    through.push_back({q.x(), q.y()});
                QPolygonF smooth;
                for (const CurvePoint& q : SplinePoints(through, 12))
                    smooth << QPointF(q.x, q.y);
                p.drawPolyline(smooth);
            } else {
                p.drawPolyline(run);
            }
        }
        if (!d->symbol.type)
            continue;
        // A default colour is turned into the palette entry of this data set, which gives KitColor
        // a concrete colour to use for the symbol's fill and edge.
        const Rgba own = d->color == kDefaultColor ? kFirstDataColor + static_cast<Rgba>(d->paletteIndex) : d->color;
        for (const QPolygonF& run : XyRuns(f, l, d->values))
            for (const QPointF& q : run)
                PaintSymbol(p, d->symbol.type, q, d->symbol.size, KitColor(c, d->symbol.fill, own),
                            KitColor(c, d->symbol.edge, own), d->symbol.lineWidth);
    }
}

void XyPaintTrend(QPainter& p, const Chart& c, const XyFrame& f, const Layer& l)
{
    double a = 0, b = 0;
    // The first data set supplies the colour. A failed fit leaves no usable line, so nothing is
    // drawn.
    if (l.dataSets.empty() || !LinearFit(l.xValues, l.fitY, a, b))
        return;
    // The line spans the x range of the points that have both a finite x and a finite y.
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < l.fitY.size(); ++i) {
        const double x = l.xValues.empty() ? static_cast<double>(i) : (i < l.xValues.size() ? l.xValues[i] : NAN);
        if (XyFinite(x) && XyFinite(l.fitY[i])) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    // Must treat x as the loop above does: an index goes to the middle of its category, unless
    // other layers made the axis numeric. A trend with x values makes the axis numeric itself, so
    // XPos has a scale to work with.
    auto px = [&](double x) { return l.xValues.empty() && !f.numericX ? f.CatPos(x) : f.XPos(x); };
    p.setPen(QPen(DataColor(c, *l.dataSets[0]), std::max(0.5, KitLineWidth(l.lineWidth))));
    // Both axes are linear, so the two end points fix the whole line.
    p.drawLine(f.Pt(px(lo), f.YPos(a + b * lo)), f.Pt(px(hi), f.YPos(a + b * hi)));
}

void XyPaintScatter(QPainter& p, const Chart& c, const XyFrame& f, const Layer& l)
{
    for (const auto& d : l.dataSets) {
        const Rgba own = d->color == kDefaultColor ? kFirstDataColor + static_cast<Rgba>(d->paletteIndex) : d->color;
        const QColor fill = KitColor(c, d->symbol.fill, own);
        const QColor edge = KitColor(c, d->symbol.edge, own);
        for (std::size_t i = 0; i < d->values.size(); ++i) {
            const double x = f.PointX(l, i);
            if (!XyFinite(d->values[i]) || !XyFinite(x))
                continue;
            double size = d->symbol.size;
            // With sizes present the points are bubbles, and one whose size is missing, zero or
            // negative is left out.
            if (!l.sizes.empty()) {
                const double s = i < l.sizes.size() ? l.sizes[i] : NAN;
                if (!XyFinite(s) || s <= 0)
                    continue;
                // The index is within xValues here: a scatter layer makes the frame numeric, and
                // PointX has then returned NaN for an index past the end.
                const double xv = l.xValues.empty() ? static_cast<double>(i) : l.xValues[i];
                // Type 1 measures the size in x units, type 2 in y units, and otherwise it is in
                // pixels. On an x scale from 0 to 10 over 400 pixels, a size of 2 spans 80 pixels.
                // The absolute value is needed because pixels may fall as values rise.
                if (l.scaleType == 1)
                    size = std::fabs(f.XPos(xv + s / 2) - f.XPos(xv - s / 2));
                else if (l.scaleType == 2)
                    size = std::fabs(f.YPos(d->values[i] + s / 2) - f.YPos(d->values[i] - s / 2));
                else
                    size = s;
            }
            // Type 0 draws no symbols on a line, but a scatter layer would then show nothing, so
            // it uses type 1.
            PaintSymbol(p, d->symbol.type ? d->symbol.type : 1, f.Pt(x, f.YPos(d->values[i])), size, fill, edge,
                        d->symbol.lineWidth);
        }
    }
}

// --- Labels on the data ---------------------------------------------------------

std::string XyCategoryLabel(const Chart& c, std::size_t i)
{
    // An index past the labels and a label that was not set both give an empty text.
    return i < c.xAxis.labels.size() && c.xAxis.labels[i] ? *c.xAxis.labels[i] : std::string();
}

void XyLabelAt(QPainter& p, const Chart& c, const TextStyle& style, QPointF at, bool swap, const std::string& text)
{
    // Text that is empty or consists of spaces is skipped before any font work.
    if (text.find_first_not_of(" ") == std::string::npos)
        return;
    const QFont font = KitFont(c, style);
    const QSizeF size = TextSize(font, text);
    // Labels go to the right of the point on swapped charts and centred above it otherwise, which
    // is the direction in which positive values grow.
    const QRectF box = swap ? QRectF(at.x() + 3, at.y() - size.height() / 2, size.width() + 1, size.height())
                            : QRectF(at.x() - size.width() / 2, at.y() - size.height() - 2, size.width() + 1,
                                     size.height());
    DrawKitText(p, font, KitColor(c, style.color, kTextColor), box, Qt::AlignCenter, text);
}

void XyPaintLabels(QPainter& p, const Chart& c, const XyFrame& f, const XyBarLayout& bars)
{
    for (const auto& l : c.layers) {
        if (!l->dataLabels && !l->aggregateLabels)
            continue;
        if (l->kind == LayerKind::Trend || l->kind == LayerKind::Spline)
            continue;
        const XySpans spans = XyStack(*l);
        // The signed sum over the data sets, unlike the absolute one in XyStack. It serves both
        // the percentage and the label of a whole stack.
        std::vector<double> total;
        for (const auto& d : l->dataSets) {
            total.resize(std::max(total.size(), d->values.size()), 0);
            for (std::size_t i = 0; i < d->values.size(); ++i)
                if (XyFinite(d->values[i]))
                    total[i] += d->values[i];
        }
        for (std::size_t s = 0; s < l->dataSets.size(); ++s) {
            const DataSet& d = *l->dataSets[s];
            for (std::size_t i = 0; i < d.values.size(); ++i) {
                // A finite value can still lack a top when its stack overflowed.
                if (!XyFinite(d.values[i]) || !XyFinite(spans[s][i].top))
                    continue;
                // XyBars gave a column to each bar layer with data sets, so ColumnOf finds one
                // here. Labels share the bar's centre, not the category's.
                const double x = l->kind == LayerKind::Bar ? bars.Centre(f, bars.ColumnOf(l.get(), s), i)
                                                           : f.PointX(*l, i);
                if (!XyFinite(x))
                    continue;
                // The percentage is a share of the point's total, so 3 beside 1 yields 75. A total
                // of 0 yields 0 in place of a division by zero.
                LabelFields fields{d.values[i], total[i] != 0 ? d.values[i] / total[i] * 100 : 0,
                                   XyCategoryLabel(c, i), d.title.value_or(""), &l->extraFields,
                                   static_cast<int>(i)};
                const QPointF at = f.Pt(x, f.YPos(spans[s][i].top));
                if (l->dataLabels)
                    XyLabelAt(p, c, l->dataLabelStyle, at, f.swap, ExpandLabel(l->dataLabelFormat, fields));
                // A stack has one aggregate label, placed on the top of the last data set. In
                // layers that do not stack, each data set gets its own.
                const bool lastOfStack = s + 1 == l->dataSets.size() || !(l->combine == 1 || l->combine == 4);
                if (l->aggregateLabels && lastOfStack) {
                    const std::string format = l->aggregateLabelFormat.empty() ? "{value}" : l->aggregateLabelFormat;
                    // Replaced only after the data label above was expanded, since that one shows
                    // the single value and this one the sum.
                    if (l->combine == 1 || l->combine == 4)
                        fields.value = total[i];
                    XyLabelAt(p, c, l->aggregateLabelStyle, at, f.swap, ExpandLabel(format, fields));
                }
            }
        }
    }
}

// --- Axes -----------------------------------------------------------------------

struct XyTick {
    // A pixel along the axis line. A tick with empty text still gets its mark.
    double pos;
    std::string text;
};

// Where the labels of an axis go: side 0 below, 1 above, 2 left, 3 right of
// the line. Returns how far from the line they reach.
double XyPaintAxis(QPainter& p, const Chart& c, const Axis& axis, QLineF line, int side,
                   const std::vector<XyTick>& ticks, double angle)
{
    const QColor dark(0, 0, 0);
    const double width = KitLineWidth(axis.width);
    if (width > 0) {
        // The line lies just outside the plot area, on whole pixels.
        const double out = (side == 0 || side == 3 ? 1 : -1) * width / 2;
        const QLineF onPixels = side < 2 ? line.translated(0, out) : line.translated(out, 0);
        p.setPen(QPen(dark, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(onPixels);
    }
    const bool horizontal = side < 2;
    const double base = horizontal ? line.y1() : line.x1();
    // The direction away from the plot area: down and right add pixels, up and left subtract them.
    const double sign = (side == 0 || side == 3) ? 1 : -1;
    const QFont font = KitFont(c, axis.labelStyle);
    const QColor colour = KitColor(c, axis.labelStyle.color, kTextColor);
    const QFontMetricsF m(font);
    // Starts at the length of a tick mark, so a title clears the marks even when no label is
    // drawn.
    double reach = 3;
    // Labels that would overlap are thinned to every k-th.
    double widest = 0;
    // Angles up to 10 degrees are drawn straight, and vertical axes ignore the angle.
    const bool turned = horizontal && std::fabs(angle) > 10;
    if (!turned && horizontal)
        for (const XyTick& t : ticks)
            widest = std::max(widest, TextSize(font, t.text).width());
    // The first two ticks stand for the spacing of all of them. A single tick has no neighbour, so
    // its room is practically unlimited.
    const double room = ticks.size() > 1 ? std::fabs(ticks[1].pos - ticks[0].pos) : 1e9;
    const double need = horizontal ? (turned ? m.height() : widest + 4) : m.height();
    // With labels needing 50 pixels and ticks 20 apart, the quotient 2.5 rounds up to 3, and
    // labels 0, 3 and 6 remain. Ticks on the same pixel would divide by zero, so thinning is off
    // for them.
    const std::size_t every = room > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(need / room))) : 1;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const XyTick& t = ticks[k];
        if (width > 0) {
            p.setPen(QPen(dark, 1));
            if (horizontal)
                p.drawLine(QPointF(t.pos, base), QPointF(t.pos, base + sign * 3));
            else
                p.drawLine(QPointF(base, t.pos), QPointF(base + sign * 3, t.pos));
        }
        // Comes after the mark is drawn, so thinning removes labels but leaves the tick marks.
        if (k % every || t.text.empty())
            continue;
        const QSizeF size = TextSize(font, t.text);
        const double gap = 5;
        if (turned) {
            const double a = std::clamp(angle, -90.0, 90.0);
            p.save();
            // The origin moves to the tick and the text box ends there, so the end of the text
            // stays at the tick while the rest swings away. Qt turns clockwise for positive
            // angles, hence the opposite sign below the line.
            p.translate(t.pos, base + sign * gap);
            p.rotate(side == 0 ? -a : a);
            DrawKitText(p, font, colour, QRectF(-size.width(), -size.height() / 2, size.width(), size.height()),
                        Qt::AlignRight | Qt::AlignVCenter, t.text);
            p.restore();
            const double r = a * M_PI / 180;
            // The height of the turned box, measured from the line. A label 60 wide and 12 high at
            // 30 degrees reaches 5 + 30 + about 5.2 pixels.
            reach = std::max(reach, gap + size.width() * std::fabs(std::sin(r)) + size.height() * std::fabs(std::cos(r)) / 2);
        } else if (horizontal) {
            const double y = side == 0 ? base + gap - 2 : base - gap + 2 - size.height();
            DrawKitText(p, font, colour, QRectF(t.pos - size.width() / 2, y, size.width(), size.height()),
                        Qt::AlignHCenter | Qt::AlignTop, t.text);
            reach = std::max(reach, gap + size.height());
        } else {
            const double x = side == 3 ? base + gap : base - gap - size.width();
            DrawKitText(p, font, colour, QRectF(x, t.pos - size.height() / 2, size.width(), size.height()),
                        (side == 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, t.text);
            reach = std::max(reach, gap + size.width());
        }
    }
    // The title beyond the labels, turned along a vertical axis.
    if (axis.title && axis.title->text && !axis.title->text->empty()) {
        const Box& t = *axis.title;
        const QFont tf = KitFont(c, t.style);
        const QSizeF size = TextSize(tf, *t.text);
        const QColor tc = KitColor(c, t.style.color, kTextColor);
        const double mid = horizontal ? (line.x1() + line.x2()) / 2 : (line.y1() + line.y2()) / 2;
        // Uses the final reach, so the title has to be placed after the label loop.
        const double at = base + sign * (reach + 4);
        if (horizontal) {
            const double y = side == 0 ? at : at - size.height();
            DrawKitText(p, tf, tc, QRectF(mid - size.width() / 2, y, size.width(), size.height()), Qt::AlignCenter,
                        *t.text);
        } else {
            p.save();
            // The title is drawn around its own centre. After the quarter turn its height lies
            // across the axis, so half the height is what moves it clear of the labels.
            p.translate(at + (side == 3 ? size.height() / 2 : -size.height() / 2), mid);
            p.rotate(side == 3 ? 90 : -90);
            DrawKitText(p, tf, tc, QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                        Qt::AlignCenter, *t.text);
            p.restore();
        }
    }
    // The space taken by the title is not included.
    return reach;
}

// The grid asks the same scales for their ticks, so its lines and these labels fall on the same
// values.
std::vector<XyTick> XyValueTicks(const Scale& s, const std::function<double(double)>& pos)
{
    std::vector<XyTick> ticks;
    for (double v : s.Ticks())
        ticks.push_back({pos(v), FormatNumber(v)});
    return ticks;
}

void XyPaintAxes(QPainter& p, const Chart& c, const XyFrame& f)
{
    const QRectF& P = f.P;
    // The x axis: categories or numbers.
    std::vector<XyTick> xTicks;
    if (f.numericX) {
        xTicks = XyValueTicks(f.xs, [&](double v) { return f.XPos(v); });
    } else {
        // The frame allows millions of categories; this bounds the ticks that are built and
        // measured.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(f.n), 100000);
        for (std::size_t i = 0; i < count; ++i)
            xTicks.push_back({f.CatPos(static_cast<double>(i)), XyCategoryLabel(c, i)});
    }
    std::vector<XyTick> yTicks;
    // Labels on the y axis replace its numbers and sit in the middle of equal bands, regardless of
    // the scale. Four labels on a height of 200 lie 25, 75, 125 and 175 pixels above the bottom.
    if (!c.yAxis.labels.empty()) {
        const double n = static_cast<double>(c.yAxis.labels.size());
        for (std::size_t k = 0; k < c.yAxis.labels.size() && k < 100000; ++k) {
            const double frac = (static_cast<double>(k) + 0.5) / n;
            yTicks.push_back({f.swap ? P.left() + frac * P.width() : P.bottom() - frac * P.height(),
                              c.yAxis.labels[k].value_or("")});
        }
    } else {
        yTicks = XyValueTicks(f.ys, [&](double v) { return f.YPos(v); });
    }
    if (!f.swap) {
        const double xy = c.xAxisOnTop ? P.top() : P.bottom();
        const double yx = c.yAxisOnRight ? P.right() : P.left();
        XyPaintAxis(p, c, c.xAxis, QLineF(P.left(), xy, P.right(), xy), c.xAxisOnTop ? 1 : 0, xTicks,
                    c.xAxis.labelStyle.angle);
        XyPaintAxis(p, c, c.yAxis, QLineF(yx, P.top(), yx, P.bottom()), c.yAxisOnRight ? 3 : 2, yTicks, 0);
    } else {
        // Swapped, the x axis is vertical, so its "on top" means the right edge, and the y axis's
        // "on right" means the top edge.
        const double xx = c.xAxisOnTop ? P.right() : P.left();
        const double yy = c.yAxisOnRight ? P.top() : P.bottom();
        XyPaintAxis(p, c, c.xAxis, QLineF(xx, P.top(), xx, P.bottom()), c.xAxisOnTop ? 3 : 2, xTicks, 0);
        XyPaintAxis(p, c, c.yAxis, QLineF(P.left(), yy, P.right(), yy), c.yAxisOnRight ? 1 : 0, yTicks, 0);
    }
}

void XyPaintGrid(QPainter& p, const Chart& c, const XyFrame& f, const PlotArea& area)
{
    const QRectF& P = f.P;
    const QColor h = KitColor(c, area.hGrid, 0xC0C0C0);
    const QColor v = KitColor(c, area.vGrid, 0xC0C0C0);
    // Lines of the y axis's steps ("horizontal" unless the axes are swapped).
    if (!Invisible(h)) {
        p.setPen(QPen(h, 1));
        for (double t : f.ys.Ticks()) {
            // A one-pixel line centred on a half coordinate covers exactly one row or column of
            // pixels; on a whole one it would straddle two.
            const double at = std::round(f.YPos(t)) + 0.5;
            p.drawLine(f.swap ? QLineF(at, P.top(), at, P.bottom()) : QLineF(P.left(), at, P.right(), at));
        }
    }
    if (!Invisible(v)) {
        p.setPen(QPen(v, 1));
        std::vector<double> at;
        // Numeric axes get lines at their ticks and categories through their centres. Beyond 2000
        // categories the lines are dropped altogether.
        if (f.numericX)
            for (double t : f.xs.Ticks())
                at.push_back(f.XPos(t));
        else if (f.n <= 2000)
            for (int i = 0; i < f.n; ++i)
                at.push_back(f.CatPos(i));
        for (double a : at) {
            a = std::round(a) + 0.5;
            p.drawLine(f.swap ? QLineF(P.left(), a, P.right(), a) : QLineF(a, P.top(), a, P.bottom()));
        }
    }
}

}  // namespace

void PaintXY(QPainter& p, const Chart& c)
{
    if (!c.plotArea)
        return;
    const PlotArea& area = *c.plotArea;
    // Negative sizes become 0, which skips the layers and labels below but still draws the axes.
    const QRectF P(area.x, area.y, std::max(0, area.width), std::max(0, area.height));
    const XyFrame f = XyMakeFrame(c, P);
    const XyBarLayout bars = XyBars(c, f);
    const QColor bg = KitColor(c, area.bg, kTransparent);
    if (!Invisible(bg))
        p.fillRect(P, bg);
    XyPaintGrid(p, c, f, area);
    const QColor edge = KitColor(c, area.edge, kTransparent);
    if (!Invisible(edge)) {
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, so the one-pixel border lies wholly inside the plot area.
        p.drawRect(P.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (P.width() > 0 && P.height() > 0) {
        p.save();
        // 3D bars reach above and right of the plot area.
        p.setClipRect(P.adjusted(0, -60, 60, 0));
        // Bars of several layers share their groups, so they are painted together before the other
        // layers, wherever those stand in the list.
        XyPaintBars(p, c, f, bars);
        for (const auto& l : c.layers) {
            switch (l->kind) {
            case LayerKind::Area:
                XyPaintArea(p, c, f, *l);
                break;
            case LayerKind::Line:
            case LayerKind::Spline:
                XyPaintLines(p, c, f, *l);
                break;
            case LayerKind::Trend:
                XyPaintTrend(p, c, f, *l);
                break;
            case LayerKind::Scatter:
                XyPaintScatter(p, c, f, *l);
                break;
            // Bar layers end up here, already painted above.
            default:
                break;
            }
        }
        // Lifts the clip before the labels, which may stick out of the plot area.
        p.restore();
        XyPaintLabels(p, c, f, bars);
    }
    XyPaintAxes(p, c, f);
}

}  // namespace ChartKit

/*
 * Paints a chart into an image and answers the size questions callers ask about its boxes.
 * PaintChart draws the background, then the plot of the chart's kind, then the titles and last the
 * legend, so later parts cover earlier ones. Colours pass through Chart::Resolve and
 * Chart::Palette before they become Qt colours. LayoutLegend and PaintLegend read the same entries
 * and build the same KitLegendMetrics. The C-style functions at the end measure a box afresh on
 * each call and report to the active recorder, if there is one.
 */
#include "platform/chartkit/Paint.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/chartkit/CallLine.h"
#include "platform/chartkit/Fonts.h"

// The parts every chart shares: colours, background, titles, the legend and
// data symbols; the kinds paint their plots in PaintXY.cpp and PaintRound.cpp.

namespace ChartKit {

namespace {

// Our data colours, repeated when a chart has more data sets.
constexpr Rgba kDataPalette[] = {0x4472C4, 0xED7D31, 0x70AD47, 0xFFC000, 0x5B9BD5, 0xA5A5A5, 0x264478, 0x9E480E,
                                 0x43682B, 0x997300, 0x7030A0, 0xC00000, 0x00B0F0, 0xFF66CC, 0x636363, 0x2E8B57};
constexpr std::size_t kDataEntries = sizeof kDataPalette / sizeof kDataPalette[0];
// Entries 0 to 7: background, two text colours, then greys for lines.
constexpr Rgba kFixedPalette[] = {0xFFFFFF, 0x000000, 0x000000, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x000000};

QColor KitQColor(Rgba v)
{
    // The top byte counts transparency, not opacity: 0x80FF0000 becomes red with an alpha of 127.
    const int alpha = 255 - static_cast<int>(v >> 24);
    return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF),
                  alpha);
}

}  // namespace

Rgba Chart::Palette(std::size_t index) const
{
    // A chart's own entry is used only when it is a plain colour. One left at the default, or
    // holding a palette reference, is passed over, so Palette never returns a reference and
    // Resolve needs a single lookup.
    if (index < palette.size() && palette[index] != kDefaultColor && palette[index] < kBackgroundColor)
        return palette[index];
    if (index < 8)
        return kFixedPalette[index];
    // Data entries repeat after those the chart set and ours, whichever are more.
    const std::size_t count = std::max(kDataEntries, palette.size() > 8 ? palette.size() - 8 : 0);
    // Indexes from 8 up wrap within the data entries. Without a chart palette the count is 16, so
    // index 24 comes back to 8, the first data colour. With a chart palette of 30 entries the
    // count is 22, and index 30 is the first to wrap.
    const std::size_t wrapped = 8 + (index - 8) % count;
    if (wrapped < palette.size() && palette[wrapped] != kDefaultColor && palette[wrapped] < kBackgroundColor)
        return palette[wrapped];
    // The chart may have more data entries than we do, so ours wrap once more: with 22 of them, a
    // default left at entry 25 takes our second colour, as 17 % 16 is 1.
    return kDataPalette[(wrapped - 8) % kDataEntries];
}

Rgba Chart::Resolve(Rgba colour, Rgba fallback) const
{
    // The fallback is put in before the reference test, since it may be a palette reference
    // itself. If it is the default colour too, nothing is left to draw with and the result is
    // transparent.
    if (colour == kDefaultColor)
        colour = fallback;
    if (colour >= kBackgroundColor && colour != kDefaultColor)
        return Palette(colour - kBackgroundColor);
    return colour == kDefaultColor ? kTransparent : colour;
}

QColor KitColor(const Chart& c, Rgba colour, Rgba fallback) { return KitQColor(c.Resolve(colour, fallback)); }

QColor DataColor(const Chart& c, const DataSet& d)
{
    return KitColor(c, d.color, kFirstDataColor + static_cast<Rgba>(d.paletteIndex));
}

double KitLineWidth(int width) { return std::clamp(width, 0, 20); }

// --- Legend ---------------------------------------------------------------------

std::vector<LegendEntry> LegendEntries(const Chart& c)
{
    std::vector<LegendEntry> entries;
    if (c.kind == ChartKind::Pie) {
        // The shorter of the two lists ends the loop. A slice without a label is left out, but i
        // still counts it, so each entry keeps the colour of its own slice.
        for (std::size_t i = 0; i < c.pie.labels.size() && i < c.pie.values.size(); ++i)
            if (c.pie.labels[i] && !c.pie.labels[i]->empty())
                entries.push_back({*c.pie.labels[i], KitColor(c, kFirstDataColor + static_cast<Rgba>(i), 0),
                                   LayerKind::Bar, {}});
        return entries;
    }
    for (const auto& layer : c.layers)
        for (const auto& d : layer->dataSets)
            if (d->title && !d->title->empty())
                entries.push_back({*d->title, DataColor(c, *d), layer->kind, d->symbol});
    return entries;
}

namespace {
constexpr double kLegendPad = 4;

// The key's side follows the font: 11 pixels give 8.8, rounded to 9, and it is never below 6.
double KitKeySize(const QFont& f) { return std::max(6.0, std::round(f.pixelSize() * 0.8)); }

std::string KitElided(const QFont& font, const std::string& text, double width)
{
    // The "no limit" width of 1e9 from KitLegendMetrics leaves here with the text unchanged.
    if (width <= 0 || width >= 1e6)
        return text;
    const QFontMetricsF m(font);
    return m.elidedText(QString::fromStdString(text), Qt::ElideRight, width).toStdString();
}
// The sizes a legend's layout and painting share.
struct KitLegendMetrics {
    // The order of these members matters, as they are initialised in it: metrics and key are made
    // from font, row from metrics and key, and textMax from key. Moving font down would make the
    // others read it before it exists.
    QFont font;
    QFontMetricsF metrics;
    double key;
    double row;
    double textMax;  // the widest text; no limit without a maximum width

    // With a maximum width of 200 and a key of 9, the text may take 200 - 9 - 12 = 179 pixels. In
    // a very narrow legend it still gets 10.
    KitLegendMetrics(const Chart& c, const Box& legend)
        : font(KitFont(c, legend.style)), metrics(font), key(KitKeySize(font)),
          row(std::max(metrics.height(), key) + 2),
          textMax(legend.maxWidth > 0 ? std::max(10.0, legend.maxWidth - key - 3 * kLegendPad) : 1e9)
    {
    }
};
}  // namespace

void LayoutLegend(const Chart& c, Box& legend)
{
    const std::vector<LegendEntry> entries = LegendEntries(c);
    // Cleared first, so a legend without entries reports a size of 0 by 0. Only the size is
    // written here; the position stays as the caller set it.
    legend.width = legend.height = 0;
    if (entries.empty())
        return;
    const KitLegendMetrics lm(c, legend);
    const QFontMetricsF& m = lm.metrics;
    const double key = lm.key, row = lm.row, textMax = lm.textMax;
    double widest = 0, lineWidth = 0, total = kLegendPad;
    int lines = 1;
    for (const LegendEntry& e : entries) {
        const double w = std::min(m.horizontalAdvance(QString::fromStdString(e.text)), textMax);
        widest = std::max(widest, w);
        // One entry takes its key, a gap, the text and a double gap to the next: 9 + 4 + 40 + 8 =
        // 61 for a text 40 wide.
        const double item = key + kLegendPad + w + 2 * kLegendPad;
        if (!legend.vertical) {
            // The test for lineWidth above 0 keeps an entry wider than the whole legend from
            // leaving an empty line before it.
            if (legend.maxWidth > 0 && lineWidth > 0 && lineWidth + item > legend.maxWidth) {
                ++lines;
                lineWidth = 0;
            }
            lineWidth += item;
            total = std::max(total, lineWidth + kLegendPad);
        }
    }
    if (legend.vertical) {
        // A column is as wide as its widest text with the key, the gap and the padding on both
        // sides, rounded up to whole pixels.
        legend.width = static_cast<int>(std::ceil(2 * kLegendPad + key + kLegendPad + widest));
        legend.height = static_cast<int>(std::ceil(2 * kLegendPad + row * static_cast<double>(entries.size())));
    } else {
        legend.width = static_cast<int>(std::ceil(total));
        legend.height = static_cast<int>(std::ceil(2 * kLegendPad + row * lines));
    }
}

void PaintLegend(QPainter& p, const Chart& c, const Box& legend)
{
    const std::vector<LegendEntry> entries = LegendEntries(c);
    if (entries.empty())
        return;
    const KitLegendMetrics lm(c, legend);
    const QFont& font = lm.font;
    const QFontMetricsF& m = lm.metrics;
    const double key = lm.key, row = lm.row, textMax = lm.textMax;
    const QColor textColour = KitColor(c, static_cast<Rgba>(legend.style.color), kTextColor);
    double x = legend.x + kLegendPad, y = legend.y + kLegendPad;
    for (const LegendEntry& e : entries) {
        const std::string text = KitElided(font, e.text, textMax);
        const double w = m.horizontalAdvance(QString::fromStdString(text));
        // Being past the left padding means the line already holds an entry; the first on a line
        // is drawn there however wide it is.
        if (!legend.vertical && legend.maxWidth > 0 && x > legend.x + kLegendPad &&
            x + key + 3 * kLegendPad + w > legend.x + legend.maxWidth) {
            x = legend.x + kLegendPad;
            y += row;
        }
        const QRectF keyBox(x, y + (row - key) / 2, key, key);
        const QPointF centre = keyBox.center();
        // A line layer's key is a short stroke, with the data symbol on top when it has one. The
        // symbol is held to the key's size so that large ones don't run into the next row.
        if (e.kind == LayerKind::Line || e.kind == LayerKind::Spline || e.kind == LayerKind::Trend) {
            p.setPen(QPen(e.colour, 2));
            p.drawLine(QPointF(keyBox.left(), centre.y()), QPointF(keyBox.right(), centre.y()));
            if (e.symbol.type)
                PaintSymbol(p, e.symbol.type, centre, std::min<double>(key, e.symbol.size), e.colour, e.colour, 1);
        } else if (e.kind == LayerKind::Scatter) {
            // Type 0 would draw nothing and leave the scatter entry without a key, so type 1, the
            // square, stands in.
            PaintSymbol(p, e.symbol.type ? e.symbol.type : 1, centre, key, e.colour, e.colour.darker(130), 1);
        } else {
            p.setPen(QPen(e.colour.darker(140), 1));
            p.setBrush(e.colour);
            // A pen is centred on the outline, so moving it in by half a pixel keeps a 1-pixel
            // line wholly inside the box and on whole pixels.
            p.drawRect(keyBox.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        DrawKitText(p, font, textColour, QRectF(x + key + kLegendPad, y, w + 1, row), Qt::AlignLeft | Qt::AlignVCenter,
                    text);
        if (legend.vertical)
            y += row;
        else
            x += key + kLegendPad + w + 2 * kLegendPad;
    }
}

// --- Symbols --------------------------------------------------------------------

void PaintSymbol(QPainter& p, int type, QPointF at, double size, const QColor& fill, const QColor& edge,
                 int lineWidth)
{
    // Written as a negated test so that a size that is not a number is turned away as well.
    if (type == 0 || !(size > 0))
        return;
    size = std::min(size, 2000.0);
    const double r = size / 2;
    // A width of 0 does not hide an edge, because Qt draws such a pen one pixel wide. An invisible
    // edge therefore needs NoPen.
    p.setPen(Invisible(edge) ? QPen(Qt::NoPen) : QPen(edge, KitLineWidth(lineWidth)));
    p.setBrush(Invisible(fill) ? QBrush(Qt::NoBrush) : QBrush(fill));
    QPolygonF shape;
    // The shapes fit a square of the given size around the point, and y grows downwards. Type 2 is
    // a diamond; 3, 4, 5 and 6 are triangles pointing up, right, left and down; 7 is a circle and
    // 8 a cross. Any other type but 0 is a square. The polygon cases break to the shared
    // drawPolygon, while the others draw for themselves and return.
    switch (type) {
    case 2:
        shape << QPointF(at.x(), at.y() - r) << QPointF(at.x() + r, at.y()) << QPointF(at.x(), at.y() + r)
              << QPointF(at.x() - r, at.y());
        break;
    case 3:
        shape << QPointF(at.x(), at.y() - r) << QPointF(at.x() + r, at.y() + r) << QPointF(at.x() - r, at.y() + r);
        break;
    case 4:
        shape << QPointF(at.x() + r, at.y()) << QPointF(at.x() - r, at.y() - r) << QPointF(at.x() - r, at.y() + r);
        break;
    case 5:
        shape << QPointF(at.x() - r, at.y()) << QPointF(at.x() + r, at.y() - r) << QPointF(at.x() + r, at.y() + r);
        break;
    case 6:
        shape << QPointF(at.x(), at.y() + r) << QPointF(at.x() + r, at.y() - r) << QPointF(at.x() - r, at.y() - r);
        break;
    case 7:
        p.drawEllipse(at, r, r);
        return;
    case 8: {
        // Half the thickness of an arm: a size of 12 gives 2, so the arms are 4 wide. Tiny crosses
        // keep arms 2 wide.
        const double t = std::max(1.0, size / 6);
        QPainterPath cross;
        cross.addRect(at.x() - r, at.y() - t, size, 2 * t);
        cross.addRect(at.x() - t, at.y() - r, 2 * t, size);
        // Merging the two bars into one outline keeps the edge pen from drawing lines across the
        // middle.
        p.drawPath(cross.simplified());
        return;
    }
    default:
        p.drawRect(QRectF(at.x() - r, at.y() - r, size, size));
        return;
    }
    p.drawPolygon(shape);
}

// --- The picture ----------------------------------------------------------------

namespace {

void KitPaintBackground(QPainter& p, const Chart& c)
{
    const QRectF all(0, 0, c.width, c.height);
    const QColor bg = KitColor(c, c.bg, kBackgroundColor);
    if (!Invisible(bg))
        p.fillRect(all, bg);
    // The raised look is a light strip along the top and left and a dark one along the bottom and
    // right, at most 20 pixels thick. The strips are partly transparent, so the background must be
    // filled before them.
    if (c.raised > 0) {
        const double r = std::min(c.raised, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(QRectF(0, 0, c.width, r));
        p.drawRect(QRectF(0, 0, r, c.height));
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRect(QRectF(0, c.height - r, c.width, r));
        p.drawRect(QRectF(c.width - r, 0, r, c.height));
    }
    const QColor edge = KitColor(c, c.edge, kTransparent);
    if (!Invisible(edge)) {
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void KitPaintTitles(QPainter& p, const Chart& c)
{
    // The edges of the space not yet taken by titles. Each title takes a band and moves its edge
    // inwards, so titles on the same side stack in list order: with a height of 300 and bands of
    // 20, the first bottom title covers 280 to 300 and the second 260 to 280.
    double top = 0, bottom = c.height;
    for (const Box* t : c.titles) {
        if (!t->text)
            continue;
        const QFont font = KitFont(c, t->style);
        const QSizeF size = TextSize(font, *t->text);
        const double h = size.height() + 6;
        // Alignments 1 to 3 go to the bottom; the rest go to the top, as there is no band in the
        // middle.
        const bool atBottom = t->alignment >= 1 && t->alignment <= 3;
        const QRectF band(0, atBottom ? bottom - h : top, c.width, h);
        (atBottom ? bottom : top) += atBottom ? -h : h;
        const QColor bg = KitColor(c, t->bg, kTransparent);
        const QColor edge = KitColor(c, t->edge, kTransparent);
        if (!Invisible(bg))
            p.fillRect(band, bg);
        if (!Invisible(edge)) {
            p.setPen(QPen(edge, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // Alignment 7 gives 0, 8 gives 1 and 9 gives 2. Alignment 0 gives -1, which the next line
        // also treats as centred.
        const int column = (t->alignment - 1) % 3;  // 0 left, 1 centre, 2 right
        const int h_flag = column == 0 ? Qt::AlignLeft : column == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        DrawKitText(p, font, KitColor(c, t->style.color, kTextColor), band.adjusted(4, 0, -4, 0),
                    h_flag | Qt::AlignVCenter, *t->text);
    }
}

}  // namespace

QImage PaintChart(const Chart& c)
{
    // Checked before the image is made, so callers see a null image for a size that can't be
    // drawn.
    if (!Drawable(c))
        return {};
    ResolveFace(nullptr);  // makes sure the application object exists
    QImage image(c.width, c.height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // A picture is a sheet of white paper: where the chart's background is
    // transparent, every format shows the same white.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    KitPaintBackground(p, c);
    switch (c.kind) {
    case ChartKind::XY:
        PaintXY(p, c);
        break;
    case ChartKind::Pie:
        PaintPie(p, c);
        break;
    case ChartKind::Polar:
        PaintPolar(p, c);
        break;
    }
    KitPaintTitles(p, c);
    if (c.legend) {
        // Although the chart is const, its legend is reached through a pointer, so painting also
        // updates the width and height stored in that box.
        LayoutLegend(c, *c.legend);
        PaintLegend(p, c, *c.legend);
    }
    p.end();
    return image;
}

}  // namespace ChartKit

using namespace ChartKit;

Box* CBaseChart_layoutLegend(Chart* c)
{
    // Recorded before the null check, so a call with no chart or no legend shows up too, with an
    // empty result.
    if (ActiveRecorder())
        CallLine("CBaseChart_layoutLegend").H(c).Send(c && c->legend ? "legend" : "");
    if (!c || !c->legend)
        return nullptr;
    LayoutLegend(*c, *c->legend);
    // The caller gets the chart's own box, not a copy, with the size just laid out.
    return c->legend;
}

namespace {
void KitMeasure(Box* b)
{
    // A legend is laid out again on each call, because its size depends on the data sets the chart
    // has by then. The box must have its chart set, as both branches read it.
    if (b->kind == BoxKind::Legend) {
        LayoutLegend(*b->chart, *b);
    } else if (b->text) {
        const QSizeF size = TextSize(KitFont(*b->chart, b->style), *b->text);
        // The added 8 and 6 match the 4 pixels KitPaintTitles leaves on each side of a title and
        // the 6 it adds to the height. A text of 50.2 by 14 measures 59 by 20. A box without text
        // keeps the size it had.
        b->width = static_cast<int>(std::ceil(size.width())) + 8;
        b->height = static_cast<int>(std::ceil(size.height())) + 6;
    }
}
}  // namespace

namespace {
// The recorder sees the size given back, so tests can follow what the
// caller does with it.
int KitBoxSize(const char* call, Box* b, bool width)
{
    // Both dimensions are refreshed whichever one is asked for; a null box is not measured and
    // reports 0.
    if (b)
        KitMeasure(b);
    const int size = !b ? 0 : width ? b->width : b->height;
    if (ActiveRecorder())
        CallLine(call).H(b).Send(std::to_string(size));
    return size;
}
}  // namespace

int CBox_getWidth(Box* b) { return KitBoxSize("CBox_getWidth", b, true); }

int CBox_getHeight(Box* b) { return KitBoxSize("CBox_getHeight", b, false); }

/*
 * Paints the plots of pie and polar charts, turning values into angles and distances around a
 * centre with RoundAt. PaintPie first works out its sectors, then draws the depth, the top faces
 * and the labels from that one list. PaintPolar finds the number of spokes and the scale first,
 * since its grid, polygons and labels are all placed by them. Both draw text last, so that it
 * stays readable over the fills.
 */
#include "platform/chartkit/Paint.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "platform/chartkit/Scale.h"

// Round charts: pies (sectors of the first data, labels around the pie or in
// two columns, join lines, an exploded group, a raised look for 3D) and polar
// charts (spokes, rings at round steps, one filled polygon per area layer).
// Angles run clockwise from twelve o'clock unless a pie says otherwise.

namespace ChartKit {

namespace {

bool RoundFinite(double v) { return std::isfinite(v); }

// The point at the angle (degrees clockwise from twelve o'clock) and radius.
QPointF RoundAt(QPointF centre, double degrees, double radius)
{
    const double r = degrees * M_PI / 180;
    // Screen y grows downwards, so the cosine is subtracted to put 0 degrees at the top. At 90
    // degrees the point is straight to the right of the centre.
    return {centre.x() + radius * std::sin(r), centre.y() - radius * std::cos(r)};
}

}  // namespace

void PaintPie(QPainter& p, const Chart& c)
{
    const PieParts& pie = c.pie;
    double total = 0;
    for (double v : pie.values)
        if (RoundFinite(v) && v > 0)
            total += v;
    // Catches a pie with nothing to show, and also finite values whose sum overflows to infinity;
    // the shares below divide by this total.
    if (!(total > 0) || !RoundFinite(total))
        return;
    // Only a negative cx means "not set", so a centre at 0 is taken as given.
    const QPointF centre = pie.cx >= 0 ? QPointF(pie.cx, pie.cy) : QPointF(c.width / 2.0, c.height / 2.0);
    // Without a radius of its own the pie takes a third of the shorter side: 100 in a chart of 600
    // by 300.
    const double radius = pie.radius > 0 ? std::min(pie.radius, 20000) : std::min(c.width, c.height) / 3.0;
    // A negative depth is worked out from the radius, so 100 gives 12; a flat pie has 0 and skips
    // the depth loop.
    const int depth = pie.threeD ? (pie.depth < 0 ? std::max(1, static_cast<int>(radius / 8)) : pie.depth) : 0;
    const QColor line = KitColor(c, pie.lineColor, kTextColor);
    const QFont font = KitFont(c, pie.labelStyle);
    const QColor textColour = KitColor(c, pie.labelStyle.color, kTextColor);
    const QColor join = KitColor(c, pie.joinColor, kTextColor);

    struct Sector {
        std::size_t index;
        double from;  // degrees clockwise from twelve o'clock
        double span;
        QPointF centre;
    };
    std::vector<Sector> sectors;
    double angle = pie.startAngle;
    for (std::size_t i = 0; i < pie.values.size(); ++i) {
        const double v = pie.values[i];
        // A skipped value takes no angle, but the sectors after it keep their own index and with
        // it their colour and label.
        if (!RoundFinite(v) || v <= 0)
            continue;
        const double span = v / total * 360;
        // Whichever way the pie runs, from is the edge where the sector starts clockwise, so the
        // span stays positive and the middle is from + span / 2. With values 1 and 3 starting at
        // 0, a clockwise pie has sectors from 0 and 90; the other way they start at -90 and -360.
        const double from = pie.clockwise ? angle : angle - span;
        const bool exploded = static_cast<int>(i) >= pie.explodeFirst && static_cast<int>(i) <= pie.explodeLast;
        // An exploded sector moves out along its own middle, and its label and join line follow
        // because they use the sector's centre.
        const QPointF at = exploded ? RoundAt(centre, from + span / 2, pie.explodeDistance) : centre;
        sectors.push_back({i, from, span, at});
        angle = pie.clockwise ? angle + span : angle - span;
    }
    // Builds one sector, moved down by dy. Qt's zero is a quarter turn away and its angles run the
    // other way, hence 90 minus the start and a negative sweep: from 0 with a span of 90 runs from
    // Qt's 90 to 0, from twelve to three o'clock.
    auto path = [&](const Sector& s, double dy) {
        QPainterPath sector;
        const QPointF o = s.centre + QPointF(0, dy);
        const QRectF box(o.x() - radius, o.y() - radius, 2 * radius, 2 * radius);
        sector.moveTo(o);
        // Qt measures counter-clockwise from three o'clock.
        sector.arcTo(box, 90 - s.from, -s.span);
        sector.closeSubpath();
        return sector;
    };
    // The deepest layer is drawn first and each next one a pixel higher, so the stack looks solid
    // and the top faces drawn afterwards cover it.
    for (int d = depth; d > 0; --d)
        for (const Sector& s : sectors) {
            const QColor fill = KitColor(c, kFirstDataColor + static_cast<Rgba>(s.index), 0).darker(140);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPath(path(s, d));
        }
    for (const Sector& s : sectors) {
        p.setPen(Invisible(line) ? QPen(Qt::NoPen) : QPen(line, 1));
        p.setBrush(KitColor(c, kFirstDataColor + static_cast<Rgba>(s.index), 0));
        p.drawPath(path(s, 0));
    }
    // Labels, outside the edge by the label position (inside when negative).
    for (const Sector& s : sectors) {
        const double mid = s.from + s.span / 2;
        LabelFields fields;
        fields.value = pie.values[s.index];
        fields.percent = pie.values[s.index] / total * 100;
        fields.label = s.index < pie.labels.size() && pie.labels[s.index] ? *pie.labels[s.index] : std::string();
        fields.index = static_cast<int>(s.index);
        const std::string text = ExpandLabel(pie.labelFormat, fields);
        if (text.empty())
            continue;
        const QSizeF size = TextSize(font, text);
        const double distance = radius + pie.labelPos;
        QPointF anchor = RoundAt(s.centre, mid, distance);
        const bool right = std::sin(mid * M_PI / 180) >= 0;
        // In this layout the labels on each side share one x, which makes two columns; the y still
        // comes from the sector's middle.
        if (pie.layout == 1) {
            anchor.setX(right ? centre.x() + radius + std::max(pie.labelPos, 0) : centre.x() - radius - std::max(pie.labelPos, 0));
        }
        // Only a label outside the edge gets a join line, and it runs from the edge to the anchor.
        if (pie.labelPos > 0 && !Invisible(join) && pie.joinWidth > 0) {
            p.setPen(QPen(join, KitLineWidth(pie.joinWidth)));
            p.drawLine(RoundAt(s.centre, mid, radius), anchor);
        }
        QRectF box(anchor.x(), anchor.y() - size.height() / 2, size.width() + 1, size.height());
        // A label inside the pie is centred on its anchor. Outside, the text on the left ends at
        // the anchor and on the right starts there, so it grows away from the pie.
        if (pie.labelPos < 0)
            box.moveCenter(anchor);
        else if (!right)
            box.moveRight(anchor.x());
        else
            box.moveLeft(anchor.x());
        DrawKitText(p, font, textColour, box, Qt::AlignCenter, text);
    }
}

void PaintPolar(QPainter& p, const Chart& c)
{
    const PolarParts& polar = c.polar;
    const QPointF centre = polar.cx >= 0 ? QPointF(polar.cx, polar.cy) : QPointF(c.width / 2.0, c.height / 2.0);
    const double radius = polar.radius > 0 ? std::min(polar.radius, 20000) : std::min(c.width, c.height) / 3.0;
    // There are as many spokes as the axis has labels or the longest data set has values,
    // whichever is more.
    std::size_t spokes = c.angularAxis.labels.size();
    double top = -INFINITY;
    for (const auto& l : c.layers)
        for (const auto& d : l->dataSets) {
            spokes = std::max(spokes, d->values.size());
            for (double v : d->values)
                if (RoundFinite(v))
                    top = std::max(top, v);
        }
    spokes = std::min<std::size_t>(spokes, 100000);
    if (spokes == 0)
        return;
    // The scale starts from 0. If no value is finite, top is still minus infinity and 1 is used,
    // so the grid can be drawn without data.
    const Scale scale = RoundScale(0, RoundFinite(top) ? top : 1, true);
    const double span = scale.hi - scale.lo;
    auto at = [&](std::size_t k, double v) {
        // A value below the scale sits at the centre, and one above it reaches at most one and a
        // half times the radius.
        return RoundAt(centre, 360.0 * static_cast<double>(k) / static_cast<double>(spokes),
                       std::clamp((v - scale.lo) / span, 0.0, 1.5) * radius);
    };
    const QColor bg = KitColor(c, polar.bg, kTransparent);
    if (!Invisible(bg)) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawEllipse(centre, radius, radius);
    }
    // Rings at the steps and the spokes, in grey.
    const QColor grid(0xC0, 0xC0, 0xC0);
    p.setPen(QPen(grid, 1));
    p.setBrush(Qt::NoBrush);
    for (double t : scale.Ticks()) {
        if (t <= scale.lo)
            continue;
        QPolygonF ring;
        // A ring has its corners on the spokes. With fewer than three there is no polygon to draw,
        // so a circle is used.
        for (std::size_t k = 0; k < spokes && spokes >= 3; ++k)
            ring << at(k, t);
        if (spokes >= 3)
            p.drawPolygon(ring);
        else
            p.drawEllipse(centre, (t - scale.lo) / span * radius, (t - scale.lo) / span * radius);
    }
    // Beyond 2000 spokes the lines are left out, but the rings and the data are still drawn.
    if (spokes <= 2000)
        for (std::size_t k = 0; k < spokes; ++k)
            p.drawLine(centre, at(k, scale.hi));
    const QColor edge = KitColor(c, polar.edge, kTransparent);
    if (!Invisible(edge) && polar.edgeWidth > 0) {
        p.setPen(QPen(edge, KitLineWidth(polar.edgeWidth)));
        p.drawEllipse(centre, radius, radius);
    }
    for (const auto& l : c.layers)
        for (const auto& d : l->dataSets) {
            QPolygonF shape;
            for (std::size_t k = 0; k < d->values.size() && k < spokes; ++k)
                if (RoundFinite(d->values[k]))
                    shape << at(k, d->values[k]);
            if (shape.isEmpty())
                continue;
            QColor fill = DataColor(c, *d);
            QColor outline = fill;
            // The outline is made opaque so that an area with a see-through fill keeps a clear
            // edge.
            outline.setAlpha(255);
            p.setPen(QPen(outline, 2));
            p.setBrush(fill);
            p.drawPolygon(shape);
        }
    // Values of the rings along the first spoke, the spoke labels outside.
    const QFont small = KitFont(c, TextStyle{std::nullopt, 8, kTextColor, 0});
    const QColor textColour = KitColor(c, kTextColor, kTextColor);
    for (double t : scale.Ticks()) {
        const std::string text = FormatNumber(t);
        // Spoke 0 points straight up, so the ring values form a column just right of it.
        const QPointF q = at(0, t);
        const QSizeF size = TextSize(small, text);
        DrawKitText(p, small, textColour, QRectF(q.x() + 2, q.y() - size.height() / 2, size.width() + 1, size.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const QFont font = KitFont(c, c.angularAxis.labelStyle);
    const QColor labelColour = KitColor(c, c.angularAxis.labelStyle.color, kTextColor);
    for (std::size_t k = 0; k < spokes && k < c.angularAxis.labels.size(); ++k) {
        if (!c.angularAxis.labels[k])
            continue;
        const std::string& text = *c.angularAxis.labels[k];
        const double degrees = 360.0 * static_cast<double>(k) / static_cast<double>(spokes);
        const QSizeF size = TextSize(font, text);
        const QPointF q = RoundAt(centre, degrees, radius + 6);
        // Sine and cosine say how far the text lies to the side and upwards. At 90 degrees it
        // moves right by half its width and starts 6 pixels outside the circle; at 180 it moves
        // down by half its height.
        const double s = std::sin(degrees * M_PI / 180), co = std::cos(degrees * M_PI / 180);
        // Centred on the spoke's end, pushed outward by half the text's size.
        const QPointF mid(q.x() + s * size.width() / 2, q.y() - co * size.height() / 2);
        DrawKitText(p, font, labelColour,
                    QRectF(mid.x() - size.width() / 2, mid.y() - size.height() / 2, size.width() + 1, size.height()),
                    Qt::AlignCenter, text);
    }
}

}  // namespace ChartKit

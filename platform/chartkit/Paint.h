#pragma once

// Inside the kit: the QPainter back end (Qt types; include from the kit's
// sources only).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <string>
#include <vector>

#include "platform/chartkit/Scene.h"

namespace ChartKit {

// Colours: the top byte is transparency (alpha = 255 minus it); palette
// references from 0xffff0000 and -1 (the fallback) are resolved first.
QColor KitColor(const Chart& c, Rgba colour, Rgba fallback);
inline bool Invisible(const QColor& q) { return q.alpha() == 0; }
// The colour of a data set (its own, else its palette entry).
QColor DataColor(const Chart& c, const DataSet& d);

// The font of a style: its face (the chart's default when null) resolved,
// its size in pixels.
QFont KitFont(const Chart& c, const TextStyle& style);

// A text's size when drawn (line feeds break lines).
QSizeF TextSize(const QFont& font, const std::string& text);
// Draws text in the box with Qt alignment flags.
void DrawKitText(QPainter& p, const QFont& font, const QColor& colour, const QRectF& box, int flags,
                 const std::string& text);

// Legends: the entries and the box's size.
struct LegendEntry {
    std::string text;
    QColor colour;
    LayerKind kind = LayerKind::Bar;
    Symbol symbol;
};
std::vector<LegendEntry> LegendEntries(const Chart& c);
void LayoutLegend(const Chart& c, Box& legend);
void PaintLegend(QPainter& p, const Chart& c, const Box& legend);

// A data symbol centred at the point (type 0 draws nothing).
void PaintSymbol(QPainter& p, int type, QPointF at, double size, const QColor& fill, const QColor& edge,
                 int lineWidth);
// Line widths below 0 are drawn as 0, above 20 as 20.
double KitLineWidth(int width);

// The whole picture, ARGB32; a null image when the size is not drawable.
QImage PaintChart(const Chart& c);
void PaintXY(QPainter& p, const Chart& c);
void PaintPie(QPainter& p, const Chart& c);
void PaintPolar(QPainter& p, const Chart& c);

}  // namespace ChartKit

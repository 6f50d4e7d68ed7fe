// Our own pictures for the toolbar commands that no icon theme names, drawn
// at 24 × 24 in dark ink on transparency, so that the greyed form of a
// disabled button still shows its shape.
#include "client/tableviews/CommandIcons.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

constexpr int kGlyphSize = 24;

const QColor kGlyphInk(40, 52, 70);

// Border buttons: which edges of the cell they show (left, right, top,
// bottom), as the border commands set them; 33920 shows all, inner lines
// too.
struct GlyphBorders {
    bool left, right, top, bottom;
};

void DrawBorderGlyph(QPainter& painter, unsigned id)
{
    static constexpr std::array<GlyphBorders, 9> kBorders = {{{true, false, false, false},
                                                              {false, true, false, false},
                                                              {false, false, true, false},
                                                              {false, false, false, true},
                                                              {false, true, true, true},
                                                              {true, false, true, true},
                                                              {true, true, false, true},
                                                              {true, true, true, false},
                                                              {false, false, false, false}}};
    const QRectF cell(3.5, 3.5, 17, 17);
    // The grid the buttons draw on, dotted as hidden lines are.
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    painter.drawRect(cell);
    painter.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
    painter.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
    painter.setPen(QPen(kGlyphInk, 2.5, Qt::SolidLine, Qt::FlatCap));
    if (id == 33920) {
        painter.drawRect(cell);
        painter.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
        painter.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        return;
    }
    const GlyphBorders& b = kBorders[id - 33911];
    if (b.left)
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    if (b.right)
        painter.drawLine(cell.topRight(), cell.bottomRight());
    if (b.top)
        painter.drawLine(cell.topLeft(), cell.topRight());
    if (b.bottom)
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
}

// 排序: bars growing downwards beside an arrow.
void DrawSortGlyph(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    for (int i = 0; i < 4; ++i)
        painter.drawRect(QRectF(3, 4 + i * 4.5, 5 + i * 3, 2.5));
    painter.setPen(QPen(QColor(30, 110, 200), 2));
    painter.drawLine(QPointF(19, 3), QPointF(19, 19));
    painter.setBrush(QColor(30, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(15, 16), QPointF(23, 16), QPointF(19, 22)}));
}

// 作图: a bar chart on its axes.
void DrawChartGlyph(QPainter& painter)
{
    painter.setPen(QPen(kGlyphInk, 1.5));
    painter.drawLine(QPointF(3, 3), QPointF(3, 21));
    painter.drawLine(QPointF(3, 21), QPointF(22, 21));
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(204, 60, 50), QColor(60, 150, 70), QColor(40, 100, 190)};
    const double heights[] = {8, 15, 11};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colours[i]);
        painter.drawRect(QRectF(6 + i * 5.5, 20 - heights[i], 4, heights[i]));
    }
}

// 向导: a wand with a star at its tip.
void DrawWizardGlyph(QPainter& painter)
{
    painter.setPen(QPen(kGlyphInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4, 20), QPointF(14, 10));
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 6 : 2.5;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(17 + radius * std::cos(angle), 7 + radius * std::sin(angle));
    }
    painter.setPen(QPen(QColor(150, 110, 0), 1));
    painter.setBrush(QColor(250, 200, 40));
    painter.drawPolygon(star);
}

// 合计: the summation sign.
void DrawSumGlyph(QPainter& painter)
{
    painter.setPen(QPen(kGlyphInk, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(18, 5), QPointF(6, 5), QPointF(13, 12), QPointF(6, 19), QPointF(18, 19)}));
}

// Any other command: one of eight shapes and a hue, both from the ID, so
// neighbouring commands differ in shape as well as in colour.
void DrawShapeGlyph(QPainter& painter, unsigned id)
{
    painter.setPen(QPen(kGlyphInk, 1.5));
    painter.setBrush(QColor::fromHsv(static_cast<int>((id * 47u) % 360u), 150, 200));
    const QPointF c(12, 12);
    switch (id % 8) {
    case 0:
        painter.drawEllipse(c, 8, 8);
        break;
    case 1:
        painter.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(21, 20), QPointF(3, 20)}));
        break;
    case 2:
        painter.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(22, 12), QPointF(12, 22), QPointF(2, 12)}));
        break;
    case 3:
        painter.drawRect(QRectF(4.5, 4.5, 15, 15));
        break;
    case 4: {
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i)
            hexagon << c + QPointF(9 * std::cos(i * M_PI / 3), 9 * std::sin(i * M_PI / 3));
        painter.drawPolygon(hexagon);
        break;
    }
    case 5:
        painter.drawPolygon(QPolygonF({QPointF(9, 3), QPointF(15, 3), QPointF(15, 9), QPointF(21, 9), QPointF(21, 15),
                                       QPointF(15, 15), QPointF(15, 21), QPointF(9, 21), QPointF(9, 15), QPointF(3, 15),
                                       QPointF(3, 9), QPointF(9, 9)}));
        break;
    case 6:
        painter.drawEllipse(QRectF(3, 7, 18, 10));
        break;
    default:
        painter.drawPolygon(QPolygonF({QPointF(3, 21), QPointF(12, 3), QPointF(21, 21), QPointF(12, 15)}));
        break;
    }
}

}  // namespace

QIcon DrawnCommandIcon(unsigned id)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (id >= 33911 && id <= 33920)
        DrawBorderGlyph(painter, id);
    else if (id == 40402)
        DrawSortGlyph(painter);
    else if (id == 40387)
        DrawChartGlyph(painter);
    else if (id == 40478)
        DrawWizardGlyph(painter);
    else if (id == 40519)
        DrawSumGlyph(painter);
    else
        DrawShapeGlyph(painter, id);
    painter.end();
    return QIcon(pixmap);
}

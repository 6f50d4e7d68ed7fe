/*
 * Paints the small pictures of the chart kinds with QPainter on a transparent 16 × 16 pixmap. The
 * image number picks the drawing, and the dialog's own icon reuses one of these pictures. Nothing
 * is cached, so a call paints anew.
 */
#include "charts/dialog/ChartIcons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

namespace ZelkorChart {

QIcon ChartTypeIcon(int image)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x99, 0x99, 0xFF), plum(0x99, 0x33, 0x66), dark(0x00, 0x00, 0x80);
    p.setPen(QPen(dark, 1));
    switch (image) {
    case 0:  // pie
        p.setBrush(blue);
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(plum);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the slice
        // starts at the top and spans a third of the circle.
        p.drawPie(1, 1, 14, 14, 90 * 16, 120 * 16);
        break;
    case 1:  // bar
        p.setBrush(blue);
        // The bars share the base line y = 15: 6 + 9, 2 + 13 and 9 + 6.
        p.drawRect(2, 6, 3, 9);
        p.setBrush(plum);
        p.drawRect(7, 2, 3, 13);
        p.setBrush(blue);
        p.drawRect(12, 9, 2, 6);
        break;
    case 2:  // scatter
        p.setBrush(plum);
        for (QPoint at : {QPoint(3, 12), QPoint(6, 7), QPoint(10, 9), QPoint(12, 3)})
            p.drawRect(at.x() - 1, at.y() - 1, 3, 3);
        break;
    case 3:  // line
        p.setPen(QPen(plum, 2));
        p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 6), QPoint(10, 10), QPoint(15, 2)}));
        break;
    case 4:  // area
        p.setBrush(blue);
        p.drawPolygon(QPolygon({QPoint(1, 15), QPoint(1, 9), QPoint(6, 4), QPoint(10, 8), QPoint(15, 3), QPoint(15, 15)}));
        break;
    case 5:  // bubble
        p.setBrush(blue);
        p.drawEllipse(1, 7, 7, 7);
        p.setBrush(plum);
        p.drawEllipse(8, 2, 6, 6);
        break;
    case 6: {  // radar
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 6), QPoint(12, 15), QPoint(4, 15), QPoint(1, 6)}));
        p.setBrush(plum);
        p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(12, 7), QPoint(10, 12), QPoint(6, 11), QPoint(4, 7)}));
        break;
    }
    // Takes 7 and also numbers outside the list, so the icon is never empty.
    default: {  // trend
        p.setBrush(plum);
        for (QPoint at : {QPoint(3, 11), QPoint(6, 10), QPoint(9, 6), QPoint(12, 5)})
            p.drawEllipse(at, 1, 1);
        p.setPen(QPen(dark, 1.5));
        p.drawLine(1, 13, 15, 3);
        break;
    }
    }
    return QIcon(pixmap);
}

QIcon ChartDialogIcon() { return ChartTypeIcon(1); }

}  // namespace ZelkorChart

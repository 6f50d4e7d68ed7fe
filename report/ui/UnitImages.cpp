/*
 * Turns a unit code into an icon in two steps: the last character of the code and the tick state
 * give an image index, and the index picks a piece of an image strip. The strip comes from a
 * resource when that is large enough, else it is painted here cell by cell, a box half and a kind
 * half. UnitImage keeps one prepared copy for the whole process. An index is only meaningful with
 * the tick mode it was computed for, since the mode sets the width of one image.
 */
#include "report/ui/UnitImages.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Report {
namespace {

void DrawUnitCheckBox(QPainter& p, int x, bool ticked)
{
    p.setPen(QColor(0, 0, 0));
    p.setBrush(Qt::white);
    p.drawRect(x + 2, 3, 10, 10);
    if (ticked) {
        p.setPen(QPen(QColor(0, 0, 0), 2));
        p.drawPolyline(QPolygon({QPoint(x + 4, 8), QPoint(x + 6, 11), QPoint(x + 11, 4)}));
    }
}

void DrawUnitKind(QPainter& p, int x, int kind)
{
    // Resets the pen, as a ticked box leaves a 2 pixel pen on the shared painter and the thin
    // lines below would come out thick.
    p.setPen(QColor(0, 0, 0));
    switch (kind) {
    case 0:
    case 1: {
        p.setBrush(kind == 0 ? QColor(0, 255, 255) : QColor(255, 0, 255));
        p.drawPolygon(QPolygon({QPoint(x + 8, 2), QPoint(x + 14, 8), QPoint(x + 8, 14), QPoint(x + 2, 8)}));
        break;
    }
    case 2:
    case 3:
    case 4: {
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0, 0, 128));
        p.drawText(QRect(x, 0, 16, 16), Qt::AlignCenter, QString::number(kind));
        break;
    }
    case 5:
        p.setBrush(QColor(0, 160, 0));
        p.drawLine(x + 8, 4, x + 3, 12);
        p.drawLine(x + 8, 4, x + 13, 12);
        p.drawLine(x + 3, 12, x + 13, 12);
        for (const QPoint& at : {QPoint(x + 8, 4), QPoint(x + 3, 12), QPoint(x + 13, 12)})
            p.drawEllipse(at, 2, 2);
        break;
    case 6:
        p.setBrush(QColor(255, 200, 0));
        p.drawRect(x + 5, 1, 6, 5);
        p.setBrush(QColor(0, 128, 255));
        p.drawRect(x + 1, 10, 5, 5);
        p.setBrush(QColor(255, 64, 64));
        p.drawRect(x + 10, 10, 5, 5);
        p.drawLine(x + 8, 6, x + 8, 8);
        p.drawLine(x + 3, 8, x + 12, 8);
        break;
    case 7:
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(x + 1, 1, 6, 5);
        p.drawRect(x + 8, 9, 6, 5);
        p.drawLine(x + 4, 6, x + 4, 11);
        p.drawLine(x + 4, 11, x + 8, 11);
        break;
    default:
        p.drawLine(x + 3, 2, x + 2, 8);
        p.drawLine(x + 2, 8, x + 3, 14);
        p.drawLine(x + 13, 2, x + 14, 8);
        p.drawLine(x + 14, 8, x + 13, 14);
        for (int y : {5, 8, 11})
            p.drawLine(x + 5, y, x + 11, y);
        break;
    }
}

}  // namespace

int UnitKindIndex(const std::string& code)
{
    if (code.empty())
        return 8;
    // Upper and lower case differ: "H" gives 7 but "h" falls to 8, as do "5", "6" and "8".
    switch (code.back()) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
        return code.back() - '0';
    case '7':
        return 5;
    case '9':
        return 6;
    case 'H':
        return 7;
    default:
        return 8;
    }
}

int UnitImageIndex(const std::string& code, bool tickMode, const std::set<std::string>* selected)
{
    const int kind = UnitKindIndex(code);
    // Kind 5 gives 11, the 16 pixel image at x = 176 = 5 x 32 + 16, which is the icon half of cell
    // 5.
    if (!tickMode)
        return 2 * kind + 1;
    // Kind 5 gives 14 when ticked, the full cell at x = 448, and 5 when not. Without a set nothing
    // counts as ticked.
    return selected && selected->count(code) ? kind + 9 : kind;
}

QImage UnitImageStrip()
{
    if (QFile::exists(QStringLiteral(":/report/465.png"))) {
        QImage replaced(QStringLiteral(":/report/465.png"));
        // A picture that fails to load has width 0 and so falls through to the drawn strip.
        if (replaced.width() >= 576 && replaced.height() >= 16)
            return replaced.convertToFormat(QImage::Format_ARGB32);
    }
    QImage strip(576, 16, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (int cell = 0; cell < 18; ++cell) {
        DrawUnitCheckBox(painter, cell * 32, cell >= 9);
        DrawUnitKind(painter, cell * 32 + 16, cell % 9);
    }
    return strip;
}

QIcon UnitImage(int index, bool tickMode)
{
    // Built on the first call and then kept. The white inside the check boxes turns transparent
    // too, so the background of the control shows through.
    static const QImage strip = [] {
        // White is the transparent colour of the strip.
        QImage image = UnitImageStrip();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
        return image;
    }();
    const int width = tickMode ? 32 : 16;
    // With a strip of 576 pixels the valid indices are 0 to 17 in tick mode and 0 to 35 otherwise;
    // others, such as the -1 for a missing row, give an empty icon.
    if (index < 0 || (index + 1) * width > strip.width())
        return QIcon();
    return QIcon(QPixmap::fromImage(strip.copy(index * width, 0, width, 16)));
}

}  // namespace Report

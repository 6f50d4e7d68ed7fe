/*
 * Supplies the frame's bitmaps and its command and pane icons, preferring embedded Qt resources
 * and painting a picture where one is missing. PaneIcon cuts its icon out of strip 505, which it
 * gets through FrameBitmap, so a resource strip and a painted one take the same path. The order
 * table, the cell size and the pure green background therefore bind the code that paints the strip
 * to the code that cuts it. CommandIcon is independent of the strip and tries a PNG, then the
 * theme, then a drawn icon.
 */
#include "client/tableviews/FrameResources.h"

#include <QBitmap>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "client/tableviews/CommandIcons.h"

namespace {

constexpr int kPaneIconSize = 16;
// Pane IDs in the order of their icons in strip 505.
constexpr int kPaneIconOrder[] = {217, 216, 218, 219, 237, 236, 229};

// A picture filled top to bottom through the colour stops.
QImage VerticalGradient(int width, int height, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    // A new QImage holds undefined pixels; the fill over the whole rectangle is what initialises
    // them.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    for (const auto& [at, colour] : stops)
        gradient.setColorAt(at, colour);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A quiet desktop: a vertical blue-grey gradient with a lighter band.
QImage BuiltInBackground()
{
    return VerticalGradient(640, 480, {{0, QColor(58, 110, 165)}, {0.6, QColor(120, 160, 200)}, {1, QColor(196, 214, 234)}});
}

// The splash: the product's name on the desktop's blue.
QImage BuiltInSplash()
{
    QImage image = VerticalGradient(400, 240, {{0, QColor(40, 84, 140)}, {1, QColor(150, 184, 220)}});
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255));
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 70, image.width(), 40), Qt::AlignCenter, QStringLiteral("凯岚通用报表管理系统"));
    QFont subtitle(QStringLiteral("宋体"));
    subtitle.setPixelSize(16);
    painter.setFont(subtitle);
    painter.drawText(QRect(0, 120, image.width(), 30), Qt::AlignCenter, QStringLiteral("报表录入端"));
    painter.setPen(QColor(255, 255, 255, 160));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so without the -1
    // the right and bottom edges would fall outside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QColor CommandColour(unsigned id)
{
    // Steps of 47 degrees keep neighbouring ids apart: 216 gives hue 72 and 217 gives 119. With
    // the value at 190 no channel reaches 255, so a fill never equals the green that PaneIcon
    // makes transparent.
    return QColor::fromHsv(static_cast<int>((id * 47u) % 360u), 150, 190);
}

QImage BuiltInPaneStrip()
{
    QImage strip(kPaneIconSize * static_cast<int>(std::size(kPaneIconOrder)), kPaneIconSize, QImage::Format_RGB32);
    strip.fill(QColor(0, 255, 0));
    QPainter painter(&strip);
    // Smoothed edges would blend with the green, and the exact colour match in PaneIcon would
    // leave a fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < std::size(kPaneIconOrder); ++i) {
        const QRect cell(static_cast<int>(i) * kPaneIconSize, 0, kPaneIconSize, kPaneIconSize);
        painter.setPen(QColor(40, 40, 40));
        painter.setBrush(CommandColour(static_cast<unsigned>(kPaneIconOrder[i])));
        painter.drawRect(cell.adjusted(2, 2, -3, -3));
    }
    return strip;
}

}  // namespace

// An id with neither a resource nor a painted picture gives a null image, which callers have to
// expect.
QImage FrameBitmap(unsigned id)
{
    QImage image(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
    if (!image.isNull())
        return image;
    if (id == 104)
        return BuiltInSplash();
    if (id == 313)
        return BuiltInBackground();
    if (id == 505)
        return BuiltInPaneStrip();
    return {};
}

QIcon CommandIcon(unsigned id)
{
    const QString path = QStringLiteral(":/toolbar/%1.png").arg(id);
    // QIcon may read its file only when painted, so the file's existence is tested first to let
    // the fallbacks run.
    if (QFile::exists(path))
        return QIcon(path);
    QIcon themed = ThemeCommandIcon(id);
    if (!themed.isNull())
        return themed;
    return DrawnCommandIcon(id);
}

QIcon PaneIcon(int paneId)
{
    const auto found = std::find(std::begin(kPaneIconOrder), std::end(kPaneIconOrder), paneId);
    if (found == std::end(kPaneIconOrder))
        return {};
    // Loaded once, at the first known pane, and shared by later calls.
    static const QImage strip = FrameBitmap(505);
    const int index = static_cast<int>(found - std::begin(kPaneIconOrder));
    // A resource strip may hold fewer cells: pane 229, at index 6, needs a width of 112.
    if (strip.width() < (index + 1) * kPaneIconSize)
        return {};
    QPixmap pixmap = QPixmap::fromImage(strip.copy(index * kPaneIconSize, 0, kPaneIconSize, kPaneIconSize));
    pixmap.setMask(pixmap.createMaskFromColor(QColor(0, 255, 0), Qt::MaskInColor));
    return QIcon(pixmap);
}

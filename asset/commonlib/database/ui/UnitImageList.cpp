/*
 * Paints the seven unit icons in memory when a list is constructed and hands them out by index as
 * const references. The images sit in a struct defined only in this source, which keeps the Qt
 * icon class out of the header. A returned reference lasts only as long as the list that gave it.
 */
#include "asset/commonlib/database/ui/UnitImageList.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace Tessilon {

namespace {

// A small building per nature, told apart by its roof colour; a stack of
// two for a unit with units under it.
QPixmap UnitImage(int index)
{
    // Six colours, so only indexes 0 to 5 may reach this table; 6 has to take the first branch
    // below.
    static const QRgb roofs[] = {qRgb(200, 30, 30), qRgb(30, 110, 200), qRgb(30, 150, 60),
                                 qRgb(150, 90, 20), qRgb(120, 120, 120), qRgb(140, 40, 160)};
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    if (index == CUnitImageList::kHasChildren) {
        painter.setBrush(QColor(240, 200, 80));
        painter.drawRect(5, 2, 9, 7);
        painter.drawRect(1, 7, 9, 7);
    } else {
        painter.setBrush(QColor(roofs[index]));
        const QPoint roof[] = {QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)};
        painter.drawPolygon(roof, 3);
        painter.setBrush(QColor(250, 250, 240));
        painter.drawRect(3, 7, 10, 7);
        painter.fillRect(7, 10, 2, 4, QColor(roofs[index]));
    }
    // The painter must let go of the image before the image is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

struct CUnitImageList::Images {
    QIcon icons[kCount];
    QIcon none;
};

CUnitImageList::CUnitImageList() : m_pImages(std::make_unique<Images>())
{
    for (int i = 0; i < kCount; ++i)
        m_pImages->icons[i] = QIcon(UnitImage(i));
}

// Defined here because the unique_ptr can only delete Images where that struct is complete.
CUnitImageList::~CUnitImageList() = default;

const QIcon& CUnitImageList::Icon(int index) const
{
    return index >= 0 && index < kCount ? m_pImages->icons[index] : m_pImages->none;
}

}  // namespace Tessilon

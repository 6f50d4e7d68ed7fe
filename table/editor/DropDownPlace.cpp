/*
 * Computes where a field's drop-down opens from plain rectangles, with two helpers that read the
 * field's box and screen size from Qt.
 */
#include "table/editor/DropDownPlace.h"

#include <QScreen>
#include <QWidget>

namespace ZelkorTable {

CRect PlaceDropDown(CRect box, CSize screen, int height, int minWidth)
{
    const int top = box.bottom + height < screen.cy ? box.bottom + 1 : box.top - height - 1;
    // With a minWidth of 250, a 240-pixel field keeps its width and a 239-pixel one gets 250.
    const int width = box.Width() + 10 < minWidth ? minWidth : box.Width();
    const int left = box.left + width > screen.cx ? box.right - width : box.left;
    return CRect(left, top, width, height);
}

CRect FieldScreenBox(const QWidget* field)
{
    const QPoint origin = field->mapToGlobal(QPoint(0, 0));
    return CRect(origin.x(), origin.y(), origin.x() + field->width(), origin.y() + field->height());
}

CSize FieldScreenSize(const QWidget* field, CRect box)
{
    const QScreen* screen = field->screen();
    const QSize size = screen ? screen->geometry().size() : QSize(box.right, box.bottom);
    return CSize(size.width(), size.height());
}

}  // namespace ZelkorTable

/*
 * Turns printer paper codes into sizes and names by looking them up in Qt's page-size table. Both
 * functions refuse a code outside 1 to 0xFFFF before asking Qt, and treat Custom as an unknown
 * code.
 */
#include "platform/gdi/PaperSize.h"

#include <QPageSize>
#include <QSizeF>

#include <cmath>

bool GetPaperSizeMm(int paperCode, int orientation, CSize* size)
{
    if (size)
        *size = CSize();
    if (paperCode <= 0 || paperCode > 0xFFFF)
        return false;
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    if (id == QPageSize::Custom)
        return false;
    const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
    // Whole millimetres only: Letter, 215.9 by 279.4, becomes 216 by 279.
    int w = static_cast<int>(std::lround(mm.width()));
    int h = static_cast<int>(std::lround(mm.height()));
    if (orientation != 1)
        std::swap(w, h);
    if (size)
        *size = CSize(w, h);
    return true;
}

std::string GetPaperName(int paperCode)
{
    if (paperCode <= 0 || paperCode > 0xFFFF)
        return {};
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    if (id == QPageSize::Custom)
        return {};
    return QPageSize::name(id).toStdString();
}

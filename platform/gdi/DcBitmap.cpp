// CDC's picture drawing: a bitmap stretched onto a rectangle.

#include <QImage>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcImpl.h"

bool CDC::StretchBitmap(const CRect& rect, const CBitmap& bitmap)
{
    QPainter* p = m_pImpl->Painter();
    if (!p || bitmap.IsEmpty())
        return false;
    QImage image(bitmap.GetWidth(), bitmap.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const unsigned char* rgb = bitmap.GetRow(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x, rgb += 3)
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    CRect r = rect;
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return false;
    p->save();
    // Bars stay sharp: every source pixel becomes a block, no smoothing.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QRectF(r.left, r.top, r.Width(), r.Height()), image);
    p->restore();
    return true;
}

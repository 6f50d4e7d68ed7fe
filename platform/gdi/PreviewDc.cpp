/*
 * Draws a printer's page on a painter the caller owns. The context reports the printer's
 * resolution and paper, while `surface` maps device pixels to the painter's pixels. Changing the
 * ratio or the offset goes through Place, which rebuilds that mapping and applies it again.
 */
#include "platform/gdi/PreviewDc.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/DcImpl.h"

namespace {

struct ZkPreviewDcImpl : CDC::Impl {
    int num = 1;
    int den = 1;
    CPoint origin;

    void Place()
    {
        const double ratio = static_cast<double>(num) / den;
        // With a ratio of 1/10 and an origin x of 20, device x 1200 lands on painter x 140.
        surface = QTransform(ratio, 0, 0, ratio, origin.x, origin.y);
        if (painter) {
            ApplyTransform();
            ApplyClip();
        }
    }
};

std::unique_ptr<CDC::Impl> ZkMakePreviewImpl(QPainter* painter, const CDC* printer)
{
    ZkGdiEnsureApplication();
    auto impl = std::make_unique<ZkPreviewDcImpl>();
    impl->painter = painter;
    // The page is laid out for the printer: the print code measures it.
    impl->printing = true;
    impl->raster = true;
    if (printer) {
        // Kept at 1 or more because the millimetre sizes below divide by it.
        impl->dpiX = std::max(printer->GetDeviceCaps(LOGPIXELSX), 1);
        impl->dpiY = std::max(printer->GetDeviceCaps(LOGPIXELSY), 1);
        impl->widthPx = printer->GetDeviceCaps(PHYSICALWIDTH);
        impl->heightPx = printer->GetDeviceCaps(PHYSICALHEIGHT);
    } else {
        impl->widthPx = 794;  // A4 at 96 pixels per inch
        impl->heightPx = 1123;
    }
    impl->widthMm = impl->widthPx * 25.4 / impl->dpiX;
    impl->heightMm = impl->heightPx * 25.4 / impl->dpiY;
    impl->Place();
    return impl;
}

}  // namespace

CPreviewDC::CPreviewDC(QPainter* painter, const CDC* printer) : CDC(ZkMakePreviewImpl(painter, printer)) {}

// The painter must outlive the context. Transform, clipping and mix mode go back to plain
// defaults, not to what the caller had set before.
CPreviewDC::~CPreviewDC()
{
    // The painter goes on with its owner: nothing of this page stays on it.
    if (QPainter* painter = m_pImpl->painter) {
        painter->setWorldTransform(QTransform());
        painter->setClipping(false);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void CPreviewDC::SetScaleRatio(int num, int den)
{
    auto* impl = static_cast<ZkPreviewDcImpl*>(m_pImpl.get());
    // A ratio part of zero or less becomes 1, so Place never divides by zero.
    impl->num = std::max(num, 1);
    impl->den = std::max(den, 1);
    impl->Place();
}

void CPreviewDC::SetTopLeftOffset(CPoint origin)
{
    auto* impl = static_cast<ZkPreviewDcImpl*>(m_pImpl.get());
    impl->origin = origin;
    impl->Place();
}

void CPreviewDC::SetPageClip(const CRect& screen)
{
    m_pImpl->surfaceClip = QRectF(screen.left, screen.top, screen.Width(), screen.Height());
    m_pImpl->ApplyClip();
}

#pragma once

// The Qt side of a grid window, shared by the window's sources.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/gdi/Dc.h"
#include "table/grid/TableWnd.h"

struct CTableWnd::Impl {
    QPointer<QWidget> window;
    // The frame that follows a selection being moved or filled.
    QPointer<QWidget> dragFrame;
    // The context coordinates are converted through (ConversionDC) and the
    // resolution it was made with.
    std::unique_ptr<CImageDC> conversionDC;
    int conversionDpi = 0;
};

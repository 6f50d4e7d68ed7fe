#pragma once

// The Qt side of a grid window, shared by the window's sources.

#include <QPointer>
#include <QWidget>

#include "table/grid/TableWnd.h"

struct CTableWnd::Impl {
    QPointer<QWidget> window;
    // The frame that follows a selection being moved or filled.
    QPointer<QWidget> dragFrame;
};

#pragma once

// Inside of CRgn (Qt types; sources of this folder only).

#include <QPainterPath>

#include "platform/gdi/Rgn.h"

struct CRgn::Impl {
    QPainterPath path;
};

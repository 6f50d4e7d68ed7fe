#pragma once

// What the kit's tests share: a chart freed at the end of the test, its
// picture as an image, and pixel tests.

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/chartkit/ChartKit.h"

namespace KitTest {

struct ChartDeleter {
    void operator()(ChartKit::Chart* c) const { CBaseChart_destroy(c); }
};
using ChartPtr = std::unique_ptr<ChartKit::Chart, ChartDeleter>;

// The picture through the BMP block, as the chart model reads it.
inline QImage Picture(ChartKit::Chart* c)
{
    const ChartKit::MemBlock block = CBaseChart_makeChart2(c, ChartKit::BMP);
    if (!block.data)
        return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(block.data), block.len, "BMP");
}

inline unsigned Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// True when some pixel of the rectangle differs clearly from the colour:
// text ink or a drawn mark.
inline bool HasInk(const QImage& image, int left, int top, int right, int bottom, unsigned background)
{
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) {
            const unsigned c = Rgb(image, x, y);
            const int d = std::abs(int(c >> 16 & 0xFF) - int(background >> 16 & 0xFF)) +
                          std::abs(int(c >> 8 & 0xFF) - int(background >> 8 & 0xFF)) +
                          std::abs(int(c & 0xFF) - int(background & 0xFF));
            if (d > 120)
                return true;
        }
    return false;
}

}  // namespace KitTest

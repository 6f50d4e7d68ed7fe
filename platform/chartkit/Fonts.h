#pragma once

// The faces the kit draws with. A chart font name is a font file name of
// the original platform or a face: "simsun.ttc" (also "simsun.ttf",
// "nsimsun.ttf", any letter case) is 宋体, "simhei.ttf" 黑体, "msyh.ttf" and
// "msyh.ttc" 微软雅黑. 宋体 is drawn with "Noto Serif CJK SC", else
// "WenQuanYi Micro Hei"; the others with "Noto Sans CJK SC", else
// "WenQuanYi Micro Hei"; a face that is not installed falls back to
// "WenQuanYi Micro Hei". A null or empty name is 宋体.

#include <string>

#include "platform/chartkit/ChartKitExport.h"

namespace ChartKit {

// The installed family that draws the font name.
CHARTKIT_API std::string ResolveFace(const char* font);

// A kit font size is in points at 96 pixels per inch: size × 4 / 3, rounded,
// at least 1 pixel.
CHARTKIT_API int FontPixelSize(double size);

}  // namespace ChartKit

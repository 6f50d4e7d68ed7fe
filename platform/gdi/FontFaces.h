#pragma once

// The faces text is drawn with. The Windows faces that tables and windows
// name ("宋体", "黑体", ...) are drawn with the CJK faces installed here (the
// substitution is set up with the drawing layer's application).

#include <string>

#include "platform/gdi/GdiExport.h"

// The face a printer draws `face` with: a substituted CJK face becomes
// "WenQuanYi Micro Hei", since Qt's PDF writer maps the Noto CJK glyphs that
// radicals share (一, 页, 示) back to the radical code points, so that a
// printed file would not read or search as written. Other faces stay.
PLATFORM_GDI_API std::string PrintFontFace(const std::string& face);

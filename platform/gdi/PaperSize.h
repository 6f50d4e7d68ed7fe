#pragma once

// Paper-size codes of printer settings (9 A4, 12 B4, ...) and their sizes.

#include <string>

#include "platform/gdi/GdiExport.h"
#include "platform/types/Geometry.h"

// The paper's width and height in millimetres in the orientation (1
// portrait, anything else landscape); false and (0, 0) for an unknown code.
PLATFORM_GDI_API bool GetPaperSizeMm(int paperCode, int orientation, CSize* size);
// The paper's name ("A4", "B4 (JIS)"); empty for an unknown code.
PLATFORM_GDI_API std::string GetPaperName(int paperCode);

#pragma once

// Makes sure a GUI application object exists (fonts and painting need one)
// and that the Windows faces the system names ("宋体", "黑体", ...) are
// substituted by the CJK faces installed here. Other drawing layers (the
// chart kit) call it before they measure or paint text.

#include "platform/gdi/GdiExport.h"

PLATFORM_GDI_API void ZkGdiEnsureApplication();

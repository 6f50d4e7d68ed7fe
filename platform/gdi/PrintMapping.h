#pragma once

// The two mappings of the table's drawing: 360 logical units per inch of the
// device (screen drawing and measuring), and the printing form, which maps
// 72 logical units to `zoom` inch (the pager's base zoom 0.2 makes one
// logical unit 1/360 inch again). Both set the origins to (0, 0).

#include "platform/gdi/GdiExport.h"

class CDC;

PLATFORM_GDI_API void SetTableUnitMapping(CDC& dc);
PLATFORM_GDI_API void SetPrintMapping(CDC& dc, double zoom);

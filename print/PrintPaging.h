#pragma once

// What both printable tables do alike: measuring the printable area of a
// page in points from the device and millimetre margins, and paging a
// table by its print setup's mode. Not exported.

#include "platform/types/Geometry.h"

class CDC;
class CTable;

namespace Pelandro {

// What a job says when margins (or cards) leave less than a point.
inline constexpr const char* kNoRoomOnPage = "页边距或卡片设置超出了纸张范围!";

// Millimetres to points on a device of `perInch` pixels per inch, through
// the device's pixels as the printer measures them.
int MillimetresToDevicePoints(long long millimetres, int perInch);

// Left margin, top margin, width − right margin, height − bottom margin of
// the device's printable area, in points; margins are left, top, right and
// bottom millimetres.
CRect PrintableArea(CDC& dc, const CRect& margins);

// The table's pager gets its header rows and columns and pages the table
// for a page of that size by the print setup's mode (custom pages first);
// the scales the pager ended with go back into the print setup and the
// page's size into the printer's paper. The pages, 0 when the table has
// none. The page must be at least one point each way.
int PageTable(CTable& table, const CRect& page);

// The print setup's margins as left, top, right, bottom.
CRect PrintMargins(CTable& table);

}  // namespace Pelandro

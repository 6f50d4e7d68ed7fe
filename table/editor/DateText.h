#pragma once

// Reading and writing the dates typed into date cells. A cell keeps a date
// as "%04d-%02d-%02d" text, or empty. What the user typed is read loosely:
// runs of digits give year, month and day ("2004-5-1", "2004年5月1日",
// "49/3/2"); a single run is read by its length ("04" a year, "200405" a
// year and month, "20040501" all three); a year alone means 1 December, a
// year and month the first; years below 50 are 20xx, 50 to 99 19xx. Lengths
// count the text's GBK bytes.

#include <string>

#include "platform/types/SystemTime.h"
#include "table/editor/GrivaneUiExport.h"

namespace ZelkorTable {

// True when the text is a date of the calendar (years 100 to 9999, no day
// past the month's end). Otherwise false; the year, month and day found, if
// any, are still written to the date, so that an impossible "2004-13-45" can
// be shown as it was typed. A text without a digit has no year and leaves
// the date untouched.
GRIVANE_UI_API bool ZkReadDateText(const std::string& text, SYSTEMTIME* date);

// True for a real day of the calendar in years 100 to 9999.
GRIVANE_UI_API bool ZkIsCalendarDate(int year, int month, int day);

// "%04d-%02d-%02d" of the date.
GRIVANE_UI_API std::string ZkFormatCellDate(const SYSTEMTIME& date);

} // namespace ZelkorTable

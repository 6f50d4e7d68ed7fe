#pragma once

// The date texts of the table models: reading a typed or stored date and the
// "%04d-%02d-%02d" form a date cell shows.

#include <string>

#include "platform/types/SystemTime.h"
#include "report/ReportExport.h"

// Reads year, month and day from runs of digits ("2006年5月8日",
// "2006-5-8"), or by position from one block ("20060508", "2006", "06"); a
// missing month is December and a missing day the 1st, two-digit years fall
// in 1950-2049. The date goes through the OLE day count and back, so a day
// past the month's end moves into the next month. 0 for an empty text, a
// text of another shape, a number too long for an int, a month outside 1 to
// 12 or a year outside 100 to 9999; `date` is filled only on success.
REPORT_API int ParseDateText(const std::string& text, SYSTEMTIME& date);

REPORT_API std::string FormatSystemDate(const SYSTEMTIME& date);

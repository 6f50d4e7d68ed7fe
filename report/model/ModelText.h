#pragma once

// Texts the table models make of stored values.

#include <string>

#include "platform/text/Format.h"
#include "report/ReportExport.h"

// The "%f" text of a number (six decimals), whatever the C locale.
inline std::string ModelFixedText(double value)
{
    return FormatFixed(value, 6);
}

// The text a stored number shows in a cell with the decimals: its "%f"
// text rounded to them (CTableUtil::GetDoubleString without thousands).
REPORT_API std::string ModelNumberText(double value, int decimals);

// The number a numeric cell holding ModelFixedText(value) is saved as: what
// CTableUtil::ReadRoundedNumber reads of that text with the decimals.
REPORT_API double ModelSavedNumber(double value, int decimals);

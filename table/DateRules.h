#pragma once

// How the table reads a typed or pasted date: runs of digits separated by
// anything else, or one block of digits read as year, month and day by
// position, with two-digit years placed in 1950-2049. Dates are kept in cells
// as "%04d-%02d-%02d" text, or empty when there is no valid date.

#include <string>
#include <string_view>

#include "table/GrivaneExport.h"

namespace ZelkorTable {

// Reads a date text; lengths count the GBK form's bytes. False when the
// text is no date; year, month and day then hold what was found (all 0
// when no year was found: no digit, or a digit run too long for a number).
GRIVANE_API bool ReadDateText(std::string_view text, int& year, int& month, int& day);

// The cell form of a date text: "%04d-%02d-%02d", or empty when it is no date.
GRIVANE_API std::string DateTextToCellText(std::string_view text);

} // namespace ZelkorTable

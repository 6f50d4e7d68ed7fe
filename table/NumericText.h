#pragma once

// Number texts of cells: the formatting a numeric cell shows and the test
// that a text is a number, or the beginning of one while it is typed.

#include <string>

#include "table/GrivaneExport.h"

// Reads the value (commas removed; no number reads as 0), rounds it half away
// from zero to the decimals and formats it with them; thousands marks group
// the integer digits ("1,234,567.89"). Independent of the C locale.
GRIVANE_API std::string FormatNumericText(const std::string& value, bool thousands, int decimals);

// True for the empty text, a lone ".", "+", "-" or digit, and texts that
// start with one of those, end in a digit and hold digits and at most one
// "." between. Commas, blanks and exponents are never accepted.
GRIVANE_API bool IsNumericText(const std::string& text);

#pragma once

// The "%f" text of a number (six decimals, exactly rounded half to even, as
// the C library writes it in the C locale), which is how a fill writes the
// numbers of its cells. Numbers below 2^63 in magnitude are written by
// integer arithmetic on the number's binary form, which gives the same
// digits at a fraction of the cost of printf; others (and infinities and
// NaN) go to printf itself.

#include <cstddef>
#include <string>
#include <string_view>

#include "reportengine/OndrasseExport.h"

ONDRASSE_API std::string FixedText(double value);

// Room for the longest such text (the largest double has 309 digits), its
// sign and a NUL.
inline constexpr std::size_t kFixedTextRoom = 320;
// The same text written into `buffer` (kFixedTextRoom bytes), for a caller
// that copies it straight where it goes: a view of it in the buffer.
ONDRASSE_API std::string_view FixedText(double value, char* buffer);

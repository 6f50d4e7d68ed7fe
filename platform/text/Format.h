#pragma once

// printf-style formatting into a std::string, for the C format strings that the
// system's messages and file formats are given in (g++ 12 has no std::format).

#include <cstdarg>
#include <string>

#include "platform/Export.h"

PLATFORM_API std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
PLATFORM_API std::string FormatV(const char* format, va_list args);

// Format("%*.*f", width, decimals, value): the same text, without printf's
// cost for a finite number (both write the exact binary value rounded to
// the decimals). Widths pad with spaces on the left, as printf's do.
PLATFORM_API std::string FormatFixed(double value, int decimals, int width = 0);

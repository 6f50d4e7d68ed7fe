#pragma once

// printf-style formatting into a std::string, for the C format strings that the
// system's messages and file formats are given in (g++ 12 has no std::format).

#include <cstdarg>
#include <string>

#include "platform/Export.h"

PLATFORM_API std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
PLATFORM_API std::string FormatV(const char* format, va_list args);

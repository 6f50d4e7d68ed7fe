/*
 * Formats printf-style arguments and fixed-point numbers into strings. FormatV, which Format
 * wraps, tries a stack buffer first and allocates only for longer results; FormatFixed uses
 * std::to_chars and leaves what that path does not take to Format.
 */
#include "platform/text/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass takes a copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    // n leaves out the closing zero: 255 characters still fit, 256 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, n);
    std::string out(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

std::string FormatFixed(double value, int decimals, int width)
{
    // A finite double has at most 309 digits before the point.
    constexpr int kMostDecimals = 64;
    // The longest text is a sign, 309 digits, a point and 64 decimals: 375 of 384 characters.
    char text[320 + kMostDecimals];
    if (std::isfinite(value) && decimals >= 0 && decimals <= kMostDecimals && width >= 0) {
        const std::to_chars_result end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        if (end.ec == std::errc()) {
            const std::size_t length = static_cast<std::size_t>(end.ptr - text);
            if (static_cast<std::size_t>(width) <= length)
                return std::string(text, length);
            std::string out(static_cast<std::size_t>(width) - length, ' ');
            out.append(text, length);
            return out;
        }
    }
    // Infinities, NaN, negative widths or decimals and more than 64 decimals end up here.
    return Format("%*.*f", width, decimals, value);
}

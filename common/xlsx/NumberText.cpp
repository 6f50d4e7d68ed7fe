#include "common/xlsx/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/xlsx/XlsxParts.h"

namespace Xlsx {

namespace {

// The C library's own loop; it honours the locale's decimal point, which
// the conversions below never write.
void AppendNumberTextByPrintf(std::string& out, double number)
{
    char text[32];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number)
            break;
    }
    out += text;
}

}  // namespace

void AppendNumberText(std::string& out, double number)
{
    // A template holds counts and sums, mostly whole numbers: under 1e15
    // "%.15g" writes one as its digits, which read back exactly, so printf
    // and strtod are not needed ("-0" is no whole number of this kind).
    if (std::fabs(number) < 1e15 && std::trunc(number) == number && (number != 0 || !std::signbit(number))) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(number)).ptr;
        out.append(digits, end);
        return;
    }
    // Any other finite number: to_chars with a precision writes what printf
    // writes in the C locale and from_chars reads as strtod does, so the
    // same loop gives the same text wherever the locale's point is a dot.
    if (!std::isfinite(number) || !DecimalPointIsDot()) {
        AppendNumberTextByPrintf(out, number);
        return;
    }
    char text[32];
    for (int digits = 15; digits <= 17; ++digits) {
        const auto [end, code] = std::to_chars(text, text + sizeof text, number, std::chars_format::general, digits);
        double read = 0;
        const auto [stop, readCode] = code == std::errc() ? std::from_chars(text, end, read)
                                                          : std::from_chars_result{text, code};
        // A text from_chars will not take whole (a subnormal's range error)
        // goes the C library's way, as every number once did.
        if (readCode != std::errc() || stop != end) {
            AppendNumberTextByPrintf(out, number);
            return;
        }
        if (read == number || digits == 17) {
            out.append(text, end);
            return;
        }
    }
}

}  // namespace Xlsx

// The number texts of cells: reading a cell's text as a number (the cell's
// own reading, CCell::TextToNumber) and writing a number as "%f" text.
// Every cell write of a script goes through the writing, so it has a short
// path for the numbers cells hold almost always (below 10^12) beside the
// general one. The short path gives the very same text as the general one:
// its arithmetic is exact, and everything else is left to the library's
// conversions.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "script/internal/ScriptTableUtil.h"
#include "table/Cell.h"

namespace ScriptTable {

namespace {

// The value times 10^6 rounded half to even, from the exact binary value,
// as "%f" rounds; false outside the range where that fits 64 bits.
bool ScaledMicros(double magnitude, uint64_t& scaled)
{
    if (!(magnitude < 1e12))
        return false;
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    // magnitude = mantissa * 2^-shift, with shift >= 13 below 1e12.
    const uint64_t mantissa = biased ? fraction | (uint64_t{1} << 52) : fraction;
    const int shift = biased ? 1075 - biased : 1074;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * 1000000u;
    if (shift >= 128) {
        // Below 2^73 * 2^-128: far under half a millionth.
        scaled = 0;
        return true;
    }
    unsigned __int128 quotient = product >> shift;
    const unsigned __int128 rest = product - (quotient << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (quotient & 1)))
        ++quotient;
    scaled = static_cast<uint64_t>(quotient);
    return true;
}

}  // namespace

double NumberOf(std::string_view text)
{
    return CCell::TextToNumber(text);
}

size_t FixedTextTo(double value, char (&text)[kFixedTextSize])
{
    uint64_t micros = 0;
    if (std::isfinite(value) && ScaledMicros(std::fabs(value), micros)) {
        // Written backwards from the end, then moved to the front.
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        char* const end = text + kFixedTextSize;
        char* p = end;
        uint64_t whole = micros / 1000000;
        uint32_t decimals = static_cast<uint32_t>(micros % 1000000);
        for (int i = 0; i < 3; ++i, decimals /= 100) {
            p -= 2;
            std::memcpy(p, kPairs + 2 * (decimals % 100), 2);
        }
        *--p = '.';
        do {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
        if (std::signbit(value))
            *--p = '-';
        const size_t length = static_cast<size_t>(end - p);
        std::memmove(text, p, length);
        text[length] = '\0';
        return length;
    }
    // The last byte stays for the terminating null.
    const auto [end, ec] =
        std::to_chars(text, text + kFixedTextSize - 1, value, std::chars_format::fixed, 6);
    const size_t length = ec == std::errc() ? static_cast<size_t>(end - text) : 0;
    text[length] = '\0';
    return length;
}

std::string FixedText(double value)
{
    char text[kFixedTextSize];
    const size_t length = FixedTextTo(value, text);
    return std::string(text, length);
}

}  // namespace ScriptTable

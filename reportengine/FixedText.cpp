#include "reportengine/FixedText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The digits of n, most significant first, into out; their count.
int FixedTextDigits(std::uint64_t n, char* out)
{
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

std::string FixedTextByPrintf(double value)
{
    char wide[512];
    const int n = std::snprintf(wide, sizeof wide, "%f", value);
    return n >= 0 && static_cast<std::size_t>(n) < sizeof wide ? std::string(wide) : std::string();
}

}  // namespace

std::string FixedText(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF)
        return FixedTextByPrintf(value);  // infinity, NaN
    // value = mantissa * 2^exponent exactly.
    int exponent = biased - 1075;
    if (biased == 0)
        exponent = -1074;
    else
        mantissa |= std::uint64_t{1} << 52;
    // The whole part and the millionths, rounded half to even; integer
    // arithmetic only (no division of 128 bits).
    std::uint64_t whole = 0;
    std::uint32_t millionths = 0;
    if (exponent >= 0) {
        if (exponent > 10)
            return FixedTextByPrintf(value);  // 2^63 and more
        whole = mantissa << exponent;
    } else {
        const int shift = -exponent;
        std::uint64_t fraction = mantissa;
        if (shift < 64) {
            whole = mantissa >> shift;
            fraction = mantissa & ((std::uint64_t{1} << shift) - 1);
        }
        // fraction * 10^6 / 2^shift, with fraction below 2^53.
        const unsigned __int128 scaled = static_cast<unsigned __int128>(fraction) * 1000000u;
        if (shift < 128) {
            const unsigned __int128 quotient = scaled >> shift;
            const unsigned __int128 rest = scaled - (quotient << shift);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            millionths = static_cast<std::uint32_t>(quotient);
            // 10^6 is even: the parity of the whole quotient is that of the
            // millionths.
            if (rest > half || (rest == half && (millionths & 1)))
                ++millionths;
            if (millionths == 1000000) {
                millionths = 0;
                ++whole;
            }
        }
    }
    char text[40];
    char* o = text;
    if (negative)
        *o++ = '-';
    o += FixedTextDigits(whole, o);
    *o++ = '.';
    for (int i = 5; i >= 0; --i) {
        o[i] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    o += 6;
    return std::string(text, o);
}

#include "reportengine/FixedText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// "00" to "99".
constexpr char kFixedTextPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The digits of n written backwards, ending just before `end`; where they
// start.
char* FixedTextDigits(std::uint64_t n, char* end)
{
    while (n >= 100) {
        const std::uint64_t pair = n % 100;
        n /= 100;
        end -= 2;
        std::memcpy(end, kFixedTextPairs + 2 * pair, 2);
    }
    if (n >= 10) {
        end -= 2;
        std::memcpy(end, kFixedTextPairs + 2 * n, 2);
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

// The text of the whole part, "." and the six decimals, with the sign,
// written at the start of the buffer's room.
std::string_view FixedTextOf(bool negative, std::uint64_t whole, std::uint32_t millionths, char* buffer)
{
    // 20 digits, the sign, "." and six decimals fit in the first 40 bytes.
    char* const end = buffer + 40;
    char* o = end - 7;
    if (millionths == 0) {
        // Most numbers a fill writes are whole: the point and six zeros at once.
        std::memcpy(o, ".000000", 7);
    } else {
        for (int i = 5; i >= 1; i -= 2) {
            std::memcpy(o + i, kFixedTextPairs + 2 * (millionths % 100), 2);
            millionths /= 100;
        }
        *o = '.';
    }
    o = FixedTextDigits(whole, o);
    if (negative)
        *--o = '-';
    return std::string_view(o, static_cast<std::size_t>(end - o));
}

std::string_view FixedTextByPrintf(double value, char* buffer)
{
    const int n = std::snprintf(buffer, kFixedTextRoom, "%f", value);
    return n >= 0 && static_cast<std::size_t>(n) < kFixedTextRoom ? std::string_view(buffer, static_cast<std::size_t>(n))
                                                                   : std::string_view();
}

}  // namespace

std::string FixedText(double value)
{
    char buffer[kFixedTextRoom];
    return std::string(FixedText(value, buffer));
}

std::string_view FixedText(double value, char* buffer)
{
    // A whole number below 2^53 in magnitude (a count, a sum of whole
    // amounts, zero) is its integer with six zeros.
    constexpr double kExactWhole = 9007199254740992.0;
    if (value > -kExactWhole && value < kExactWhole) {
        const auto whole = static_cast<std::int64_t>(value);
        if (static_cast<double>(whole) == value)
            return FixedTextOf(std::signbit(value), static_cast<std::uint64_t>(whole < 0 ? -whole : whole), 0, buffer);
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF)
        return FixedTextByPrintf(value, buffer);  // infinity, NaN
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
            return FixedTextByPrintf(value, buffer);  // 2^63 and more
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
    return FixedTextOf(negative, whole, millionths, buffer);
}

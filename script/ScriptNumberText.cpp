// The number texts of cells: reading a cell's text as a number and writing
// a number as "%f" text. Every cell access of a script goes through one of
// them, so each has a short path for the texts cells hold almost always
// (a few digits, a point and six decimals) beside the general one. The
// short paths give the very same results as the general ones: they are
// taken only where their arithmetic is exact, and leave everything else
// to the library's conversions.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "script/internal/ScriptTableUtil.h"

namespace ScriptTable {

namespace {

// Powers of ten that are exact doubles.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits with at most one ".", at least one digit, no exponent: when the
// digits make an integer below 2^53 and the decimals are 22 at most, the
// digits and the power of ten are both exact doubles and their quotient is
// the correctly rounded value, which is what from_chars gives. False when
// the text is not of that form; from_chars decides then.
bool ShortDecimal(std::string_view text, double& value)
{
    constexpr uint64_t kExactLimit = uint64_t{1} << 53;
    uint64_t digits = 0;
    size_t count = 0;
    size_t decimals = 0;
    bool point = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (digits >= kExactLimit)
                return false;
            ++count;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || decimals >= std::size(kExactTens))
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        return false;
    value = static_cast<double>(digits) / kExactTens[decimals];
    return true;
}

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
    // The blanks of isspace in the C locale.
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    if (start == text.size())
        return 0;
    text.remove_prefix(start);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return 0;
    double value = 0;
    if (!ShortDecimal(text, value)) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        (void)end;
        if (ec == std::errc::result_out_of_range)
            value = HUGE_VAL;
        else if (ec != std::errc())
            return 0;
    }
    return negative ? -value : value;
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

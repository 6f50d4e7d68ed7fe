#include "dbf/FieldCodec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/Text.h"
#include "platform/types/DateTime.h"

DBF_CORE_BEGIN

namespace FieldCodec {

double ReadDouble(const unsigned char* p, std::size_t width)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (width >= 8) {
            double value;
            std::memcpy(&value, p, sizeof value);
            return value;
        }
    }
    unsigned char raw[8] = {};
    std::memcpy(raw, p, width < 8 ? width : 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | raw[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteDouble(unsigned char* p, std::size_t width, double value)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (width >= 8) {
            std::memcpy(p, &value, sizeof value);
            return;
        }
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 8 && i < width; ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

namespace {

bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }


// Powers of ten that a double holds exactly.
constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

namespace {

// Numbers that the fast path does not take, on a terminated copy.
[[gnu::noinline]] double ParseSlowly(const unsigned char* start, std::size_t size)
{
    char buffer[256];
    std::size_t n = std::min<std::size_t>(size, sizeof buffer - 1);
    std::memcpy(buffer, start, n);
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

}  // namespace

namespace {

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
constexpr std::uint64_t kWholeTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

std::uint64_t Load8(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The number of leading decimal digits of a word (first byte lowest): a
// byte is a digit when its high nibble is 3 and its low nibble at most 9.
// Bits set in the high nibble of every byte that is no digit.
std::uint64_t NonDigits(std::uint64_t word)
{
    return ((word & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
           (((word & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull);
}

int LeadingDigits(std::uint64_t word)
{
    const std::uint64_t other = NonDigits(word);
    return other == 0 ? 8 : std::countr_zero(other) >> 3;
}

// The low count bytes of a word (count 0 to 8).
std::uint64_t LowBytes(std::size_t count) { return count >= 8 ? ~0ull : (1ull << (8 * count)) - 1; }

// The value of the first count (1 to 8) digits of a word. Subtracting '0'
// from every byte borrows only from bytes after the digits, which the shift
// then drops; the digits move to the top with zeros before them, and three
// multiplications sum them up in pairs.
std::uint64_t DigitsValue(std::uint64_t word, int count)
{
    word = (word - 0x3030303030303030ull) << (8 * (8 - count));
    word = word * 10 + (word >> 8);
    return (((word & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((word >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// The same value digit by digit, for any run of digits. Out of line, so that
// the word-at-a-time path of ParseNumber stays small.
[[gnu::noinline]] double ParseDigits(const unsigned char* start, const unsigned char* s, const unsigned char* e, bool negative)
{
    std::uint64_t mantissa = 0;
    const unsigned char* digits = s;
    while (s < e && static_cast<unsigned>(*s - '0') < 10)
        mantissa = mantissa * 10 + (*s++ - '0');
    int count = static_cast<int>(s - digits);
    int fraction = 0;
    if (s < e && *s == '.') {
        const unsigned char* first = ++s;
        while (s < e && static_cast<unsigned>(*s - '0') < 10 && count + (s - first) < 16)
            mantissa = mantissa * 10 + (*s++ - '0');
        fraction = static_cast<int>(s - first);
        count += fraction;
    }
    if (count > 0 && count <= 15 && (s == e || *s == ' ' || *s == '\0')) {
        double value = static_cast<double>(mantissa) / kExact[fraction];
        return negative ? -value : value;
    }
    // Everything else: exponents, long digit runs, other white space, text
    // after the number.
    return ParseSlowly(start, static_cast<std::size_t>(e - start));
}

}  // namespace

double ParseNumber(const unsigned char* p, std::size_t width)
{
    const unsigned char* s = p;
    const unsigned char* const e = p + width;
    // Numbers are right-aligned: skip the blanks eight at a time, and the
    // last ones by the position of the first byte that is no blank.
    while (e - s >= 8) {
        std::uint64_t other = Load8(s) ^ kEightBlanks;
        if (other != 0) {
            s += std::countr_zero(other) >> 3;
            break;
        }
        s += 8;
    }
    while (s < e && *s == ' ')
        ++s;
    if (s == e || *s == '\0')
        return 0.0;

    // The stored form of numeric fields ("  -123.45"): up to 15 digits are
    // exact as an integer, and one division by an exact power of ten is
    // correctly rounded, which is what strtod gives.
    const unsigned char* const start = s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    // A number of up to 8 bytes after the blanks, the usual case, is read
    // as one word that ends with the field (zero bytes above its end).
    const std::size_t rest = static_cast<std::size_t>(e - s);
    if (rest >= 1 && rest <= 8 && width >= 8) {
        const std::uint64_t word = Load8(e - 8) >> (8 * (8 - rest));
        // What numeric fields hold, digits with at most one point among
        // them up to the field's end, in one pass over the word: the point
        // is taken out and the digits read as one run.
        const std::uint64_t other = NonDigits(word) & LowBytes(rest);
        if (other == 0) {
            const double value = static_cast<double>(DigitsValue(word, static_cast<int>(rest)));
            return negative ? -value : value;
        }
        const int whole = std::countr_zero(other) >> 3;
        const auto point = static_cast<std::size_t>(whole);
        if (rest >= 2 && s[point] == '.' && (other & ~(0xFFull << (8 * point))) == 0) {
            const std::uint64_t after = point + 1 < 8 ? word >> (8 * (point + 1)) << (8 * point) : 0;
            const std::uint64_t digits = (word & LowBytes(point)) | after;
            const double value =
                static_cast<double>(DigitsValue(digits, static_cast<int>(rest - 1))) / kExact[rest - 1 - point];
            return negative ? -value : value;
        }
        std::uint64_t mantissa = whole > 0 ? DigitsValue(word, whole) : 0;
        int fraction = 0;
        std::size_t at = static_cast<std::size_t>(whole);
        if (at < rest && s[at] == '.') {
            ++at;
            if (at < rest) {
                const std::uint64_t after = word >> (8 * at);
                fraction = LeadingDigits(after);
                if (fraction > 0)
                    mantissa = mantissa * kWholeTens[fraction] + DigitsValue(after, fraction);
                at += static_cast<std::size_t>(fraction);
            }
        }
        if (whole + fraction > 0 && (at == rest || s[at] == ' ' || s[at] == '\0')) {
            double value = static_cast<double>(mantissa) / kExact[fraction];
            return negative ? -value : value;
        }
    }
    return ParseDigits(start, s, e, negative);
}

double ParseNumber(std::string_view text)
{
    return ParseNumber(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

namespace {

// printf "%.*f" for the values numeric fields hold: at most 15 decimals and
// fewer than 2^52 units of the last decimal. The product x = |value| * 10^d
// is rounded once; fma gives its rounding error exactly, which decides the
// rounding of the exact product to a whole number as printf does it (to the
// nearest, ties to even). Returns 0 for values it does not take.
std::size_t FormatFixedFast(char* text, double value, int decimals)
{
    if (decimals < 0 || decimals > 15 || !std::isfinite(value))
        return 0;
    const double scale = kExact[decimals];
    const double a = std::fabs(value);
    const double x = a * scale;
    if (!(x < 4503599627370496.0))  // 2^52
        return 0;
    const double error = std::fma(a, scale, -x);  // a * scale = x + error exactly
    const double whole = std::floor(x);
    // x - whole is exact, and half is exact where its sign matters (near 0):
    // it is a multiple of x's last bit (at most 1/2 below 2^52), while
    // |error| is at most half that bit, so the exact product lies on the side
    // of whole + 1/2 that half says, and on that of error when half is 0.
    const double half = (x - whole) - 0.5;
    auto units = static_cast<std::uint64_t>(whole);
    if (half > 0 || (half == 0 && (error > 0 || (error == 0 && (units & 1) != 0))))
        ++units;

    // Digits from the last one up, two at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    int count = 0;
    while (units >= 100) {
        const char* pair = kPairs + 2 * (units % 100);
        units /= 100;
        digits[count++] = pair[1];
        digits[count++] = pair[0];
    }
    if (units >= 10) {
        digits[count++] = kPairs[2 * units + 1];
        digits[count++] = kPairs[2 * units];
    } else {
        digits[count++] = static_cast<char>('0' + units);
    }
    while (count < decimals + 1)
        digits[count++] = '0';
    char* out = text;
    if (std::signbit(value))
        *out++ = '-';
    for (int i = count - 1; i >= decimals; --i)
        *out++ = digits[i];
    if (decimals > 0) {
        *out++ = '.';
        for (int i = decimals - 1; i >= 0; --i)
            *out++ = digits[i];
    }
    return static_cast<std::size_t>(out - text);
}

}  // namespace

void WriteNumber(unsigned char* p, std::size_t width, int decimals, double value)
{
    char text[400];
    std::size_t length = FormatFixedFast(text, value, decimals);
    if (length == 0) {
        // to_chars gives exactly the digits of printf "%.*f".
        auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        length = error == std::errc() ? static_cast<std::size_t>(end - text) : 0;
        if (error != std::errc())
            length = static_cast<std::size_t>(std::max(0, std::snprintf(text, sizeof text, "%.*f", decimals, value)));
        length = std::min(length, sizeof text - 1);
    }
    std::memset(p, ' ', width);
    if (length >= width)
        std::memcpy(p, text, width);  // the first W characters of a longer text
    else
        std::memcpy(p + (width - length), text, length);
}

std::string_view Bytes(const unsigned char* p, std::size_t width)
{
    const auto* text = reinterpret_cast<const char*>(p);
    return std::string_view(text, ::strnlen(text, width));
}

std::string_view TrimSpaces(std::string_view bytes)
{
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    return bytes.substr(0, end);
}

std::string_view TrimWhite(std::string_view bytes)
{
    std::size_t end = bytes.size();
    while (end > 0 && IsCSpace(static_cast<unsigned char>(bytes[end - 1])))
        --end;
    return bytes.substr(0, end);
}

void ReadText(std::string& out, const unsigned char* p, std::size_t width, bool allWhite)
{
    // Fields are short: the zero byte and the trailing blanks are found
    // eight bytes at a time rather than through library calls. The lowest
    // flagged byte of a word is its first zero byte (later ones may be
    // flagged falsely, never earlier ones).
    static_assert(std::endian::native == std::endian::little, "words are read little-endian");
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    auto load = [p](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, p + at, sizeof word);
        return word;
    };
    auto firstZero = [](std::uint64_t word) { return (word - kOnes) & ~word & kHigh; };
    std::size_t end = width;
    if (width >= 8) {
        std::size_t at = 0;
        for (; at + 8 <= width; at += 8) {
            if (std::uint64_t zero = firstZero(load(at))) {
                end = at + static_cast<std::size_t>(std::countr_zero(zero) >> 3);
                break;
            }
        }
        // The rest in one word that overlaps bytes already known to be no
        // zero, which therefore flag nothing.
        if (end == width && at < width) {
            if (std::uint64_t zero = firstZero(load(width - 8)))
                end = width - 8 + static_cast<std::size_t>(std::countr_zero(zero) >> 3);
        }
    } else {
        for (std::size_t at = 0; at < width; ++at)
            if (p[at] == 0) {
                end = at;
                break;
            }
    }
    while (end >= 8 && load(end - 8) == kBlanks)
        end -= 8;
    while (end > 0 && (p[end - 1] == ' ' || (allWhite && IsCSpace(p[end - 1]))))
        --end;
    // ASCII needs no conversion: test eight bytes at a time for a high bit,
    // the last word overlapping the one before it.
    std::uint64_t high = 0;
    if (end >= 8) {
        for (std::size_t i = 0; i + 8 <= end; i += 8)
            high |= load(i);
        high |= load(end - 8);
    } else {
        for (std::size_t i = 0; i < end; ++i)
            high |= p[i];
    }
    const auto* text = reinterpret_cast<const char*>(p);
    if ((high & kHigh) == 0) {
        // A scan reads texts of much the same length into one string: copy
        // into what it holds and cut, without assign's general replace.
        if (end <= out.size()) {
            std::memcpy(out.data(), text, end);
            out.resize(end);
        } else {
            out.assign(text, end);
        }
    } else
        out = Text::GbkToUtf8(std::string_view(text, end));
}

void AssignText(std::string& out, std::string_view gbk)
{
    for (char c : gbk) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = Text::GbkToUtf8(gbk);
            return;
        }
    }
    out.assign(gbk);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x81 && x <= 0xFE) {
            // A double-byte character: both bytes compare exactly.
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

void WriteText(unsigned char* p, std::size_t width, std::string_view gbk)
{
    std::memset(p, ' ', width);
    if (gbk.size() > width) {
        // Cut at a character boundary: a lead byte is never left without its
        // trail byte (GB18030 four-byte forms have digits as second byte).
        std::size_t i = 0;
        while (i < width) {
            std::size_t len = 1;
            auto c = static_cast<unsigned char>(gbk[i]);
            if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
                auto next = static_cast<unsigned char>(gbk[i + 1]);
                len = (next >= 0x30 && next <= 0x39) ? 4 : 2;
            }
            if (i + len > width)
                break;
            i += len;
        }
        gbk = gbk.substr(0, i);
    }
    std::memcpy(p, gbk.data(), gbk.size());
}

std::string ReadDateTime(const unsigned char* p, std::size_t width)
{
    static const char* const kInvalid = "Invalid DateTime";
    unsigned char raw[8];
    std::memset(raw, ' ', sizeof raw);
    std::memcpy(raw, p, width < 8 ? width : 8);
    if (std::memcmp(raw, "        ", 8) == 0 || width < 3)
        return kInvalid;
    // Julian day 1757585 is 0100-01-01.
    const std::int64_t julian = std::int64_t(raw[0]) | std::int64_t(raw[1]) << 8 | std::int64_t(raw[2]) << 16;
    const std::int64_t days = COleDateTime::DaysFromCivil(100, 1, 1) + (julian - 1757585);
    if (days < COleDateTime::DaysFromCivil(100, 1, 1) || days > COleDateTime::DaysFromCivil(9999, 12, 31))
        return kInvalid;
    int year, month, day;
    COleDateTime::CivilFromDays(days, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

}  // namespace FieldCodec

DBF_CORE_END

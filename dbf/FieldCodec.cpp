#include "dbf/FieldCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/Text.h"
#include "platform/types/DateTime.h"

DBF_NAMESPACE_BEGIN

namespace FieldCodec {

double ReadDouble(const unsigned char* p, std::size_t width)
{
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

double ParseNumber(const unsigned char* p, std::size_t width)
{
    const unsigned char* s = p;
    const unsigned char* const e = p + width;
    // Numbers are right-aligned: skip the blanks eight at a time.
    for (std::uint64_t word; e - s >= 8; s += 8) {
        std::memcpy(&word, s, sizeof word);
        if (word != 0x2020202020202020ull)
            break;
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

double ParseNumber(std::string_view text)
{
    return ParseNumber(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void WriteNumber(unsigned char* p, std::size_t width, int decimals, double value)
{
    // to_chars gives exactly the digits of printf "%.*f", without its cost.
    char text[400];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::size_t length = error == std::errc() ? static_cast<std::size_t>(end - text) : 0;
    if (error != std::errc())
        length = static_cast<std::size_t>(std::max(0, std::snprintf(text, sizeof text, "%.*f", decimals, value)));
    length = std::min(length, sizeof text - 1);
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
    const void* zero = std::memchr(p, 0, width);
    std::size_t end = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - p) : width;
    while (end > 0 && (p[end - 1] == ' ' || (allWhite && IsCSpace(p[end - 1]))))
        --end;
    // ASCII needs no conversion: test eight bytes at a time for a high bit.
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= end; i += 8) {
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < end; ++i)
        high |= p[i];
    const auto* text = reinterpret_cast<const char*>(p);
    if ((high & 0x8080808080808080ull) == 0)
        out.assign(text, end);
    else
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

DBF_NAMESPACE_END

/*
 * Converts UTF-8 text to two-byte GB2312 codes, with hexadecimal character references for whatever
 * has none. A table indexed by code point is filled once through iconv and then shared by the
 * lookups and the converter. The converter copies ASCII runs whole, decodes each other sequence
 * and looks it up. It returns how many input bytes it took, so a caller that feeds pieces must
 * carry the untaken tail into its next call.
 */
#include "platform/xml/Gb2312Text.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>

namespace Xml {

namespace {

// For each code point of the BMP, its GB2312 bytes (lead << 8 | trail), or 0.
using Gb2312Table = std::array<std::uint16_t, 0x10000>;

// The code point of two bytes in the named encoding, or 0.
char32_t Gb2312Decode(iconv_t cd, unsigned char lead, unsigned char trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char32_t cp[2] = {};
    char* from = in;
    auto* to = reinterpret_cast<char*>(cp);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof cp;
    // Puts the converter back in its initial state, so a pair that failed before cannot affect
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The output has room for two code points, and exactly one must be used: 4 of the 8 bytes stay
    // free. A pair that decodes to two characters is refused.
    if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof cp - sizeof(char32_t))
        return 0;
    return cp[0];
}

// Built from the converters the strict readers use, so that a character is
// written as bytes only where both decodings agree (GB2312 A1 A4, for
// instance, is U+30FB there and U+00B7 in GB18030: both become references).
std::unique_ptr<Gb2312Table> Gb2312Build()
{
    auto table = std::make_unique<Gb2312Table>();
    table->fill(0);
    iconv_t strict = iconv_open("UTF-32LE", "GB2312");
    iconv_t wide = iconv_open("UTF-32LE", "GB18030");
    // If either converter cannot be opened, the table stays all zero and each character beyond
    // ASCII is written as a reference.
    if (strict != reinterpret_cast<iconv_t>(-1) && wide != reinterpret_cast<iconv_t>(-1)) {
        for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
            for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
                const auto l = static_cast<unsigned char>(lead);
                const auto t = static_cast<unsigned char>(trail);
                const char32_t a = Gb2312Decode(strict, l, t);
                // For example B0 A1 decodes to U+554A in both, so entry 0x554A becomes 0xB0A1.
                if (a != 0 && a < 0x10000 && a >= 0x80 && a == Gb2312Decode(wide, l, t))
                    (*table)[a] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
    }
    if (strict != reinterpret_cast<iconv_t>(-1))
        iconv_close(strict);
    if (wide != reinterpret_cast<iconv_t>(-1))
        iconv_close(wide);
    return table;
}

const Gb2312Table& Gb2312Bytes()
{
    static const std::unique_ptr<Gb2312Table> table = Gb2312Build();
    return *table;
}

void Gb2312Reference(std::string& out, char32_t cp)
{
    static const char digits[] = "0123456789ABCDEF";
    char buffer[16];
    int n = 0;
    // The digits come out lowest first and are written back in reverse: 0x20AC gives C, A, 0, 2
    // and then "&#x20AC;". The do loop still yields one digit for zero.
    do {
        buffer[n++] = digits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0);
    out += "&#x";
    while (n > 0)
        out += buffer[--n];
    out += ';';
}

}  // namespace

const std::uint16_t* Gb2312ByteTable()
{
    return Gb2312Bytes().data();
}

bool Gb2312Has(char32_t cp)
{
    // ASCII is tested apart because its table entries are 0.
    return cp < 0x80 || (cp < 0x10000 && Gb2312Bytes()[cp] != 0);
}

void AppendCrLf(std::string& out, std::string_view bytes)
{
    while (!bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (!lf) {
            out.append(bytes);
            return;
        }
        const auto before = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
        out.append(bytes.data(), before);
        out += "\r\n";
        bytes.remove_prefix(before + 1);
    }
}

std::size_t AppendGb2312(std::string& out, std::string_view utf8, bool crlf)
{
    const Gb2312Table& table = Gb2312Bytes();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII go over in one piece, eight bytes tested at a time
        // (nearly all of a book is markup).
        std::size_t ascii = i;
        while (ascii < n) {
            if (ascii + 8 <= n) {
                std::uint64_t word;
                std::memcpy(&word, p + ascii, 8);
                // The XOR turns a line feed byte into zero, and the next expression is nonzero
                // exactly when some byte is zero. Such a word is then walked byte by byte below.
                const std::uint64_t lf = word ^ 0x0A0A0A0A0A0A0A0AULL;
                const bool hasLf = crlf && ((lf - 0x0101010101010101ULL) & ~lf & 0x8080808080808080ULL) != 0;
                if ((word & 0x8080808080808080ULL) == 0 && !hasLf) {
                    ascii += 8;
                    continue;
                }
            }
            const unsigned char c = p[ascii];
            if (c >= 0x80)
                break;
            if (crlf && c == '\n') {
                out.append(utf8.data() + i, ascii - i);
                out += "\r\n";
                i = ++ascii;
                continue;
            }
            ++ascii;
        }
        if (ascii > i) {
            out.append(utf8.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        // A line feed at the very end leaves an empty run with i equal to n, and p[i] would lie
        // past the text.
        if (i >= n)
            break;
        const unsigned c = p[i];
        const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra == 0 || c > 0xF4) {
            Gb2312Reference(out, 0xFFFD);
            ++i;
            continue;
        }
        // A three-byte character at i = 10 with n = 12 stops here, since 10 + 2 >= 12, and 10 is
        // returned.
        if (i + extra >= n)
            break;  // the rest arrives with the next piece
        char32_t cp = c & (0x3F >> extra);
        bool valid = true;
        // E4 B8 AD starts as 4, becomes 0x138 and ends as 0x4E2D.
        for (std::size_t k = 1; k <= extra; ++k) {
            valid = valid && (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!valid) {
            Gb2312Reference(out, 0xFFFD);
            // Only the lead byte is skipped, so an ASCII byte after a broken lead is still read as
            // itself.
            ++i;
            continue;
        }
        i += extra + 1;
        const std::uint16_t bytes = cp < 0x10000 ? table[cp] : 0;
        if (bytes) {
            out += static_cast<char>(bytes >> 8);
            out += static_cast<char>(bytes & 0xFF);
        } else {
            Gb2312Reference(out, cp);
        }
    }
    return i;
}

}  // namespace Xml

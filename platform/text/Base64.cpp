/*
 * Converts between bytes and Base64 text with two tables: kAlphabet turns a six-bit value into its
 * character, and kValues, derived from it at compile time, turns a byte back into 0 to 63, or -1
 * for a stranger. Encode and Decode work on whole groups, three bytes against four characters,
 * packed into a 24-bit number. DecodeLenient feeds a running bit buffer instead, because skipped
 * characters may fall anywhere within a group.
 */
#include "platform/text/Base64.h"

#include <array>
#include <cstdint>

namespace Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> MakeValues()
{
    std::array<signed char, 256> values{};
    for (auto& v : values)
        v = -1;
    // Stops at 64, before the literal's closing zero, so the zero byte stays a stranger.
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return values;
}

constexpr std::array<signed char, 256> kValues = MakeValues();

}  // namespace

std::string Encode(std::string_view bytes)
{
    std::string out;
    // The exact size, as a started group of three takes four characters: 4 bytes give (4 + 2) / 3
    // * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char keep a byte of 0x80 or more from spreading its sign over its
        // neighbours. "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu".
        const std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: "M" gives 19 and 16, so "TQ==", and "Ma" gives
        // "TWE=".
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DecodeLenient(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const int v = kValues[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        // Old bits fall off the top harmlessly, since at most the lowest 12 are still needed here.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Fewer than eight bits may remain and are dropped.
    return out;
}

bool Decode(std::string_view text, std::string& out)
{
    // The text must not be a view into out, which is emptied before the text is read. An empty
    // text is valid and gives empty bytes.
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    std::size_t fill = 0;
    // At most two "=" count as fill. A third stays in the body, where the table calls it a
    // stranger and the text fails.
    while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=')
        ++fill;
    // One pass checks and decodes four characters at a time (the texts
    // are templates of megabytes); a group that holds a stranger fails the
    // whole text. The bits below the last byte of a short last group are
    // not looked at, as the forgiving reading ignores them.
    const std::size_t body = text.size() - fill;
    const std::size_t rest = body % 4;  // 0, or 3 and 2 characters before one and two "="
    // The length is a multiple of four and fill is at most 2, so rest is never 1. "TWE=" has a
    // body of 3 and gives 2 bytes; "TQ==" has a body of 2 and gives 1.
    out.resize(body / 4 * 3 + (rest ? rest - 1 : 0));
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    char* to = out.data();
    std::size_t i = 0;
    for (; i + 4 <= body; i += 4) {
        const int a = kValues[from[i]];
        const int b = kValues[from[i + 1]];
        const int c = kValues[from[i + 2]];
        const int d = kValues[from[i + 3]];
        // A stranger's -1 has its sign bit set, which survives the OR; values up to 63 never set
        // it, so one test covers all four.
        if ((a | b | c | d) < 0) {
            out.clear();
            return false;
        }
        const std::uint32_t v =
            std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
        to[0] = static_cast<char>(v >> 16);
        to[1] = static_cast<char>(v >> 8);
        to[2] = static_cast<char>(v);
        to += 3;
    }
    if (rest) {
        const int a = kValues[from[i]];
        const int b = kValues[from[i + 1]];
        const int c = rest == 3 ? kValues[from[i + 2]] : 0;
        if ((a | b | c) < 0) {
            out.clear();
            return false;
        }
        const std::uint32_t v = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6;
        to[0] = static_cast<char>(v >> 16);
        if (rest == 3)
            to[1] = static_cast<char>(v >> 8);
    }
    return true;
}

}  // namespace Base64

#pragma once

// The plain reading of UTF-8 that the fast checks of the direct field reads
// are held to: one code point at a time, by the definition.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ZkTest {

// Whether the text is well-formed UTF-8: no stray continuation byte, no
// truncated character, no overlong form, surrogate or code point past
// U+10FFFF. A zero byte counts as a character when zeroIsCharacter,
// otherwise it spoils the text.
inline bool ReferenceUtf8Keeps(std::string_view text, bool zeroIsCharacter)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xC0 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 0;
        if (length == 0 || (c == 0 && !zeroIsCharacter) || text.size() - i < static_cast<std::size_t>(length))
            return false;
        unsigned int code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Every sequence of one, two and three bytes (of three, those that start
// with a lead byte of three), and a sample of four starting F0-F5: what a
// check of UTF-8 is held to the reference over.
inline std::vector<std::string> Utf8TestSequences()
{
    std::vector<std::string> sequences;
    for (int a = 0; a < 256; ++a) {
        sequences.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            sequences.push_back(two);
            if (a >= 0xE0 && a <= 0xEF)
                for (int c = 0; c < 256; ++c)
                    sequences.push_back(two + static_cast<char>(c));
            if (a >= 0xF0 && a <= 0xF5 && b % 7 == 0)
                for (const int c : {0x80, 0xBF, 0x41})
                    for (const int d : {0x80, 0xBF, 0xC0})
                        sequences.push_back(two + static_cast<char>(c) + static_cast<char>(d));
        }
    }
    return sequences;
}

}  // namespace ZkTest

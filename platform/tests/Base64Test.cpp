/*
 * Checks the encoder and its two readings against each other. The strict Decode reports bad text
 * by returning false with an empty output, while DecodeLenient returns whatever bytes it could
 * read.
 */
#include "platform/text/Base64.h"

#include <gtest/gtest.h>

TEST(Base64Test, EncodesWithFillAndDecodesBack)
{
    // One, two and three bytes give two, one and no fill characters. The entry with zero bytes
    // passes its length, or it would end at the first of them.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""}, {"u", "dQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\x1f\x8b\x08\x00\x00\x61\x62", 7), "H4sIAABhYg=="},
        {"\xd5\xc5\xc8\xfd", "1cXI/Q=="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64::Encode(bytes), text);
        EXPECT_EQ(Base64::DecodeLenient(text), bytes);
        std::string strict;
        EXPECT_TRUE(Base64::Decode(text, strict));
        EXPECT_EQ(strict, bytes);
    }
}

TEST(Base64Test, TheLenientReadingSkipsStrangersAndStopsAtFill)
{
    EXPECT_EQ(Base64::DecodeLenient("YW\r\nJj"), "abc");
    EXPECT_EQ(Base64::DecodeLenient("YWI=YWJj"), "ab");
    EXPECT_EQ(Base64::DecodeLenient("<html>"), Base64::DecodeLenient("html"));
    // One character carries six bits, too few for a byte.
    EXPECT_EQ(Base64::DecodeLenient("Y"), "");
    std::string out = "x";
    EXPECT_FALSE(Base64::Decode("YWJ", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Base64::Decode("YW!j", out));
    EXPECT_FALSE(Base64::Decode("Y===", out));
}

TEST(Base64Test, StrictReadingRefusesAStrangerAnywhere)
{
    // Texts of every length of last group, each character before the fill
    // in turn replaced by one outside the alphabet, a misplaced "="
    // included.
    std::string bytes;
    // Lengths 0 to 9 meet each size of last group at least three times.
    for (int n = 0; n < 10; ++n) {
        const std::string text = Base64::Encode(bytes);
        std::string out;
        ASSERT_TRUE(Base64::Decode(text, out)) << text;
        EXPECT_EQ(out, bytes) << text;
        const std::size_t body = text.find('=') == std::string::npos ? text.size() : text.find('=');
        for (std::size_t at = 0; at < body; ++at) {
            for (char stranger : {'!', '=', '\0', '\x80', '-'}) {
                // In "YWI=" a fill at index 2 gives "YW==", which is valid. After two fills a
                // third is wrong, so "d===" is still tested.
                if (stranger == '=' && at + 1 == body && text.size() - body < 2)
                    continue;  // one more fill, which is right
                std::string bad = text;
                bad[at] = stranger;
                // A leftover value shows that a failed call clears the output.
                out = "x";
                EXPECT_FALSE(Base64::Decode(bad, out)) << bad << " at " << at;
                EXPECT_TRUE(out.empty());
            }
        }
        bytes += static_cast<char>(0xF7 - 37 * n);
    }
    // The bits below the last byte are not looked at, as in the forgiving
    // reading.
    for (const char* text : {"YR==", "YWJ=", "YWL="}) {
        std::string out;
        // In "YR==" R is 010001: its top two bits complete the byte "a" and the remaining 0001 is
        // dropped, so it reads like "YQ==".
        EXPECT_TRUE(Base64::Decode(text, out)) << text;
        EXPECT_EQ(out, Base64::DecodeLenient(text)) << text;
    }
    std::string out;
    EXPECT_FALSE(Base64::Decode("====", out));
    // Nothing may follow the fill, not even a whole valid group.
    EXPECT_FALSE(Base64::Decode("YW==YWJj", out));
}

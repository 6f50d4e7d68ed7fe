#include "platform/text/Base64.h"

#include <gtest/gtest.h>

TEST(Base64Test, EncodesWithFillAndDecodesBack)
{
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
    EXPECT_EQ(Base64::DecodeLenient("Y"), "");
    std::string out = "x";
    EXPECT_FALSE(Base64::Decode("YWJ", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Base64::Decode("YW!j", out));
    EXPECT_FALSE(Base64::Decode("Y===", out));
}

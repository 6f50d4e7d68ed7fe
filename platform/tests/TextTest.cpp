#include "platform/text/Format.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Text;

TEST(GbkConversion, RoundTripsChineseAndAscii)
{
    const std::string utf8 = "表格 Table 数据";
    std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk, "\xB1\xED\xB8\xF1 Table \xCA\xFD\xBE\xDD");
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

// A thread's converters die before objects of static storage: a static
// object that converts text in its destructor must still be served.
TEST(GbkConversionDeathTest, StaticDestructorsStillConvertAtExit)
{
    EXPECT_EXIT(
        {
            static struct ConvertsAtExit {
                ~ConvertsAtExit()
                {
                    if (Text::GbkToUtf8(Text::Utf8ToGbk("演示数据")) != "演示数据")
                        std::_Exit(3);
                }
            } convertsAtExit;
            (void)Text::Utf8ToGbk("单位");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GbkConversion, CharactersOutsideGbkSurviveAsGb18030)
{
    const std::string utf8 = "\xF0\x9F\x98\x80";  // an emoji: four bytes in GB18030
    std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.size(), 4u);
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(GbkConversion, InvalidBytesAreKeptLosslesslyAndReportedStrictly)
{
    // 0x80 and 0xFF are no GB18030 bytes; a lead byte at the very end is cut.
    const std::string damaged = std::string("A\x80" "B\xFF", 4) + "\xD6\xD0" + "\xD6";
    std::string utf8 = GbkToUtf8(damaged);
    EXPECT_EQ(Utf8ToGbk(utf8), damaged);

    std::string out;
    std::size_t bad = 0;
    EXPECT_FALSE(GbkToUtf8Strict(damaged, out, &bad));
    EXPECT_EQ(bad, 1u);
    EXPECT_FALSE(Utf8ToGbkStrict(utf8, out, &bad));
    EXPECT_EQ(bad, 1u);

    EXPECT_TRUE(GbkToUtf8Strict("\xD6\xD0", out));
    EXPECT_EQ(out, "中");
}

TEST(GbkConversion, InvalidUtf8IsReportedStrictly)
{
    std::string out;
    std::size_t bad = 0;
    EXPECT_FALSE(Utf8ToGbkStrict("ab\xC3", out, &bad));
    EXPECT_EQ(bad, 2u);
}

TEST(GbkBytes, LengthAndTruncationCountGbkBytes)
{
    EXPECT_EQ(GbkLength("中文ab"), 6u);
    EXPECT_EQ(GbkTruncate("中文ab", 3), "中");  // never half a character
    EXPECT_EQ(GbkTruncate("中文ab", 5), "中文a");
    EXPECT_EQ(GbkTruncate("abc", 10), "abc");
    EXPECT_EQ(GbkTruncateBytes("\xD6\xD0\xCE\xC4", 3), "\xD6\xD0");
}

TEST(GbkBytes, CompareUsesGbkOrder)
{
    // U+4E00 (GBK D2BB) sorts before U+554A (GBK B0A1) in Unicode, after it in GBK.
    EXPECT_GT(GbkCompare("一", "啊"), 0);
    EXPECT_LT(GbkCompare("a", "b"), 0);
    EXPECT_EQ(GbkCompare("表", "表"), 0);
    EXPECT_LT(GbkCompare("ab", "abc"), 0);
}

TEST(GbkBytes, UpperCaseLeavesTrailBytesAlone)
{
    // U+4E64 is 81 61 in GBK: its trail byte is the letter 'a'.
    EXPECT_EQ(GbkUpper("\x81\x61" "ab"), "\x81\x61" "AB");
    EXPECT_EQ(AsciiUpper("中ab"), "中AB");
}

TEST(Format, FormatsLikePrintf)
{
    EXPECT_EQ(Format("%s(%d)", "AB", 28), "AB(28)");
    EXPECT_EQ(Format("#%02X%02X%02X", 255, 0, 16), "#FF0010");
    std::string longText(1000, 'x');
    EXPECT_EQ(Format("%s!", longText.c_str()), longText + "!");
}

TEST(TextHelpers, TrimAndCase)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_TRUE(EqualsNoCase("Data.DBF", "data.dbf"));
    EXPECT_FALSE(EqualsNoCase("data", "date"));
}

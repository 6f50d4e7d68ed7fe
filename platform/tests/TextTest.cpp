#include "platform/text/Format.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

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

namespace {

// The conversions as one iconv pass over the whole text makes them, with
// the escapes of the bytes it stops at: what the converters must give
// whatever they copy by themselves.
std::string WholePass(std::string_view in, bool fromGbk)
{
    iconv_t cd = fromGbk ? iconv_open("UTF-8", "GB18030") : iconv_open("GB18030", "UTF-8");
    std::string out;
    while (!in.empty()) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        bool stopped = false;
        while (left > 0) {
            char buffer[256];
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                stopped = true;
                break;
            }
        }
        if (!stopped)
            break;
        const auto b = static_cast<unsigned char>(*src);
        if (fromGbk) {
            const unsigned cp = 0xDC00u + b;
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(b);
        }
        in.remove_prefix(static_cast<std::size_t>(src - in.data()) + 1);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

TEST(GbkConversion, LongAsciiRunsConvertAsOnePassOverTheText)
{
    const std::string ascii(40, 'a');
    const std::string gbk[] = {
        ascii + "\xD6\xD0" + ascii,
        "\x81" + ascii,                                 // a lead byte whose trail is the run's first letter
        "\x81\x30" + ascii,                             // a four-byte form cut by the run
        "\x81\x30\x81" + ascii,                         // cut after three bytes
        "\x81\x30\x81\x30" + ascii + "\x81\x30\x81",    // whole, then cut at the very end
        ascii + "\x80" + ascii + "\xFF",                // bytes GB18030 has not
        "\xD6\xD0\x40" + ascii.substr(0, 15) + "\xD6",  // a run one short of long, a lead at the end
        std::string("\xB1\xED\0", 3) + ascii + "\xB8\xF1",
    };
    for (const std::string& text : gbk)
        EXPECT_EQ(GbkToUtf8(text), WholePass(text, true)) << text;
    const std::string utf8[] = {
        "表" + ascii + "格",
        "\xE4\xB8" + ascii,                         // a sequence cut by the run
        ascii + "\xC3" + ascii + "\xF0\x9F\x98\x80",  // a lone lead byte; four bytes beyond the BMP
        "\xBF" + ascii + "\xE4",
    };
    for (const std::string& text : utf8)
        EXPECT_EQ(Utf8ToGbk(text), WholePass(text, false)) << text;

    // Bytes of any kind: random texts, mostly ASCII with high bytes here and there.
    unsigned state = 7;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(state % 120);
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            const unsigned pick = (state >> 16) % 10;
            text += static_cast<char>(pick < 6 ? 'a' + (state >> 8) % 26 : pick < 8 ? 0x30 + (state >> 8) % 10
                                                                                    : 0x80 + (state >> 8) % 128);
        }
        const std::string utf8 = GbkToUtf8(text);
        ASSERT_EQ(utf8, WholePass(text, true)) << round;
        std::string strict;
        if (GbkToUtf8Strict(text, strict)) {
            ASSERT_EQ(strict, utf8) << round;
        }
        // 0xED could open the escape of a byte, which the one pass knows nothing of.
        std::replace(text.begin(), text.end(), '\xED', '\xEC');
        ASSERT_EQ(Utf8ToGbk(text), WholePass(text, false)) << round;
    }
}

// Texts of ASCII and two-byte codes are decoded through a table of the
// codes: every lead and trail byte, alone, between letters, after a digit
// (a lead byte before a digit opens a four-byte code) and two in a row.
TEST(GbkConversion, EveryTwoByteCodeConvertsAsOnePassOverTheText)
{
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        std::string row;
        for (unsigned trail = 0x30; trail <= 0xFF; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            for (const std::string& text : {code, "a" + code + "b", code + code, "7" + code})
                ASSERT_EQ(GbkToUtf8(text), WholePass(text, true)) << std::hex << lead << ' ' << trail;
            row += code + "x";
        }
        ASSERT_EQ(GbkToUtf8(row), WholePass(row, true)) << std::hex << lead;
    }
    EXPECT_EQ(GbkToUtf8("\xB5\xA5\xCE\xBB" "12"), "单位12");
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

TEST(Format, FixedIsPrintfsText)
{
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -2.25,
                             0.0078125,  // a tie at six decimals: to even
                             0.0000005,
                             123456789.123456789,
                             1e300,
                             -1.7976931348623157e308,
                             4.9e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    const int shapes[][2] = {{6, 0}, {6, 4}, {6, 12}, {0, 0}, {2, 9}, {17, 0}, {64, 0}, {70, 3}, {3, -8}};
    for (double value : values)
        for (const auto& shape : shapes)
            EXPECT_EQ(FormatFixed(value, shape[0], shape[1]), Format("%*.*f", shape[1], shape[0], value))
                << value << " with " << shape[0] << " decimals, width " << shape[1];
}

TEST(TextHelpers, TrimAndCase)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_TRUE(EqualsNoCase("Data.DBF", "data.dbf"));
    EXPECT_FALSE(EqualsNoCase("data", "date"));
}

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "table/rtf/RtfTable.h"

namespace {

// The head as the format has it, in its three pieces.
const std::string kRtfTestHead =
    R"({\rtf1\ansi\ansicpg936\uc2 \deff0\deflang1033\deflangfe2052{\fonttbl{\f0\froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f15\fnil\fcharset134\fprq2{\*\panose 02010600030101010101}\'cb\'ce\'cc\'e5;})"
    R"({\f20\fnil\fcharset134\fprq2{\*\panose 02010600030101010101}@\'cb\'ce\'cc\'e5;}}{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;)"
    R"(\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;})";

const std::string kRtfTestRowBorders =
    R"(\trbrdrt\brdrs\brdrw10 \trbrdrl\brdrs\brdrw10 \trbrdrb\brdrs\brdrw10 \trbrdrr\brdrs\brdrw10 \trbrdrh\brdrs\brdrw10 \trbrdrv\brdrs\brdrw10 )";
const std::string kRtfTestCellDef =
    R"(\clvertalt\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 \clbrdrr\brdrs\brdrw10 \cltxlrtb \cellx)";

std::string RtfTestCells(const std::vector<std::string>& texts)
{
    CRtfTable rtf;
    rtf.AddCells(&texts);
    return rtf.GetText();
}

}  // namespace

TEST(RtfTable, HeadAndEndAreTheFixedTexts)
{
    CRtfTable rtf;
    rtf.BeginTable();
    EXPECT_EQ(rtf.GetText(), kRtfTestHead);
    rtf.EndTable();
    EXPECT_EQ(rtf.GetText(), kRtfTestHead + "}");
}

TEST(RtfTable, RowDefinesCellsAtTheirCumulativeRightEdges)
{
    CRtfTable rtf;
    const std::vector<unsigned> widths{1000, 2000, 500};
    rtf.BeginRow(360, &widths);
    EXPECT_EQ(rtf.GetText(), R"(\trowd \trgaph108\trleft-108\trrh360)" + kRtfTestRowBorders + kRtfTestCellDef + "1000" +
                                 kRtfTestCellDef + "3000" + kRtfTestCellDef + "3500");
    // The edge starts again at every row; null widths define no cell.
    CRtfTable one;
    one.BeginRow(1, &widths);
    CRtfTable two;
    two.BeginRow(1, &widths);
    two.BeginRow(1, &widths);
    EXPECT_EQ(two.GetText(), one.GetText() + one.GetText());
    // Other widths in a later row define their own edges.
    const std::vector<unsigned> others{700, 300};
    CRtfTable fresh;
    fresh.BeginRow(1, &others);
    const std::string row = two.GetText();
    two.BeginRow(1, &others);
    two.BeginRow(1, &widths);
    EXPECT_EQ(two.GetText(), row + fresh.GetText() + one.GetText());
    CRtfTable none;
    none.BeginRow(0, nullptr);
    EXPECT_EQ(none.GetText(), R"(\trowd \trgaph108\trleft-108\trrh0)" + kRtfTestRowBorders);
}

TEST(RtfTable, CellTextsAreEscaped)
{
    const std::string start = R"(\pard \intbl\f15 )";
    const std::string end = R"(\cell )";
    struct Case {
        std::string utf8;
        std::string written;
    };
    const Case cases[] = {
        {"abc", "abc"},
        // Outside ASCII: the Unicode value, then the code page 936 bytes for
        // readers without Unicode (two, as the head's \uc2 says).
        {"宋体", R"(\u23435\'cb\'ce\u20307\'cc\'e5)"},
        // Above U+7FFF the number is negative (signed 16 bits).
        {"鍾", R"(\u-27778\'e6\'52)"},
        // A character of GB2312 beside one of GBK only.
        {"宋鍾a", R"(\u23435\'cb\'ce\u-27778\'e6\'52a)"},
        // The euro sign is one byte in code page 936, 0x80 (not GB18030's A2 E3).
        {"€", R"({\uc1\u8364\'80})"},
        // No code page 936 form: a question mark; above U+FFFF a surrogate pair.
        {"\xE2\x82\xB9", R"({\uc1\u8377?})"},
        {"a\xF0\xA0\x80\x80" "b", R"(a{\uc0\u-10176\uc1\u-9216?}b)"},
        // Group and control characters cannot break the document.
        {"C:\\a{1}", R"(C:\\a\{1\})"},
        {"甲\\{", R"(\u30002\'bc\'d7\\\{)"},
        // Trail bytes below 0x80 stay with their lead byte: GBK 81 40, 81 5C
        // and 81 7B.
        {Text::GbkToUtf8("\x81\x40"), R"(\u19970\'81\'40)"},
        {Text::GbkToUtf8("\x81\x5c"), R"(\u20055\'81\'5c)"},
        {Text::GbkToUtf8("\x81\x7b"), R"(\u20100\'81\'7b)"},
        // Bytes kept from invalid input are written as themselves: a lone
        // lead byte at the end, or before a control character.
        {Text::GbkToUtf8("x\xff"), R"(x\'ff)"},
        {Text::GbkToUtf8("\x81\x05"), "\\'81\x05"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfTestCells({c.utf8}), start + c.written + end) << c.written;
    // An overlong form of U+00B0 is no degree sign: not its GB2312 bytes.
    EXPECT_EQ(RtfTestCells({"\xE0\x82\xB0"}).find(R"(\'a1\'e3)"), std::string::npos);
    EXPECT_NE(RtfTestCells({"\xC2\xB0"}).find(R"(\'a1\'e3)"), std::string::npos);
    EXPECT_EQ(RtfTestCells({"a", "b"}), start + "a" + end + start + "b" + end);
}

TEST(RtfTable, EmptyRowWritesOnlyItsStartAndEnd)
{
    CRtfTable rtf;
    const std::vector<std::string> none;
    rtf.BeginRow(100, nullptr);
    rtf.AddCells(&none);
    rtf.AddCells(nullptr);
    rtf.EndRow();
    EXPECT_EQ(rtf.GetText(), R"(\trowd \trgaph108\trleft-108\trrh100)" + kRtfTestRowBorders + R"(\row)");
}

TEST(RtfTable, StreamFormWritesTheSameBytes)
{
    const std::vector<unsigned> widths{1080, 540};
    const std::vector<std::string> texts{"甲{乙}", "\\x"};
    CRtfTable text;
    std::ostringstream out;
    CRtfTable stream;
    text.BeginTable();
    stream.BeginTable(out);
    for (int row = 0; row < 2; ++row) {
        text.BeginRow(340, &widths);
        stream.BeginRow(out, 340, &widths);
        text.AddCells(&texts);
        stream.AddCells(out, &texts);
        text.EndRow();
        stream.EndRow(out);
    }
    text.EndTable();
    stream.EndTable(out);
    EXPECT_EQ(out.str(), text.GetText());
    EXPECT_TRUE(stream.GetText().empty());
    // Copies carry the text.
    CRtfTable copy = text;
    EXPECT_EQ(copy.GetText(), text.GetText());
}

// The RTF of formatted text: the font and colour tables, one paragraph per
// line, and texts escaped so that no text can end a group or start a
// control word.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testsupport/TestSupport.h"
#include "table/rtf/RtfTextWriter.h"

namespace {

std::string Body(const std::string& text)
{
    CRtfTextWriter writer;
    writer.AddRun(text, "宋体", 20, RGB(250, 0, 0), true);
    const std::string rtf = writer.GetRtf();
    const std::string start = "\\b ";
    const std::size_t at = rtf.find(start, rtf.find("\\pard"));
    return rtf.substr(at + start.size(), rtf.find("}\\par", at) - at - start.size());
}

}  // namespace

TEST(RtfTextWriter, TextsAreEscaped)
{
    const struct {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {"x\ty", "x\\tab y"},
        {"审", "\\u23457?"},
        {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},  // beyond the BMP: two units
        {"\xFF", "\\u-3?"},                            // a byte that is no UTF-8
        {"\xE5\xAE", "\\u-3?\\u-3?"},                  // a character cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(c.text), c.rtf) << c.text;
}

TEST(RtfTextWriter, TablesAndParagraphs)
{
    CRtfTextWriter writer;
    writer.AddRun("一\n", "宋体", 23, RGB(0, 0, 0), true);
    writer.AddRun("  1", "宋体", 20, RGB(250, 0, 0), false);
    writer.AddRun("条\n", "宋体", 20, RGB(250, 0, 0), false);
    const std::string rtf = writer.GetRtf();
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset134 \\u23435?\\u20307?;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\colortbl ;\\red0\\green0\\blue0;\\red250\\green0\\blue0;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\pard {\\f0\\fs23\\cf1\\b \\u19968?}\\par\n"
                       "\\pard {\\f0\\fs20\\cf2\\b0   1}{\\f0\\fs20\\cf2\\b0 \\u26465?}\\par\n}"),
              std::string::npos)
        << rtf;

    ZkTest::TempDir dir;
    EXPECT_TRUE(writer.SaveFile(dir / "a.rtf"));
    EXPECT_EQ(ZkTest::ReadFile(dir / "a.rtf"), rtf);
    EXPECT_FALSE(writer.SaveFile(dir / "none/a.rtf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

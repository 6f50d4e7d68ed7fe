/*
 * Feeds byte strings held in memory to the properties reader and compares what its getters, its
 * entries and its saved output hold afterwards. The input is GBK, as the files are, while keys and
 * values are asked for in UTF-8, so tests with Chinese text convert on the way in. References are
 * resolved while the text loads, which makes the order of lines part of the expected results.
 * Long, oversized and damaged inputs check that a bad line costs no more than itself. The last
 * test covers the text helpers that trim values and take row keys apart.
 */
#include "plugins/template/PropertiesReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/text/Text.h"
#include "plugins/template/TextUtil.h"

using ZvTemplate::CPropertiesReader;

namespace {

// Load's own result is dropped here, so a test judges a load by the entries it left and by the
// refused line.
CPropertiesReader Read(const std::string& bytes)
{
    CPropertiesReader reader;
    std::istringstream in(bytes);
    reader.Load(in);
    return reader;
}

}  // namespace

TEST(PropertiesReaderTest, ContinuationsReferencesAndFirstKeyWins)
{
    // Blanks that open a continuation line are kept, so "x" and "  y" join as "x  y". Blanks
    // before a key are dropped, and # starts no comment: " #a=1" gives the key "#a". Only the
    // first = splits, leaving "b=c" for a.
    CPropertiesReader r = Read("k=v\r\nk=w\r\ncont=x\\\r\n  y\r\nref=${k}!\r\n #a=1\r\na=b=c\r\nlater=${zz}\r\nzz=1\r\n"
                               "open=${k\r\nlit=$${${}}\r\n");
    EXPECT_EQ(r.GetString("k", ""), "v");
    EXPECT_EQ(r.GetString("cont", ""), "x  y");
    EXPECT_EQ(r.GetString("ref", ""), "v!");
    EXPECT_EQ(r.GetString("#a", ""), "1");
    EXPECT_EQ(r.GetString("a", ""), "b=c");
    // zz is defined one line further down, so the reference finds nothing and becomes empty text.
    // The key itself exists, which is why the default "none" does not come back.
    EXPECT_EQ(r.GetString("later", "none"), "");
    EXPECT_EQ(r.GetString("open", ""), "${k");
    EXPECT_EQ(r.GetString("missing", "d"), "d");
}

TEST(PropertiesReaderTest, EnvironmentComesBeforeKeys)
{
    ::setenv("QUARNE_T", "e", 1);
    CPropertiesReader r = Read("QUARNE_T=key\r\nv=${QUARNE_T}\r\n");
    ::unsetenv("QUARNE_T");
    // The variable is already unset here, so the "e" must have been put in during Load and not by
    // the getter.
    EXPECT_EQ(r.GetString("v", ""), "e");
}

TEST(PropertiesReaderTest, LongLinesAreReadWholeAndTheRestOfTheFileToo)
{
    std::string six(6000, 'x');
    std::string huge(100000, 'y');
    // The keys behind each long value prove that its tail was not taken for a new line. The input
    // ends in a lone backslash with no line to join: last is then present and empty.
    CPropertiesReader r = Read("a=" + six + "\r\nb=2\r\nc=" + huge + "\nd=4\r\nlast=\\");
    EXPECT_EQ(r.GetString("a", ""), six);
    EXPECT_EQ(r.GetInt("b", 0), 2);
    EXPECT_EQ(r.GetString("c", "").size(), huge.size());
    EXPECT_EQ(r.GetInt("d", 0), 4);
    EXPECT_EQ(r.GetString("last", "none"), "");
}

TEST(PropertiesReaderTest, GbkValuesAndTheirLastCharacter)
{
    // "数\" ends in the byte 0x5C of a character's second half in some GBK
    // characters: only a real backslash continues the line.
    std::string gbk = Text::Utf8ToGbk("名=表\\\r\n一\r\n值=\xE5\xBC\x80\r\n");
    CPropertiesReader r = Read(gbk);
    EXPECT_EQ(r.GetString("名", ""), "表一");
    // U+5F00 "开" is 0xBF 0xAA in GBK; a character whose trail byte is 0x5C:
    std::string trail = Text::GbkToUtf8("\x81\x5C");
    // The value's last byte before the line end is 0x5C. Taken for a backslash it would pull
    // "next=1" into t, and both checks below would fail.
    CPropertiesReader t = Read(Text::Utf8ToGbk("t=" + trail) + "\r\nnext=1\r\n");
    EXPECT_EQ(t.GetString("t", ""), trail);
    EXPECT_EQ(t.GetInt("next", 0), 1);
}

TEST(PropertiesReaderTest, TypedGettersAndSave)
{
    CPropertiesReader r = Read("t=true\nu=TRUE\none=1\nn=-12abc\nz=abc\n");
    // Only the exact text "true" is true. "TRUE" and "1" are present but false even though the
    // default is true; the default serves absent keys alone.
    EXPECT_TRUE(r.GetBool("t", false));
    EXPECT_FALSE(r.GetBool("u", true));
    EXPECT_FALSE(r.GetBool("one", true));
    EXPECT_TRUE(r.GetBool("absent", true));
    EXPECT_EQ(r.GetInt("n", 0), -12);
    // A number is read up to the first character that does not fit, so "-12abc" gives -12 and
    // "abc" gives 0, not the default 7.
    EXPECT_EQ(r.GetInt("z", 7), 0);
    std::ostringstream out;
    ASSERT_TRUE(r.Save(out));
    // Saving sorts by key and ends lines with CR LF, although the input had bare LF.
    EXPECT_EQ(out.str(), "n=-12abc\r\none=1\r\nt=true\r\nu=TRUE\r\nz=abc\r\n");
    // Written out, the trailing backslash would join the next line when the file is read again.
    // Save refuses before it writes anything, so even the good entries are not in the stream.
    r.Set("bad", "x\\");
    std::ostringstream refused;
    EXPECT_FALSE(r.Save(refused));
    EXPECT_EQ(refused.str(), "");
}

// Each line doubles the last: 26 lines of about 445 bytes would expand to
// 512 MB. The first line past the limit is refused, the reader goes on.
TEST(PropertiesReaderTest, ExpansionsPastTheLimitAreRefused)
{
    std::string bytes = "k0=" + std::string(16, 'x') + "\r\n";
    for (int i = 1; i < 26; ++i)
        bytes += "k" + std::to_string(i) + "=${k" + std::to_string(i - 1) + "}${k" + std::to_string(i - 1) + "}\r\n";
    bytes += "after=1\r\n";
    ASSERT_LT(bytes.size(), 460u);
    CPropertiesReader r = Read(bytes);
    EXPECT_EQ(r.GetString("k9", "").size(), 8192u);
    EXPECT_FALSE(r.Has("k10"));
    EXPECT_EQ(r.GetRefusedLine(), 11);
    EXPECT_EQ(r.GetInt("after", 0), 1);
    for (const auto& [key, value] : r.Entries())
        EXPECT_LE(value.size(), CPropertiesReader::kMaxExpandedBytes) << key;
    // At the limit a value stands; a literal value of any length too.
    CPropertiesReader edge = Read("a=" + std::string(5120, 'y') + "\nb=${a}${a}\nc=${a}${a}z\nd=" +
                                  std::string(20000, 'w') + "\n");
    EXPECT_EQ(edge.GetString("b", "").size(), 10240u);
    EXPECT_FALSE(edge.Has("c"));
    EXPECT_EQ(edge.GetRefusedLine(), 3);
    EXPECT_EQ(edge.GetString("d", "").size(), 20000u);
    // Chinese text counts by its GBK bytes: 5,120 characters are 10,240.
    std::string han;
    // 2560 characters are 5120 bytes in GBK but 7680 in UTF-8. Doubled they reach exactly 10240
    // GBK bytes and stand; a count of UTF-8 bytes would refuse x as well.
    for (int i = 0; i < 2560; ++i)
        han += "演";
    CPropertiesReader gbk = Read(Text::Utf8ToGbk("h=" + han + "\nx=${h}${h}\ny=${h}${h}${h}\n"));
    EXPECT_TRUE(gbk.Has("x"));
    EXPECT_FALSE(gbk.Has("y"));
    EXPECT_EQ(Read("q=1\n").GetRefusedLine(), 0);
}

TEST(PropertiesReaderTest, DamagedFilesNeverCrash)
{
    std::string good = "k=v\r\ncont=x\\\r\n y\r\nref=${k}${\r\n#c\r\n";
    // The fixed seed gives the same 500 damaged inputs on each run, so a failure can be repeated.
    std::mt19937 rng(86);
    for (std::size_t cut = 0; cut <= good.size(); ++cut)
        Read(good.substr(0, cut));
    for (int i = 0; i < 500; ++i) {
        std::string bytes = good;
        // Flips a single bit of one byte. That can turn a line end, = or backslash into something
        // else, yet keys must still come out trimmed.
        bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
        CPropertiesReader r = Read(bytes);
        for (const auto& [key, value] : r.Entries())
            EXPECT_EQ(key, ZvTemplate::TrimText(key));
    }
}

TEST(TextUtilTest, TrimsLabelsDecimalsAndRowKeys)
{
    EXPECT_EQ(ZvTemplate::TrimText(" \t演示 集团\r\n"), "演示 集团");
    EXPECT_EQ(ZvTemplate::TrimText("   "), "");
    // Bytes of a multi-byte character are no blanks (0x85 and 0xA0 inside).
    EXPECT_EQ(ZvTemplate::TrimText("\xE2\x80\x85"), "\xE2\x80\x85");
    // The label goes only when it has three groups of digits before the colon; with two the text
    // stays whole.
    EXPECT_EQ(ZvTemplate::StripFormulaLabel("01-2-003: A+1"), "A+1");
    EXPECT_EQ(ZvTemplate::StripFormulaLabel("01-2: A+1"), "01-2: A+1");
    EXPECT_EQ(ZvTemplate::TrimZeroDecimals("12.500000"), "12.5");
    EXPECT_EQ(ZvTemplate::TrimZeroDecimals("3.000000"), "3");
    EXPECT_EQ(ZvTemplate::TrimZeroDecimals("300"), "300");
    EXPECT_EQ(ZvTemplate::FormatFloatKey(42), "000000042");
    int fixedRow = 0, floatRow = 0;
    // The first three digits are the fixed row and the other nine the floating row, the width
    // FormatFloatKey pads to. A fixed part of 000 returns 0 and sets fixedRow to -1, but floatRow
    // is filled all the same.
    EXPECT_EQ(ZvTemplate::ParseRowKey("001000000005", fixedRow, floatRow), 1);
    EXPECT_EQ(fixedRow, 1);
    EXPECT_EQ(floatRow, 5);
    EXPECT_EQ(ZvTemplate::ParseRowKey("000000000005", fixedRow, floatRow), 0);
    EXPECT_EQ(fixedRow, -1);
    EXPECT_EQ(floatRow, 5);
}

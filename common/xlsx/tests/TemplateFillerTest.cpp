/*
 * Runs Xlsx::TemplateFiller on a small package on disk: a filler opens the template, then Fill
 * asks a callback about each "#" cell and writes a new workbook to a target path. The fixture
 * writes a new template for each test, and its Answer function picks the reply by the formula's
 * text. Results are checked as cells through ReadWorkbook and as raw parts through ReadPackage,
 * because parsed cells alone would not show that the kept bytes are unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/xlsx/TemplateFiller.h"
#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/tests/XlsxTestSupport.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Takes zero-based positions, so D1 is row 0, column 3. Gives null when the sheet holds no such
// cell; the pointer is into sheet.cells and lasts as long as that vector is unchanged.
const Xlsx::SheetCell* CellAt(const Xlsx::Sheet& sheet, int row, int column)
{
    for (const Xlsx::SheetCell& cell : sheet.cells)
        if (cell.row == row && cell.column == column)
            return &cell;
    return nullptr;
}

// A sheet of "#" cells in shared and inline strings, one of them already
// formatted as text, beside cells that are kept.
class TemplateFillerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        templatePath = (dir.path / "模板.xlsx").string();
        // The cells point into the shared strings by index, <v>0</v> being "#name", and into the
        // three formats by s: 0 is plain, 1 is the number format "0.00" and 2 is the text format
        // "@". The expectations below depend on these positions, so a string or format inserted in
        // front shifts them.
        auto parts = XlsxTest::OneSheet(
            "<sheetData><row r=\"1\">"
            "<c r=\"A1\" t=\"s\"><v>0</v></c>"              // "#name": text
            "<c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c>"      // "#sum": number in format 1
            "<c r=\"C1\" t=\"inlineStr\"><is><t>#bad</t></is></c>"  // failure: empty
            "<c r=\"D1\" t=\"s\"><v>2</v></c>"              // "T01.B4": kept
            "<c r=\"E1\" s=\"2\" t=\"s\"><v>3</v></c>"      // "#": kept by the answer
            "<c r=\"F1\" s=\"2\" t=\"s\"><v>4</v></c>"      // "#text" in a text format
            "<c r=\"G1\"><v>7</v></c>"                      // a number: kept
            "</row></sheetData>",
            "<si><t>#name</t></si><si><t>#sum</t></si><si><t>T01.B4</t></si><si><t>#</t></si><si><t>#text</t></si>",
            "<cellXfs count=\"3\"><xf/><xf numFmtId=\"2\" fontId=\"0\"/><xf numFmtId=\"49\"/></cellXfs>");
        // The blanks and the escaped ampersand make a part whose bytes would easily change if it
        // were parsed and written again, so comparing it later shows that it was copied as it is.
        parts["xl/theme/theme1.xml"] = "<?xml version=\"1.0\"?><a:theme xmlns:a=\"x\"> kept &amp; as is </a:theme>";
        ASSERT_TRUE(XlsxTest::WritePackage(templatePath, parts));
    }

    // The formula arrives without its "#". One that is not listed, such as the empty formula of
    // the bare "#" in E1, gets a default FillAnswer, which leaves the cell as it was.
    static Xlsx::FillAnswer Answer(const std::string& formula)
    {
        Xlsx::FillAnswer answer;
        if (formula == "name") {
            answer.kind = Xlsx::FillAnswer::Text;
            answer.text = "第一分公司 <&>";
        } else if (formula == "sum" || formula == "text") {
            // Both the number and the text are set for either formula, so the kind alone decides
            // which one reaches the cell: 180.25 for B1 and the text for F1.
            answer.kind = formula == "sum" ? Xlsx::FillAnswer::Number : Xlsx::FillAnswer::Text;
            answer.number = 180.25;
            answer.text = "文字";
        } else if (formula == "bad") {
            answer.kind = Xlsx::FillAnswer::Empty;
        }
        return answer;
    }

    ZkTest::TempDir dir;
    std::string templatePath;
};

TEST_F(TemplateFillerTest, HashCellsTakeTheAnswersAndEverythingElseStays)
{
    Xlsx::TemplateFiller filler;
    std::string error;
    ASSERT_TRUE(filler.Open(templatePath, error)) << error;
    // Five of the seven cells start with "#": A1, B1, C1, E1 and F1. D1 looks like a reference but
    // has no "#", and G1 is a number.
    EXPECT_EQ(filler.FormulaCount(), 5u);
    EXPECT_EQ(filler.CellCount(), 7);
    std::vector<std::string> asked;
    const std::string target = (dir.path / "单位.xlsx").string();
    ASSERT_TRUE(filler.Fill(target, [&](const std::string& formula) {
        asked.push_back(formula);
        return Answer(formula);
    }, error)) << error;
    // The callback runs once for each "#" cell, in the order of the cells and across shared and
    // inline strings alike.
    EXPECT_EQ(asked, (std::vector<std::string>{"name", "sum", "bad", "", "text"}));

    Xlsx::Workbook book;
    ASSERT_TRUE(Xlsx::ReadWorkbook(target, book, error)) << error;
    const Xlsx::Sheet& sheet = book.sheets.at(0);
    const Xlsx::SheetCell* a1 = CellAt(sheet, 0, 0);
    ASSERT_NE(a1, nullptr);
    // The answer's markup characters have to be escaped on writing, or the sheet would not parse;
    // the reader gives them back unescaped.
    EXPECT_EQ(book.TextOf(*a1), "第一分公司 <&>");
    // A1 had the plain format 0, so its text answer moves it to a text format; B1 below keeps its
    // own format for the number.
    EXPECT_EQ(book.FormatOf(*a1).numFormat, "@");
    const Xlsx::SheetCell* b1 = CellAt(sheet, 0, 1);
    EXPECT_EQ(b1->kind, Xlsx::SheetCell::Number);
    EXPECT_EQ(b1->number, 180.25);
    EXPECT_EQ(book.FormatOf(*b1).numFormat, "0.00");
    EXPECT_EQ(book.TextOf(*CellAt(sheet, 0, 2)), "");
    EXPECT_EQ(book.TextOf(*CellAt(sheet, 0, 3)), "T01.B4");
    EXPECT_EQ(book.TextOf(*CellAt(sheet, 0, 4)), "#");
    const Xlsx::SheetCell* f1 = CellAt(sheet, 0, 5);
    EXPECT_EQ(book.TextOf(*f1), "文字");
    EXPECT_EQ(f1->style, 2);  // already "@": no format added for it
    EXPECT_EQ(CellAt(sheet, 0, 6)->number, 7);
    // Three formats came with the template and A1's text answer adds the fourth. F1 already had a
    // text format, and the number in B1 and the emptied C1 need no new one.
    EXPECT_EQ(book.formats.size(), 4u);  // one "@" copy of format 0

    const auto before = XlsxTest::ReadPackage(templatePath);
    const auto after = XlsxTest::ReadPackage(target);
    // Equal counts rule out added or dropped parts; the loop then compares the parts by name,
    // leaving out the sheet and the styles, which a fill may rewrite.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        if (name != "xl/worksheets/sheet1.xml" && name != "xl/styles.xml") {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    }
    // The kept cells are the template's bytes.
    EXPECT_NE(after.at("xl/worksheets/sheet1.xml").find("<c r=\"D1\" t=\"s\"><v>2</v></c>"), std::string::npos);
    EXPECT_NE(after.at("xl/worksheets/sheet1.xml").find("<c r=\"G1\"><v>7</v></c>"), std::string::npos);
}

// The places of the "#" cells are found once: each fill of the same filler
// starts from the template again, whatever the fills before answered.
TEST_F(TemplateFillerTest, EachFillStartsFromTheTemplate)
{
    Xlsx::TemplateFiller filler;
    std::string error;
    ASSERT_TRUE(filler.Open(templatePath, error)) << error;
    const std::string sheetPart = "xl/worksheets/sheet1.xml";
    const std::string templateSheet = XlsxTest::ReadPackage(templatePath).at(sheetPart);
    const std::string first = (dir.path / "一.xlsx").string();
    const std::string kept = (dir.path / "二.xlsx").string();
    const std::string last = (dir.path / "三.xlsx").string();
    // The counter runs on across fills. The first fill uses 1 to 5, the keeping fill does not
    // touch it, and the last uses 6 to 10, so A1 gets 6 * 1.5 = 9, B1 10.5 and F1 15.
    int n = 0;
    auto numbers = [&n](const std::string&) {
        Xlsx::FillAnswer answer;
        answer.kind = Xlsx::FillAnswer::Number;
        answer.number = ++n * 1.5;
        return answer;
    };
    ASSERT_TRUE(filler.Fill(first, numbers, error)) << error;
    ASSERT_TRUE(filler.Fill(kept, [](const std::string&) { return Xlsx::FillAnswer{}; }, error)) << error;
    ASSERT_TRUE(filler.Fill(last, numbers, error)) << error;
    // When each answer is the default one, the sheet part comes out byte for byte as in the
    // template, even though an earlier fill of this filler put numbers there.
    EXPECT_EQ(XlsxTest::ReadPackage(kept).at(sheetPart), templateSheet);
    const std::string sheet = XlsxTest::ReadPackage(last).at(sheetPart);
    // A number answer drops t="s", without which 9 would be read as a string index, and B1 keeps
    // its s="1".
    EXPECT_NE(sheet.find("<c r=\"A1\"><v>9</v></c><c r=\"B1\" s=\"1\"><v>10.5</v></c>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"F1\" s=\"2\"><v>15</v></c><c r=\"G1\"><v>7</v></c>"), std::string::npos) << sheet;
}

// Templates that are no workbook refuse to open; a target that cannot be
// written leaves the old file.
TEST_F(TemplateFillerTest, DamagedTemplatesAndTargetsFail)
{
    const std::string bytes = ZkTest::ReadFile(templatePath);
    std::string flipped = bytes;
    // Inverts four bits in every 97th byte from offset 40 on, which spreads the damage over the
    // whole package.
    for (std::size_t i = 40; i < flipped.size(); i += 97)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"bit-flipped", flipped},
        {"empty", ""},
        {"text", "单位名称,资产合计\r\n"},
    };
    for (const auto& [label, content] : cases) {
        const std::string path = (dir.path / "坏.xlsx").string();
        ZkTest::WriteFile(path, content);
        Xlsx::TemplateFiller filler;
        std::string error;
        EXPECT_FALSE(filler.Open(path, error)) << label;
    }
    Xlsx::TemplateFiller missing;
    std::string error;
    EXPECT_FALSE(missing.Open((dir.path / "无.xlsx").string(), error));

    Xlsx::TemplateFiller filler;
    ASSERT_TRUE(filler.Open(templatePath, error));
    // The target's directory does not exist: Fill has to fail and must not create it.
    EXPECT_FALSE(filler.Fill((dir.path / "无此目录" / "x.xlsx").string(), Answer, error));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "无此目录"));
    const std::string target = (dir.path / "旧.xlsx").string();
    ZkTest::WriteFile(target, "old");
    // A target that already exists is replaced. "old" is no zip package, so the read below can
    // only succeed on the newly written content.
    ASSERT_TRUE(filler.Fill(target, Answer, error)) << error;
    Xlsx::Workbook book;
    EXPECT_TRUE(Xlsx::ReadWorkbook(target, book, error)) << error;
}

TEST(CellReference, NamesCellsAsTheSheetDoes)
{
    // The row comes first and both numbers count from zero, so (9, 25) is Z10. One and two letters
    // name 26 + 26 * 26 = 702 columns, which makes 701 the last of them, ZZ, and 702 the first
    // with three.
    EXPECT_EQ(Xlsx::CellReference(0, 0), "A1");
    EXPECT_EQ(Xlsx::CellReference(9, 25), "Z10");
    EXPECT_EQ(Xlsx::CellReference(0, 26), "AA1");
    EXPECT_EQ(Xlsx::CellReference(2, 701), "ZZ3");
    EXPECT_EQ(Xlsx::CellReference(0, 702), "AAA1");
}

}  // namespace

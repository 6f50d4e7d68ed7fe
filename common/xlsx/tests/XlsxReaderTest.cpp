/*
 * Writes small packages to a temporary directory, reads them with Xlsx::ReadWorkbook and compares
 * the cells, formats and sizes, or the reason for a refusal. Failures show at two levels, and the
 * tests keep them apart: ReadWorkbook returns false with an error when the workbook as a whole
 * cannot be read, while a bad sheet leaves the read successful and holds its own error and no
 * cells. A further test compares ReadInt and ReadDouble directly with the C library.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxParts.h"
#include "common/xlsx/tests/XlsxTestSupport.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Three cell formats: 0 takes the defaults, 1 points by index at the second font, fill and border
// and at the custom number format 164, and 2 uses number format 14, which has no numFmt entry
// here. The tests rely on these indexes, and on 3 being the first one out of range.
const char* const kStyles =
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00_ \"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"宋体\"/></font>"
    "<font><b/><i/><u val=\"double\"/><strike val=\"0\"/><sz val=\"9.5\"/><color rgb=\"FF102030\"/><name val=\"黑体\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
    "<borders count=\"2\"><border/>"
    "<border><left style=\"thick\"><color indexed=\"2\"/></left><top/><bottom style=\"thin\"><color rgb=\"FF00FF00\"/></bottom></border></borders>"
    "<cellXfs count=\"3\"><xf/><xf numFmtId=\"164\" fontId=\"1\" fillId=\"1\" borderId=\"1\">"
    "<alignment horizontal=\"centerContinuous\" vertical=\"top\"/></xf><xf numFmtId=\"14\"/></cellXfs>";

TEST(XlsxReader, ReadsCellsStylesAndTheUsedRange)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xlsx";
    // The second cell of row 2 has no reference and takes the column after B2, so it is C2; the
    // second row has no number and becomes row 3. The file counts rows and columns from one, the
    // reader's results from zero.
    ASSERT_TRUE(XlsxTest::WritePackage(
        path, XlsxTest::OneSheet("<sheetFormatPr defaultRowHeight=\"14.25\" baseColWidth=\"8\"/>"
                                 "<cols><col min=\"3\" max=\"4\" width=\"16.7109375\" customWidth=\"1\"/>"
                                 "<col min=\"5\" max=\"5\" width=\"20\" hidden=\"1\"/></cols><sheetData>"
                                 "<row r=\"2\" ht=\"30\"><c r=\"B2\" t=\"s\" s=\"1\"><v>1</v></c><c t=\"inlineStr\"><is><r><t>ab</t></r><r><t>c</t></r></is></c></row>"
                                 "<row hidden=\"1\"><c r=\"D3\"><v>2.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c></row>"
                                 "</sheetData><mergeCells><mergeCell ref=\"B2:C2\"/><mergeCell ref=\"F5\"/></mergeCells>",
                                 "<si><t>零</t></si><si><r><t>一</t></r><r><t>二</t></r><rPh><t>yi</t></rPh></si>", kStyles)));
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const Xlsx::Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.name, "表一");
    // B2 to F5, the merge F5 included.
    EXPECT_EQ(sheet.top, 1);
    EXPECT_EQ(sheet.left, 1);
    // The range runs from row 2 to row 5 and from column B to column F, giving 4 rows and 5
    // columns, though the last cell with a value is E3.
    EXPECT_EQ(sheet.rows, 4);
    EXPECT_EQ(sheet.columns, 5);
    ASSERT_EQ(sheet.cells.size(), 4u);
    // The text runs of a string are joined, and the phonetic run "yi" is left out.
    EXPECT_EQ(book.TextOf(sheet.cells[0]), "一二");
    EXPECT_EQ(book.TextOf(sheet.cells[1]), "abc");
    EXPECT_EQ(sheet.cells[1].column, 2);
    EXPECT_EQ(sheet.cells[2].kind, Xlsx::SheetCell::Number);
    EXPECT_EQ(sheet.cells[2].row, 2);
    EXPECT_DOUBLE_EQ(sheet.cells[2].number, 2.5);
    EXPECT_EQ(sheet.cells[3].kind, Xlsx::SheetCell::Boolean);
    EXPECT_DOUBLE_EQ(sheet.RowPoints(1), 30);
    // A hidden row has no height, whatever the default. Row 7 below is not in the file and takes
    // the default of 14.25.
    EXPECT_DOUBLE_EQ(sheet.RowPoints(2), 0);
    EXPECT_DOUBLE_EQ(sheet.RowPoints(7), 14.25);
    // Index 2 is the file's column 3, whose stored width of 16.7109375 includes padding and comes
    // out as 16 characters. Index 4 has a width of 20 but is hidden, so it gives 0, and index 9 is
    // not described and gets the standard 8.43.
    EXPECT_DOUBLE_EQ(sheet.ColumnChars(2), 16);
    EXPECT_DOUBLE_EQ(sheet.ColumnChars(4), 0);
    EXPECT_DOUBLE_EQ(sheet.ColumnChars(9), 8.43);

    const Xlsx::CellFormat& plain = book.FormatOf(sheet.cells[1]);
    EXPECT_EQ(plain.numFormat, "G/通用格式");
    // 16777215 is 0xFFFFFF, white: a format without a fill reads as a white one.
    EXPECT_EQ(plain.fill, 16777215u);
    EXPECT_EQ(plain.valign, Xlsx::VAlign::Bottom);
    const Xlsx::CellFormat& styled = book.FormatOf(sheet.cells[0]);
    EXPECT_EQ(styled.numFormat, "0.00_ ");
    EXPECT_EQ(styled.fontName, "黑体");
    EXPECT_DOUBLE_EQ(styled.fontSize, 9.5);
    EXPECT_TRUE(styled.bold && styled.italic);
    EXPECT_FALSE(styled.underline);  // double underline does not count
    EXPECT_FALSE(styled.strike);
    // A COLORREF holds red in its lowest byte, so the file's FF102030, with red 10, green 20 and
    // blue 30, becomes 0x302010. The red fill FFFF0000 becomes 0x0000FF in the same way.
    EXPECT_EQ(styled.fontColor, 0x302010u);
    EXPECT_EQ(styled.fill, 0x0000FFu);
    // Thick counts as heavy and thin does not; the top edge is present in the file but names no
    // style, so it is not shown.
    EXPECT_TRUE(styled.left.shown && styled.left.heavy);
    EXPECT_FALSE(styled.top.shown);
    EXPECT_TRUE(styled.bottom.shown && !styled.bottom.heavy);
    // The first shown edge in the order top, left, bottom, right: left, red.
    EXPECT_EQ(styled.borderColor, 0x0000FFu);
    EXPECT_EQ(styled.halign, Xlsx::HAlign::CenterContinuous);
    EXPECT_EQ(styled.valign, Xlsx::VAlign::Top);
    // Format 14 has no format code in the file, so the reader has to supply the text itself.
    EXPECT_EQ(book.formats[2].numFormat, "yyyy-m-d");
}

// Each damaged package is refused with a reason, or gives a sheet that holds
// its reason; none crashes or allocates what the package does not hold.
TEST(XlsxReader, RefusesDamagedWorkbooks)
{
    ZkTest::TempDir dir;
    struct Case {
        const char* what;
        std::map<std::string, std::string> parts;
        bool sheetError;  // the package reads, the sheet is refused
    };
    // Takes the parts by value, so erasing one leaves the good package whole for the next case.
    auto without = [](std::map<std::string, std::string> parts, const std::string& name) {
        parts.erase(name);
        return parts;
    };
    const auto good = XlsxTest::OneSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>",
                                         "<si><t>x</t></si>");
    // A fault in a part that the whole workbook needs, such as the workbook part or the styles,
    // fails the read; the others stay with the sheet. That holds for an overlong shared string
    // too, which is refused where a cell uses it. In the "whole sheet" case both cells are valid,
    // but the range between them would span 1,048,576 rows by 16,384 columns, some 17 thousand
    // million places.
    std::vector<Case> cases = {
        {"no workbook part", without(good, "xl/workbook.xml"), false},
        {"no sheet part", without(good, "xl/worksheets/sheet1.xml"), true},
        {"string index", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData>", "<si><t>x</t></si>"), true},
        {"negative string index", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"s\"><v>-1</v></c></row></sheetData>", "<si/>"), true},
        {"style index", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" s=\"3\"/></row></sheetData>", "", kStyles), true},
        {"font index", XlsxTest::OneSheet("<sheetData/>", "", "<fonts><font/></fonts><cellXfs><xf fontId=\"7\"/></cellXfs>"), false},
        {"reference ZZZZ0", XlsxTest::OneSheet("<sheetData><row><c r=\"ZZZZ0\"><v>1</v></c></row></sheetData>"), true},
        {"whole sheet", XlsxTest::OneSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                           "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData>"), true},
        {"merge past the sheet", XlsxTest::OneSheet("<sheetData/><mergeCells><mergeCell ref=\"A1:XFE2\"/></mergeCells>"), true},
        {"not well-formed sheet", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\"><v>1</v></row></sheetData>"), true},
        {"entity", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>&xxe;</t></is></c></row></sheetData>"), true},
        {"number", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\"><v>1x</v></c></row></sheetData>"), true},
        {"cell twice", XlsxTest::OneSheet("<sheetData><row r=\"1\"><c r=\"B1\"/><c r=\"B1\"/></row></sheetData>"), true},
        {"cell before the one before", XlsxTest::OneSheet("<sheetData><row r=\"1\"><c r=\"B1\"/><c r=\"A1\"/></row></sheetData>"), true},
        {"row before the one before", XlsxTest::OneSheet("<sheetData><row r=\"2\"><c/></row><row r=\"1\"><c/></row></sheetData>"), true},
        {"shared string too long", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>",
                                                      "<si><t>" + std::string(32768, 'x') + "</t></si>"), true},
        {"inline string too long", XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                                      std::string(32768, 'x') + "</t></is></c></row></sheetData>"), true},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "bad.xlsx";
        ASSERT_TRUE(XlsxTest::WritePackage(path, c.parts)) << c.what;
        Xlsx::Workbook book;
        std::string error;
        const bool read = Xlsx::ReadWorkbook(path, book, error);
        if (c.sheetError) {
            // This has to stop the test on failure, since the lines below look into the first
            // sheet.
            ASSERT_TRUE(read) << c.what << ": " << error;
            ASSERT_EQ(book.sheets.size(), 1u) << c.what;
            EXPECT_NE(book.sheets[0].error, "") << c.what;
            // Cells read before the fault must be gone as well: in "cell twice" the first B1 is
            // valid, yet the sheet ends up with none.
            EXPECT_TRUE(book.sheets[0].cells.empty()) << c.what;
        } else {
            EXPECT_FALSE(read) << c.what;
            EXPECT_NE(error, "") << c.what;
        }
    }
}

// Values the way the file spells them: entities and character references in
// attributes, attributes of another namespace, a default namespace, CDATA,
// comments and blanks between the nodes.
TEST(XlsxReader, ReadsAttributesAndValuesHoweverTheXmlSpellsThem)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xlsx";
    // The character references spell row 2 and style 1, and &cell; is an entity that the inserted
    // DOCTYPE declares as B2. In the string index 0 a comment follows the digit, and the blanks
    // between the elements must not count as values.
    auto parts = XlsxTest::OneSheet(
        "<sheetData>\n <row r=\"&#50;\">\n  <c r=\"&cell;\" s=\"&#49;\"><v>2.5</v></c>\n"
        "  <c xmlns:x=\"urn:x\" x:r=\"Z9\" x:s=\"7\" xmlns=\"urn:other\"><v><![CDATA[1e3]]></v></c>\n"
        "  <c r=\"D2\" t=\"s\"><v>0<!-- the first --></v></c>\n"
        "  <c r=\"E2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> &amp;&#x4e00; </t></is></c>\n </row>\n</sheetData>",
        "<si><t>零</t></si>", "<cellXfs><xf/><xf numFmtId=\"2\"/></cellXfs>");
    std::string& sheetPart = parts["xl/worksheets/sheet1.xml"];
    // A DOCTYPE has to stand after the XML declaration and before the root element, hence the
    // insertion just in front of the worksheet tag.
    sheetPart.insert(sheetPart.find("<worksheet"), "<!DOCTYPE worksheet [<!ENTITY cell \"B2\">]>");
    ASSERT_TRUE(XlsxTest::WritePackage(path, parts));
    Xlsx::Workbook book;
    std::string error;
    ASSERT_TRUE(Xlsx::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 1u);
    const Xlsx::Sheet& sheet = book.sheets[0];
    ASSERT_EQ(sheet.error, "");
    ASSERT_EQ(sheet.cells.size(), 4u);
    struct Expected {
        int row, column, style;
        Xlsx::SheetCell::Kind kind;
        const char* text;
        double number;
    };
    // The fields are row, column, style, kind, text and number. A number cell has no text and a
    // string cell has the number 0. The second cell's elements are in another default namespace
    // and its 1e3 in CDATA, yet it reads as 1000, because elements are matched by local name.
    const Expected expected[] = {{1, 1, 1, Xlsx::SheetCell::Number, "", 2.5},
                                 // The prefixed r and s are not the cell's: the next column, style 0.
                                 {1, 2, 0, Xlsx::SheetCell::Number, "", 1000},
                                 {1, 3, 0, Xlsx::SheetCell::String, "零", 0},
                                 {1, 4, 0, Xlsx::SheetCell::String, " &一 ", 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Xlsx::SheetCell& cell = sheet.cells[i];
        EXPECT_EQ(cell.row, expected[i].row) << i;
        EXPECT_EQ(cell.column, expected[i].column) << i;
        EXPECT_EQ(cell.style, expected[i].style) << i;
        EXPECT_EQ(cell.kind, expected[i].kind) << i;
        EXPECT_EQ(book.TextOf(cell), expected[i].text) << i;
        EXPECT_EQ(cell.number, expected[i].number) << i;
    }
}

// The numbers of a file read exactly as strtoll and strtod read them, the
// value they leave included, whatever form the text has.
TEST(XlsxReader, ReadsNumbersAsTheCLibraryDoes)
{
    // The expected results are computed by the C library on the spot, not written down. The list
    // covers leading and trailing blanks, signs, hexadecimal, infinities, NaN, unfinished
    // exponents, values at both ends of a double's range and integers just inside and outside 64
    // bits.
    for (const char* text : {"0", "12", "-7", "007", "+1", " 1", "1 ", "\t2", "1.5", ".5", "5.", "-.5", "-0", "1e5", "1E-5",
                             "0x1p3", "0x10", "inf", "-inf", "nan", "NaN", "1,5", "1e", "1e+", "12abc", "-", ".", "e5",
                             "1e-400", "4e-320", "1e400", "1.7976931348623157e308", "2.2250738585072014e-308",
                             "0.1000000000000000055511151231257827", "2.675", "9223372036854775807",
                             "9223372036854775808", "-9223372036854775809", "1.0000000000000000000000000001"}) {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier text would spoil the check below.
        errno = 0;
        const long long wantInt = std::strtoll(text, &end, 10);
        // The whole text has to be used up: " 1" passes, as strtoll skips leading blanks, while "1
        // " does not. For 9223372036854775808 errno reports the overflow, so the result is false
        // although the value is set to the largest long long.
        const bool wantIntOk = *text != '\0' && errno == 0 && *end == '\0';
        long long gotInt = -42;
        EXPECT_EQ(Xlsx::ReadInt(text, gotInt), wantIntOk) << text;
        EXPECT_EQ(gotInt, wantInt) << text;

        const double wantDouble = std::strtod(text, &end);
        // Overflow is told by the infinite result, not by errno, so 1e400 and "inf" are refused
        // while the tiny 1e-400 is accepted.
        const bool wantDoubleOk = *text != '\0' && *end == '\0' && std::isfinite(wantDouble);
        // The starting value of -42 is none of the expected results, so a value that was not
        // written shows up even where the text is refused.
        double gotDouble = -42;
        EXPECT_EQ(Xlsx::ReadDouble(text, gotDouble), wantDoubleOk) << text;
        // Comparing the bytes tells -0 from 0 and lets a NaN match the same NaN, neither of which
        // == would do.
        EXPECT_EQ(std::memcmp(&gotDouble, &wantDouble, sizeof gotDouble), 0) << text << ": " << gotDouble;
    }
    // Empty text is the exception: the value stays as it was, where strtoll would give 0.
    long long untouched = -42;
    EXPECT_FALSE(Xlsx::ReadInt("", untouched));
    EXPECT_EQ(untouched, -42);
}

TEST(XlsxReader, RefusesFilesThatAreNoWorkbookPackage)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "book.xlsx";
    ASSERT_TRUE(XlsxTest::WritePackage(
        path, XlsxTest::OneSheet("<sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>3</v></c></row></sheetData>",
                                 "<si><t>x</t></si>", kStyles)));
    const std::string bytes = ZkTest::ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    Xlsx::Workbook book;
    std::string error;
    // Each call writes over the same file and reads into the same book, so the book's content is
    // checked only after a read that succeeded.
    auto readBytes = [&](const std::string& content) {
        ZkTest::WriteFile(dir / "damaged.xlsx", content);
        error.clear();
        return Xlsx::ReadWorkbook(dir / "damaged.xlsx", book, error);
    };
    EXPECT_FALSE(readBytes("plain text, no zip")) ;
    EXPECT_NE(error, "");
    // An old workbook or an encrypted one: a compound file.
    EXPECT_FALSE(readBytes(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')));
    EXPECT_NE(error.find("旧的.xls"), std::string::npos) << error;
    // A zip file keeps its directory at the end, so even the loss of the last byte has to be
    // noticed. The other cuts leave nothing, 30 bytes and half of the file.
    for (std::size_t cut : {std::size_t{0}, std::size_t{30}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(readBytes(bytes.substr(0, cut))) << cut;
    // Flipped bits anywhere: refused or read, never a crash; a flip inside
    // compressed data is caught by the entry's checksum.
    int refused = 0;
    // One bit is changed in every seventh byte, one byte per round, always starting from the good
    // bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        // The order matters: the sheets are looked at only after a successful read, and the first
        // one only when there is one.
        if (!readBytes(flipped) || book.sheets.empty() || !book.sheets[0].error.empty())
            ++refused;
    }
    // Some flips may fall where the reader does not look and change nothing, so the test asks for
    // at least one refusal and not for a fixed number.
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(Xlsx::ReadWorkbook(dir / "missing.xlsx", book, error));
}

}  // namespace

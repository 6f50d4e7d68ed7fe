/*
 * Checks the small conversions between workbook notation and plain values: column letters, cell
 * references, sheet names, numbers, dates and column widths. Most tests run a table of inputs with
 * their expected results, refused inputs included. The sheet name test differs in that one namer
 * carries its state from line to line, so the order of its calls matters.
 */
#include <gtest/gtest.h>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/TableSheetWriter.h"
#include "common/xlsx/WorkbookReader.h"

namespace {

TEST(XlsxNames, ColumnLettersRunPastTwoLetters)
{
    for (const auto& [column, letters] : std::vector<std::pair<int, std::string>>{
             {0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}})
        EXPECT_EQ(Xlsx::ColumnLetters(column), letters) << column;
}

TEST(XlsxNames, CellReferencesWithinTheSheetOnly)
{
    struct Case {
        const char* text;
        bool ok;
        int row, column;
    };
    // "$AB$12" gives column 1 * 26 + 2 - 1 = 27 and row 12 - 1 = 11, the dollar signs being
    // skipped. "xfd1048576" is the last cell of a sheet, in lower case; one column or one row
    // further is refused.
    for (const Case& c : std::vector<Case>{{"A1", true, 0, 0},
                                           {"$AB$12", true, 11, 27},
                                           {"xfd1048576", true, 1048575, 16383},
                                           {"XFE1", false, 0, 0},
                                           {"A1048577", false, 0, 0},
                                           {"ZZZZ0", false, 0, 0},
                                           {"A0", false, 0, 0},
                                           {"12", false, 0, 0},
                                           {"A1B", false, 0, 0},
                                           {"", false, 0, 0}}) {
        int row = -1, column = -1;
        EXPECT_EQ(Xlsx::ParseCellReference(c.text, row, column), c.ok) << c.text;
        // Row and column are compared only after a success, so the test sets no rule for what a
        // refused reference leaves in them.
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
}

TEST(XlsxNames, SheetNamesTheWorkbookAccepts)
{
    Xlsx::SheetNamer namer;
    EXPECT_EQ(namer.Add("资产负债表"), "资产负债表");
    EXPECT_EQ(namer.Add("a[1]:b/c\\d?*"), "a_1__b_c_d__");
    EXPECT_EQ(namer.Add(std::string(40, 'x')), std::string(31, 'x'));
    // The suffix counts towards the 31 characters: 27 letters and the four of " (2)".
    EXPECT_EQ(namer.Add(std::string(40, 'x')), std::string(27, 'x') + " (2)");
    EXPECT_EQ(namer.Add("资产负债表"), "资产负债表 (2)");
    EXPECT_EQ(namer.Add("'q'"), "_q_");
    // An empty name is numbered by its place among the calls, and this is the seventh Add. A call
    // inserted above would change the result.
    EXPECT_EQ(namer.Add(""), "Sheet7");
    EXPECT_EQ(namer.Add("SHEET7"), "SHEET7 (2)");  // case is ignored
    // Forty Chinese characters are cut by characters, not bytes.
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "表";
    // Each of these characters takes three bytes in UTF-8, so 31 characters are 93 bytes.
    EXPECT_EQ(namer.Add(chinese), chinese.substr(0, 31 * 3));
}

TEST(XlsxNames, ValuesAsTheSpreadsheetProgramTookThem)
{
    // The whole text has to be a plain decimal number: blanks, hexadecimal, separators and an
    // unfinished exponent are refused, and so is 1e999, which overflows a double.
    for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{
             {"12", true}, {"-3.50", true}, {"1e3", true}, {".5", true}, {"+7.", true},
             {"", false}, {" 12", false}, {"12 ", false}, {"0x10", false}, {"inf", false}, {"nan", false},
             {"1e", false}, {"1e999", false}, {"1,000", false}, {"-", false}, {".", false}}) {
        double value = 0;
        EXPECT_EQ(Xlsx::ReadDecimalNumber(text, value), ok) << text;
    }
    int y = 0, m = 0, d = 0;
    EXPECT_TRUE(Xlsx::ReadDateText("2024-02-29", y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    // These fail for a 29 February outside a leap year, month 13, a year before 1900, a one-digit
    // month, slashes and trailing characters.
    for (const char* bad : {"2023-02-29", "2024-13-01", "1899-12-31", "2024-1-01", "2024/01/01", "20240101xx"})
        EXPECT_FALSE(Xlsx::ReadDateText(bad, y, m, d)) << bad;
}

TEST(XlsxNames, ColumnWidthsInCharacters)
{
    // 8.43 characters are stored as 9.140625 (5 pixels of padding).
    EXPECT_DOUBLE_EQ(Xlsx::ColumnWidthChars(9.140625), 8.43);
    // With digits 7 pixels wide this is about 117 pixels; less the 5 of padding, 112 pixels hold
    // 16 characters.
    EXPECT_DOUBLE_EQ(Xlsx::ColumnWidthChars(16.7109375), 16);
    EXPECT_DOUBLE_EQ(Xlsx::ColumnWidthChars(0), 0);
}

}  // namespace

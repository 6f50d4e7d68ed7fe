// Cell access through cells[r][c] and row objects: number texts read and
// written exactly as the C library reads and writes them, the tables whose
// values the table itself must give, and the cached row objects across
// garbage collections and ended registrations.

#include "TableScriptSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "script/internal/JsApi.h"

namespace {

using TableScriptTest::MakeTable;
using TableScriptTest::Shape;

std::string PercentF(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string Exact(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class CellAccessTest : public TableScriptTest::TableEngineTest {
protected:
    void SetUp() override
    {
        TableEngineTest::SetUp();
        Register(*t01);
    }

    // The number cells[1][1] reads for the cell text, as "%.17g", with "-0"
    // for negative zero.
    std::string ReadBack(const char* text)
    {
        t01->SetCellValue(1, 1, text);
        return Eval("var x = t01.cells[1][1]; Object.is(x, -0) ? '-0' : x.toPrecision(17)");
    }

    std::unique_ptr<CTable> t01 = MakeTable("T01", 4, 3);
};

// Each text against a plain decimal text of the number it reads as.
TEST_F(CellAccessTest, NumberTextsReadAsDecimalNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123.250000", "123.25"},
        {"0.1", "0.1"},
        {"-7.750000", "-7.75"},
        {" \t+2.5", "2.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"12.5abc", "12.5"},
        {"1.5e3", "1500"},
        {"1.e2", "100"},
        {"2E-3", "0.002"},
        {"1e", "1"},
        {"0x10", "0"},
        {".", "0"},
        {"-", "0"},
        {"abc", "0"},
        {"", "0"},
        // Beyond 2^53, and more decimals than powers of ten are exact.
        {"9007199254740993", "9007199254740993"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"0.12345678901234567890123", "0.12345678901234567890123"},
    };
    for (const auto& [text, number] : cases) {
        const std::string expected = "(" + Exact(std::strtod(number, nullptr)) + ").toPrecision(17)";
        EXPECT_EQ(Eval(expected.c_str()), ReadBack(text)) << text;
    }
    EXPECT_EQ("Infinity", ReadBack("1e400"));
    EXPECT_EQ("-0", ReadBack("-0.000000"));
}

TEST_F(CellAccessTest, NumbersWrittenAsPercentF)
{
    const double cases[] = {
        0, -0.0, 1.0 / 3, -2.5, 1.0 / 128,  // 7812.5 millionths: to the even 7812
        3.0 / 128, -1e-9, 5e-7, 4.9999999999999998e-7, 999999999999.99995, 1e12, -1e12,
        123456789.123456789, 5e-324, 1e300, 4503599627370497.0,
    };
    for (double value : cases) {
        ASSERT_EQ("went on", Run("t01.cells[2][1] = " + (std::signbit(value) && value == 0
                                                             ? std::string("-0")
                                                             : Exact(value))))
            << value;
        EXPECT_EQ(PercentF(value), Value(*t01, 2, 1)) << Exact(value);
    }
}

// Every write through a row reaches its cell, the number the cell already
// holds included (it marks the cell as a formula's), and reads take the
// cell's value, not the last write; the indexes written are listed once.
TEST_F(CellAccessTest, RowWritesReachTheirCellsAndTheirIndexesAreListedOnce)
{
    ASSERT_EQ("went on", Run("var row = t01.cells[2]; row[1] = 1.5; row[2] = 4; row[1] = 2.5;"));
    EXPECT_EQ(PercentF(2.5), Value(*t01, 2, 1));
    EXPECT_EQ(PercentF(4), Value(*t01, 2, 2));
    EXPECT_EQ("1,2", Eval("Object.keys(row).join(',')"));
    t01->SetCellValue(2, 1, "9");
    EXPECT_EQ("9", Eval("row[1]"));

    t01->GetCell(2, 1).SetRunAttribute(CCell::RUN_FORMULA, false);
    ASSERT_EQ("went on", Run("row[1] = 9; row[1] = 9;"));
    EXPECT_EQ(PercentF(9), Value(*t01, 2, 1));
    EXPECT_TRUE(t01->GetCell(2, 1).GetRunAttribute(CCell::RUN_FORMULA));
    EXPECT_EQ("1,2", Eval("Object.keys(row).join(',')"));
}

// A write of the number a cell's text reads as leaves the cell alone only
// when the text is that number's "%f" text; the number read follows every
// change of the text, and an index deleted from a row is listed again once
// written again.
TEST_F(CellAccessTest, WritesOfTheNumberACellHoldsKeepOnlyItsPercentFText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "1.5"},
        {"1.500000", "1.5"},
        {"+1.500000", "1.5"},
        {"01.500000", "1.5"},
        {"0.000000", "-0"},
        {"-0.000000", "0"},
        {"-0.000000", "-0"},
        {"2.5abc", "2.5"},
        {"", "0"},
    };
    for (const auto& [text, number] : cases) {
        t01->SetCellValue(1, 1, text);
        ASSERT_EQ("went on", Run(std::string("t01.cells[1][1]; t01.cells[1][1] = ") + number)) << text;
        EXPECT_EQ(PercentF(std::strtod(number, nullptr)), Value(*t01, 1, 1)) << text;
    }
    t01->SetCellValue(1, 1, "2.500000");
    EXPECT_EQ("2.5", Eval("t01.cells[1][1]"));
    t01->SetCellValue(1, 1, "3");
    ASSERT_EQ("went on", Run("t01.cells[1][1] = 2.5"));
    EXPECT_EQ(PercentF(2.5), Value(*t01, 1, 1));
    t01->SetCellValue(1, 1, "4");
    EXPECT_EQ("4", Eval("t01.cells[1][1]"));

    ASSERT_EQ("went on", Run("var row = t01.cells[2]; row[1] = 1; row[1] = 1; delete row[1];"));
    EXPECT_EQ("", Eval("Object.keys(row).join(',')"));
    EXPECT_EQ(PercentF(1), Value(*t01, 2, 1));
    ASSERT_EQ("went on", Run("row[1] = 2; row[2] = 3;"));
    EXPECT_EQ("1,2", Eval("Object.keys(row).join(',')"));
}

// Random texts of up to 20 digits with 0 to 9 decimals: the number read
// (passed on to a text cell, which keeps the script's shortest text of it)
// is strtod's, and the number written is printf's.
TEST_F(CellAccessTest, RandomNumbersReadAndWriteAsTheCLibrary)
{
    auto table = MakeTable("T02", 500, 3);
    for (int row = 1; row <= 500; ++row)
        Shape(*table, row, 2, {{"a", "text"}});
    std::mt19937_64 random(20260101);
    std::vector<std::string> texts;
    for (int row = 1; row <= 500; ++row) {
        const double magnitude = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 64));
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 10),
                      random() % 2 ? -magnitude : magnitude);
        texts.push_back(text);
        table->SetCellValue(row, 1, text);
    }
    Register(*table);
    ASSERT_EQ("went on", Run("for (var r = 1; r <= 500; r++) {\n"
                             "  var row = t02.cells[r];\n"
                             "  row[2] = row[1];\n"
                             "  row[3] = row[1];\n"
                             "}"));
    for (int row = 1; row <= 500; ++row) {
        const std::string& text = texts[static_cast<size_t>(row - 1)];
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(expected, std::strtod(Value(*table, row, 2).c_str(), nullptr)) << text;
        EXPECT_EQ(PercentF(expected), Value(*table, row, 3)) << text;
    }
}

// A table whose values come from elsewhere than its cells' texts.
class ShownTable : public CTable {
public:
    using CTable::CTable;
    std::string GetCellValue(int row, int col) const override
    {
        return row == 1 && col == 1 ? "42" : CTable::GetCellValue(row, col);
    }
};

TEST_F(CellAccessTest, TablesThatShowOtherValuesAreAsked)
{
    t01->SetCellValue(1, 1, "7");
    t01->GetCell(1, 1).SetName("12");
    // Names shown in the cells: the value read is the name.
    const int shown = CCell::m_nDispContent;
    CCell::m_nDispContent = 1;
    const std::string named = Eval("t01.cells[1][1] + '|' + t01._cells[1][1].value");
    CCell::m_nDispContent = shown;
    EXPECT_EQ("12|12", named);
    EXPECT_EQ("7", Eval("t01.cells[1][1]"));

    ShownTable other(new ZelkorTable::StyleManager(), "T03", "派生");
    other.OnNewTable(2, 2, 1, 1);
    other.SetCellValue(1, 1, "7");
    Register(other);
    EXPECT_EQ("42|42", Eval("t03.cells[1][1] + '|' + t03.a1"));
}

// Row objects are kept by the engine, not by scripts: what a script left on
// them survives collections that move objects, values are read afresh, and
// a row object whose registration ended is made anew, not handed out.
TEST_F(CellAccessTest, CachedRowsSurviveCollectionsAndEndedRegistrations)
{
    ASSERT_EQ("went on", Run("for (var r = 1; r <= 4; r++) { t01.cells[r].mark = 'm' + r; "
                             "t01._cells[r].mark = '_m' + r; }"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("ok", Eval("for (var i = 0; i < 20000; i++) ({a: [i, {}]}); 'ok'"));
        CollectGarbage(cx);
        t01->SetCellValue(3, 1, std::to_string(i + 1).c_str());
        EXPECT_EQ("m1m2m3m4|_m1_m2_m3_m4|" + std::to_string(i + 1),
                  Eval("var m = '', n = ''; for (var r = 1; r <= 4; r++) { m += t01.cells[r].mark; "
                       "n += t01._cells[r].mark; } m + '|' + n + '|' + t01.cells[3][1]"));
    }

    // The registration of a row object and of the rows object end.
    JSAutoRealm inRealm(cx, global);
    JS::RootedObject globalObj(cx, global);
    JS::RootedValue table(cx);
    ASSERT_TRUE(JS_GetProperty(cx, globalObj, "t01", &table));
    JS::RootedObject tableObj(cx, &table.toObject());
    JS::RootedValue rows(cx);
    ASSERT_TRUE(JS_GetProperty(cx, tableObj, "cells", &rows));
    JS::RootedObject rowsObj(cx, &rows.toObject());
    JS::RootedValue row(cx);
    ASSERT_TRUE(JS_GetElement(cx, rowsObj, 2, &row));
    CScriptProxy::removeObject(cx, &row.toObject());
    CollectGarbage(cx);
    EXPECT_EQ("undefined|2", Eval("t01.cells[2].mark + '|' + t01.cells[3][1]"));
    CScriptProxy::removeObject(cx, rowsObj);
    EXPECT_EQ("undefined|undefined|2", Eval("t01.cells[3].mark + '|' + t01.cells[2].mark + '|' + "
                                            "t01.cells[3][1]"));
    EXPECT_TRUE(reports.Reports().empty());

    // With the engine the row objects end too: one kept past it answers
    // nothing of its own.
    JS::PersistentRooted<JSObject*> kept(cx);
    ASSERT_TRUE(JS_GetProperty(cx, tableObj, "cells", &rows));
    rowsObj = &rows.toObject();
    ASSERT_TRUE(JS_GetElement(cx, rowsObj, 3, &row));
    kept = &row.toObject();
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    CollectGarbage(cx);
    JS::RootedValue value(cx);
    ASSERT_TRUE(JS_GetElement(cx, kept, 1, &value));
    EXPECT_TRUE(value.isUndefined());
}

}  // namespace

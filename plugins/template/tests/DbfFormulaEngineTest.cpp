/*
 * Tests the formula engine and the table naming helpers through small tables built in a temporary
 * folder. Most tests pass a formula through RunFormula, which compiles it, binds a map of tables,
 * resolves the field names and evaluates it on the record each table stands on. Later tests repeat
 * those steps by hand, because they compile once and then change or move the records under the
 * compiled formula. The table map holds bare pointers, so a table must outlive the evaluations
 * that read it. Where a table stands is part of the input, since moving past its last record makes
 * references to it fail.
 */
#include "plugins/template/DbfFormulaEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "dbf/DbfFieldArray.h"
#include "platform/testsupport/TestSupport.h"
#include "plugins/template/DataConverter.h"

using ZvTemplate::CDbfFormulaEngine;

namespace {

// A keyed table in the client line's layout: P_DATE, P_MAINCODE, then the
// given fields; keyed by the unit code (and P_FIX when present).
class KeyedTable {
public:
    KeyedTable(const std::string& folder, const std::string& name, std::vector<DBASE_FIELD> extra, bool fix)
    {
        // P_DATE and P_MAINCODE come first because Add fills them through AddRecord. The optional
        // P_FIX goes before the extra fields and also joins the key list, so that several rows of
        // one unit can have different keys.
        std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                        CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0)};
        std::vector<std::string> keys{"P_MAINCODE"};
        if (fix) {
            fields.push_back(CDbfFieldArray::MakeField("P_FIX", 'C', 12, 0));
            keys.push_back("P_FIX");
        }
        fields.insert(fields.end(), extra.begin(), extra.end());
        // A constructor cannot use ASSERT, which returns from the function, so success is kept in
        // ok. Each test has to check it before it adds rows.
        ok = db.Create(folder.c_str(), name.c_str(), fields.data(), static_cast<long>(fields.size()), keys, 1);
    }
    // Values by field name; the key fields too.
    void Add(const std::string& unit, const std::vector<std::pair<std::string, std::string>>& values,
             const std::string& fixKey = "")
    {
        // A failed ASSERT here leaves only Add, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(db.AddRecord("20240131", unit));
        // The key is the unit code followed directly by the fix key. For example "110000" and
        // "001000000001" give "110000001000000001", the text the aggregate test passes to Find.
        db.SetKeyFields(unit + fixKey);
        for (const auto& [name, value] : values) {
            int field = db.GetFieldOrderFromName(name);
            ASSERT_GE(field, 0) << name;
            DBASE_FIELD info = MakeEmptyField();
            db.GetFieldInfo(field, info);
            // The field's own type picks the overload: number fields get the parsed double, the
            // others the text as it is. "04" for the character field S therefore keeps its leading
            // zero.
            if (info.type == 'N' || info.type == 'F' || info.type == 'B')
                db.SetFieldValue(field, std::strtod(value.c_str(), nullptr));
            else
                db.SetFieldValue(field, value);
        }
        ASSERT_TRUE(db.Update()) << db.GetLastError();
    }
    MnDatabase db;
    bool ok = false;
};

struct Result {
    // Both codes start at 1, the failure value, because the engine reports success as 0. A run
    // that stops after Compile thus still reads as not evaluated.
    int compiled = 1;
    int evaluated = 1;
    std::string text;
    double number = 0;
    int kind = 0;
    std::string error;
};

Result RunFormula(CDbfFormulaEngine& engine, CDbfFormulaEngine::TableMap& tables, const std::string& formula)
{
    Result r;
    r.compiled = engine.Compile(formula);
    // The error is taken right after Compile so that a refused formula brings its message back.
    // Line order matters here, as the text is read again after Evaluate for formulas that get that
    // far.
    r.error = engine.GetError();
    if (r.compiled != 0)
        return r;
    // Binding and resolving are repeated for each formula, so a table added to the map between two
    // runs is found by the next one. The empty second argument still lets a bare name such as A
    // find its table.
    engine.BindTables(&tables, "");
    engine.ResolveFields();
    r.evaluated = engine.Evaluate(r.text, r.number, r.kind);
    r.error = engine.GetError();
    return r;
}

// Gives each test one table T with a single record and an engine of its own. A is 1.0005 and B is
// 1 so that comparisons meet a difference of 0.0005; C is 0 and serves as the false condition and
// the zero divisor. D3 has month 13 and is there for the invalid date case.
class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plain.ok);
        plain.Add("110000", {{"A", "1.0005"}, {"B", "1"}, {"C", "0"}, {"S", "04"}, {"D1", "20050101"},
                             {"D2", "2005/1/31"}, {"D3", "2005/13/1"}, {"N", "演示集团"}});
        // The formulas read the current record, so the table must be put on its only row before
        // the first evaluation.
        ASSERT_TRUE(plain.db.MoveFirst());
        tables["T"] = &plain.db;
    }
    Result Eval(const std::string& formula) { return RunFormula(engine, tables, formula); }

    // The folder is declared before the table because members are built in this order and the
    // table is created inside it. Destruction runs the other way, so the table goes before its
    // folder.
    ZkTest::TempDir dir;
    KeyedTable plain{dir.path.string(), "T",
                     {CDbfFieldArray::MakeField("A", 'B', 8, 0), CDbfFieldArray::MakeField("B", 'B', 8, 0),
                      CDbfFieldArray::MakeField("C", 'B', 8, 0), CDbfFieldArray::MakeField("S", 'C', 10, 0),
                      CDbfFieldArray::MakeField("D1", 'C', 10, 0), CDbfFieldArray::MakeField("D2", 'C', 10, 0),
                      CDbfFieldArray::MakeField("D3", 'C', 10, 0), CDbfFieldArray::MakeField("N", 'C', 20, 0)},
                     false};
    CDbfFormulaEngine::TableMap tables;
    CDbfFormulaEngine engine;
};

struct NumberCase {
    const char* formula;
    double number;
};

TEST_F(FormulaTest, NumberResults)
{
    // Equality allows a small difference but order does not: with A 1.0005 and B 1, both A=B and
    // A>B give 1, while 1.0011<>1 also gives 1. A two-part IF with a false condition gives 1, and
    // a condition in braces acts the same way, so "A+2 {C}" is 1. LEN(N) is 8 because each of the
    // four Chinese characters counts as two bytes, and two ? signs match one of them. VAL stops at
    // the decimal point: S+A is "041.0005" and gives 41.
    const NumberCase cases[] = {
        {"A=B", 1}, {"A>B", 1}, {"A<>B", 0}, {"A-0.0016<B", 1}, {"A+0.0006<>B", 1},
        {"IF A>B THEN A+1 ELSE 0", 2.0005}, {"IF(A>B, A+1, 0)", 2.0005},
        {"S IN ('01','03'-'05')", 1}, {"LEFT(S,1) IN ('01','03'-'05')", 0},
        {"01-2-003: A+1 // x", 2.0005}, {"Z: A+1", 2.0005}, {"H: Z: A+1", 2.0005},
        {"IF(C, A)", 1}, {"A+2 {C}", 1}, {"{B} A+2", 3.0005}, {"A+2 {B}", 3.0005},
        {"a0+a", 2.001}, {"-A*2", -2.001}, {"NOT(C)", 1}, {"ABS(0-A)", 1.0005}, {"INT(A*10)", 10},
        {"LEN(N)", 8}, {"VAL('12ab')", 12}, {"'abc' LIKE 'a*'", 1}, {"'abc' LIKE 'a?c'", 1},
        {"'abc' LIKE 'b*'", 0}, {"MIDDLE(N,1,8) LIKE '演??集团'", 1}, {"DAYS(D1, D2)", 30}, {"DAYS(D2, D1)", 30},
        {"DAYS(D1, D3)", 0}, {"MONTH+DAY+YEAR", 0}, {"A>B AND C<B", 1}, {"SUM(A, B, 2)", 4.0005},
        {"MAX(A, 2, B)", 2}, {"MIN(A, 2, B)", 1}, {"VSUM(A:B)", 1.0005}, {"VOR(A:B = 1.0005)", 1},
        {"VAL(A+1)", 2}, {"VAL(A*1000)", 1000}, {"VAL(S+A)", 41},
    };
    for (const NumberCase& c : cases) {
        Result r = Eval(c.formula);
        // Compile and Evaluate are asserted because the kind and number mean nothing after a
        // failure. The value checks below only expect, so one wrong result does not hide the later
        // cases.
        ASSERT_EQ(r.compiled, 0) << c.formula << r.error;
        ASSERT_EQ(r.evaluated, 0) << c.formula << r.error;
        EXPECT_EQ(r.kind, CDbfFormulaEngine::KIND_NUMBER) << c.formula;
        EXPECT_NEAR(r.number, c.number, 1e-9) << c.formula;
    }
}

struct TextCase {
    const char* formula;
    const char* text;
};

TEST_F(FormulaTest, TextResults)
{
    // Counts and positions are in GBK bytes, and a character cut in half is dropped:
    // MIDDLE('演示集团',2,4) covers bytes 2 to 5, half of 演, all of 示 and half of 集, and gives "示". A
    // count longer than the text gives an empty text, not a shortened one, so LEFT('abc',5) is "".
    // Fractions are cut, so 2.9 counts as 2. Numbers enter text operators through their decimal
    // text: A+1 is "2.0005", whose three characters from the second are ".00".
    const TextCase cases[] = {
        {"STR(12.5)", "12.5"}, {"STR(3)", "3"}, {"STR(0.000001)", "0"}, {"STR(2/3)", "0.66667"}, {"STR(0-2.5)", "-2.5"},
        {"STR(123456789012)", "123456789012"}, {"STR(100)", "100"}, {"MIDDLE('abcdef',2,3)", "bcd"},
        {"LEFT('abc',5)", ""}, {"RIGHT('abc',0)", ""}, {"LEFT('演示集团',3)", "演"}, {"RIGHT('演示集团',3)", "团"},
        {"MIDDLE('演示集团',2,4)", "示"}, {"LEFT(N,4)", "演示"}, {"LEFT(S,1)+'x'", "0x"}, {"IDC('12345678')", "8"},
        {"IDC('1234567')", "Y"}, {"IDC('1234567!')", "Z"}, {"IF(B, S, 'n')", "04"}, {"STR(A)", "1.0005"},
        // text operators over the texts of numbers from fields and operators
        {"S+A", "041.0005"}, {"S+(A*2)", "042.001"}, {"LEFT(A*2,3)", "2.0"}, {"RIGHT(A+B,2)", "05"},
        {"MIDDLE(IF(B, A+1), 2, 3)", ".00"}, {"S+SUM(A, B)", "042.0005"}, {"LEFT(A,1)+STR(B/4)", "10.25"},
        // counts and positions beyond every integer, negative or fractional
        {"LEFT(N,90000000000000000000)", ""}, {"RIGHT(N,90000000000000000000)", ""}, {"LEFT('abc',0-3)", ""},
        {"RIGHT('abc',0-90000000000000000000)", ""}, {"LEFT('abc',2.9)", "ab"}, {"RIGHT('abc',3)", "abc"},
        {"MIDDLE('abcdef',90000000000000000000,90000000000000000000)", ""}, {"MIDDLE('abcdef',0-1,2)", ""},
        {"MIDDLE('abcdef',2,90000000000000000000)", ""}, {"MIDDLE('abcdef',6,1)", "f"}, {"MIDDLE('abcdef',6,2)", ""},
    };
    for (const TextCase& c : cases) {
        Result r = Eval(c.formula);
        ASSERT_EQ(r.compiled, 0) << c.formula << r.error;
        ASSERT_EQ(r.evaluated, 0) << c.formula << r.error;
        EXPECT_EQ(r.kind, CDbfFormulaEngine::KIND_TEXT) << c.formula;
        EXPECT_EQ(r.text, c.text) << c.formula;
    }
}

struct RefusedCase {
    // A std::string rather than a pointer, because some cases are built at run time, such as the
    // text of 10241 digits.
    std::string formula;
    const char* message;  // a part of the error text
};

TEST_F(FormulaTest, RefusedFormulas)
{
    // These formulas must fail in Compile, before a table is looked at. The expected texts tell
    // the stages apart: some name a function or a character, others only say that the lexical,
    // syntax or second-stage check failed.
    const RefusedCase cases[] = {
        {"S='04'", "类型不匹配"},
        {"A = 'X'", "公式未能通过第二阶段的语法检查"},
        {std::string(10241, '1'), "公式超长"},
        {"'abc", "字符串缺少一个双引号\"或单引号'"},
        {"IF(A)", "IF语法错误"},
        {"LEFT(A)", "LEFT语法错误"},
        {"MIDDLE('a',1)", "MIDDLE语法错误"},
        {"SUM('a')", "函数与其中的参数类型不匹配"},
        {"A=B=C", "公式未能通过语法检查"},
        {"A+", "公式未能通过语法检查"},
        {"(A", "公式未能通过语法检查"},
        {"A)", "公式未能通过语法检查"},
        {"A ~ B", "输入字符~非法"},
        {"T(abc)", "表名T后应跟!"},
        {"T(abcdefghijk)", "表T中的科目名ABCDEFGHIJK超长"},
        {"CELL(A,WHAT=1)", "CELL函数出错"},
        {"CELL A", "CELL函数格式错误"},
        {"$0", "$d中的范围出错"},
        {"&0", "&d的范围出错"},
        {"#1:2", "应有#"},
        {"[1,2", "特殊行公式格式后面少一符号]"},
        {"[abc", "别名缺少]"},
        {"ABCDEFGHIJKLMNOPQRST+1", "公式未能通过词法检查"},
        {"'" + std::string(104, 'a') + "' LIKE 'a*'", "公式未能通过词法检查"},
        {"", "公式未能通过词法检查"},
    };
    for (const RefusedCase& c : cases) {
        Result r = Eval(c.formula);
        EXPECT_EQ(r.compiled, 1) << c.formula;
        // Only a part of the message is compared, so the engine may put more text around it.
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.formula << " gave " << r.error;
        // A refused formula must also leave the engine marked as not compiled, not just return an
        // error code.
        EXPECT_FALSE(engine.IsCompiled());
    }
}

TEST_F(FormulaTest, TokenAndNestingLimits)
{
    // One number and 99 pairs of "+1" make 1 + 2 * 99 = 199 tokens, and the sum is 100. One more
    // pair makes 201 and is refused.
    std::string tokens199 = "1";
    for (int i = 0; i < 99; ++i)
        tokens199 += "+1";  // 199 tokens and the end marker
    EXPECT_EQ(Eval(tokens199).number, 100);
    EXPECT_EQ(Eval(tokens199 + "+1").compiled, 1);

    // 100 pairs of brackets around one digit make 201 tokens and are refused; the 98 pairs below
    // make 197 and must still give 1.
    std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    Result r = Eval(deep);
    EXPECT_EQ(r.compiled, 1);
    EXPECT_NE(r.error.find("公式未能通过词法检查"), std::string::npos);
    std::string nested = std::string(98, '(') + "1" + std::string(98, ')');
    EXPECT_EQ(Eval(nested).number, 1);

    // A condition in braces after a long formula has a lower limit: 1 + 2 * 25 = 51 tokens before
    // the brace are refused, while the three tokens of "1+1" are accepted.
    std::string before = "1";
    for (int i = 0; i < 25; ++i)
        before += "+1";  // 51 tokens before the brace
    EXPECT_EQ(Eval(before + " {B}").compiled, 1);
    EXPECT_EQ(Eval("1+1 {B}").number, 2);
}

TEST_F(FormulaTest, EvaluationFailures)
{
    // C is 0, which is known only when the record is read. The formula therefore compiles and the
    // division fails in Evaluate.
    Result r = Eval("A/C");
    EXPECT_EQ(r.compiled, 0);
    EXPECT_EQ(r.evaluated, 1);
    EXPECT_EQ(Eval("NOSUCH+1").evaluated, 1);
    EXPECT_EQ(Eval("X!A+1").evaluated, 1);
    EXPECT_EQ(Eval("LEN(A)").evaluated, 1);
    // With a false condition and no third part, a number branch gives 1 (see "IF(C, A)" in
    // NumberResults), but the text branch S makes it an error.
    r = Eval("IF(C, S)");
    EXPECT_EQ(r.evaluated, 1);
    EXPECT_NE(r.error.find("IF函数出错"), std::string::npos);
    // A guarded division: only the branch taken is computed.
    EXPECT_EQ(Eval("IF(C<>0, A/C, 0)").evaluated, 0);
    // A table past its last record fails the references to it, also when
    // another table of the formula is on a record.
    KeyedTable other{dir.path.string(), "U", {CDbfFieldArray::MakeField("X", 'B', 8, 0)}, false};
    ASSERT_TRUE(other.ok);
    other.Add("110000", {{"X", "2"}});
    // The map keeps only the address, so the local table must live until the last formula that
    // names U. The next RunFormula binds the map again and sees the new entry.
    tables["U"] = &other.db;
    ASSERT_TRUE(other.db.MoveFirst());
    // A is read on both sides of U!X, and the sum is 1.0005 + 2 + 1.0005 = 4.001. The same formula
    // fails below once U has no current record.
    r = Eval("A+U!X+A");
    EXPECT_EQ(r.evaluated, 0) << r.error;
    EXPECT_NEAR(r.number, 4.001, 1e-9);
    // MoveLast followed by MoveNext leaves the table past its end. T stays on its record, so "A+1"
    // must still work afterwards.
    other.db.MoveLast();
    other.db.MoveNext();
    EXPECT_EQ(Eval("A+U!X+A").evaluated, 1);
    EXPECT_EQ(Eval("A+1").evaluated, 0);
    // Past the last record every reference fails.
    plain.db.MoveLast();
    plain.db.MoveNext();
    EXPECT_EQ(Eval("A+1").evaluated, 1);
}

TEST_F(FormulaTest, EnginesAreIndependent)
{
    CDbfFormulaEngine second;
    // The second engine fails to compile between the first one's Compile and Evaluate. The first
    // must keep its formula, give 2.0005 and show no error text.
    ASSERT_EQ(engine.Compile("A+1"), 0);
    EXPECT_EQ(second.Compile("'abc"), 1);
    engine.BindTables(&tables, "T");
    engine.ResolveFields();
    std::string text;
    double number = 0;
    int kind = 0;
    ASSERT_EQ(engine.Evaluate(text, number, kind), 0);
    EXPECT_DOUBLE_EQ(number, 2.0005);
    EXPECT_EQ(engine.GetError(), "");
    std::vector<std::string> names;
    // No tables are bound to this engine: the names come from the compiled formula alone. Both "!"
    // and "." separate a table from its field, and the bare A adds no name.
    ASSERT_EQ(second.Compile("X!A+Y.B+A"), 0);
    second.CollectTableNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"X", "Y"}));
}

TEST_F(FormulaTest, DamagedFormulasNeverCrash)
{
    // Between them the formulas use conditions, table prefixes, CELL, row and column references,
    // LIKE and IN, so that cuts and changed bytes reach many branches of the parser.
    const std::string formulas[] = {"IF A>B THEN LEFT(S,2)+'x' ELSE STR(A) {C<>0}",
                                    "SUM(IF(A>0, 1), T!B) + CELL(A, YEAR=1, FLOAT=1-3) - #1:#3",
                                    "[1,2:3] + _n_ + $Z1 + &2 + 'a' LIKE '*b?' + S IN ('1'-'2')"};
    // A fixed seed makes a failing input come back on the next run.
    std::mt19937 rng(102);
    for (const std::string& good : formulas) {
        // The bounds include both the empty text and the whole formula.
        for (std::size_t cut = 0; cut <= good.size(); ++cut)
            Eval(good.substr(0, cut));
        for (int i = 0; i < 400; ++i) {
            std::string bytes = good;
            // Flips one bit of one byte, which can also break a multi-byte character. Results are
            // not checked, since a damaged formula may still be valid; the test only needs the
            // calls to return.
            bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
            Eval(bytes);
        }
    }
}

TEST(FormulaAggregateTest, RowsOfTheCurrentUnit)
{
    ZkTest::TempDir dir;
    // The last argument adds P_FIX to the key, which lets unit 110000 have two rows. The row of
    // 120000 holds the largest value, so taking it in by mistake would show in SUM and MAX.
    KeyedTable rows(dir.path.string(), "P", {CDbfFieldArray::MakeField("YGZ", 'B', 8, 0)}, true);
    ASSERT_TRUE(rows.ok);
    rows.Add("110000", {{"YGZ", "5000"}}, "001000000001");
    rows.Add("110000", {{"YGZ", "4800"}}, "001000000002");
    rows.Add("120000", {{"YGZ", "9999"}}, "001000000001");
    ASSERT_TRUE(rows.db.Find("110000001000000001"));
    CDbfFormulaEngine::TableMap tables{{"P", &rows.db}};
    CDbfFormulaEngine engine;
    auto eval = [&](const char* formula) -> Result {
        // Each formula starts again from the unit's first row, whatever position the previous one
        // left. EXPECT is used because ASSERT cannot return from a lambda that gives a Result.
        EXPECT_TRUE(rows.db.Find("110000001000000001"));
        return RunFormula(engine, tables, formula);
    };
    Result r;
    EXPECT_DOUBLE_EQ((r = eval("SUM(YGZ)")).number, 9800) << r.error;
    // The literal counts as one more value beside the two rows: (5000 + 4800 + 200) / 3 is about
    // 3333.33.
    EXPECT_NEAR(eval("AVG(YGZ,200)").number, 3333.33, 0.005);
    // Only the row with 5000 adds 1. A row whose condition is false adds nothing here, although
    // the same two-part IF outside an aggregate gives 1.
    EXPECT_DOUBLE_EQ(eval("SUM(IF(YGZ>4900, 1))").number, 1);
    EXPECT_DOUBLE_EQ(eval("MAX(YGZ)").number, 5000);
    EXPECT_DOUBLE_EQ(eval("MIN(YGZ)").number, 4800);
    // No row of unit 110000 is above 9000, so the sum is 0; the 9999 of unit 120000 must not
    // count.
    EXPECT_DOUBLE_EQ(eval("SUM(IF(YGZ>9000, 1))").number, 0);
}

// The loader asks for numbers only: a bare number field then skips its
// text, while any operator, a text field and a later full evaluation of
// the same engine still see the texts.
TEST_F(FormulaTest, NumberOnlyEvaluationKeepsTextsWhereTheyMatter)
{
    struct Case {
        const char* formula;
        // Passed as the fourth argument of Evaluate; false means the caller does not need the text
        // of a number.
        bool numberText;
        int kind;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"A", false, CDbfFormulaEngine::KIND_NUMBER, 1.0005, ""},
        {"A", true, CDbfFormulaEngine::KIND_NUMBER, 1.0005, "1.0005"},
        {"A+1", false, CDbfFormulaEngine::KIND_NUMBER, 2.0005, "2.0005"},
        {"LEN(STR(A))", false, CDbfFormulaEngine::KIND_NUMBER, 6, "6"},
        {"S", false, CDbfFormulaEngine::KIND_TEXT, 0, "04"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(engine.Compile(c.formula), 0) << c.formula << engine.GetError();
        engine.BindTables(&tables, "");
        engine.ResolveFields();
        // The same compiled engine runs first without number texts and then with the case's own
        // setting. For the second case this shows that a number-only run does not stop a later
        // full run from giving "1.0005".
        for (bool numberText : {false, c.numberText}) {
            // The start values are ones no case expects, so an output that Evaluate leaves
            // untouched is noticed. The first case needs the text to be emptied, not left as
            // "stale".
            std::string text = "stale";
            double number = -1;
            int kind = -1;
            ASSERT_EQ(engine.Evaluate(text, number, kind, numberText), 0) << c.formula << engine.GetError();
            EXPECT_EQ(kind, c.kind) << c.formula;
            EXPECT_NEAR(number, c.number, 1e-9) << c.formula;
            if (numberText == c.numberText) {
                EXPECT_EQ(text, c.text) << c.formula << " numberText " << numberText;
            }
        }
    }
}

// The text a number gives is "%.5f" with the trailing zero decimals cut,
// whichever way it is made: for a field, an operator's result and the
// results of IF and SUM, over whole numbers, halves, decimals that have no
// exact binary form, ties at the fifth decimal, signs, zeros and large or
// odd values.
TEST_F(FormulaTest, NumberTextsAreTheFixedFiveDecimalText)
{
    auto expected = [](double v) {
        // Large enough for 1e300, which "%.5f" writes with 301 digits before the decimal point.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.5f", v);
        std::string text = buffer;
        // Infinity and NaN print without a point and stay as they are. For 100 the text
        // "100.00000" loses its zeros down to "100." and then the point; the zeros before the
        // point are never reached.
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
        }
        return text;
    };
    std::vector<double> values{0, -0.0, 1, -1, 0.5, -2.5, 12.34, 0.1, 2.0 / 3, 1.0 / 64, 3.0 / 64, -5.0 / 64,
                               0.000005, 0.0000049999, -0.000001, 0.000001, 99999.999995, 123456789.123456,
                               999999999.99999, 1e9, -1e9, 1e15, 1e300, -1e-300, 4503599627370497.0,
                               std::numeric_limits<double>::infinity(), std::nan("")};
    std::mt19937_64 random(76);
    for (int i = 0; i < 2000; ++i) {
        // The exponent runs from -4 to 9, so the first kind of value covers sizes from below
        // 0.0001 up to 1e9. The second kind has two decimals, like amounts of money, from -10000
        // to 9999.99.
        const double scale = std::pow(10.0, static_cast<int>(random() % 14) - 4);
        values.push_back((static_cast<double>(random() % 2000001) - 1000000.0) / 1000000.0 * scale);
        values.push_back(static_cast<double>(static_cast<long long>(random() % 2000000) - 1000000) / 100.0);
    }
    const int field = plain.db.GetFieldOrderFromName("A");
    // One formula for each way a number gets its text: a plain field, an operator's result, IF and
    // SUM. None of them changes the value, so the number can be checked against the input.
    const char* const formulas[] = {"A", "A*1", "IF(1, A)", "SUM(A)"};
    for (const char* formula : formulas) {
        ASSERT_EQ(engine.Compile(formula), 0) << formula << engine.GetError();
        engine.BindTables(&tables, "");
        engine.ResolveFields();
        for (double v : values) {
            // Only the current record's value is replaced, without Update. The formula stays
            // compiled and resolved, so Evaluate has to read the field anew each time.
            ASSERT_TRUE(plain.db.SetFieldValue(field, v));
            std::string text;
            double number = 0;
            int kind = 0;
            ASSERT_EQ(engine.Evaluate(text, number, kind), 0) << formula << engine.GetError();
            // (SUM adds to 0, so -0 gives 0 there.)
            EXPECT_EQ(text, expected(number)) << formula << " of " << v;
            // NaN is not equal to itself and needs its own test. The plain comparison accepts 0
            // for -0, which SUM relies on.
            EXPECT_TRUE(number == v || (std::isnan(number) && std::isnan(v))) << formula << " of " << v;
        }
    }
}

// A formula that is one binary field tells which, so that a caller may read
// it itself; it then gives what the evaluation gives. Anything more, a text
// field or a field the table lacks, is evaluated.
TEST_F(FormulaTest, OneBinaryFieldIsNamedForDirectReading)
{
    const std::pair<const char*, bool> cases[] = {
        {"A", true}, {"C", true}, {"A+1", false}, {"-A", false}, {"ABS(A)", false}, {"S", false}, {"Q", false},
        {"1", false},
    };
    for (const auto& [formula, direct] : cases) {
        ASSERT_EQ(engine.Compile(formula), 0) << formula << engine.GetError();
        MnDatabase* table = nullptr;
        int field = -1;
        // Compile must also forget the field found for the formula before: "C" is compiled on an
        // engine that has just resolved "A", and has no direct field until it is resolved itself.
        EXPECT_FALSE(engine.GetBinaryField(table, field)) << formula << ": fields are not resolved yet";
        engine.BindTables(&tables, "");
        engine.ResolveFields();
        ASSERT_EQ(engine.GetBinaryField(table, field), direct) << formula;
        if (!direct)
            continue;
        EXPECT_EQ(table, &plain.db) << formula;
        // In the direct cases the formula text is exactly the field name, so it can be used for
        // the lookup.
        EXPECT_EQ(field, plain.db.GetFieldOrderFromName(formula)) << formula;
        std::string text;
        // The start values differ, so two calls that wrote nothing could not pass as equal.
        double evaluated = -1, read = -2;
        int kind = 0;
        ASSERT_EQ(engine.Evaluate(text, evaluated, kind, false), 0) << formula;
        ASSERT_TRUE(table->GetFieldValue(field, read)) << formula;
        EXPECT_EQ(read, evaluated) << formula;
    }
}

// LEN counts a text field's stored bytes up to its trailing blanks (spaces,
// tabs, line ends), whatever their run; leading and inner blanks count, a
// GBK character counts two.
TEST_F(FormulaTest, LenCountsStoredBytesWithoutTrailingBlanks)
{
    const std::pair<const char*, double> cases[] = {
        {"", 0}, {"a", 1}, {" a", 2}, {"a\t", 1}, {"a \r\n", 1}, {"ab  cd", 6}, {"演示", 4}, {"1234567890", 10},
        {"12345678 \t", 8}, {"a b", 3},
    };
    // S is ten bytes wide, so "1234567890" fills it completely and leaves no trailing blank to
    // stop at.
    const int field = plain.db.GetFieldOrderFromName("S");
    // The second formula adds zero times A, so the count must stay the same when LEN is one part
    // of a larger number formula.
    for (const char* formula : {"LEN(S)", "LEN(S)+0*A"}) {
        ASSERT_EQ(engine.Compile(formula), 0) << formula << engine.GetError();
        engine.BindTables(&tables, "");
        engine.ResolveFields();
        for (const auto& [text, length] : cases) {
            ASSERT_TRUE(plain.db.SetFieldValue(field, std::string(text)));
            std::string result;
            double number = -1;
            int kind = 0;
            ASSERT_EQ(engine.Evaluate(result, number, kind), 0) << formula << engine.GetError();
            EXPECT_EQ(number, length) << formula << " of \"" << text << "\"";
        }
    }
}

// Number formulas of fields, literals, operators, IF and LEN are run in a
// flat form. Each is checked against the walk of the same formula as the
// value of "IF(1, formula, MONTH)", which is not flattened and gives its
// branch's value as it is: the same outcome, number (to the bit), kind,
// text and errors, on records with zeros, signs, NaN, texts with blanks
// and a second table that runs out of records first.
TEST(FormulaFlatFormTest, GivesWhatTheWalkGives)
{
    ZkTest::TempDir dir;
    KeyedTable t{dir.path.string(), "T",
                 {CDbfFieldArray::MakeField("A", 'B', 8, 2), CDbfFieldArray::MakeField("B", 'B', 8, 2),
                  CDbfFieldArray::MakeField("C", 'B', 8, 2), CDbfFieldArray::MakeField("S", 'C', 12, 0)},
                 false};
    KeyedTable u{dir.path.string(), "U", {CDbfFieldArray::MakeField("X", 'B', 8, 2)}, false};
    ASSERT_TRUE(t.ok && u.ok);
    const char* const numbers[] = {"0", "-0", "1", "-2.5", "0.0005", "1e10", "0.333333", "-0.0004", "99999.999995",
                                   "nan", "2"};
    const char* const texts[] = {"", "x", "ab  ", "演示集团", "a\tb\t", " lead"};
    // Multiplying i by 7 or 5 modulo 11 takes the three columns through the same eleven values in
    // different orders. Record 0, for instance, has A 0, B -2.5 and C -0. U gets only four rows,
    // so it ends before T.
    for (int i = 0; i < 12; ++i) {
        char unit[16];
        std::snprintf(unit, sizeof unit, "%06d", i);
        t.Add(unit, {{"A", numbers[i % 11]}, {"B", numbers[(i * 7 + 3) % 11]}, {"C", numbers[(i * 5 + 1) % 11]},
                     {"S", texts[i % 6]}});
        if (i < 4)
            u.Add(unit, {{"X", numbers[(i * 3 + 2) % 11]}});
    }
    std::vector<std::string> formulas{"LEN(S)+IF(A>0, A*2, B)", "IF(A>0, 2)", "IF(A, 2, 0.50)", "IF(A, IF(B, 5), C)",
                                      "IF(A, B)", "1/A", "IF(C<>0, A/C, -1)", "A+U!X", "IF(0, U!X, 1)",
                                      "LEN(S)", "LEN('演示')*A", "-A", "NOT(A)+ABS(B)*INT(C)", "A=B OR A<=C AND B>=C",
                                      "(A+B)*(A-B)/(C+1)", "IF(A>B, IF(B>C, A, 3), IF(C, 4))"};
    // Random formulas over the same pieces.
    std::mt19937 random(5);
    const char* const leaves[] = {"A", "B", "C", "U!X", "0", "2", "0.5", "LEN(S)", "LEN('ab')"};
    const char* const operators[] = {"+", "-", "*", "/", "=", "<>", "<", "<=", ">", ">=", " AND ", " OR "};
    // Builds a formula by recursion, and depth 0 always gives a leaf, so it ends. Binary
    // operations are put in brackets to keep the chosen nesting whatever the operators'
    // precedence.
    std::function<std::string(int)> expression = [&](int depth) -> std::string {
        const unsigned pick = depth > 0 ? random() % 6 : 5;
        switch (pick) {
        case 0: case 1: return "(" + expression(depth - 1) + operators[random() % 12] + expression(depth - 1) + ")";
        case 2: return "IF(" + expression(depth - 1) + ", " + expression(depth - 1) + ")";
        case 3: return "IF(" + expression(depth - 1) + ", " + expression(depth - 1) + ", " + expression(depth - 1) + ")";
        case 4: return std::string(random() % 2 ? "ABS(" : "NOT(") + expression(depth - 1) + ")";
        default: return leaves[random() % 9];
        }
    };
    for (int i = 0; i < 300; ++i)
        formulas.push_back(expression(1 + static_cast<int>(random() % 4)));

    CDbfFormulaEngine::TableMap tables{{"T", &t.db}, {"U", &u.db}};
    for (const std::string& formula : formulas) {
        // New engines for each formula keep one formula's state out of the next. Both read the
        // same tables, so they must be evaluated before either table moves.
        CDbfFormulaEngine flat, walked;
        ASSERT_EQ(flat.Compile(formula), 0) << formula << flat.GetError();
        ASSERT_EQ(walked.Compile("IF(1, " + formula + ", MONTH)"), 0) << formula << walked.GetError();
        for (CDbfFormulaEngine* engine : {&flat, &walked}) {
            engine->BindTables(&tables, "T");
            engine->ResolveFields();
        }
        ASSERT_TRUE(u.db.MoveFirst());
        ASSERT_TRUE(t.db.MoveFirst());
        // Every record, then past the last.
        for (int record = 0; record <= 12; ++record, t.db.MoveNext()) {
            // U moves at records 2, 5, 8 and 11, so its four rows last through record 10. At
            // record 11 U!X has no row while T still has one, and at record 12 T has run out too.
            if (record % 3 == 2)
                u.db.MoveNext();
            Result a, b;
            a.evaluated = flat.Evaluate(a.text, a.number, a.kind);
            b.evaluated = walked.Evaluate(b.text, b.number, b.kind);
            ASSERT_EQ(a.evaluated, b.evaluated) << formula << " on record " << record;
            // The error texts are compared before failed evaluations are skipped, because a
            // failure must read the same in both forms.
            EXPECT_EQ(flat.GetError(), walked.GetError()) << formula;
            if (a.evaluated != 0)
                continue;
            EXPECT_EQ(a.kind, b.kind) << formula << " on record " << record;
            // Comparing bytes tells -0 from 0, which == would not. Two NaNs are accepted even if
            // their bits differ.
            EXPECT_TRUE(std::memcmp(&a.number, &b.number, sizeof a.number) == 0 ||
                        (std::isnan(a.number) && std::isnan(b.number)))
                << formula << " on record " << record << ": " << a.number << " against " << b.number;
            EXPECT_EQ(a.text, b.text) << formula << " on record " << record;
        }
    }
}

}  // namespace

// The one rule by which tables are named: case and the leading zeros of a
// number that ends the name do not count; the files keep their own names.
TEST(FormulaTableNames, KeysAndTheTablesTheyFind)
{
    // Zeros go only where a number ends a name that has something before it: "T01A" and "01" stay
    // as they are, while "T0" loses its whole number and becomes "T".
    const std::pair<const char*, const char*> keys[] = {
        {"T01", "T1"}, {"t1", "T1"}, {"T001", "T1"}, {"T10", "T10"}, {"T0", "T"}, {"FM", "FM"},
        {"T01A", "T01A"}, {"01", "01"}, {"表01", "表1"}, {"", ""},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(ZvTemplate::FormulaTableKey(name), key) << name;
    const std::vector<std::string> tables{"FM", "T01", "T02", "t10", "X1", "X01"};
    // The result is the listed spelling, so "T10" gives "t10", and a name with no match comes back
    // unchanged. X1 and X01 share one key: "X1" is an exact match and wins, but "X001" fits both
    // equally and is returned as given.
    const std::pair<const char*, const char*> found[] = {
        {"T1", "T01"}, {"T01", "T01"}, {"fm", "FM"}, {"T10", "t10"}, {"T3", "T3"}, {"X1", "X1"}, {"X001", "X001"},
    };
    for (const auto& [name, table] : found)
        EXPECT_EQ(ZvTemplate::ResolveTableName(tables, name), table) << name;
}

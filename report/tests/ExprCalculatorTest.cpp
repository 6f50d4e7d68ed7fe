// The expression calculator of the DBF combination: precedence and
// associativity, the operations' failure bounds, the tokenizer's edges,
// syntax error codes with their positions, names taken from a source record,
// and input from other tasks that is long, deep, truncated or corrupted.

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/Database.h"
#include "dbf/DbfFieldArray.h"
#include "report/combine/ExprCalculator.h"
#include "report/tests/TestSupport.h"

namespace {

struct CalcCase {
    const char* text;
    bool ok;
    double value;
};

CExprCalculator& CalcRun(CExprCalculator& calc)
{
    calc.Evaluate();
    return calc;
}

TEST(ExprCalculatorTest, EvaluatesByPrecedenceAndFailsOnBadOperations)
{
    const CalcCase cases[] = {
        {"1+2*3", true, 7},
        {"(1+2)*3", true, 9},
        {"2^3^2", true, 512},  // right-associative
        {"10-4-3", true, 3},
        {"8/4/2", true, 1},
        {"7 MOD 3", true, 1},
        {"-7 MOD 3", true, -1},  // the sign of the dividend
        {"7.6 MOD 3", true, 2},  // ROUND(7.6) is 8
        {"7 MOD 3 * 2", true, 2},
        {"1 + 7 MOD 3", true, 2},
        {"7 MOD 4 MOD 2", true, 1},
        {"2 * (7 MOD 3)", true, 2},
        {"2*7 MOD 3", false, 0},   // MOD only where a term begins
        {"7 MOD 0.3", false, 0},   // ROUND(0.3) is 0: no remainder, no trap
        {"7 MOD 0.0000001", false, 0},
        {"7 MOD 1e10", false, 0},  // beyond ROUND's range
        {"1/0", false, 0},
        {"1/0.0000001", false, 0},
        {"1/0.00001", true, 100000},
        {"0^2", false, 0},
        {"0^0", false, 0},
        {"2^0.5", true, std::sqrt(2.0)},
        {"-2^2", false, 0},  // (-2)^2: the base is negative
        {"10^5000", false, 0},
        {"-ABS(2)", true, -2},
        {"-(2)", true, -2},
        {"-(1+2)*2", true, -6},
        {"--2", false, 0},
        {"-((2)", false, 0},
        {"SQR(16)", true, 4},  // the square root, as stored expressions expect
        {"SQR(-4)", false, 0},
        {"SQRT(-4)", false, 0},
        {"SQRT(2.25)", true, 1.5},
        {"ROUND(2.5)", true, 2},
        {"ROUND(2.6)", true, 3},
        {"ROUND(-2.5)", true, -3},
        {"ROUND(7)", true, 7},
        {"ROUND(-7)", true, -7},
        {"ROUND(2E9)", false, 0},
        {"TRUNC(-2.7)", true, -2},
        {"TRUNC(2E9)", false, 0},
        {"SGN(-5)", true, 0},
        {"SGN(3)", true, 1},
        {"NOT(0.0005)", true, 1},
        {"NOT(2)", true, 0},
        {"BOOL(-0.002)", true, 1},
        {"BOOL(0)", true, 0},
        {"LN(0)", false, 0},
        {"LN(EXP(2))", true, 2},
        {"EXP(11357)", false, 0},
        {"EXP(1000)", false, 0},  // beyond the double range
        {"COS(0)+SIN(0)+ATAN(0)", true, 1},
        {"COS(1E19)", false, 0},
        {"abs(-3)", true, 3},  // letters in any case
        {"1.5E+2", true, 150},
        {"2.5e-1", true, 0.25},
        {".5*4", true, 2},
        {".", false, 0},
        {"1.2.3", false, 0},
        {"1E12345", false, 0},  // four exponent digits, then a new number
        {"1\t+1", false, 0},    // only the space is blank
        {"  1 +  1 ", true, 2},
        {"1+", false, 0},
        {"(1+2", false, 0},
        {"1+2)", false, 0},
        {"", false, 0},
        {"ABS 2", false, 0},
        {"1+!2", false, 0},  // "!" where an operand is expected
        {"1e300*1e300", false, 0},
        {"NOPE(1)", false, 0},  // no function: a name, then "("
    };
    for (const CalcCase& c : cases) {
        CExprCalculator calc(c.text);
        CalcRun(calc);
        EXPECT_EQ(calc.failed, c.ok ? 0 : 1) << c.text;
        if (c.ok)
            EXPECT_NEAR(calc.value, c.value, 1e-9) << c.text;
        else
            EXPECT_EQ(calc.value, 0) << c.text;
    }
}

TEST(ExprCalculatorTest, SyntaxErrorsGiveTheirCodeAndTheOffendingToken)
{
    struct {
        const char* text;
        int code;
        std::size_t position;
    } cases[] = {
        {"1+*2", CExprCalculator::ERR_OPERAND_EXPECTED, 2},
        {"1 2", CExprCalculator::ERR_OPERATOR_EXPECTED, 2},
        {"2*7 MOD 3", CExprCalculator::ERR_OPERATOR_EXPECTED, 4},
        {"ABS 2", CExprCalculator::ERR_PAREN_EXPECTED, 4},
        {"(1+2", CExprCalculator::ERR_OPERATOR_OR_CLOSE_EXPECTED, 4},
        {"ABS(1 2)", CExprCalculator::ERR_OPERATOR_OR_CLOSE_EXPECTED, 6},
    };
    for (const auto& c : cases) {
        CExprCalculator calc(c.text);
        CalcRun(calc);
        EXPECT_EQ(calc.syntaxError, c.code) << c.text;
        EXPECT_EQ(calc.position, c.position) << c.text;
    }
    // A calculation error does not stop the parse: a syntax error after it
    // is still found.
    CExprCalculator late("1/0 2");
    CalcRun(late);
    EXPECT_EQ(late.calcError, 1);
    EXPECT_EQ(late.syntaxError, CExprCalculator::ERR_OPERATOR_EXPECTED);

    // Evaluate starts again from the beginning.
    CExprCalculator again("6*7");
    CalcRun(again);
    CalcRun(again);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(again.value, 42);
}

TEST(ExprCalculatorTest, LongAndDeepExpressionsEnd)
{
    // 70,000 characters: no position wraps around.
    std::string longText = "1";
    while (longText.size() < 70000)
        longText += "+1";
    CExprCalculator sum(longText);
    CalcRun(sum);
    EXPECT_EQ(sum.failed, 0);
    EXPECT_EQ(sum.value, static_cast<double>((longText.size() + 1) / 2));
    EXPECT_EQ(sum.position, longText.size());

    // A trailing error beyond 65,535 keeps its true position.
    CExprCalculator bad(longText + "*");
    CalcRun(bad);
    EXPECT_EQ(bad.syntaxError, CExprCalculator::ERR_OPERAND_EXPECTED);
    EXPECT_EQ(bad.position, longText.size() + 1);

    const std::string deep = std::string(150, '(') + "1" + std::string(150, ')');
    CExprCalculator nested(deep);
    CalcRun(nested);
    EXPECT_EQ(nested.syntaxError, CExprCalculator::ERR_STACK_FULL);
    EXPECT_EQ(nested.failed, 1);

    const std::string fits = std::string(20, '(') + "1" + std::string(20, ')');
    CExprCalculator shallow(fits);
    CalcRun(shallow);
    EXPECT_EQ(shallow.failed, 0);
    EXPECT_EQ(shallow.value, 1);
}

TEST(ExprCalculatorTest, TruncatedAndBitFlippedExpressionsFailOrGiveANumber)
{
    const std::vector<std::string> seeds = {"(A1+B2)*100/B3", "ROUND(COVER!EMP/10)", "-ABS(2.5E+3) MOD 7",
                                            "SQRT(1.5)^2^0.5-TRUNC(-3.2)", "((1+2)*(3-4))/5"};
    std::mt19937 random(26);
    auto check = [](const std::string& text) {
        CExprCalculator calc(text);
        CalcRun(calc);
        if (calc.failed)
            EXPECT_EQ(calc.value, 0) << text;
        else
            EXPECT_TRUE(std::isfinite(calc.value)) << text;
    };
    for (const std::string& seed : seeds) {
        for (std::size_t n = 0; n <= seed.size(); ++n)
            check(seed.substr(0, n));
        for (int i = 0; i < 200; ++i) {
            std::string flipped = seed;
            flipped[random() % flipped.size()] ^= static_cast<char>(1 << (random() % 8));
            check(flipped);
        }
    }
}

// A source table of one record: A1 = 2, B2 = 3.5, A_1 = 10; beside it, the
// closed table OTH with the same fields and the same record.
struct CalcSourceTable {
    ReportTest::TempDir dir;
    MnDatabase table;

    CalcSourceTable()
    {
        {
            MnDatabase other;
            Fill(other, "OTH");
            EXPECT_TRUE(other.Close());
        }
        Fill(table, "SRC");
        EXPECT_TRUE(table.Find("000001"));
    }

    void Fill(MnDatabase& table, const char* name)
    {
        const DBASE_FIELD fields[] = {
            CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0), CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
            CDbfFieldArray::MakeField("A1", 'B', 8, 2),     CDbfFieldArray::MakeField("B2", 'B', 8, 2),
            CDbfFieldArray::MakeField("A_1", 'B', 8, 2),
        };
        EXPECT_TRUE(table.Create(dir.path.string().c_str(), name, fields, 5, {"P_MAINCODE"}));
        EXPECT_TRUE(table.AddRecord("200503", "000001"));
        table.SetKeyFields("000001");
        table.SetFieldValue("A1", 2.0);
        table.SetFieldValue("B2", 3.5);
        table.SetFieldValue("A_1", 10.0);
        EXPECT_TRUE(table.Update());
    }
};

TEST(ExprCalculatorTest, NamesAreFieldsOfTheSourceRecordOrZero)
{
    CalcSourceTable source;
    const CalcCase cases[] = {
        {"(A1+B2)*2", true, 11},
        {"a1*b2", true, 7},
        {"A_1/A1", true, 5},
        {"MISSING+1", true, 1},  // an unknown name counts as 0
        {"OTH!A1*OTH!B2", true, 7},  // a table of the folder, by the key
        {"SRC!A1", true, 0},         // the source itself is open elsewhere
        {"NOSUCH!A1+1", true, 1},
        {"1/MISSING", false, 0},
    };
    for (const CalcCase& c : cases) {
        CExprCalculator calc(c.text);
        calc.sourceFile = &source.table;
        calc.key = "000001";
        calc.folder = source.dir.path.string();
        CalcRun(calc);
        EXPECT_EQ(calc.failed, c.ok ? 0 : 1) << c.text;
        EXPECT_NEAR(calc.value, c.value, 1e-9) << c.text;
    }
}


}  // namespace

/*
 * Compares the JavaScript and the error texts that the compiler gives for formula texts with
 * expected strings. The fixture holds two tables, a function table and one compiler. Its Body
 * method compiles a text and leaves body, declarations and errors in members that the next call
 * overwrites. Calculation mode writes assignments and, for tables with float rows, change handlers
 * in the declarations; audit mode writes audit calls instead. Tests of float rows must call
 * MakeFloat before they compile. The last test makes its own table, whose identifier cannot stand
 * in a script as a name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/CellFormulaManager.h"
#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/NodeExpr.h"
#include "formula/FormulaJsText.h"
#include "formula/tests/FormulaTestSupport.h"
#include "table/Cell.h"
#include "table/DictionFactoryImpl.h"
#include "table/StyleManager.h"
#include "table/Properties.h"

namespace Mirelda {

namespace {

// Every data cell stored (numeric unless shaped otherwise).
void GenerationStoreAll(CTable& table)
{
    for (int r = 0; r < table.GetRowCount(); ++r) {
        for (int c = 0; c < table.GetColumnCount(); ++c)
            table.GetCell(r, c).SetAttribute(CCell::ATTR_STORE, true);
    }
}

// Row and column count from 0. The new style is derived from the cell's present one with the type
// entry changed, so its other settings stay. Generated comparisons depend on this: text cells
// compare directly, numeric cells with a tolerance.
void GenerationMakeText(CTable& table, int row, int col)
{
    Properties bag;
    bag.SetString("a", "text");
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

} // namespace

// T01: 25 rows of 5 numeric stored cells; T02: 3 by 3, column 1 text.
class FormulaGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        GenerationStoreAll(*m_t01);
        GenerationStoreAll(*m_t02);
        // Column 0 here is column 1 in formulas, so t02[1,1], t02[2,1] and t02[3,1] hold text.
        for (int r = 0; r < 3; ++r)
            GenerationMakeText(*m_t02, r, 0);
        // References without a prefix, such as [3,1], mean T01 from here on.
        m_compiler.getFormulaEngine()->setDefaultTable(m_t01.get());
    }

    // Float templates at logical rows 12 and 13 of T01.
    void MakeFloat()
    {
        // The table counts rows from 0 and formulas from 1, so row 11 is written as row 12 in a
        // reference.
        m_t01->SetFloatTemplateRow(11, true);
        m_t01->SetFloatTemplateRow(12, true);
    }

    // The body and declarations of a text; the errors in m_errors.
    std::string Body(const char* text, bool audit = false)
    {
        // Set on each call, so audit mode does not carry over from one compilation to the next.
        m_compiler.getFormulaEngine()->setAudit(audit);
        m_compiler.toJavaScript(text, m_declarations, m_body);
        // Detaching also frees the records. Without it they would stay in the engine until the
        // next call.
        m_errors = FormulaTest::DetachErrorTexts(*m_compiler.getFormulaEngine());
        return m_body;
    }

    std::unique_ptr<CTable> m_t01 = FormulaTest::MakeTable("T01", 25, 5);
    std::unique_ptr<CTable> m_t02 = FormulaTest::MakeTable("T02", 3, 3);
    DefaultFormulaFunctionFactory m_factory;
    // Declared after the tables and the factory because it is built from their pointers. Members
    // are destroyed in reverse order, so the compiler goes first.
    FormulaCompiler m_compiler{true, {m_t01.get(), m_t02.get()}, &m_factory, nullptr};
    std::string m_declarations;
    std::string m_body;
    std::vector<std::string> m_errors;
};

TEST_F(FormulaGeneration, RowAndColumnFormulasBecomeLoops)
{
    // References to whole rows leave the column open, and the statement becomes a loop over the
    // columns of the target's table. The same __f_col index goes into each reference.
    EXPECT_EQ(Body("[3] = [1] + [2]"),
        "//[3]=([1]+[2])\n"
        "for(var __f_col=1; __f_col<=t01.colcount; __f_col++)\n"
        "{\n"
        "\t(t01.cells[3][__f_col]= (t01.cells[1][__f_col]+t01.cells[2][__f_col]));\n"
        "}\n"
        "\n\n");
    // An excluded row becomes a guard that skips it, here row 1. Whole columns leave the row open,
    // so the loop runs over rowcount.
    EXPECT_EQ(Body("[*,4] = [*,2] * [*,3] {row<>1}"),
        "//[*, 4]=([*, 2]*[*, 3]){row=1}\n"
        "for(var __f_row=1; __f_row<=t01.rowcount; __f_row++)\n"
        "{\n"
        "\tif(__f_row==1)\n"
        "\t\tcontinue;\n"
        "\t(t01.cells[__f_row][4]= (t01.cells[__f_row][2]*t01.cells[__f_row][3]));\n"
        "}\n"
        "\n\n");
    // A list of wanted columns is turned round into a guard: a column is skipped when it differs
    // from 1 and also from 3. Hence the parts are joined by "and".
    EXPECT_EQ(Body("[2] = [1] * 2 {cols=1,3}"),
        "//[2]=([1]*2){cols=1,3}\n"
        "for(var __f_col=1; __f_col<=t01.colcount; __f_col++)\n"
        "{\n"
        "\tif(__f_col!=1 && __f_col!=3)\n"
        "\t\tcontinue;\n"
        "\t(t01.cells[2][__f_col]= (t01.cells[1][__f_col]*2));\n"
        "}\n"
        "\n\n");
    EXPECT_TRUE(m_errors.empty());
    // A restriction of a plain statement is checked and writes nothing.
    EXPECT_EQ(Body("[1,1] = 1 {rows=2}"), "//[1,1]=1{rows=2}\n(t01.cells[1][1]= 1);\n\n\n");
    // A row formula has only the column as its open index, so a whole column on the right has no
    // meaning in it. The error points at the reference in column 7, and the body keeps just the
    // comment and the failure mark.
    EXPECT_EQ(Body("[1] = [*,2]"), "//[1]=[*, 2]\n//公式错误\n\n\n");
    EXPECT_EQ(m_errors, std::vector<std::string>{"错误(1,7):行列不能在公式中同时引用: [*, 2]"});
}

TEST_F(FormulaGeneration, RangesWalkFromTheLowerToTheHigherNumber)
{
    // The order in which the ends are written does not matter: [5-3] gives rows 3, 4, 5 and [c-a]
    // gives columns 1, 2, 3. A block is walked row by row, so [2,2,1,1] gives (1,1), (1,2), (2,1),
    // (2,2). As a direct argument of a function the cells are separated by commas, elsewhere they
    // are added.
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {
        {"[1] = [5-3]", "\t(t01.cells[1][__f_col]= (t01.cells[3][__f_col] + t01.cells[4][__f_col] + "
                        "t01.cells[5][__f_col]));\n"},
        {"[1] = sum([5-3])", "\t(t01.cells[1][__f_col]= formula_sum(t01.cells[3][__f_col], t01.cells[4][__f_col], "
                             "t01.cells[5][__f_col]));\n"},
        {"[*,1] = [*,4-2]", "\t(t01.cells[__f_row][1]= (t01.cells[__f_row][2] + t01.cells[__f_row][3] + "
                            "t01.cells[__f_row][4]));\n"},
        {"a = [c-a]", "\t(t01.cells[__f_row][1]= (t01.cells[__f_row][1] + t01.cells[__f_row][2] + "
                      "t01.cells[__f_row][3]));\n"},
        {"[1,1] = [2,2,1,1]", "(t01.cells[1][1]= (t01.cells[1][1] + t01.cells[1][2] + t01.cells[2][1] + "
                              "t01.cells[2][2]));\n"},
    };
    for (const Case& c : cases) {
        const std::string body = Body(c.text);
        // Just the assignment line is searched for, as the loop around it is compared in full by
        // the test before.
        EXPECT_NE(body.find(c.code), std::string::npos) << c.text << "\n" << body;
        EXPECT_TRUE(m_errors.empty()) << c.text;
    }
}

TEST_F(FormulaGeneration, CellRangesAreSumsOrArgumentLists)
{
    // A statement that is no assignment still writes its value, here the sum of the four cells of
    // the block.
    EXPECT_EQ(Body("[1,1,2,2]"),
        "//[1,1,2,2]\n(t01.cells[1][1] + t01.cells[1][2] + t01.cells[2][1] + t01.cells[2][2]);\n\n\n");
    EXPECT_EQ(Body("[3,1] = sum([1,1,2,2]) + max([1,1,1,2], 0)"),
        "//[3,1]=(sum([1,1,2,2])+max([1,1,1,2], 0))\n"
        "(t01.cells[3][1]= (formula_sum(t01.cells[1][1], t01.cells[1][2], t01.cells[2][1], t01.cells[2][2])"
        "+formula_max(t01.cells[1][1], t01.cells[1][2], 0)));\n\n\n");
    // Inside an argument an operator writes its range as a sum again.
    EXPECT_EQ(Body("[3,1] = abs([1,1,1,2] + 1)"),
        "//[3,1]=abs(([1,1,1,2]+1))\n"
        "(t01.cells[3][1]= formula_abs(((t01.cells[1][1] + t01.cells[1][2])+1)));\n\n\n");
    EXPECT_TRUE(m_errors.empty());
    // References count from 1 and T01 has 25 rows and 5 columns, so 0, row 26 and column 6 lie
    // outside. Column 4 lies outside T02, which has 3. Each line fails by itself and the lines
    // after it are still checked.
    Body("[0,1] = 1\n[26,1] = 1\nt02[1,4] = 1\n[*,6] = 1\n[0] = 1");
    EXPECT_EQ(m_errors, (std::vector<std::string>{"错误(1,1):单元格引用错误: [0,1]",
                            "错误(2,1):单元格引用错误: [26,1]", "错误(3,1):单元格引用错误: t02[1,4]",
                            "错误(4,1):单元格引用错误: [*, 6]", "错误(5,1):单元格引用错误: [0]"}));
}

TEST_F(FormulaGeneration, ExpressionsAndConstants)
{
    // Constants keep at most six decimals: 0.1234567 becomes 0.123457, 0.0000001 becomes 0, and
    // 1000000.5 stays. Division goes through formula_div instead of the script's own operator.
    // Numeric equality in a condition allows a difference of 0.000001, so a cell holding 1.0000001
    // equals 1. An ordering that includes equality is written as the strict comparison or the
    // tolerant equality.
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {
        {"[1,1] = 12 + 2.5 + 0.1234567 + 0.0000001 + 1000000.5",
            "(t01.cells[1][1]= ((((12+2.5)+0.123457)+0)+1000000.5));"},
        {"[1,1] = [1,1] / [1,2]", "(t01.cells[1][1]= formula_div(t01.cells[1][1], t01.cells[1][2]));"},
        {"[1,1] = -[1,2] % 3", "(t01.cells[1][1]= (-(t01.cells[1][2]%3)));"},
        {"[1,1] = month(t01, -1) + month(1)", "(t01.cells[1][1]= (formula_month(t01, (-1))+formula_month(t01, 1)));"},
        {"[1,1] = sum()", "(t01.cells[1][1]= formula_sum());"},
        {"if [1,1]=0 then [2,1]=1 else [2,1]=2",
            "if((formula_abs(t01.cells[1][1]-0)<=0.000001)){(t01.cells[2][1]= 1);}else{(t01.cells[2][1]= 2);};"},
        // Comparisons over text cells only are not tolerant.
        {"if t02[1,1]=\"a\" or t02[2,1]<=\"b\" then t02[3,1]=\"c\"",
            "if(((t02.cells[1][1] == \"a\") || (t02.cells[2][1]<=\"b\"))){(t02.cells[3][1]= \"c\");};"},
        {"if ([1,1]<>1) and ([1,2]>=2) then [2,1]=1",
            "if(((formula_abs(t01.cells[1][1]-1)>= 0.000001) && ((t01.cells[1][2]>2) || "
            "formula_abs(t01.cells[1][2]-2)<= 0.000001))){(t01.cells[2][1]= 1);};"},
    };
    for (const Case& c : cases) {
        const std::string body = Body(c.text);
        const std::vector<std::string> statements = FormulaTest::StatementTexts(*m_compiler.getFormulaEngine());
        ASSERT_EQ(statements.size(), 1u) << c.text;
        // The comment line is the statement's own text, so it is taken from the engine, and just
        // the code is written out in the cases.
        EXPECT_EQ(body, "//" + statements[0] + "\n" + c.code + "\n\n\n") << c.text;
        EXPECT_TRUE(m_errors.empty()) << c.text;
    }
    // The left side is a sum and cannot be assigned to. The error points at the "=" in column 13,
    // and the second line is compiled all the same.
    EXPECT_EQ(Body("[1,1]+[1,2] = 3 //bad\n[2,1] = 1"),
        "//([1,1]+[1,2])=3//bad\n//公式错误\n\n//[2,1]=1\n(t01.cells[2][1]= 1);\n\n\n");
    EXPECT_EQ(m_errors, std::vector<std::string>{"错误(1,13):赋值语句左边必须是单元格引用: ([1,1]+[1,2])=3"});
    // A line holding nothing but a comment gives its comment line and no code, and is no error.
    EXPECT_EQ(Body("//only a note"), "////only a note\n\n\n");
}

// A run of "and" or "or" is one level of the tree, however long: a
// condition of thousands of tests compiles. Runs are written nested as
// they group; past NodeLogicExpr::kNestedRun operands flat, which groups
// the same and stays inside the script parser's nesting limit.
TEST_F(FormulaGeneration, LongRunsOfAndOrCompileWhole)
{
    // The cases limit and limit + 1 lie on either side of the change from the nested to the flat
    // form.
    const std::size_t limit = NodeLogicExpr::kNestedRun;
    const struct {
        const char* op;
        const char* js;
        std::size_t count;
    } cases[] = {
        {"and", " && ", 3}, {"or", " || ", 3}, {"and", " && ", limit}, {"and", " && ", limit + 1},
        {"or", " || ", 10000},
    };
    const std::string test = "([1,2]>1)";
    const std::string term = "(t01.cells[1][2]>1)";
    for (const auto& c : cases) {
        std::string text = "if " + test;
        for (std::size_t i = 1; i < c.count; ++i)
            text += std::string(" ") + c.op + " " + test;
        text += " then [2,1]=1";
        const bool nested = c.count <= limit;
        // Nested, all brackets but one's own open before the first term and each later term closes
        // one. Three operands a, b, c give ((a && b) && c): two opening brackets, then one closing
        // bracket after b and one after c. The flat form has a single pair around the whole run.
        std::string code = "if(" + std::string(nested ? c.count - 1 : 1, '(') + term;
        for (std::size_t i = 1; i < c.count; ++i)
            code += c.js + term + (nested ? ")" : "");
        code += std::string(nested ? "" : ")") + "){(t01.cells[2][1]= 1);};";
        const std::string body = Body(text.c_str());
        EXPECT_TRUE(m_errors.empty()) << c.op << " " << c.count;
        // The first line is the source comment and is checked apart from the code. It opens with
        // as many brackets as there are operands: count - 1 from the nesting and one from the
        // first test itself.
        const std::size_t line = body.find('\n');
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(body.substr(line + 1), code + "\n\n\n") << c.op << " " << c.count;
        // The comment line reads as the nested statement always did.
        EXPECT_EQ(body.compare(0, 5 + c.count, "//IF " + std::string(c.count, '(')), 0) << body.substr(0, 40);
    }
}

TEST_F(FormulaGeneration, AuditLinesCallTheAuditObjectWithTheirCells)
{
    // Audit mode changes no cell: an assignment becomes a comparison of its two sides, with the
    // usual tolerance for numbers. The message is the comment after the statement, or the
    // statement's text when it has none. Then come the cells through _cells, the target before the
    // cells of the right side. Inside an if the cells of the condition lead the list of each
    // branch, so a branch names what decided it.
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {
        {"[3,1] = [1,1] + [2,1] //合计",
            "audit.a((formula_abs(t01.cells[3][1]-(t01.cells[1][1]+t01.cells[2][1]))<=0.000001),'合计', "
            "t01._cells[3][1], t01._cells[1][1], t01._cells[2][1]);"},
        {"[1,1] <= 5", "audit.a(((5>t01.cells[1][1]) || formula_abs(5-t01.cells[1][1])<= 0.000001),'([1,1]<=5)', "
                       "t01._cells[1][1]);"},
        {"[1,1] < 5", "audit.a((t01.cells[1][1]<5),'([1,1]<5)', t01._cells[1][1]);"},
        {"[1,1] = 5", "audit.a((formula_abs(t01.cells[1][1]-5)<=0.000001),'[1,1]=5', t01._cells[1][1]);"},
        {"t02[1,1] = \"a\"", "audit.a((t02.cells[1][1] == \"a\"),'t02[1,1]=\\\"a\\\"', t02._cells[1][1]);"},
        {"if [1,1]>0 then [2,1]=[3,1] else [2,2]=0 //c",
            "if((t01.cells[1][1]>0)){audit.a((formula_abs(t01.cells[2][1]-t01.cells[3][1])<=0.000001),'c', "
            "t01._cells[1][1], t01._cells[2][1], t01._cells[3][1]);}else{audit.a((formula_abs(t01.cells[2][2]-0)"
            "<=0.000001),'c', t01._cells[1][1], t01._cells[2][2]);}"},
        {"if [1,1]>0 then [2,1]=1", "if((t01.cells[1][1]>0)){audit.a((formula_abs(t01.cells[2][1]-1)<=0.000001),"
                                    "'IF ([1,1]>0) THEN [2,1]=1', t01._cells[1][1], t01._cells[2][1]);}"},
        {"[1] = [2] //rows", "\taudit.a((formula_abs(t01.cells[1][__f_col]-t01.cells[2][__f_col])<=0.000001),"
                             "'rows', t01._cells[1][__f_col], t01._cells[2][__f_col]);"},
    };
    for (const Case& c : cases) {
        const std::string body = Body(c.text, true);
        // The added line end makes sure that nothing follows the expected code on its line.
        EXPECT_NE(body.find(std::string(c.code) + "\n"), std::string::npos) << c.text << "\n" << body;
        EXPECT_TRUE(m_errors.empty()) << c.text;
    }
}

TEST_F(FormulaGeneration, TheHeadOfAnIfEndsAtTheBraceOfItsBlock)
{
    // The source comment line and the text constant both hold a "{".
    const std::string compiled = Body("IF T01[1,1] = \"{a\" then T01[1,2] = 10");
    // Makes sure the compiled text really holds a brace ahead of the one that opens the block;
    // otherwise the checks below would prove nothing.
    ASSERT_NE(compiled.find("{a"), std::string::npos) << compiled;
    // The head starts after the leading comment line and ends before the first "{" that is code.
    // The brace inside the text constant therefore stays part of it.
    const std::string head = FormulaJsIfHead(compiled);
    EXPECT_EQ(head.rfind("if(", 0), 0u) << head;
    EXPECT_NE(head.find("\"{a\""), std::string::npos) << head;
    EXPECT_EQ(head.back(), ')') << head;

    // Braces in strings and comments do not end the head, also after an escaped quote. Comment and
    // blank lines ahead of the code are dropped, so a text of nothing but the failure mark gives
    // an empty head. Text without a block brace comes back to its end.
    const struct {
        const char* js;
        const char* head;
    } cases[] = {
        {"if(a){b=1;}", "if(a)"},
        {"//IF a = \"{\"\n\nif(a == \"{\"){b=1;}", "if(a == \"{\")"},
        {"if(a == '\\'{'){", "if(a == '\\'{')"},
        {"if(a /* { */ || b // {\n){", "if(a /* { */ || b // {\n)"},
        {"x = 1;\n", "x = 1;\n"},
        {"//公式错误\n", ""},
        {"", ""},
        // Cut short: an open string, comment or block comment runs to the end.
        {"if(a == \"{", "if(a == \"{"},
        {"if(a == \"\\", "if(a == \"\\"},
        {"if(a /* {", "if(a /* {"},
        {"if(a // {", "if(a // {"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaJsIfHead(c.js), c.head) << c.js;
}

TEST_F(FormulaGeneration, TextsAreEscapedLiteralsAndCommentsStayComments)
{
    // An apostrophe, quotes, a backslash and line separators: the literal
    // gives the text as written; the comment line keeps to one line.
    EXPECT_EQ(FormulaJsLiteral("it's \"x\" \\ a\rb\nc\xE2\x80\xA8" "d\xE2\x80\xA9" "e\xE2\x80\xAA", '\''),
        "'it\\'s \\\"x\\\" \\\\ a\\rb\\nc\\u2028d\\u2029e\xE2\x80\xAA'");
    // In a comment each line break or separator becomes one space; a break left in would turn the
    // rest of the text into code.
    EXPECT_EQ(FormulaJsCommentText("a\rb\nc\xE2\x80\xA8" "d\xE2\x80\xA9" "e"), "a b c d e");

    // The same note is used twice: as a comment line, where the separator becomes a space, and as
    // the audit message, where it is escaped and the apostrophe gets a backslash.
    EXPECT_EQ(Body("[3,1] = [1,1] //it's \xE2\x80\xA8 x = 1", true),
        "//[3,1]=[1,1]//it's   x = 1\n"
        "audit.a((formula_abs(t01.cells[3][1]-t01.cells[1][1])<=0.000001),'it\\'s \\u2028 x = 1', "
        "t01._cells[3][1], t01._cells[1][1]);\n\n\n");
    // The constant is written in double quotes although the formula used single ones, so its inner
    // quotes need escaping in the code. The comment line shows them unescaped.
    EXPECT_EQ(Body("t02[1,1] = 'say \"hi\"' //x\xE2\x80\xA9y"),
        "//t02[1,1]=\"say \"hi\"\"//x y\n(t02.cells[1][1]= \"say \\\"hi\\\"\");\n\n\n");
    EXPECT_EQ(Body("t02[1,1] = \"it's\""), "//t02[1,1]=\"it's\"\n(t02.cells[1][1]= \"it\\'s\");\n\n\n");
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(FormulaGeneration, FunctionChecksAndMessages)
{
    // Each line breaks one rule. The messages about the number of arguments print the argument
    // list but point at the call, so abs is reported in column 9. The message for flt counts its
    // argument from 0.
    Body("[3,1] = abs([1,1],[1,2])\n[3,1] = left([1,1])\n[3,1] = foo([1,1])\nflt(1) = 1\n"
         "[3,1] = codemean([2,3])\n[3,1] = month([1,1], 1)\n[3,1] = mid(\"abc\", 1, 1, 1)");
    EXPECT_EQ(m_errors, (std::vector<std::string>{"错误(1,9):函数参数太多: [1,1], [1,2]",
                            "错误(2,9):函数参数太少: [1,1]", "错误(3,9):函数没有声明: foo([1,1])",
                            "错误(4,1):第0个函数参数需要单元格引用: 1",
                            "错误(5,9):CodeMean()函数必须引用代码字典单元格: codemean([2,3])",
                            "错误(6,9):MONTH第一个参数必须是表: month([1,1], 1)",
                            "错误(7,9):函数参数太多: \"abc\", 1, 1, 1"}));
    // Every failed line still writes its comment and the failure mark.
    EXPECT_EQ(m_body.find("(t01"), std::string::npos);

    // A factory of its own, so that replacing sum below does not change the fixture's function
    // table.
    DefaultFormulaFunctionFactory factory;
    const std::vector<FormulaFunction*> all = factory.getAllFunctions();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_STREQ(all.front()->getName(), "abs");
    EXPECT_STREQ(factory.findFunc("inlist")->getJavaScriptName(), "formula_inlist");
    // A maximum of -1 stands for any number of arguments.
    EXPECT_EQ(factory.findFunc("inlist")->getMaxParamCount(), -1);
    EXPECT_EQ(factory.findFunc("flt")->getReturnType(), 3);
    EXPECT_EQ(factory.findFunc("month")->getReturnType(), 2);
    EXPECT_EQ(factory.findFunc("fltavg")->getParamType(1), FormulaFunction::PARAM_CONDITION);
    EXPECT_EQ(factory.findFunc("codemean")->getParamType(0), FormulaFunction::PARAM_CELL);
    // Function names are matched with their case; the table holds them in lower case.
    EXPECT_EQ(factory.findFunc("SUM"), nullptr);
    auto* replacement = new FormulaFunction("sum", "my_sum", 1, 1, 1);
    factory.registerFunc(replacement);
    factory.registerFunc(replacement);  // the same one again stays
    // Replacing sum keeps the count at 20, and the new name idc then brings it to 21.
    EXPECT_EQ(factory.findFunc("sum"), replacement);
    factory.registerFunc(new FormulaFunction("idc", "idc", 1, 1, 1));
    EXPECT_EQ(factory.getAllFunctions().size(), 21u);
}

TEST_F(FormulaGeneration, CodeMeanLoadsTheCellsDictionary)
{
    Properties bag;
    bag.SetString("a", "text");
    bag.SetString("l", "2");
    CCell& cell = m_t02->GetCell(1, 1);
    // The style entries and the dictionary name together make this a cell that codemean accepts.
    // It is t02[2,2] in the formulas below.
    cell.SetStyle(m_t02->GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
    cell.SetDictName("D1");
    ZelkorTable::DictionFactoryImpl dictions;
    ZelkorTable::Diction* diction = dictions.CreateDiction();
    diction->SetID("D1");
    // The generated LoadDict call uses this name and not the ID. The apostrophe shows that the
    // name is escaped for its literal.
    diction->SetName("地区's");
    dictions.AddDiction(diction);
    m_t02->SetDictionFactory(&dictions);

    const std::string body = Body("t02[1,2] = codemean(t02[2,2])");
    EXPECT_TRUE(m_errors.empty()) << ::testing::PrintToString(m_errors);
    ASSERT_EQ(m_declarations.rfind("var _var_dict_1_", 0), 0u) << m_declarations;
    // The variable's name is cut out between "var " and "=". Its tail depends on how many such
    // calls the process has made before, so the test cannot spell it out.
    const std::string variable = m_declarations.substr(4, m_declarations.find('=') - 4);
    // After the number of the call in its parse comes a tail of eight characters.
    EXPECT_EQ(variable.size(), std::string("_var_dict_1_").size() + 8);
    EXPECT_EQ(m_declarations, "var " + variable + "= LoadDict('地区\\'s');\n");
    EXPECT_NE(body.find("(t02.cells[1][2]= " + variable + ".getItemName(t02.cells[2][2]));\n"), std::string::npos);

    // Another compilation names another variable; a cell whose dictionary
    // is unknown declares nothing.
    cell.SetDictName("D2");
    // The missing dictionary is no error at this stage. The earlier variable must not appear in
    // the new body, as its name belongs to the call compiled before.
    Body("t02[1,2] = codemean(t02[2,2])");
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_declarations, "");
    EXPECT_EQ(m_body.find(variable), std::string::npos);
    // The table outlives the local dictionaries, so it must let go of them before this function
    // returns.
    m_t02->SetDictionFactory(nullptr);
}

TEST_F(FormulaGeneration, FloatSumWithConditionGetsABlockAndIncrementalHandlers)
{
    MakeFloat();
    // The sum is worked out in a loop placed before the statement, which then just reads the
    // variable. A cell of template row 12 becomes a column of the current float row, so t01[12,3]
    // is __f_floatrow[3]. The condition guards the addition for each row.
    EXPECT_EQ(Body("t01[20,3] = fltsum(t01[12,3], t01[12,2] > 0)"),
        "{\n"
        "\t_var_formula_fltsum_1=0;\n"
        "\tvar _var_formula_fltsum_1_count=0;\n"
        "\n"
        "\tvar __f_floattable= t01;\n"
        "\tvar __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "\tfor(__f_floatrow.row=1;__f_floatrow.row <= __f_floatrow.rowCount; __f_floatrow.row++)\n"
        "\t{\n"
        "\t\tif(__f_floatrow.isLKX) continue;\n"
        "\n"
        "\t\t//fltsum(t01[12,3], (t01[12,2]>0))\n"
        "\t\tif((__f_floatrow[2]>0))\n"
        "\t\t{\n"
        "\t\t\t_var_formula_fltsum_1 += __f_floatrow[3];\n"
        "\t\t}\n"
        "\n"
        "\t}\n"
        "}\n"
        "\n"
        "//t01[20,3]=fltsum(t01[12,3], (t01[12,2]>0))\n"
        "(t01.cells[20][3]= _var_formula_fltsum_1);\n"
        "\n\n");
    EXPECT_TRUE(m_errors.empty());
    // A change adds the row's new share minus its old one instead of running the loop again. The
    // old share is the same expression with oldValue in the changed column. If column 2 holds 1
    // and column 3 goes from 5 to 8, the total grows by 8 - 5 = 3. If column 2 goes from 1 to 0
    // while column 3 holds 5, it changes by 0 - 5. A deleted row has no new share, and its old one
    // is read from values, which counts columns from 0.
    const std::string handlers =
        "//t01[20,3]=fltsum(t01[12,3], (t01[12,2]>0))\n"
        "var __f_floattable= t01;\n"
        "var __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "__f_floatrow.onCellValueChanged[__f_floatrow.onCellValueChanged.length]= "
        "function(__f_floatrow, row, col, oldValue) \n"
        "{\n"
        "\t__f_floatrow.row=row;\n"
        "\t(t01.cells[20][3]+= ((__f_floatrow[2]>0) ? __f_floatrow[3] : 0) - "
        "(((col == 2 ? oldValue : __f_floatrow[2])>0) ? (col == 3 ? oldValue : __f_floatrow[3]) : 0));\n"
        "}\n"
        "__f_floatrow.onDelRow[__f_floatrow.onDelRow.length]= function(values) \n"
        "{\n"
        "\t(t01.cells[20][3]+= ((0>0) ? 0 : 0) - ((values[2-1]>0) ? values[3-1] : 0));\n"
        "}\n"
        "\n";
    // The float table's own handlers follow, empty: the statement holds an aggregate.
    const std::string tableHandlers =
        "// float table T01 non float formula actions\n"
        "var __f_floattable= T01;\n"
        "var __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "__f_floatrow.onCellValueChanged[__f_floatrow.onCellValueChanged.length]= "
        "function(__f_floatrow, row, col, oldValue) \n"
        "{\n}\n"
        "__f_floatrow.onDelRow[__f_floatrow.onDelRow.length]= function(values) \n"
        "{\n}\n\n"
        "var __f_floatrow=__f_floattable.getFloatRow(13);\n"
        "__f_floatrow.onCellValueChanged[__f_floatrow.onCellValueChanged.length]= "
        "function(__f_floatrow, row, col, oldValue) \n"
        "{\n}\n"
        "__f_floatrow.onDelRow[__f_floatrow.onDelRow.length]= function(values) \n"
        "{\n}\n\n";
    // Both templates get table handlers, also row 13, which no formula here uses.
    EXPECT_EQ(m_declarations, handlers + tableHandlers);
}

TEST_F(FormulaGeneration, FloatMaxMinAvgCountBlocks)
{
    MakeFloat();
    // All four aggregates read row 12 and share one loop. Their numbers run through the whole
    // text, not through a statement, so fltavg in the third line is number 3.
    const std::string body = Body("t01[20,1] = fltmax(t01[12,3])\nt01[20,2] = fltmin(t01[12,3], t01[12,2] > 0)\n"
                                  "t01[20,3] = fltavg(t01[12,3]) + fltcount(t01[12,3])");
    EXPECT_TRUE(m_errors.empty());
    // The text before the first statement's comment is the shared block. The counter makes the
    // first row's value the starting maximum or minimum: for -5 and -3 the maximum is -3 and not
    // the initial 0. The average is divided after the loop and stays 0 when no row was counted.
    EXPECT_EQ(body.substr(0, body.find("//t01[20,1]=")),
        "{\n"
        "\t_var_formula_fltmax_1=0;\n"
        "\tvar _var_formula_fltmax_1_count=0;\n"
        "\n"
        "\t_var_formula_fltmin_2=0;\n"
        "\tvar _var_formula_fltmin_2_count=0;\n"
        "\n"
        "\t_var_formula_fltavg_3=0;\n"
        "\tvar _var_formula_fltavg_3_count=0;\n"
        "\n"
        "\t_var_formula_fltcount_4=0;\n"
        "\tvar _var_formula_fltcount_4_count=0;\n"
        "\n"
        "\tvar __f_floattable= t01;\n"
        "\tvar __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "\tfor(__f_floatrow.row=1;__f_floatrow.row <= __f_floatrow.rowCount; __f_floatrow.row++)\n"
        "\t{\n"
        "\t\tif(__f_floatrow.isLKX) continue;\n"
        "\n"
        "\t\t//fltmax(t01[12,3])\n"
        "\t\tvar tmpvalue = __f_floatrow[3];\n"
        "\t\t\tif(_var_formula_fltmax_1_count==0 || tmpvalue > _var_formula_fltmax_1)\n"
        "\t\t\t\t_var_formula_fltmax_1= tmpvalue;\n"
        "\t\t\t_var_formula_fltmax_1_count++;\n"
        "\n"
        "\t\t//fltmin(t01[12,3], (t01[12,2]>0))\n"
        "\t\tif((__f_floatrow[2]>0))\n"
        "\t\t{\n"
        "\t\t\tvar tmpvalue = __f_floatrow[3];\n"
        "\t\t\tif(_var_formula_fltmin_2_count==0 || tmpvalue < _var_formula_fltmin_2)\n"
        "\t\t\t\t_var_formula_fltmin_2= tmpvalue;\n"
        "\t\t\t_var_formula_fltmin_2_count++;\n"
        "\t\t}\n"
        "\n"
        "\t\t//fltavg(t01[12,3])\n"
        "\t\t_var_formula_fltavg_3+= __f_floatrow[3];\n"
        "\t\t\t_var_formula_fltavg_3_count++;\n"
        "\n"
        "\t\t//fltcount(t01[12,3])\n"
        "\t\t_var_formula_fltcount_4++;\n"
        "\n"
        "\t}\n"
        "\t_var_formula_fltavg_3= _var_formula_fltavg_3_count==0? 0 : "
        "_var_formula_fltavg_3/_var_formula_fltavg_3_count;\n"
        "}\n"
        "\n");
    // Only sums are kept current by handlers.
    EXPECT_EQ(m_declarations.find("//t01[20"), std::string::npos);
}

TEST_F(FormulaGeneration, IncrementalHandlersOnlyForRightSidesLinearInTheSums)
{
    MakeFloat();
    // A handler adds a difference to the target, which is right just where the result follows the
    // sum in proportion. With 2 * sum, a share growing by 3 moves the target by 6, whatever the
    // sum was. With a product of two sums, a sum as divisor, a remainder, a comparison or a
    // function call, the step depends on the present totals, so no handler is written. Sums over
    // two different float rows and a sum in an if condition get none either.
    struct Case {
        const char* text;
        bool handlers;
    } cases[] = {
        {"t01[20,3] = fltsum(t01[12,3])", true},
        {"t01[20,3] = 2 * fltsum(t01[12,3]) - fltsum(t01[12,2]) / 4 + [1,1]", true},
        {"t01[20,3] = (fltsum(t01[12,3]) + 1) * [1,1]", true},
        {"t01[20,3] = fltsum(t01[12,3]) * fltsum(t01[12,2])", false},
        {"t01[20,3] = 1 + fltsum(t01[12,3]) / fltsum(t01[12,2])", false},
        {"t01[20,3] = [1,1] / (1 + fltsum(t01[12,3]))", false},
        {"t01[20,3] = fltsum(t01[12,3]) % 2", false},
        {"t01[20,3] = abs(fltsum(t01[12,3]))", false},
        {"t01[20,3] = (fltsum(t01[12,3]) > 1) + 1", false},
        {"t01[20,3] = fltsum(t01[12,3]) / fltcount(t01[12,3])", false},
        {"t01[20,3] = fltsum(t01[12,3]) + fltsum(t01[13,3])", false},
        {"if fltsum(t01[12,3]) > 0 then t01[20,3] = 1", false},
    };
    for (const Case& c : cases) {
        Body(c.text);
        EXPECT_TRUE(m_errors.empty()) << c.text;
        // The text "+= " marks an incremental handler; the table's own handlers for these
        // statements are empty and do not contain it.
        EXPECT_EQ(m_declarations.find("+= ") != std::string::npos, c.handlers) << c.text << "\n" << m_declarations;
        // The summing block is written in both cases, so a full run gives the result with or
        // without handlers.
        EXPECT_NE(m_body.find("{\n\t_var_formula_"), std::string::npos) << c.text;
    }
}

TEST_F(FormulaGeneration, FloatFormulasRunInTheirBlockAndOnChange)
{
    MakeFloat();
    // The float formula is run once per row inside the loop, with its cells read from the current
    // row. The plain statement follows after the block and runs once.
    EXPECT_EQ(Body("flt(t01[12,4]) = flt(t01[12,3]) * 2\n[1,1] = 1"),
        "{\n"
        "\tvar __f_floattable= t01;\n"
        "\tvar __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "\tfor(__f_floatrow.row=1;__f_floatrow.row <= __f_floatrow.rowCount; __f_floatrow.row++)\n"
        "\t{\n"
        "\t\tif(__f_floatrow.isLKX) continue;\n"
        "\n"
        "\t\t//flt(t01[12,4])=(flt(t01[12,3])*2)\n"
        "\t\t(__f_floatrow[4]= (__f_floatrow[3]*2));\n"
        "\t}\n"
        "}\n"
        "\n"
        "//[1,1]=1\n"
        "(t01.cells[1][1]= 1);\n"
        "\n\n");
    EXPECT_TRUE(m_errors.empty());
    // On a change the formula is run for the changed row alone, after the row cursor has been
    // moved there. It gets no deletion handler: its target lies in the row that is gone.
    const std::string change =
        "//flt(t01[12,4])=(flt(t01[12,3])*2)\n"
        "var __f_floattable= t01;\n"
        "var __f_floatrow=__f_floattable.getFloatRow(12);\n"
        "__f_floatrow.onCellValueChanged[__f_floatrow.onCellValueChanged.length]= "
        "function(__f_floatrow, row, col, oldValue) \n"
        "{\n"
        "\t__f_floatrow.row=row;\n"
        "\t(__f_floatrow[4]= (__f_floatrow[3]*2));\n"
        "}\n"
        "\n";
    // Just the beginning is compared, because the table's handlers follow in the same text.
    EXPECT_EQ(m_declarations.substr(0, change.size()), change);
    // The plain statement runs again on every change and deletion of each template's rows.
    EXPECT_NE(m_declarations.find("function(values) \n{\n//[1,1]=1\n(t01.cells[1][1]= 1);\n}\n\n"
                                  "var __f_floatrow=__f_floattable.getFloatRow(13);\n"),
        std::string::npos);

    // In audit mode the float formula is checked once per float row.
    const std::string audit = Body("flt(t01[12,4]) = flt(t01[12,3]) * 2", true);
    // In a float formula an audited cell is given as two arguments, the float row object and the
    // column number, since a template cell stands for many rows.
    EXPECT_NE(audit.find("\t\taudit.a((formula_abs(__f_floatrow[4]-(__f_floatrow[3]*2))<=0.000001),"
                         "'flt(t01[12,4])=(flt(t01[12,3])*2)', __f_floatrow, 4, __f_floatrow, 3);\n\t}\n"),
        std::string::npos);
    // An audit changes nothing, so it needs no handlers for later changes.
    EXPECT_EQ(m_declarations, "");
}

TEST_F(FormulaGeneration, FloatFunctionErrors)
{
    MakeFloat();
    Body("[20,1] = fltsum(t01[12,3] + t01[13,3])\n[20,1] = fltsum(fltsum(t01[12,3]))\n[3] = flt(t01[12,3])\n"
         "flt(t01[12,1]) = flt(t01[13,1])\nflt(t01[11,1]) = 1\n[20,1] = fltsum([1,1])\n[20,1] = fltsum([12,1,12,2])");
    EXPECT_EQ(m_errors, (std::vector<std::string>{"错误(1,29):浮动行函数不能引用多个浮动行: t01[13,3]",
                            "错误(2,17):浮动行函数不可以嵌套: fltsum(t01[12,3])",
                            "错误(3,7):行列公式不能和FLT()函数同时使用: flt(t01[12,3])",
                            "错误(4,18):公式中FLT()函数不能引用多个浮动行: flt(t01[13,1])",
                            "错误(5,1):FLT中引用的单元格必须是浮动行单元格。: flt(t01[11,1])",
                            "错误(6,10):浮动行引用错误: fltsum([1,1])",
                            "错误(7,17):浮动行聚集函数只能引用单个单元格: [12,1,12,2]"}));
    // Failed statements give no block.
    EXPECT_EQ(m_body.find("{\n"), std::string::npos);
}

TEST_F(FormulaGeneration, ReferencedCellsGoToTheRegistryInCalculationModeOnly)
{
    CCellFormulaManager* registry = CCellFormulaManager::GetInstance();
    // The registry is shared by the whole process, so it is emptied and switched on for this test,
    // and switched off and emptied again before the end.
    registry->Clear();
    registry->SetEnable(1);
    Body("[1,1] = t02[2,2] + [3,1,3,2]");
    // The registry counts from 0, so [1,1] is found at 0, 0 and t02[2,2] at 1, 1. Target, operands
    // and the cells of a range all lead to the formula as it was typed. The range [3,1,3,2] ends
    // at column index 1, so index 2 has no entry.
    EXPECT_EQ(registry->Lookup(m_t01.get(), 0, 0), "[1,1] = t02[2,2] + [3,1,3,2]");
    EXPECT_EQ(registry->Lookup(m_t02.get(), 1, 1), "[1,1] = t02[2,2] + [3,1,3,2]");
    EXPECT_EQ(registry->Lookup(m_t01.get(), 2, 1), "[1,1] = t02[2,2] + [3,1,3,2]");
    EXPECT_EQ(registry->Lookup(m_t01.get(), 2, 2), "");
    Body("[4,4] = 1", true);
    // The same kind of statement leaves no entry in audit mode, even with the registry switched
    // on.
    EXPECT_EQ(registry->Lookup(m_t01.get(), 3, 3), "");
    registry->SetEnable(0);
    Body("[5,5] = 1");
    EXPECT_EQ(registry->Lookup(m_t01.get(), 4, 4), "");
    // The fixture's tables are destroyed after the test, so no entry for them may stay behind.
    registry->Clear();
}

TEST_F(FormulaGeneration, LargeInputGivesCodeOrErrors)
{
    // 10,000 references in a line, a whole big table, a long string, any byte in a comment.
    std::string many = "[1,1] = sum([1,2]";
    // Arguments form a flat list, so their number does not deepen the tree, unlike the chain of
    // sums further down.
    for (int i = 0; i < 10000; ++i)
        many += ", [1,2]";
    std::string body = Body((many + ")").c_str());
    EXPECT_TRUE(m_errors.empty()) << ::testing::PrintToString(m_errors);
    EXPECT_NE(body.find("(t01.cells[1][1]= formula_sum(t01.cells[1][2], "), std::string::npos);
    // A chain of 10,000 sums goes deeper than the parser's stack: an error record.
    std::string chain = "[1,1] = [1,2]";
    for (int i = 0; i < 10000; ++i)
        chain += " + [1,2]";
    body = Body(chain.c_str());
    EXPECT_EQ(m_errors.size(), 1u);

    // Deep nesting: code, or an error record where the parser's stack ends.
    for (int depth : {1000, 3000, 20000}) {
        std::string nested = "[1,1] = ";
        // Each round opens one bracket after a minus sign; the same number of closing brackets
        // follows the 1.
        for (int i = 0; i < depth; ++i)
            nested += "-(";
        nested += "1" + std::string(static_cast<std::size_t>(depth), ')');
        body = Body(nested.c_str());
        // Compares two truth values: the code is there exactly when no error was reported. Depth
        // 1000 has to compile, while the two greater depths may end either way.
        EXPECT_TRUE(m_errors.empty() == (body.find("(t01.cells[1][1]= (-(-") != std::string::npos)) << depth;
        if (depth == 1000) {
            EXPECT_TRUE(m_errors.empty());
        }
    }
    // After the failed parses the same compiler must still handle an ordinary statement.
    EXPECT_NE(Body("[1,1] = 1").find("(t01.cells[1][1]= 1);"), std::string::npos);

    auto big = FormulaTest::MakeTable("T03", 1000, 100);
    FormulaCompiler compiler(true, {big.get()}, &m_factory, nullptr);
    compiler.getFormulaEngine()->setDefaultTable(big.get());
    // The block covers 1000 * 100 = 100,000 cells, and each becomes an argument of its own. The
    // last one, followed by the closing bracket, shows that the list was written to its end.
    body = compiler.toJavaScript("[1,1] = sum([1,1,1000,100])");
    EXPECT_EQ(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()), std::vector<std::string>{});
    EXPECT_NE(body.find("t03.cells[1000][100])"), std::string::npos);

    const std::string text = "t02[1,1] = \"" + std::string(100000, 'x') + "\"";
    body = Body(text.c_str());
    EXPECT_TRUE(m_errors.empty());
    EXPECT_NE(body.find(std::string(100000, 'x')), std::string::npos);

    std::string comment = "[1,1] = 1 //";
    // Starts at 1 because Body takes a C string, which a zero byte would end. The bytes from 128
    // on are put in singly and form no valid UTF-8 text.
    for (int c = 1; c < 256; ++c) {
        if (c != '\n' && c != '\r')  // these end the line
            comment += static_cast<char>(c);
    }
    body = Body((comment + "\n[2,1] = 2").c_str());
    EXPECT_TRUE(m_errors.empty()) << ::testing::PrintToString(m_errors);
    // Two comment lines and two statements: no byte of the comment ends its line.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 7);
    EXPECT_NE(body.find("\n(t01.cells[1][1]= 1);\n\n//[2,1]=2\n(t01.cells[2][1]= 2);\n"), std::string::npos);
}


TEST(FormulaTableReference, IdsThatAreNoIdentifiersBecomeLookups)
{
    // An ID that is a valid name is written as it is. A reserved word, a leading digit or any
    // other character turns it into a property lookup on the global object, which a plain function
    // call returns as this in non-strict script. Inside that lookup the ID is in lower case and
    // escaped as a literal.
    struct Case {
        const char* id;
        const char* code;
    };
    const Case cases[] = {
        {"t01", "t01"},
        {"T01", "T01"},  // the script text is lower-cased before it runs
        {"_a$1", "_a$1"},
        {"new", "(function(){return this;})()[\"new\"]"},
        {"1t", "(function(){return this;})()[\"1t\"]"},
        {"T01;x=1;//", "(function(){return this;})()[\"t01;x=1;//\"]"},
        {"表\"一\n", "(function(){return this;})()[\"表\\\"一\\n\"]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormulaJsTableRef(c.id), c.code) << c.id;

    // A float table whose ID from a book is code: every place that names the
    // table names it through the lookup, so nothing of the ID runs.
    std::unique_ptr<CTable> table = FormulaTest::MakeTable("T01;X=1;//", 25, 5);
    GenerationStoreAll(*table);
    table->SetFloatTemplateRow(11, true);
    DefaultFormulaFunctionFactory factory;
    FormulaCompiler compiler{true, {table.get()}, &factory, nullptr};
    compiler.getFormulaEngine()->setDefaultTable(table.get());
    std::string declarations;
    std::string body;
    // The first formula brings the table into the float block and the handlers, the second into a
    // plain cell reference, so the places that name it are covered together.
    compiler.toJavaScript("[20,3] = fltsum([12,3])\n[3,1] = [1,1]", declarations, body);
    EXPECT_EQ(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()), std::vector<std::string>{});
    const std::string lookup = "(function(){return this;})()[\"t01;x=1;//\"]";
    EXPECT_NE(declarations.find("var __f_floattable= " + lookup + ";\n"), std::string::npos) << declarations;
    EXPECT_NE(body.find("var __f_floattable= " + lookup + ";\n"), std::string::npos) << body;
    EXPECT_NE(body.find(lookup + ".cells[3][1]= " + lookup + ".cells[1][1]"), std::string::npos) << body;
    // Outside the literals and comments the ID never appears.
    const std::string all = declarations + body;
    std::size_t raw = 0;
    // Looks at each place where the tail of the ID turns up. It may stand on a comment line or
    // inside the quoted lookup; anything else is counted as code.
    for (std::size_t at = all.find("=1;//"); at != std::string::npos; at = all.find("=1;//", at + 1)) {
        // On the first line rfind finds nothing and gives npos, and adding 1 wraps it to 0, the
        // start of the text.
        const std::size_t lineStart = all.rfind('\n', at) + 1;
        const bool inComment = all.compare(lineStart, 2, "//") == 0;
        // The six characters before the match are the opening quote and "t01;x", and the character
        // five places on is the closing quote. The test at >= 6 keeps the subtraction from
        // wrapping.
        const bool inLiteral = at >= 6 && all.compare(at - 6, 6, "\"t01;x") == 0 && all.compare(at + 5, 1, "\"") == 0;
        if (!inComment && !inLiteral)
            ++raw;
    }
    EXPECT_EQ(raw, 0u) << all;
}

} // namespace Mirelda

/*
 * Feeds formula texts to the parser and engine and compares what comes out: the printed statement
 * trees, the error texts with their positions, the node classes and the cell ranges that names
 * resolve to. Most checks follow one path: an engine is initialised with its tables, parses a
 * text, and its statements and errors are then read through the FormulaTest helpers. Tree shape
 * and call classes are tested without tables, while name resolution uses a fixture with two small
 * ones. The last tests push nesting to its bounds and feed in truncated, random and bit-flipped
 * text, where finishing without a crash is the main requirement.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formula/FormulaContext.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaParser.h"
#include "formula/NodeCell.h"
#include "formula/NodeExpr.h"
#include "formula/NodeFormula.h"
#include "formula/NodeFunc.h"
#include "formula/NodeTable.h"
#include "formula/tests/FormulaTestSupport.h"

namespace Mirelda {

namespace {

// Statements of a text parsed without tables.
std::vector<std::string> ParsedWithoutTables(const char* text)
{
    FormulaEngine engine;
    // With no tables given, only the shape of the parsed tree matters. The result of parse is
    // ignored because the callers compare the statement texts.
    engine.init(false, {}, nullptr, nullptr, nullptr);
    engine.parse(text);
    return FormulaTest::StatementTexts(engine);
}

} // namespace

// Gives each test an engine that knows T01 (5 rows, 4 columns) and T02 (3 by 3). The engine is
// handed plain pointers, so the tables are declared before it and are destroyed after it.
class FormulaParserTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_t01 = FormulaTest::MakeTable("T01", 5, 4);
        m_t02 = FormulaTest::MakeTable("T02", 3, 3);
        // GetCell counts from zero, while formula references count from one: this cell is row 2,
        // column 3, the one a formula can also write as c2.
        m_t01->GetCell(1, 2).SetName("CASH");
        // T01 is passed a second time as the table for references that name none, so a1 alone
        // means t01[a1].
        m_engine.init(false, {m_t01.get(), m_t02.get()}, m_t01.get(), nullptr, nullptr);
    }

    std::unique_ptr<CTable> m_t01;
    std::unique_ptr<CTable> m_t02;
    FormulaEngine m_engine;
};

TEST(FormulaParserGrouping, ComparisonsTakeTheNearestLeftOperand)
{
    // A comparison binds tighter than the operators to its left but takes the whole expression to
    // its right: a+b<c becomes a+(b<c), and a<b+c becomes a<(b+c). Unary minus covers a product or
    // comparison but not a sum: -a*b is -(a*b), -a+b is (-a)+b. The printed text is normalised
    // too: strings come out in lower case and double quotes, 2.50 as 2.5, 0.3333333 as 0.333333,
    // and an empty {} disappears.
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"a+b<c", "([a]+([b]<[c]))"},
        {"(a+b)<c", "(([a]+[b])<[c])"},
        {"a<b+c", "([a]<([b]+[c]))"},
        {"a<b and c>d", "([a]<([b] AND ([c]>[d])))"},
        {"a=b<c", "[a]=([b]<[c])"},
        {"-a<b", "(-([a]<[b]))"},
        {"a+b[1,2]", "([a]+b[1,2])"},
        {"a or b and c", "([a] OR ([b] AND [c]))"},
        {"a and b or c", "(([a] AND [b]) OR [c])"},
        {"a=b=c", "[a]=[b]=[c]"},
        {"a-b-c", "(([a]-[b])-[c])"},
        {"a+b*c%d", "([a]+(([b]*[c])%[d]))"},
        {"-a*b", "(-([a]*[b]))"},
        {"-a+b", "((-[a])+[b])"},
        {"a*-b", "([a]*(-[b]))"},
        {"a<>b<=c>=d", "([a]<>([b]<=([c]>=[d])))"},
        {"if a=1 then b=2 else c=3", "IF [a]=1 THEN [b]=2 ELSE [c]=3"},
        {"if a then b", "IF [a] THEN [b]"},
        {"sum(a, b+1) + f()", "(sum([a], ([b]+1))+f())"},
        {"x = 'Text' + 2.50", "[x]=(\"text\"+2.5)"},
        {"1000000.5 + 0.3333333 + 0.0000001", "((1000000.5+0.333333)+0)"},
        {"[1,2,3,4] + [3] + [2-5] + [*,2] + [*,1-3] + [a:b] + a1:b2 + [a-c]",
            "((((((([1,2,3,4]+[3])+[2-5])+[*, 2])+[*, 1-3])+[a:b])+[a1:b2])+[a-c])"},
        {"t01[x] + t01[1] + (a)[1,1]", "((t01[x]+t01[1])+a[1,1])"},
        {"a {rows<>1,3} //note", "[a]{rows=1,3}//note"},
        {"a {}", "[a]"},
        {"//only a comment", "//only a comment"},
    };
    for (const auto& c : cases) {
        const auto statements = ParsedWithoutTables(c.text);
        // Has to be an ASSERT, since the next line indexes the first statement.
        ASSERT_EQ(statements.size(), 1u) << c.text;
        EXPECT_EQ(statements[0], c.tree) << c.text;
    }
}

TEST(FormulaParserGrouping, CallsByNameGetTheirNodeClass)
{
    FormulaEngine engine;
    engine.init(false, {}, nullptr, nullptr, nullptr);
    // One call per line, so the statement indexes below follow the order of the lines, from flt(a)
    // at 0 to flt() at 5.
    engine.parse("flt(a)\nfltavg(a)\nmonth(a, 1)\ncodemean(a)\nsum(a)\nflt()");
    const auto& statements = engine.getStatements();
    ASSERT_EQ(statements.size(), 6u);
    EXPECT_NE(dynamic_cast<NodeFuncFlt*>(statements[0]->getStatement()), nullptr);
    auto* aggregate = dynamic_cast<NodeFuncFltAgg*>(statements[1]->getStatement());
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(aggregate->getAggregateInfo().kind, NodeFuncFltAgg::AGG_AVG);
    EXPECT_NE(dynamic_cast<NodeFuncMonth*>(statements[2]->getStatement()), nullptr);
    EXPECT_NE(dynamic_cast<NodeFuncCodeMean*>(statements[3]->getStatement()), nullptr);
    // typeid demands exactly NodeFunc, whereas a dynamic_cast would also accept a class derived
    // from it.
    EXPECT_EQ(typeid(*statements[4]->getStatement()), typeid(NodeFunc));
    // A call without arguments is a plain call whatever its name.
    EXPECT_EQ(typeid(*statements[5]->getStatement()), typeid(NodeFunc));
}

TEST_F(FormulaParserTables, ErrorsAndPositions)
{
    // Syntax errors drop their line and parsing goes on with the next one, while errors about
    // names, tables or restrictions keep the statement. Positions are (line,column), counted from
    // one. For a syntax error noticed at a line break, the expected line is already the following
    // one: "x y" followed by a break gives (2,4), column 4 being the break itself, but "x y" at
    // the end of the text gives (1,3).
    struct Case {
        const char* text;
        std::vector<std::string> errors;
        std::vector<std::string> statements;
    } cases[] = {
        {"x y\nz w\nb=2", {"错误(2,4):语法错误", "错误(3,4):语法错误"}, {"[b]=2"}},
        {"x y", {"错误(1,3):语法错误"}, {}},
        {"x_1", {"错误(1,1):无效的名称：[x_1]"}, {"[x_1]"}},
        {"a=1\n  t01[x_1]", {"错误(2,3):无效的名称：t01[x_1]"}, {"[a]=1", "t01[x_1]"}},
        {"b=1 {abc=1}", {"错误(1,6):无法认识的行列限制关键字：abc"}, {"[b]=1{abc=1}"}},
        // b is a column: a column formula takes row restrictions only.
        {"b=1 {col=1}\nb=1 {ROWS<>2}", {"错误(1,6):列公式只能在行限制：{col=1}"}, {"[b]=1{col=1}", "[b]=1{rows=2}"}},
        {"t09[1,1]=1", {"错误(1,1):引用不存在的表: t09"}, {"t09[1,1]=1"}},
        {"t02[1,1]=T01[2,2]", {}, {"t02[1,1]=t01[2,2]"}},
        // A string broken by a line end is a syntax error of its line.
        {"a=\"abc\nb=1", {"错误(2,3):语法错误"}, {"[b]=1"}},
        // A string open at the end: the line was not read.
        {"b=1\na=\"abc", {"错误(2,3):语法错误"}, {"[b]=1"}},
        {"\"abc", {"错误(1,1):语法错误"}, {}},
        // Tokens that fit nowhere.
        {"a=1 )\n[1,2,3]\nif a then\n中\n[1-]", {"错误(2,6):语法错误", "错误(3,8):语法错误", "错误(4,10):语法错误",
            "错误(5,3):语法错误", "错误(5,4):语法错误"}, {}},
        {"[99999999999,1]=1", {"错误(1,17):语法错误"}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One engine runs through all the cases, so these comparisons also require that no
        // statement of an earlier text survives the next parse. An empty text counts as success
        // with no statements.
        EXPECT_EQ(m_engine.parse(c.text), c.errors.empty());
        EXPECT_EQ(FormulaTest::DetachErrorTexts(m_engine), c.errors);
        EXPECT_EQ(FormulaTest::StatementTexts(m_engine), c.statements);
    }
}

TEST_F(FormulaParserTables, NamesResolveToTablesCellsAndColumns)
{
    m_t02->GetCell(0, 0).SetName("Cash");  // not upper case: never found
    // Resolution builds the tree whatever the checks find: t02[cash] reads as
    // column letters beyond the table, month is unknown without a function
    // table, and a row and a column reference meet in the second line.
    EXPECT_FALSE(m_engine.parse("cash = a1 + t02[b3] + c + t02[cash] + [cash:d5] + month(t02, -1)\n"
                                "t02[*,2] = [2]"));
    // The columns point to the start of the offending operand: in the first line t02[cash] begins
    // at column 27 and month at 51, in the second [2] begins at column 12.
    EXPECT_EQ(FormulaTest::DetachErrorTexts(m_engine),
        (std::vector<std::string>{"错误(1,27):单元格引用错误: t02[cash]", "错误(1,51):函数没有声明: month(t02, (-1))",
            "错误(2,12):行列不能在公式中同时引用: [2]"}));
    const auto& statements = m_engine.getStatements();
    ASSERT_EQ(statements.size(), 2u);
    auto* assignment = dynamic_cast<NodeEQExpr*>(statements[0]->getStatement());
    ASSERT_NE(assignment, nullptr);
    EXPECT_TRUE(assignment->isAssignment());
    auto* cash = dynamic_cast<NodeCellByLabel*>(assignment->getLeft());
    ASSERT_NE(cash, nullptr);
    // Cell (1, 2) of the fixture, counted from one. The lower case cash in the text has matched
    // the upper case cell name.
    EXPECT_EQ(cash->getFirstRow(), 2);
    EXPECT_EQ(cash->getFirstCol(), 3);
    EXPECT_EQ(cash->getTable()->getName(), "t01");
    EXPECT_EQ(cash->getType(), 3);

    std::vector<Node*> terms;
    // Flattens the left-leaning sum into reading order. Each pass puts the right operand in front
    // of those already collected and steps down to the left; the innermost sum also contributes
    // its left operand. Here month(...) is inserted first and a1 last, so a1 ends up at index 0. A
    // right side that is no sum would leave the list empty and fail the size check below.
    for (Node* node = assignment->getRight(); auto* sum = dynamic_cast<NodeAExpr*>(node);) {
        terms.insert(terms.begin(), sum->getRight());
        node = sum->getLeft();
        if (!dynamic_cast<NodeAExpr*>(node))
            terms.insert(terms.begin(), node);
    }
    ASSERT_EQ(terms.size(), 6u);
    auto* a1 = dynamic_cast<NodeCellByLabel*>(terms[0]);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->getFirstRow(), 1);
    EXPECT_EQ(a1->getFirstCol(), 1);
    auto* b3 = dynamic_cast<NodeCellByLabel*>(terms[1]);
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(b3->getTable()->getName(), "t02");
    EXPECT_EQ(b3->getFirstRow(), 3);
    // A lone c is column 3 of the default table over its full height, hence the last row 5.
    auto* column = dynamic_cast<NodeCellColRange*>(terms[2]);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getFirstCol(), 3);
    EXPECT_EQ(column->getLastRow(), 5);
    // t02[cash]: T02 has no cell named CASH, and cash is no label there,
    // but it reads as column letters.
    EXPECT_NE(dynamic_cast<NodeCellColRange*>(terms[3]), nullptr);
    // The range runs from the named cell at row 2, column 3 to d5, which is row 5, column 4.
    auto* range = dynamic_cast<NodeCellLabelRange*>(terms[4]);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->getFirstRow(), 2);
    EXPECT_EQ(range->getFirstCol(), 3);
    EXPECT_EQ(range->getLastRow(), 5);
    EXPECT_EQ(range->getLastCol(), 4);
    auto* month = dynamic_cast<NodeFuncMonth*>(terms[5]);
    ASSERT_NE(month, nullptr);
    // For this node the name is that of the table in the first argument, not of the function.
    EXPECT_EQ(month->getName(), "t02");

    auto* columns = dynamic_cast<NodeEQExpr*>(statements[1]->getStatement());
    ASSERT_NE(columns, nullptr);
    // A single number in brackets is a row. It names no table, so it spans the 4 columns of T01
    // even though the left side belongs to the 3-column T02.
    auto* rowRange = dynamic_cast<NodeCellRowRange*>(columns->getRight());
    ASSERT_NE(rowRange, nullptr);
    EXPECT_EQ(rowRange->getFirstCol(), 1);
    EXPECT_EQ(rowRange->getLastCol(), 4);
    EXPECT_EQ(rowRange->toString(), "[2]");
}

TEST_F(FormulaParserTables, ConditionsAndAuditMakeEqualityTests)
{
    ASSERT_TRUE(m_engine.parse("if a1=1 then b1=2"));
    auto* ifStmt = dynamic_cast<NodeIfStmt*>(m_engine.getStatements()[0]->getStatement());
    ASSERT_NE(ifStmt, nullptr);
    // The same sign has two meanings: within the condition it compares, after THEN it assigns.
    EXPECT_FALSE(dynamic_cast<NodeEQExpr*>(ifStmt->getCondition())->isAssignment());
    EXPECT_TRUE(dynamic_cast<NodeEQExpr*>(ifStmt->getThen())->isAssignment());
    // Must be set before parsing, because the meaning of = is fixed while the tree is built. In
    // audit mode even a top-level a1=b1 is a comparison.
    m_engine.setAudit(true);
    ASSERT_TRUE(m_engine.parse("a1=b1"));
    auto* test = dynamic_cast<NodeEQExpr*>(m_engine.getStatements()[0]->getStatement());
    EXPECT_FALSE(test->isAssignment());
    EXPECT_EQ(test->getType(), 1);
}

TEST_F(FormulaParserTables, TablesAreFoundByUpperCaseIdentifier)
{
    // The identifier asked for is turned to upper case, but the table's own is compared as it
    // stands. So t01 finds T01, while a table created as t03 is not found even under its exact
    // spelling.
    auto lower = FormulaTest::MakeTable("t03", 2, 2);
    FormulaContext context;
    context.init(false, {m_t01.get(), lower.get()}, nullptr, nullptr, nullptr);
    EXPECT_EQ(context.findTable("t01"), m_t01.get());
    EXPECT_EQ(context.findTable("T01"), m_t01.get());
    EXPECT_EQ(context.findTable("t03"), nullptr);
    EXPECT_EQ(context.findTable(""), nullptr);
}

TEST(FormulaParserLimits, DeepNestingStopsWithOneErrorAndKeepsEarlierLines)
{
    // PARSE_DONE means that the parser got to the end, not that the text is valid: 20000 open
    // brackets after a also end that way. PARSE_EXHAUSTED means that a bound on nesting or tree
    // depth stopped it.
    struct Case {
        std::string text;
        int result;
    } cases[] = {
        {std::string(20000, '(') + "a", FormulaParser::PARSE_EXHAUSTED},
        {std::string(20000, '-') + "a", FormulaParser::PARSE_EXHAUSTED},
        {"a" + std::string(20000, '[') , FormulaParser::PARSE_DONE},
        // A flat sum grows a deep tree without growing the stack.
        {[] { std::string s = "a"; for (int i = 0; i < 5000; ++i) s += "+a"; return s; }(),
            FormulaParser::PARSE_EXHAUSTED},
        {[] { std::string s = "a"; for (int i = 0; i < 6000; ++i) s += "<a"; return s; }(),
            FormulaParser::PARSE_EXHAUSTED},
        {[] { std::string s = "f("; for (int i = 0; i < 6000; ++i) s += "g("; return s; }(),
            FormulaParser::PARSE_EXHAUSTED},
        {std::string(500, '(') + "a" + std::string(500, ')'), FormulaParser::PARSE_DONE},
    };
    for (const auto& c : cases) {
        FormulaParser parser;
        // The case sits between two good lines. Only b=1 is sure to survive, since after
        // exhaustion c=2 may never be read, so the check below asks for at least one statement.
        EXPECT_EQ(parser.parse("b=1\n" + c.text + "\nc=2"), c.result);
        std::vector<std::unique_ptr<NodeFormula>> statements;
        parser.takeStatements(statements);
        EXPECT_GE(statements.size(), 1u);

        FormulaEngine engine;
        engine.init(false, {}, nullptr, nullptr, nullptr);
        const std::string text = "b=1\n" + c.text;
        engine.parse(text.c_str());
        ASSERT_FALSE(engine.getStatements().empty());
        EXPECT_EQ(engine.getStatements()[0]->toString(), "[b]=1");
        if (c.result == FormulaParser::PARSE_EXHAUSTED) {
            const auto errors = FormulaTest::DetachErrorTexts(engine);
            ASSERT_FALSE(errors.empty());
            // Drops the position up to the first colon and compares the message alone, as the
            // column depends on where the bound was hit.
            EXPECT_EQ(errors.front().substr(errors.front().find(':') + 1), "语法错误");
        }
    }
    // Nesting well inside the bounds passes through every stage.
    FormulaEngine engine;
    // The cells must exist here, because parse returns true only if the checks after parsing pass
    // as well.
    auto t01 = FormulaTest::MakeTable("T01", 3, 3);
    engine.init(false, {t01.get()}, t01.get(), nullptr, nullptr);
    std::string deep = "a1=";
    // Each pass opens a minus and a parenthesis, so b1 lies under 1500 of each.
    for (int i = 0; i < 1500; ++i)
        deep += "-(";
    deep += "b1" + std::string(1500, ')');
    EXPECT_TRUE(engine.parse(deep.c_str()));
    // A flat sum just inside the tree bound.
    std::string sum = "a1=b1";
    // Adds MAX_TREE_DEPTH - 4 terms, and each one puts another sum on top of the previous tree.
    // With b1 and the assignment counted as a level each, the height comes to MAX_TREE_DEPTH - 2.
    for (int i = 2; i < FormulaParser::MAX_TREE_DEPTH - 2; ++i)
        sum += "+c1";
    EXPECT_TRUE(engine.parse(sum.c_str()));
    // Printing has to cope with the deep tree too. Every sum gets its own parentheses, so the
    // opening ones gather at the left; only the two ends of the long text are compared.
    const std::string text = engine.getStatements().at(0)->toString();
    EXPECT_EQ(text.substr(0, 8), "[a1]=(((");
    EXPECT_EQ(text.substr(text.size() - 6), "+[c1])");
}

// Has no expectations about results: it passes if no input crashes or hangs the engine.
TEST(FormulaParserLimits, AnyBytesParseWithoutHarm)
{
    auto t01 = FormulaTest::MakeTable("T01", 4, 4);
    t01->GetCell(0, 0).SetName("CASH");
    FormulaEngine engine;
    engine.init(false, {t01.get()}, t01.get(), nullptr, nullptr);
    const std::string sample = "IF cash>=2 THEN t01[1,2]=sum([1,1,2,2], a1:b2)+month(t01,-1)//备注\n"
                               "[*,1-2]=[a-b]+[3]*'x' {rows<>1,2}\n\"open";
    // Every prefix, then random bytes drawn from the characters formulas use.
    for (std::size_t n = 0; n <= sample.size(); ++n) {
        // Cuts by bytes, so some prefixes end inside a multi-byte character of the comment, others
        // inside a string or bracket. Both the text and the stream overload of parse get each
        // prefix.
        const std::string cut = sample.substr(0, n);
        engine.parse(cut.c_str());
        std::istringstream stream(cut);
        engine.parse(stream);
    }
    const std::string alphabet = "()[]{},:*-+/%=<>'\"\n\r\t abz019._|\xe4\xb8\xad\x80\xff";
    // The fixed seed repeats the same inputs on every run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            // About one byte in four is drawn from the full range and may be zero, in which case
            // the text passed through c_str() ends there.
            if (random() % 4 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += alphabet[random() % alphabet.size()];
        }
        std::string flipped = sample;
        // Flips a single bit of the sample. The text stays almost valid and so gets further into
        // the parser than random bytes usually do.
        flipped[random() % flipped.size()] ^= static_cast<char>(1 << (random() % 8));
        for (const std::string& input : {text, flipped}) {
            const std::string with = input;
            engine.parse(with.c_str());
            // Prints whatever trees were built, so that odd but accepted input is also walked
            // after parsing.
            for (const auto& statement : engine.getStatements())
                (void)statement->toString();
            FormulaTest::DetachErrorTexts(engine);
        }
    }
}

} // namespace Mirelda

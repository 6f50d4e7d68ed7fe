/*
 * Tests how functions describe their arguments and how calls in parsed formulas are tied to them.
 * A small function table defined here stands in for the default one, so the tests decide which
 * functions exist and what they accept. The second test parses three statements that fail their
 * checks, then walks the trees to see what resolution made of each call.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaEngine.h"
#include "formula/FormulaFunction.h"
#include "formula/NodeCell.h"
#include "formula/NodeExpr.h"
#include "formula/NodeFunc.h"
#include "formula/NodeTable.h"
#include "formula/tests/FormulaTestSupport.h"

namespace Mirelda {

namespace {

// A function table of the test's own, owning its functions.
class FunctionTestFactory : public FormulaFunctionFactory {
public:
    // Names are matched exactly; an unknown name gives null, which leads to the undeclared
    // function error below.
    FormulaFunction* findFunc(const char* name) override
    {
        auto found = m_functions.find(name);
        return found == m_functions.end() ? nullptr : found->second.get();
    }
    // Takes ownership. Another function of the same name deletes the earlier one, so pointers
    // handed out for it end there.
    void registerFunc(FormulaFunction* function) override { m_functions[function->getName()].reset(function); }
    std::vector<FormulaFunction*> getAllFunctions() override
    {
        std::vector<FormulaFunction*> all;
        for (auto& entry : m_functions)
            all.push_back(entry.second.get());
        return all;
    }

private:
    std::map<std::string, std::unique_ptr<FormulaFunction>> m_functions;
};

} // namespace

TEST(FormulaFunctions, DeclaredArgumentKinds)
{
    const int types[] = {FormulaFunction::PARAM_ANY, FormulaFunction::PARAM_CONDITION};
    FormulaFunction fltsum("fltsum", "formula_fltsum", 1, 1, 2, types, 2);
    EXPECT_STREQ(fltsum.getName(), "fltsum");
    EXPECT_STREQ(fltsum.getJavaScriptName(), "formula_fltsum");
    EXPECT_EQ(fltsum.getMinParamCount(), 1);
    EXPECT_EQ(fltsum.getMaxParamCount(), 2);
    // Pairs of a position and its expected kind. Positions outside the two declared ones, such as
    // -1, 2 and 100, answer 0, the kind that accepts anything.
    const std::pair<int, int> positions[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 0}, {100, 0}};
    for (const auto& [position, kind] : positions)
        EXPECT_EQ(fltsum.getParamType(position), kind) << position;
    // A copy has to carry the argument kinds with it.
    FormulaFunction copy = fltsum;
    EXPECT_EQ(copy.getParamType(1), 1);
    EXPECT_EQ(FormulaFunction("sum", "formula_sum", 1, 1, -1).getParamType(0), 0);
}

TEST(FormulaFunctions, CallsFindTheirFunctionAndConditionArgumentsCompare)
{
    // Declared before the engine and so destroyed after it: call nodes keep unowned pointers to
    // these functions.
    FunctionTestFactory factory;
    const int condition[] = {0, 1};
    const int cell[] = {2};
    factory.registerFunc(new FormulaFunction("fltsum", "formula_fltsum", 1, 1, 2, condition, 2));
    factory.registerFunc(new FormulaFunction("flt", "formula_flt", 3, 1, 1, cell, 1));
    factory.registerFunc(new FormulaFunction("month", "formula_month", 2, 2, 2));
    auto t01 = FormulaTest::MakeTable("T01", 3, 3);
    FormulaEngine engine;
    engine.init(false, {t01.get()}, t01.get(), &factory, nullptr);
    // The tree is built whatever the checks find: the table has no float rows
    // and no function nosuch.
    EXPECT_FALSE(engine.parse("a1 = fltsum(b1, c1 = 1)\nflt(a1) = 1\nb1 = month(2) + nosuch(1)"));
    EXPECT_EQ(FormulaTest::DetachErrorTexts(engine),
        (std::vector<std::string>{"错误(1,6):浮动行引用错误: fltsum([b1], [c1]=1)",
            "错误(2,1):FLT中引用的单元格必须是浮动行单元格。: flt([a1])", "错误(3,17):函数没有声明: nosuch(1)"}));
    const auto& statements = engine.getStatements();
    ASSERT_EQ(statements.size(), 3u);

    auto* first = dynamic_cast<NodeEQExpr*>(statements[0]->getStatement());
    ASSERT_NE(first, nullptr);
    auto* aggregate = dynamic_cast<NodeFuncFltAgg*>(first->getRight());
    ASSERT_NE(aggregate, nullptr);
    // Resolution gives the function to both the call and its argument list, because the list needs
    // the declared kinds for its own arguments.
    EXPECT_EQ(aggregate->getFunction(), factory.findFunc("fltsum"));
    EXPECT_EQ(aggregate->getParams()->getFunction(), factory.findFunc("fltsum"));
    auto* test = dynamic_cast<NodeEQExpr*>(aggregate->getParams()->getArguments()[1].get());
    ASSERT_NE(test, nullptr);
    // "c1 = 1" has the same node class as an assignment. The condition kind of the second argument
    // makes it a comparison.
    EXPECT_FALSE(test->isAssignment());
    EXPECT_EQ(aggregate->toString(), "fltsum([b1], [c1]=1)");

    // flt answers its function's return type, a single cell, so it may be assigned.
    auto* second = dynamic_cast<NodeEQExpr*>(statements[1]->getStatement());
    ASSERT_NE(second, nullptr);
    // The left side has type 3, which allows the assignment, and the assignment takes over that
    // type.
    EXPECT_TRUE(second->isAssignment());
    EXPECT_EQ(second->getLeft()->getType(), 3);
    EXPECT_EQ(second->getType(), 3);

    // month with one argument reads the default table; an unknown function has type 0.
    auto* third = dynamic_cast<NodeEQExpr*>(statements[2]->getStatement());
    auto* sum = dynamic_cast<NodeAExpr*>(third->getRight());
    ASSERT_NE(sum, nullptr);
    // The default table is put before the single argument, so month(2) prints as month(t01, 2).
    // The call then answers that table's name.
    EXPECT_EQ(sum->getLeft()->toString(), "month(t01, 2)");
    EXPECT_EQ(sum->getLeft()->getName(), "t01");
    EXPECT_EQ(sum->getLeft()->getType(), 2);
    EXPECT_EQ(sum->getRight()->getType(), 0);
}

} // namespace Mirelda

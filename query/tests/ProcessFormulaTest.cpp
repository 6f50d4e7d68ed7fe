/*
 * Checks how CCompileTemplate rewrites formulas over task tables into script text and conditions
 * into a script that sets a flag. ProcessFormula returns the text, or an empty string when the
 * formula doesn't compile, and fills a set with a table|row key for the float rows it met;
 * CompileLogicExpr rewrites its argument in place. The compiler is built on raw table pointers and
 * changes the static CCell::m_nDispContent while it lives, so lifetimes matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "query/CompileTemplate.h"
#include "query/tests/QueryTestTables.h"
#include "table/Cell.h"

namespace {

// Counts matches that don't overlap, as the search resumes behind each hit. part must not be
// empty, or the position would stop advancing and the loop would not end.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// m_compiler is declared last because it takes raw pointers from the two tables, which have to be
// built before it and destroyed after it.
class ProcessFormulaTest : public ::testing::Test {
protected:
    std::unique_ptr<CTable> m_t01 = QueryTest::MakeTable("T01", 6, 4);
    std::unique_ptr<CTable> m_t1 = QueryTest::MakeFloatTable();
    CCompileTemplate m_compiler{{m_t01.get(), m_t1.get()}};
};

TEST_F(ProcessFormulaTest, FloatReferencesBecomeRowsOfTheirRegion)
{
    struct Case {
        const char* formula;
        const char* js;
        std::set<std::string> keys;
    };
    // A reference by field comes out in lower case even when written JE, while one by position
    // takes the cell's own name. In flt(t1[5,3])+flt(t1[sl]) both lead to row 5, so they share the
    // one key t1|5.
    const Case cases[] = {
        {"flt(t1[je])*2", "(t1.getfloatrow(5).je*2)", {"t1|5"}},
        {"FLT( T1[JE] )+flt(t1[je])", "(t1.getfloatrow(5).je+t1.getfloatrow(5).je)", {"t1|5"}},
        // Row and column are logical, counted from 1; the field is the cell's.
        {"flt(t1[5,2])", "t1.getfloatrow(5).JE", {"t1|5"}},
        {"flt(t1[5,3])+flt(t1[sl])", "(t1.getfloatrow(5).SL+t1.getfloatrow(5).sl)", {"t1|5"}},
        // The cover table's unit ID passes only as the whole text.
        {"FM.UNITID", "FM.UNITID", {}},
        {"fm.unitid", "fm.unitid", {}},
        {" fm.unitid", "", {}},
        {"t01[4,2]*2", "(t01.cells[4][2]*2)", {}},
        {"T01[4,2]*2", "(t01.cells[4][2]*2)", {}},
        {"fltsum(t1[je])+1", "(t1.cells[5][2]+1)", {}},
        // A field no cell carries, a row that is no float row, a table not
        // in the list: left as written, no key.
        {"flt(t1[xx])+1", "(t1[xx]+1)", {}},
        {"flt(t1[2,2])+1", "(t1[2,2]+1)", {}},
        {"flt(t9[je])+1", "(t9[je]+1)", {}},
        {"flt(t1[99999999999,2])+1", "(t1[99999999999,2]+1)", {}},
        // Blanks or ranges inside the brackets are no float reference.
        {"flt(t1[a1:b2])", "flt(t1[a1:b2])", {}},
        // A float text inside another does not compile; no temporary leaks.
        {"flt(flt(t1[je]))", "", {}},
    };
    for (const Case& c : cases) {
        std::set<std::string> keys;
        EXPECT_EQ(m_compiler.ProcessFormula(c.formula, keys), c.js) << c.formula;
        EXPECT_EQ(keys, c.keys) << c.formula;
    }
}

TEST_F(ProcessFormulaTest, MoreThanTwentyFiveDistinctFloatTextsGrowTheTemporaryTable)
{
    std::string formula;
    // k runs from 0 to 25 and puts k blanks after the parenthesis, which makes 26 different texts
    // for one and the same reference: 26 results, but a single key.
    for (int k = 0; k <= 25; ++k)
        formula += (k ? "+" : "") + std::string("flt(") + std::string(k, ' ') + "t1[je])";
    std::set<std::string> keys;
    const std::string js = m_compiler.ProcessFormula(formula.c_str(), keys);
    EXPECT_EQ(CountOf(js, "t1.getfloatrow(5).je"), 26u) << js;
    EXPECT_EQ(CountOf(js, "__aa__"), 0u) << js;
    EXPECT_EQ(keys, (std::set<std::string>{"t1|5"}));
}

TEST_F(ProcessFormulaTest, HugeAndNestedFormulasEndWithAResult)
{
    // 10,000 distinct float texts in one formula.
    std::string formula;
    for (int k = 0; k < 10000; ++k)
        formula += (k ? "+" : "") + std::string("flt(t1[je") + ")" + std::string(k % 7, ' ') + ")";
    std::set<std::string> keys;
    std::string js = m_compiler.ProcessFormula(formula.c_str(), keys);
    // The formula compiler refuses a text this long; what comes back holds
    // no temporary.
    EXPECT_EQ(CountOf(js, "__aa__"), 0u);
    EXPECT_TRUE(js.empty() || CountOf(js, "t1.getfloatrow(5).je") == 10000u);
    EXPECT_EQ(keys.size(), js.empty() ? 0u : 1u);

    // A 100 KB formula of plain references.
    formula.clear();
    // Each round adds 9 characters, so 11378 references are needed to pass 102400; the closing 1
    // gives the last plus its right operand.
    while (formula.size() < 100 * 1024)
        formula += "t01[4,2]+";
    formula += "1";
    js = m_compiler.ProcessFormula(formula.c_str(), keys);
    // An empty result is accepted, a partly translated one is not.
    EXPECT_TRUE(js.empty() || CountOf(js, "t01.cells[4][2]") == CountOf(formula, "t01[4,2]"));
}

TEST_F(ProcessFormulaTest, ConditionsBecomeAFlagScript)
{
    std::string condition;
    EXPECT_TRUE(m_compiler.CompileLogicExpr(condition));
    EXPECT_EQ(condition, "");

    condition = "(t01[4,2]>150)and (t01[1,2]>=0)";
    EXPECT_TRUE(m_compiler.CompileLogicExpr(condition));
    EXPECT_EQ(condition.rfind("bFlag = false;\nif(", 0), 0u) << condition;
    // The script ends in the bare expression bFlag, so the flag's value is what running the script
    // yields.
    const std::string tail = "{bFlag = true;} bFlag;\n";
    ASSERT_GE(condition.size(), tail.size());
    EXPECT_EQ(condition.substr(condition.size() - tail.size()), tail);
    EXPECT_EQ(CountOf(condition, "{"), 1u) << condition;
    EXPECT_NE(condition.find("t01.cells[4][2]>150"), std::string::npos) << condition;
}

TEST(CompileLogicExpr, ABraceInATextConstantIsNoBlock)
{
    auto fm = QueryTest::MakeTable("FM", 3, 3);
    fm->GetCell(0, 1).SetName("DWMC");
    fm->CreateRefTable();
    CCompileTemplate compiler({fm.get()});
    std::string condition = "fm[dwmc] = \"{a\"";
    compiler.CompileLogicExpr(condition);
    EXPECT_NE(condition.find("\"{a\""), std::string::npos) << condition;
    const std::string tail = "){bFlag = true;} bFlag;\n";
    EXPECT_EQ(condition.substr(condition.size() - tail.size()), tail) << condition;
}

TEST(CompileTemplateLife, DisplayModeComesBackAndMovesLeaveTheSourceEmpty)
{
    const int before = CCell::m_nDispContent;
    CCell::m_nDispContent = 3;
    auto t1 = QueryTest::MakeFloatTable();
    {
        CCompileTemplate first({t1.get()});
        EXPECT_EQ(CCell::m_nDispContent, 0);
        {
            // The mode is 3 outside, 0 once first exists, and set to 4 here; leaving the inner
            // block has to bring back 4 and leaving the outer one 3, also after the move.
            CCell::m_nDispContent = 4;
            CCompileTemplate second({t1.get()});
            CCompileTemplate moved(std::move(second));
            std::set<std::string> keys;
            EXPECT_EQ(moved.ProcessFormula("flt(t1[je])", keys), "t1.getfloatrow(5).je");
            // The moved-from compiler may still be called and answers with an empty string.
            EXPECT_EQ(second.ProcessFormula("flt(t1[je])", keys), "");
        }
        EXPECT_EQ(CCell::m_nDispContent, 4);
    }
    EXPECT_EQ(CCell::m_nDispContent, 3);
    CCell::m_nDispContent = before;
}

} // namespace

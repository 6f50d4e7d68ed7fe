// The formula utilities: the identifying prefix of formula lines, and the
// compilation of formulas into the caller's engine with their wrapping.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "report/tests/TestSupport.h"
#include "report/script/FormulaUtil.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "script/ScriptValue.h"
#include "table/StyleManager.h"
#include "table/Table.h"

TEST(FormulaUtil, MergesAndReadsTheFormulaPrefix)
{
    // The first number is the given row plus one, padded to two digits; the second is printed as
    // given; the sequence is padded to three digits. The widths are minimums, so 99 becomes 100
    // and 1234 stays whole.
    EXPECT_EQ(CFormulaUtil::MergeFormula(0, 2, "A1=B1", 3), "01-2-003: A1=B1");
    EXPECT_EQ(CFormulaUtil::MergeFormula(99, 2, "A1=B1", 1234), "100-2-1234: A1=B1");
    // Adding one to INT_MAX does not fit in an int, so the sum has to be formed in a wider type to
    // print 2147483648.
    EXPECT_EQ(CFormulaUtil::MergeFormula(INT_MAX, 0, "", 0), "2147483648-0-000: ");

    // A prefix is three numbers joined by dashes and closed by a colon, at the very start of the
    // text; the padding is not required, so "1-2-3:" counts. Without one the sequence is -1 and
    // the text comes back whole. The sequence beyond int also gives -1 although its prefix is
    // stripped, so -1 alone does not prove that a prefix is missing.
    const struct {
        const char* text;
        int seq;
        const char* formula;
    } cases[] = {
        {"01-2-003: A1=B1", 3, "A1=B1"},
        {"01-2-003:   \t A1=B1 ", 3, "A1=B1 "},  // blanks after the colon dropped
        {"01-2-003:A1", 3, "A1"},
        {"01-2-003:", 3, "01-2-003:"},            // no formula: the text itself
        {"01-2-003:  \n", 3, "01-2-003:  \n"},
        {"1-2-3: a\nb", 3, "a\nb"},
        {"A1=B1", -1, "A1=B1"},
        {"01-2: A1", -1, "01-2: A1"},
        {"01-2-x: A1", -1, "01-2-x: A1"},
        {" 01-2-003: A1", -1, " 01-2-003: A1"},
        {"01-2-99999999999: A1", -1, "A1"},  // a sequence beyond int
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFormulaUtil::GetFormulaSeq(c.text), c.seq) << c.text;
        EXPECT_EQ(CFormulaUtil::GetFormulaWithoutSeq(c.text), c.formula) << c.text;
    }
    EXPECT_EQ(CFormulaUtil::GetFormulaSeq(nullptr), -1);
    EXPECT_EQ(CFormulaUtil::GetFormulaWithoutSeq(nullptr), "");
}

TEST(FormulaUtil, TruncatedAndFlippedPrefixesNeverReadPastTheText)
{
    // The text is "05-7-012: [1,1] = 2". The loop cuts it at every length, so the end falls inside
    // each number, beside each dash and around the colon.
    const std::string text = CFormulaUtil::MergeFormula(4, 7, "[1,1] = 2", 12);
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const std::string cut = text.substr(0, n);
        const int seq = CFormulaUtil::GetFormulaSeq(cut.c_str());
        EXPECT_TRUE(seq == -1 || seq == 12 || seq == 1) << cut;
        // A result longer than its input could only come from reading beyond the terminator.
        EXPECT_LE(CFormulaUtil::GetFormulaWithoutSeq(cut.c_str()).size(), cut.size());
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = text;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            // The blank, 0x20, becomes the terminator when bit 5 flips. That merely shortens the
            // text, which the loop above has covered.
            if (flipped[i] == 0)
                continue;
            const int seq = CFormulaUtil::GetFormulaSeq(flipped.c_str());
            // A flipped digit may yield another valid number, so the range is checked and not an
            // exact value.
            EXPECT_GE(seq, -1);
            EXPECT_LE(CFormulaUtil::GetFormulaWithoutSeq(flipped.c_str()).size(), flipped.size());
        }
    }
}

namespace {

// T01 (logical [r,c] at physical (r, c)) as a script object and "audit" in
// an engine with the prelude loaded.
class FormulaUtilCompile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine comes first because the script objects are created in its context; the
        // prelude is evaluated last, once the table and the audit object are in place.
        ASSERT_EQ(1, m_engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        m_t01->OnNewTable(3, 2, 1, 1);
        auto* table = new CScriptTable(m_t01.get());
        CScriptProxy::pushObject(m_engine.GetContext(),
            table->newJSObject(m_engine.GetContext(), m_engine.GetGlobalJsObject(), table->getID().c_str()), table);
        m_audit = new CScriptAudit;
        CScriptProxy::pushObject(m_engine.GetContext(),
            m_audit->newJSObject(m_engine.GetContext(), m_engine.GetGlobalJsObject(), "audit"), m_audit);
        std::string ignored;
        ASSERT_EQ(1, m_engine.Eval("", Mirelda::FormulaCompiler::getFormulaCommonJavaScript(), ignored));
    }

    ReportTest::TempDir m_dir;
    // Declared before the engine and therefore destroyed after it, so the table outlives the
    // script object that points to it. The compiler stands last because its initializer uses both
    // the table and the function factory.
    std::unique_ptr<CTable> m_t01 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "表");
    CScriptEngine m_engine;
    CScriptAudit* m_audit = nullptr;  // the engine's
    Mirelda::DefaultFormulaFunctionFactory m_functions;
    Mirelda::FormulaCompiler m_compiler{true, {m_t01.get()}, &m_functions, nullptr};
};

TEST_F(FormulaUtilCompile, WrapsTheStatementsInTheTableAndTheAudit)
{
    CFormulaUtil util(&m_compiler, &m_engine);
    const std::string handlers = m_dir / "handlers.js";
    const std::string statements = m_dir / "statements.js";
    util.setDumpOptions(handlers.c_str(), statements.c_str());

    m_t01->SetCellValue(1, 1, "4");
    CompiledScript* calc = util.compileFormula(m_t01.get(), "[2,1] = [1,1] + 1", false);
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(m_engine.Execute(calc, nullptr), 1);
    EXPECT_EQ(std::stod(m_t01->GetCellValue(2, 1)), 5);

    // With the last argument true the formula is audited: "=" compares instead of assigning. The
    // cell holds 5 from the run above, so the test against 6 fails, and the text after "//"
    // becomes the error's message.
    CompiledScript* audit = util.compileFormula(m_t01.get(), std::string("[2,1] = 6 //no"), true);
    ASSERT_NE(audit, nullptr);
    ASSERT_EQ(m_engine.Execute(audit, nullptr), 1);
    // The result is handed over to the caller, who has to delete it.
    std::unique_ptr<CAuditResult> result(m_audit->getAuditResult());
    ASSERT_EQ(result->getErrors().size(), 1u);
    EXPECT_EQ(result->getErrors()[0]->m_strMsg, "no");

    // Without a table: no table wrapping and nothing in the statement dump.
    CompiledScript* bare = util.compileFormula(nullptr, "t01[3,1] = 9", false);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(m_engine.Execute(bare, nullptr), 1);
    EXPECT_EQ(std::stod(m_t01->GetCellValue(3, 1)), 9);

    // Nothing to compile, or a formula that does not compile: no script.
    EXPECT_EQ(util.compileFormula(m_t01.get(), "", false), nullptr);
    EXPECT_EQ(util.compileFormula(m_t01.get(), "[2,1] = = 1", false), nullptr);
    EXPECT_FALSE(util.GetLastErrors().empty());
    // A successful compilation clears the errors left by the one before, so GetLastErrors speaks
    // for the latest call.
    EXPECT_NE(util.compileFormula(m_t01.get(), "[2,1] = 1", false), nullptr);
    EXPECT_TRUE(util.GetLastErrors().empty());
    // A script part the engine refuses: its error is kept, not shown, and
    // the reporter installed before is back afterwards.
    const ScriptErrorReporter before = CScriptEngine::GetErrorReporter();
    // The "%script" part goes to the script engine, whose parser rejects the open parenthesis. The
    // error arrives through the engine's reporter, which compileFormula replaces for the duration
    // of the call.
    EXPECT_EQ(util.compileFormula(m_t01.get(), "%script\r\n x = (", false), nullptr);
    ASSERT_EQ(util.GetLastErrors().size(), 1u);
    EXPECT_EQ(CScriptEngine::GetErrorReporter(), before);

    // The dump has to be closed before it is read, or buffered text could be absent from the file.
    util.setDumpOptions("", "");  // closes the dumps (and opens nothing)
    const std::string dumped = ReportTest::ReadFile(statements);
    EXPECT_EQ(dumped.rfind("with(t01){\n", 0), 0u) << dumped;
    // The audit object is the outer scope and the table the inner one, so a name known to both
    // resolves to the table.
    EXPECT_NE(dumped.find("with(audit){\nwith(t01){\n"), std::string::npos) << dumped;
    // The digit 9 occurs in no other formula of this test, so its absence shows that the formula
    // was left out.
    EXPECT_EQ(dumped.find('9'), std::string::npos) << dumped;  // the table-less formula
}

}  // namespace

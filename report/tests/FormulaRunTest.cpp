// Formulas compiled and run: the prelude, the declarations and the body of
// generated code in a script engine whose table object is bound to a float
// model, then the cells and audit messages they leave.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptErrorReport.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/tests/TableTestSupport.h"

namespace {

// The reporter is a plain function without access to the fixture, so the messages go into a
// global. SetUp empties it, and TearDown fails the test if anything was added.
std::vector<std::string> g_formulaRunReports;

void FormulaRunRecord(JSContext*, const char* message, const ScriptErrorReport*)
{
    // A null message is stored as an empty string, so the report still counts as an entry and
    // fails the test.
    g_formulaRunReports.emplace_back(message ? message : "");
}

// Float rows whose row property "isLKX" is "true".
class FormulaRunFloatModel : public TableTest::FloatModel {
public:
    using FloatModel::FloatModel;
    // Answers isLKX from m_lkxRows and passes other names to the base model. Rows are displayed
    // row numbers, as in SetCellValue: SetUp puts in 15, the third float row.
    std::string GetRowProperty(int row, const char* name) const override
    {
        if (std::string(name) == "isLKX")
            return m_lkxRows.count(row) ? "true" : "false";
        return FloatModel::GetRowProperty(row, name);
    }
    std::set<int> m_lkxRows;
};

// T01: head row and column 0, so logical row or column n is physical n; 20
// rows of 4 numeric stored cells; float template at row 12 with three float
// rows (displayed rows 13 to 15, the third LKX): column 3 holds 5, 7, 11 and
// column 2 holds 1, -1, 1.
class FormulaRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Old reports are dropped and the reporter is installed before the engine starts, so an
        // error from the prelude is recorded too.
        g_formulaRunReports.clear();
        CScriptEngine::SetErrorReporter(FormulaRunRecord);
        ASSERT_EQ(1, m_engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        m_t01->OnNewTable(20, 4, 1, 1);
        for (int r = 0; r < m_t01->GetRowCount(); ++r) {
            for (int c = 0; c < m_t01->GetColumnCount(); ++c)
                m_t01->GetCell(r, c).SetAttribute(CCell::ATTR_STORE, true);
        }
        m_t01->SetFloatTemplateRow(12, true);
        m_model = std::make_unique<FormulaRunFloatModel>(*m_t01, std::map<int, int>{{12, 3}});
        m_t01->SetTableModel(m_model.get());
        // Each pair is column 2, then column 3. Column 2 serves the tests as the condition and
        // column 3 as the amount.
        const char* values[][2] = {{"1", "5"}, {"-1", "7"}, {"1", "11"}};
        for (int i = 0; i < 3; ++i) {
            m_t01->SetCellValue(13 + i, 2, values[i][0]);
            m_t01->SetCellValue(13 + i, 3, values[i][1]);
        }
        m_model->m_lkxRows = {15};

        auto* table = new CScriptTable(m_t01.get());
        CScriptProxy::pushObject(m_engine.GetContext(),
            table->newJSObject(m_engine.GetContext(), m_engine.GetGlobalJsObject(), table->getID().c_str()), table);
        m_audit = new CScriptAudit;
        CScriptProxy::pushObject(m_engine.GetContext(),
            m_audit->newJSObject(m_engine.GetContext(), m_engine.GetGlobalJsObject(), "audit"), m_audit);
        std::string result;
        // The prelude defines the formula_ and floatrow_ functions that the tests call directly,
        // so it has to run before their scripts.
        ASSERT_EQ(1, m_engine.Eval("prelude.js", Mirelda::FormulaCompiler::getFormulaCommonJavaScript(), result));
        // Lets a formula write [3,1] without naming a table; t01[20,3] names it outright.
        m_compiler.getFormulaEngine()->setDefaultTable(m_t01.get());
    }

    void TearDown() override
    {
        CScriptEngine::SetErrorReporter(nullptr);
        EXPECT_TRUE(g_formulaRunReports.empty()) << ::testing::PrintToString(g_formulaRunReports);
    }

    // Compiles the text, runs its declarations once and its body as the
    // callers do; false when the compiler reported errors or a run failed.
    bool Run(const char* text, bool audit = false)
    {
        // The audit switch has to be set before compiling, since it decides whether [3,1] = ...
        // assigns to the cell or checks it.
        m_compiler.getFormulaEngine()->setAudit(audit);
        std::string declarations, body;
        m_compiler.toJavaScript(text, declarations, body);
        std::vector<Mirelda::FormulaError*> errors;
        // Detaching hands the error objects over to this function, which deletes them after
        // reporting.
        m_compiler.getFormulaEngine()->detachErrors(errors);
        const bool compiled = errors.empty();
        for (Mirelda::FormulaError* error : errors) {
            ADD_FAILURE() << error->toString();
            delete error;
        }
        // The with block lets the body name the table's members without a prefix. In an audit the
        // audit object is wrapped outside, so a name found on the table wins over the same name on
        // the audit object.
        body = "with(t01){\n" + body + "\n}";
        if (audit)
            body = "with(audit){\n" + body + "\n}";
        std::string result;
        // The declarations go first, and the body is skipped when they fail.
        const bool ran = m_engine.Eval("declarations.js", CScriptEngine::PredealScript(declarations).c_str(), result)
            && m_engine.Eval("body.js", CScriptEngine::PredealScript(body).c_str(), result);
        return compiled && ran;
    }

    // A failed script yields a text that none of the expected values equals, so it cannot pass as
    // a result.
    std::string Eval(const char* text)
    {
        std::string result;
        return m_engine.Eval("test.js", CScriptEngine::PredealScript(text).c_str(), result) ? result : "<failed>";
    }

    // Declared first and so destroyed last: the model, the script table and the compiler all refer
    // to it.
    std::unique_ptr<CTable> m_t01 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "表");
    std::unique_ptr<FormulaRunFloatModel> m_model;
    CScriptEngine m_engine;
    CScriptAudit* m_audit = nullptr;  // the engine's
    Mirelda::DefaultFormulaFunctionFactory m_factory;
    // Its initialiser uses m_t01 and m_factory, so both have to be declared above it.
    Mirelda::FormulaCompiler m_compiler{true, {m_t01.get()}, &m_factory, nullptr};
};

TEST_F(FormulaRun, PreludeFunctions)
{
    // Joining with '|' checks several results in one string. The edge cases are a length beyond
    // the text, zero or negative lengths, rounding toward zero, division by zero giving 0, a sum
    // that turns into joined text at 'a', and 2 matching '2'.
    const std::pair<const char*, const char*> cases[] = {
        {"formula_right('abc', 5)", "abc"},
        {"formula_right('abc', 2) + '|' + formula_right('abc', 0) + '|' + formula_right('abc', -1)", "bc||"},
        {"formula_int(-2.7) + '|' + formula_int(2.7) + '|' + formula_int(0)", "-2|2|0"},
        {"formula_div(1, 0) + '|' + formula_div(1, 4)", "0|0.25"},
        {"formula_sum(1, 2, 3) + '|' + formula_sum(1, 'a', 2)", "6|1a2"},
        {"formula_max(3, 9, 4) + '|' + formula_min(3, 1, 4) + '|' + typeof formula_max()", "9|1|undefined"},
        {"formula_avg(1, 2, 6) + '|' + formula_abs(-4)", "3|4"},
        {"formula_left('abcd', 2) + '|' + formula_mid('abcd', 1, 2) + '|' + formula_length('abcd')", "ab|bc|4"},
        {"formula_str(12) + 1", "121"},
        {"formula_inlist(2, 1, '2') + '|' + formula_inlist(5, 1, 2)", "true|false"},
        {"floatrow_oncellvaluechanged({}, 1, 1, 0) + '|' + floatrow_ondelrow({ondelrow: []}, [])", "false|false"},
        {"var seen = ''; floatrow_ondelrow({ondelrow: [function(v) { seen += v.length; }]}, [1, 2]) + seen",
            "true2"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(Eval(script), expected) << script;
}

TEST_F(FormulaRun, RowFormulasAndReversedRanges)
{
    // [5-3] covers rows 3 to 5 although written backwards: column 1 gives 1+2+4 = 7 and column 2
    // gives 10, both with and without sum. The last formula runs for rows 3 and 4 alone, giving
    // 1+10 = 11 and 2+0 = 2, and row 5 keeps 0.
    ASSERT_TRUE(Run("[3,1] = 1\n[4,1] = 2\n[5,1] = 4\n[3,2] = 10\n[1] = [5-3]\n[2] = sum([5-3])\n"
                    "[*,4] = [*,1-2] {row=3,4}"));
    EXPECT_EQ(Eval("t01.cells[1][1] + '|' + t01.cells[1][2] + '|' + t01.cells[2][1] + '|' + t01.cells[2][2]"),
        "7|10|7|10");
    EXPECT_EQ(Eval("t01.cells[3][4] + '|' + t01.cells[4][4] + '|' + t01.cells[5][4]"), "11|2|0");
}

TEST_F(FormulaRun, AuditMessagesAsWrittenWithTheirCells)
{
    ASSERT_TRUE(Run("[1,1] = 1\n[2,1] = 2\n[3,1] = 4"));
    // With 1, 2 and 4 in place, the first check fails (4 against 3) and reports its comment. The
    // second holds, as 1+2+1 is 4. The third fails because 2 is not below 2 and, having no
    // comment, reports the formula itself. The fourth holds. The quotes in the comments test that
    // such text survives in the generated script.
    ASSERT_TRUE(Run("[3,1] = [1,1] + [2,1] //it's 合计\n[3,1] = [1,1] + [2,1] + 1 //\"ok\"\n"
                    "if [1,1] > 0 then [2,1] < 2\n[1,1] <= 1",
        true));
    std::unique_ptr<CAuditResult> result(m_audit->getAuditResult());
    ASSERT_NE(result, nullptr);
    std::vector<std::string> messages;
    for (const CAuditResult::AuditInfo* info : result->getErrors()) {
        std::string line = info->m_strMsg;
        for (const auto& cell : info->m_cells)
            line += " " + std::to_string(cell->m_nRow) + "," + std::to_string(cell->m_nCol);
        messages.push_back(line);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"it's 合计 3,1 1,1 2,1", "IF ([1,1]>0) THEN ([2,1]<2) 1,1 2,1"}));
}

TEST_F(FormulaRun, FloatSumsStayCurrentThroughTheChangeHandler)
{
    // The LKX row is left out of the sums. Row 20 takes 5, the one other row with a positive
    // column 2; row 19 takes (5+7)*2+1 = 25; row 18 takes 12 times 1-1, which is 0.
    ASSERT_TRUE(Run("t01[20,3] = fltsum(t01[12,3], t01[12,2] > 0)\nt01[19,3] = fltsum(t01[12,3]) * 2 + 1\n"
                    "t01[18,3] = fltsum(t01[12,3]) * fltsum(t01[12,2])"));
    EXPECT_EQ(Eval("t01.cells[20][3] + '|' + t01.cells[19][3] + '|' + t01.cells[18][3]"), "5|25|0");
    // The first float row's column 3 goes from 5 to 6; only the handlers run.
    EXPECT_EQ(Eval("var f = t01.getfloatrow(12); f.row = 1; var old = f[3]; f[3] = 6; "
                   "floatrow_oncellvaluechanged(f, 1, 3, old)"),
        "true");
    // The first sum follows to 6, the second to (6+7)*2+1 = 27, and the product stays 0 because
    // column 2 still adds up to 0.
    EXPECT_EQ(Eval("t01.cells[20][3] + '|' + t01.cells[19][3] + '|' + t01.cells[18][3]"), "6|27|0");
    // The second row's condition column turns positive: its 7 joins the first sum.
    EXPECT_EQ(Eval("f.row = 2; old = f[2]; f[2] = 3; floatrow_oncellvaluechanged(f, 2, 2, old)"), "true");
    EXPECT_EQ(Eval("t01.cells[20][3] + '|' + t01.cells[19][3]"), "13|27");
    // Deleting the first row takes its values out.
    EXPECT_EQ(Eval("floatrow_ondelrow(f, [1, 1, 6, 0])"), "true");
    // The array gives the deleted row's values from column 1 on, so its 6 leaves both sums: 13-6 =
    // 7 and (13-6)*2+1 = 15.
    EXPECT_EQ(Eval("t01.cells[20][3] + '|' + t01.cells[19][3]"), "7|15");
}

TEST_F(FormulaRun, FloatMinMaxStartFromTheFirstRowThatCounts)
{
    // The first float row fails the condition, the third is LKX.
    m_t01->SetCellValue(13, 2, "-1");
    m_t01->SetCellValue(14, 2, "1");
    // The minimum is 7: the smaller 5 fails the condition, and a start from 0 would wrongly win.
    // The maximum is 7, not the LKX row's 11; the average is (5+7)/2 = 6; one row has a negative
    // column 2. The last minimum finds no row and gives 0.
    ASSERT_TRUE(Run("t01[20,1] = fltmin(t01[12,3], t01[12,2] > 0)\nt01[20,2] = fltmax(t01[12,3])\n"
                    "t01[20,3] = fltavg(t01[12,3])\nt01[20,4] = fltcount(t01[12,3], t01[12,2] < 0)\n"
                    "t01[19,1] = fltmin(t01[12,3], t01[12,2] > 5)"));
    EXPECT_EQ(Eval("t01.cells[20][1] + '|' + t01.cells[20][2] + '|' + t01.cells[20][3] + '|' + t01.cells[20][4] + "
                   "'|' + t01.cells[19][1]"),
        "7|7|6|1|0");
}

TEST_F(FormulaRun, FloatFormulasRunOverEachFloatRow)
{
    ASSERT_TRUE(Run("flt(t01[12,4]) = flt(t01[12,3]) * 2"));
    // Rows 13 and 14 get 5*2 and 7*2, stored as text with six decimals; the LKX row 15 is passed
    // over and stays empty.
    EXPECT_EQ(m_t01->GetCellValue(13, 4) + "|" + m_t01->GetCellValue(14, 4) + "|" + m_t01->GetCellValue(15, 4),
        "10.000000|14.000000|");
    // A change of the row runs the formula for that row again.
    EXPECT_EQ(Eval("var f = t01.getfloatrow(12); f.row = 2; f[3] = 8; floatrow_oncellvaluechanged(f, 2, 3, 7)"),
        "true");
    // f.row counts float rows from 1, so 2 is displayed row 14, and its new 8 gives 16.
    EXPECT_EQ(m_t01->GetCellValue(14, 4), "16.000000");
}

} // namespace

/*
 * Checks which scripts JsReportTemplate compiles from a ReportTemplate and what they give when a
 * real engine runs them. A test builds designs, sets texts on them and on the template, then calls
 * CompileReportScripts or CompileCalcScripts and asks for the results by design pointer. A null
 * result means that nothing usable was compiled for that place; a script that did compile can
 * still fail in Run. The test keeps the designs alive itself, since the template is handed raw
 * pointers only.
 */
#include <gtest/gtest.h>

#include <string>

#include "ReportEngineTestSupport.h"
#include "reportengine/JsReportTemplate.h"
#include "reportengine/ReportTemplate.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

namespace {

using ReportTest::MakeDesign;

class JsReportTemplateTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an engine that did not start.
    void SetUp() override { ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime())); }

    // Runs a compiled script; its value, or "<failed>".
    std::string Run(CompiledScript* script)
    {
        // A script without a result gives "undefined", so "<failed>" is left to mean that
        // execution itself failed.
        CScriptValue value;
        return engine.Execute(script, &value) ? value.ToString() : std::string("<failed>");
    }

    // Declared before the engine, so the reporter is installed before the engine is constructed
    // and taken away only after it is destroyed.
    ReportTest::ErrorRecorder errors;
    CScriptEngine engine;
};

TEST_F(JsReportTemplateTest, CellScriptsOnlyForEffectiveStoredCellsWithText)
{
    auto design = MakeDesign(3, 3, "T01");
    design->SetCellValue(0, 0, "  1+2");
    design->SetCellValue(0, 1, " \t ");
    design->SetCellValue(0, 2, "1+");       // does not compile
    design->SetCellValue(1, 0, "7");
    // The text "7" would compile; with the store attribute off the cell gets no script at all.
    design->GetCell(1, 0).SetAttribute(CCell::ATTR_STORE, false);
    design->SetCellValue(2, 0, "'merged'");
    design->CreateMergedArea(CRect(0, 2, 1, 2));  // (2, 1) is covered and reads the owner's value
    design->SetCellValue(2, 2, "Math.max(4, 5) + 0");  // names are lower-cased first

    ReportTemplate source;
    source.SetTemplates({design.get()});
    JsReportTemplate compiled(&source);
    compiled.CompileReportScripts(&engine);

    const CTable* t = design.get();
    EXPECT_EQ("3", Run(compiled.GetCellScript(t, t->GetCellPtr(0, 0))));
    EXPECT_EQ("merged", Run(compiled.GetCellScript(t, t->GetCellPtr(2, 0))));
    // In order: blank text, broken text, not stored, covered by the merge, never filled. The first
    // pair fixes the element type for the braced ones after it.
    for (auto [row, col] : {std::pair{0, 1}, {0, 2}, {1, 0}, {2, 1}, {1, 1}})
        EXPECT_EQ(nullptr, compiled.GetCellScript(t, t->GetCellPtr(row, col))) << row << "," << col;
    EXPECT_EQ(nullptr, compiled.GetCellScript(nullptr, t->GetCellPtr(0, 0)));
    // Counted before the run below, because a script that fails while running is reported as well.
    EXPECT_EQ(1u, errors.Messages().size());  // only the broken cell was reported
    // "math" is no name of the engine: the text compiled, running it fails.
    EXPECT_EQ("<failed>", Run(compiled.GetCellScript(t, t->GetCellPtr(2, 2))));
}

TEST_F(JsReportTemplateTest, ConditionsAndCommonScript)
{
    auto t01 = MakeDesign(1, 1, "T01");
    auto t02 = MakeDesign(1, 1, "T02");
    auto t03 = MakeDesign(1, 1, "T03");
    auto t04 = MakeDesign(1, 1, "T04");
    ReportTemplate source;
    source.SetTemplates({t01.get(), t02.get(), t03.get(), t04.get()});
    source.SetCommonScript("var Total = 5;");
    // Meets "var Total" of the common script because both spellings become "total".
    source.SetTemplateCondition(t01.get(), "TOTAL == 5");
    source.SetTemplateCondition(t02.get(), "  ");   // blank: compiled as it is
    source.SetTemplateCondition(t03.get(), "(");    // broken: a null entry, counted as true by the fill
    JsReportTemplate compiled(&source);
    compiled.CompileReportScripts(&engine);

    ASSERT_NE(nullptr, compiled.GetCommonScript());
    // Compiling the common script does not run it, and the condition looks up its names only when
    // it is run.
    EXPECT_EQ("<failed>", Run(compiled.GetTemplateCondition(t01.get())));  // total not yet defined
    Run(compiled.GetCommonScript());
    EXPECT_EQ("true", Run(compiled.GetTemplateCondition(t01.get())));
    // Unlike a blank cell, a blank condition does get a script, and running it yields undefined.
    ASSERT_NE(nullptr, compiled.GetTemplateCondition(t02.get()));
    EXPECT_EQ("undefined", Run(compiled.GetTemplateCondition(t02.get())));
    EXPECT_EQ(nullptr, compiled.GetTemplateCondition(t03.get()));
    // T04 was never given a condition, so it reads the same as the broken one of T03.
    EXPECT_EQ(nullptr, compiled.GetTemplateCondition(t04.get()));
    // Calculation scripts are not compiled in this phase.
    EXPECT_EQ(nullptr, compiled.GetCommonCalcScript());
}

TEST_F(JsReportTemplateTest, CalculationScriptsRunInsideTheirTable)
{
    auto tab1 = MakeDesign(1, 1, "Tab1");
    auto tab2 = MakeDesign(1, 1, "TAB2");
    auto tab3 = MakeDesign(1, 1, "T3");
    ReportTemplate source;
    source.SetTemplates({tab1.get(), tab2.get(), tab3.get()});
    source.SetCommonCalcScript("var Factor = 2;");
    // The closing brace of the with block has to stand on a later line, or the trailing comment
    // would swallow it and the script would not compile.
    source.SetTemplateCalcScript(tab1.get(), "X * factor // the line ends the comment");
    source.SetTemplateCalcScript(tab2.get(), "null.y");
    // This condition and the common script below would both compile; they are set to show that
    // CompileCalcScripts leaves them alone.
    source.SetTemplateCondition(tab1.get(), "1");
    source.SetCommonScript("1");
    std::string ignored;
    // The objects carry the lower-cased design ids, Tab1 to tab1 and TAB2 to tab2, which is how
    // the with blocks find them.
    ASSERT_EQ(1, engine.Eval("", "var tab1 = {x: 21}; var tab2 = {};", ignored));

    JsReportTemplate compiled(&source);
    compiled.CompileCalcScripts(&engine);
    EXPECT_EQ(nullptr, compiled.GetCommonScript());
    EXPECT_EQ(nullptr, compiled.GetTemplateCondition(tab1.get()));
    ASSERT_NE(nullptr, compiled.GetCommonCalcScript());
    Run(compiled.GetCommonCalcScript());
    // x is 21 from tab1 through the with block and factor is 2 from the common calculation script,
    // which therefore has to run first: 21 * 2 = 42.
    EXPECT_EQ("42", Run(compiled.GetTemplateCalcScript(tab1.get())));
    EXPECT_EQ(nullptr, compiled.GetTemplateCalcScript(tab3.get()));

    // The text starts on the line after "with(tab2){".
    EXPECT_EQ("<failed>", Run(compiled.GetTemplateCalcScript(tab2.get())));
    ASSERT_EQ(1u, errors.Lines().size());
    // Lines count from 0 here: the with line is 0 and the first line of the text is 1.
    EXPECT_EQ(1, errors.Lines()[0]);
}

TEST_F(JsReportTemplateTest, CompilingAgainDropsTheEarlierRun)
{
    auto t01 = MakeDesign(1, 2, "T01");
    t01->SetCellValue(0, 0, "1");
    t01->SetCellValue(0, 1, "2");
    ReportTemplate source;
    source.SetTemplates({t01.get()});
    source.SetCommonScript("1");
    source.SetTemplateCondition(t01.get(), "true");
    source.SetCommonCalcScript("1");
    source.SetTemplateCalcScript(t01.get(), "1");
    JsReportTemplate compiled(&source);
    compiled.CompileReportScripts(&engine);
    compiled.CompileCalcScripts(&engine);
    // Asked after both compile calls, so it also shows that compiling the calculation scripts
    // keeps the report scripts.
    ASSERT_NE(nullptr, compiled.GetCellScript(t01.get(), t01->GetCellPtr(0, 1)));

    // Every text but that of cell (0, 0) is emptied; a compile that only added new scripts would
    // leave the old ones to be found below.
    t01->SetCellValue(0, 1, "");
    source.SetCommonScript("");
    source.SetTemplateCondition(t01.get(), "");
    source.SetCommonCalcScript("");
    source.SetTemplateCalcScript(t01.get(), "");
    compiled.CompileReportScripts(&engine);
    compiled.CompileCalcScripts(&engine);
    EXPECT_EQ(nullptr, compiled.GetCommonScript());
    EXPECT_EQ(nullptr, compiled.GetTemplateCondition(t01.get()));
    EXPECT_EQ(nullptr, compiled.GetCellScript(t01.get(), t01->GetCellPtr(0, 1)));
    EXPECT_EQ("1", Run(compiled.GetCellScript(t01.get(), t01->GetCellPtr(0, 0))));
    EXPECT_EQ(nullptr, compiled.GetCommonCalcScript());
    EXPECT_EQ(nullptr, compiled.GetTemplateCalcScript(t01.get()));

    // Without an engine nothing compiles, and nothing of before remains.
    compiled.CompileReportScripts(nullptr);
    EXPECT_EQ(nullptr, compiled.GetCellScript(t01.get(), t01->GetCellPtr(0, 0)));
}

}  // namespace

/*
 * Tests FormulaCompiler's handling of texts with several parts, the hand-over of error records,
 * and the two stores of formula texts. Errors gather in the compiler's engine until they are
 * detached, so the tests read them after each call. CCellFormulaManager is one instance for the
 * process and is cleared around its use, while CFormulaManager is made locally.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "formula/CellFormulaManager.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaManager.h"
#include "formula/tests/FormulaTestSupport.h"
#include "table/Properties.h"

namespace Mirelda {

TEST(FormulaCompilerErrors, EveryFormulaPartKeepsItsErrors)
{
    auto t01 = FormulaTest::MakeTable("T01", 3, 3);
    FormulaCompiler compiler(true, {t01.get()}, nullptr, nullptr);
    compiler.getFormulaEngine()->setDefaultTable(t01.get());
    compiler.toJavaScript("x y\n%formula\nz w");
    EXPECT_EQ(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()),
        (std::vector<std::string>{"错误(1,3):语法错误", "错误(2,3):语法错误"}));
    EXPECT_TRUE(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()).empty());

    // A failing part between good ones; a script part in between.
    compiler.toJavaScript("a1=1\n%formula\nx_1\n%script\nvar q;\n%formula\nb1=2\n\"open");
    EXPECT_EQ(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()),
        (std::vector<std::string>{"错误(2,1):无效的名称：[x_1]", "错误(3,1):语法错误"}));

    // The list is emptied when a call starts, also by a call without formula parts.
    compiler.getFormulaEngine()->parse("x y");
    compiler.toJavaScript("%script\nvar a;");
    EXPECT_TRUE(FormulaTest::DetachErrorTexts(*compiler.getFormulaEngine()).empty());
}

TEST(FormulaCompilerErrors, DetachedRecordsBelongToTheCaller)
{
    FormulaEngine engine;
    engine.init(false, {}, nullptr, nullptr, nullptr);
    EXPECT_FALSE(engine.parse("x y\nz w"));
    // The vector starts with one null entry. A size of 2 after detaching shows that its old
    // content is replaced and not added to.
    FormulaError* earlier = nullptr;
    std::vector<FormulaError*> errors{earlier};
    engine.detachErrors(errors);
    ASSERT_EQ(errors.size(), 2u);
    for (FormulaError* error : errors)
        delete error;
    // The vector now holds deleted pointers. The second call must empty it, as the engine gave its
    // records away the first time.
    engine.detachErrors(errors);
    EXPECT_TRUE(errors.empty());
}

TEST(FormulaCompilerOutput, FormulaPartsEndWithALineEndAndTheSourceIsRecorded)
{
    Properties settings;
    settings.SetString("formula.key", "value");
    FormulaCompiler compiler(true, {}, nullptr, &settings);
    EXPECT_EQ(compiler.getFormulaEngine()->getContext().getSettings().GetString("formula.key", ""), "value");
    const char* source = "a=1\n%script\nvar x;";
    std::string declarations, body;
    compiler.toJavaScript(std::string(source), declarations, body);
    // The recorded source is the whole text with its script part, not just the formulas.
    EXPECT_EQ(CCellFormulaManager::m_strFormula, source);
    EXPECT_EQ(declarations, "");
    // Without tables a is no cell: the statement writes its comment and the
    // failure mark; each statement ends its line, and each part has its line end.
    EXPECT_EQ(body, "//[a]=1\n//公式错误\n\n\n\nvar x;\n");
}

TEST(FormulaRegistry, CellsMapToTheirLatestFormula)
{
    // Checked at compile time: a copy or a move would give a second registry beside the shared
    // instance.
    static_assert(!std::is_copy_constructible_v<CCellFormulaManager>);
    static_assert(!std::is_copy_assignable_v<CCellFormulaManager>);
    static_assert(!std::is_move_constructible_v<CCellFormulaManager>);
    static_assert(!std::is_move_assignable_v<CCellFormulaManager>);

    CCellFormulaManager* registry = CCellFormulaManager::GetInstance();
    ASSERT_EQ(registry, CCellFormulaManager::GetInstance());
    // Entries of earlier tests in the same process would otherwise still be there.
    registry->Clear();
    auto t01 = FormulaTest::MakeTable("T01", 4, 4);
    auto t02 = FormulaTest::MakeTable("T02", 4, 4);
    EXPECT_EQ(registry->Lookup(t01.get(), 1, 1), "");
    registry->Add(t01.get(), 1, 1, "a=1");
    // A second Add for the same cell replaces its text, while two cells may share one text.
    registry->Add(t01.get(), 1, 1, "a=2");
    registry->Add(t01.get(), 2, 3, "a=1");
    EXPECT_EQ(registry->Lookup(t01.get(), 1, 1), "a=2");
    EXPECT_EQ(registry->Lookup(t01.get(), 2, 3), "a=1");
    EXPECT_EQ(registry->Lookup(t02.get(), 1, 1), "");
    EXPECT_EQ(registry->Lookup(nullptr, 1, 1), "");
    // The registry outlives both tables, so it is emptied before they are destroyed.
    registry->Clear();
    EXPECT_EQ(registry->Lookup(t01.get(), 1, 1), "");
}

TEST(FormulaRegistry, TextsKeepOneNumberUntilCleared)
{
    CFormulaManager store;
    // Numbers count up from 0 in the order of first use. Adding "a=1" again gives its old number
    // 0, and after Clear the count restarts at 0.
    EXPECT_EQ(store.AddFormula("a=1"), 0);
    EXPECT_EQ(store.AddFormula("b=1"), 1);
    EXPECT_EQ(store.AddFormula("a=1"), 0);
    EXPECT_EQ(store.GetID("b=1"), 1);
    EXPECT_EQ(store.GetID("c=1"), -1);
    EXPECT_EQ(store.GetFormula(1), "b=1");
    EXPECT_EQ(store.GetFormula(7), "");
    store.Clear();
    EXPECT_EQ(store.GetID("a=1"), -1);
    EXPECT_EQ(store.AddFormula("c=1"), 0);
}

} // namespace Mirelda

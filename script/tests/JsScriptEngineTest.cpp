/*
 * Checks the adapter through which a table reaches the script engine. It is bound to an engine by
 * Init, then evaluates text into a Variant, or compiles text into an opaque handle that can be
 * executed or evaluated repeatedly. The tests fix what callers may rely on: results arrive as
 * text, and a failure leaves the caller's result or handle untouched.
 */
#include "ScriptTestSupport.h"

#include "script/JsScriptEngine.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

class JsScriptEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        adapter.Init(&engine);
    }

    // Being a member of the derived class, it is destroyed before the base's engine it was bound
    // to.
    CJsScriptEngine adapter;
};

TEST_F(JsScriptEngineTest, EvaluatesTextIntoText)
{
    Variant result;
    ASSERT_TRUE(adapter.Eval("1+1", &result));
    // The script yields a number, but the Variant holds its text.
    EXPECT_EQ(Variant::Type::String, result.GetType());
    EXPECT_EQ("2", result.GetString());
    // Script text is lower-cased outside strings before it runs.
    ASSERT_TRUE(adapter.Eval("VAR X = 'AbC'; X", &result));
    EXPECT_EQ("AbC", result.GetString());
}

TEST_F(JsScriptEngineTest, FailedEvalLeavesTheResult)
{
    Variant result("old");
    EXPECT_FALSE(adapter.Eval("nosuch.name", &result));
    EXPECT_EQ("old", result.GetString());
    EXPECT_EQ(1u, reports.Reports().size());
}

TEST_F(JsScriptEngineTest, CompiledHandleRunsAndGivesText)
{
    void* handle = nullptr;
    EXPECT_EQ("", adapter.Compile("TOTAL = (typeof total == 'number' ? total : 0) + 0.5", &handle));
    ASSERT_NE(nullptr, handle);
    Variant result;
    ASSERT_TRUE(adapter.Eval(handle, &result));
    EXPECT_EQ("0.5", result.GetString());
    // Execute gives no value but still runs the script: total goes from 0.5 to 1, so the next Eval
    // yields 1.5.
    EXPECT_TRUE(adapter.Execute(handle));
    ASSERT_TRUE(adapter.Eval(handle, &result));
    EXPECT_EQ("1.5", result.GetString());
}

TEST_F(JsScriptEngineTest, CompileErrorKeepsTheHandle)
{
    // Its own address serves as a recognisable non-null value, to show that a failed Compile does
    // not write to the handle.
    void* handle = &handle;
    EXPECT_EQ("编译失败", adapter.Compile("var = ;", &handle));
    EXPECT_EQ(&handle, handle);
    EXPECT_EQ(1u, reports.Reports().size());
    void* empty = nullptr;
    // Empty text is a valid script: it gets a real handle that can be executed.
    EXPECT_EQ("", adapter.Compile("", &empty));
    EXPECT_NE(nullptr, empty);
    EXPECT_TRUE(adapter.Execute(empty));
}

// A table reaches the engine through its factory, as the task library's
// factory hands it out.
class OneEngineFactory : public ZelkorTable::ScriptEngineFactory {
public:
    // Borrows the engine, and returns the same one for every name.
    explicit OneEngineFactory(ZelkorTable::ScriptEngine* engine) : m_pEngine(engine) {}
    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() override { return m_pEngine; }
    ZelkorTable::ScriptEngine* GetScriptEngine(const char*) override { return m_pEngine; }
    std::list<std::string> GetRegisteredScriptEngine() override { return {"ZelkorScript"}; }

private:
    ZelkorTable::ScriptEngine* m_pEngine;
};

TEST_F(JsScriptEngineTest, TableEvaluatesThroughItsEngine)
{
    CTable table(new ZelkorTable::StyleManager, "T1", "表一");  // the table owns it
    OneEngineFactory factory(&adapter);
    table.SetScriptEngineFactory(&factory);
    ZelkorTable::ScriptEngine* tableEngine = table.GetDefaultScriptEngine();
    ASSERT_EQ(&adapter, tableEngine);
    Variant result;
    ASSERT_TRUE(tableEngine->Eval("1+1", &result));
    EXPECT_EQ(Variant::Type::String, result.GetType());
    EXPECT_EQ("2", result.GetString());
    void* handle = nullptr;
    EXPECT_EQ("编译失败", tableEngine->Compile("1 +* 2", &handle));
    EXPECT_EQ(nullptr, handle);
}

TEST(JsScriptEngineUnbound, FailsBeforeInit)
{
    // Init is left out on purpose: each call must report failure instead of reaching for an
    // engine.
    CJsScriptEngine adapter;
    Variant result;
    void* handle = nullptr;
    EXPECT_FALSE(adapter.Eval("1", &result));
    EXPECT_EQ("编译失败", adapter.Compile("1", &handle));
    EXPECT_FALSE(adapter.Execute(nullptr));
}

}  // namespace

// Script objects held from outside the binding: method calls that hand back
// rooted handles, integer properties, global handles and global functions
// that call back into C++.

#include "TableScriptSupport.h"

#include <string>

#include "script/ScriptCallArg.h"
#include "script/ScriptObjectRef.h"
#include "script/ScriptValue.h"

namespace {

// GoogleTest builds a new fixture for each test, so the globals that one test defines, such as
// maker, are gone in the next.
class ScriptObjectRefTest : public TableScriptTest::TableEngineTest {
protected:
    // Redefines the global maker so that its make returns the given expression, then calls it with
    // a = 7: "{row: a}" gives an object whose row is 7. The maker stays behind after the call, and
    // Pick depends on that.
    CScriptObjectRef Make(const char* script)
    {
        EXPECT_EQ("ok", Eval((std::string("var maker = {make: function(a) { return ") + script + "; }}; 'ok'").c_str()));
        CScriptObjectRef ref;
        EXPECT_EQ(1, engine.CallMethod("maker", "make", {CScriptCallArg::Number(7)}, &ref));
        return ref;
    }
};

TEST_F(ScriptObjectRefTest, CallMethodGivesTheReturnedObjectOrNothing)
{
    CScriptObjectRef ref = Make("{row: a, rowcount: 2.9, name: 'x'}");
    ASSERT_FALSE(ref.IsEmpty());
    int value = 0;
    EXPECT_EQ(1, engine.GetIntProperty(ref, "row", value));
    EXPECT_EQ(7, value);
    // An integer read drops the fraction, so 2.9 gives 2.
    EXPECT_EQ(1, engine.GetIntProperty(ref, "rowcount", value));
    EXPECT_EQ(2, value);
    // The 99 shows that a refused read leaves the output variable as it was.
    value = 99;
    EXPECT_EQ(0, engine.GetIntProperty(ref, "name", value));     // no number
    EXPECT_EQ(0, engine.GetIntProperty(ref, "missing", value));  // undefined
    EXPECT_EQ(99, value);
    EXPECT_EQ(1, engine.SetIntProperty(ref, "row", -1));
    EXPECT_EQ(1, engine.GetIntProperty(ref, "row", value));
    EXPECT_EQ(-1, value);

    // The call succeeds but gives no object: the handle is emptied.
    ASSERT_EQ("ok", Eval("var plain = {three: function() { return 3; }, fail: function() { throw 'no'; }}; 'ok'"));
    // ref still holds the object from Make here, so an empty handle afterwards proves that the
    // call cleared it.
    EXPECT_EQ(1, engine.CallMethod("plain", "three", {}, &ref));
    EXPECT_TRUE(ref.IsEmpty());
    const std::pair<const char*, const char*> refused[] = {
        {"nothing", "make"}, {"plain", "none"}, {"plain", "fail"}, {"", "make"}};
    for (const auto& [object, method] : refused) {
        // out starts with an object in each round; otherwise IsEmpty would hold even if a failed
        // call left the handle alone.
        CScriptObjectRef out = Make("{}");
        EXPECT_EQ(0, engine.CallMethod(object, method, {}, &out)) << object << "." << method;
        EXPECT_TRUE(out.IsEmpty());
    }
    // Of the four refused calls just the one that throws leaves a report. An unknown object, an
    // unknown method and an empty object name give 0 silently.
    EXPECT_EQ(std::vector<std::string>{"uncaught exception: no"}, reports.Messages());
}

TEST_F(ScriptObjectRefTest, AHandleKeepsItsObjectThroughCollectionsAndCopies)
{
    CScriptObjectRef ref = Make("{row: a}");
    ASSERT_EQ("0", Eval("maker = null; 0"));  // nothing in the script reaches the object now
    CScriptObjectRef copy = ref;
    EXPECT_TRUE(copy.SameObject(ref));
    CollectGarbage(cx);
    int value = 0;
    ASSERT_EQ(1, engine.GetIntProperty(ref, "row", value));
    EXPECT_EQ(7, value);
    ref.Reset();
    CollectGarbage(cx);
    // With ref reset, copy is the one handle left. Writing 8 and reading it back shows that it
    // roots the object by itself and follows it if the shrinking collection moved it.
    EXPECT_EQ(1, engine.SetIntProperty(copy, "row", 8));
    ASSERT_EQ(1, engine.GetIntProperty(copy, "row", value));
    EXPECT_EQ(8, value);
    CScriptObjectRef moved = std::move(copy);
    // Reading copy after the move is intended: a moved-from handle must be empty, and an empty
    // handle is not the same object as a filled one.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.SameObject(moved));
    EXPECT_EQ(1, engine.GetIntProperty(moved, "row", value));
}

TEST_F(ScriptObjectRefTest, HandlesGoWithTheirEnginesContext)
{
    CScriptObjectRef ref = Make("{row: a}");
    CScriptEngine other;
    // Both engines share one runtime, so the refusals below depend on which engine the handle
    // belongs to.
    ASSERT_EQ(1, other.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    int value = 0;
    EXPECT_EQ(0, other.GetIntProperty(ref, "row", value));  // another engine's object
    EXPECT_EQ(0, other.SetIntProperty(ref, "row", 1));

    // Clearing the context releases the handle before the objects go.
    ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    CollectGarbage(cx);
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(0, engine.GetIntProperty(ref, "row", value));
    CScriptObjectRef copy = ref;
    EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(ScriptObjectRefTest, GlobalHandlesAreNumbersThatCanBeRemoved)
{
    ASSERT_EQ(1, engine.SetGlobalHandle("__handle", 42));
    EXPECT_EQ("number 42", Eval("typeof __handle + ' ' + __handle"));
    // Setting an existing name replaces its number, here 42 by 43.
    ASSERT_EQ(1, engine.SetGlobalHandle("__handle", 43));
    EXPECT_EQ("43", Eval("__handle"));
    engine.RemoveGlobal("__handle");
    EXPECT_EQ("undefined", Eval("typeof __handle"));
    engine.RemoveGlobal("__handle");  // a missing property is no error
    EXPECT_TRUE(reports.Reports().empty());
}

// Gives this.picked, or fails without a number there.
int Pick(CScriptEngine& engine, const CScriptObjectRef& self, CScriptObjectRef& result, std::string& error)
{
    int which = 0;
    // GetIntProperty gives 0 when picked is missing. The text put in error then reaches the script
    // as the message of a catchable Error.
    if (self.IsEmpty() || !engine.GetIntProperty(self, "picked", which)) {
        error = "没有选中的对象。";
        return 0;
    }
    // A positive number goes back into the script as the argument of maker.make, so picked = 5
    // gives an object with row 5. Zero leaves result empty.
    if (which > 0)
        return engine.CallMethod("maker", "make", {CScriptCallArg::Number(which)}, &result);
    return 1;  // an empty result is null
}

TEST_F(ScriptObjectRefTest, GlobalFunctionsCallBackWithThisAndGiveObjectsOrNull)
{
    // Called for its side effect: it defines the maker that Pick calls. The returned handle is
    // dropped.
    Make("{row: a}");
    ASSERT_EQ(1, engine.DefineGlobalFunction("pick", &Pick));
    const std::pair<const char*, const char*> cases[] = {
        {"picked = 5; pick().row", "5"},                        // a plain call: this is the global object
        {"picked = 0; String(pick())", "null"},
        {"var o = {picked: 3, pick: pick}; o.pick().row", "3"},  // called as a method
        {"pick.length", "0"},
        {"delete picked; try { pick(); 'no' } catch (e) { String(e) }", "Error: 没有选中的对象。"},
    };
    // The cases share one global object and must run in this order. The first two set picked on
    // it, and the last deletes it so that Pick fails. It is made by plain assignment, since a var
    // could not be deleted.
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(expected, Eval(script)) << script;
    EXPECT_TRUE(reports.Reports().empty());
}

} // namespace

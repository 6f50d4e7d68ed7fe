/*
 * Checks how native C++ objects appear to scripts: handlers for declared names, native methods,
 * errors and lifetime. A test object declares its handlers in its constructor, gets a script
 * object from newJSObject and is then registered with CScriptProxy::pushObject, which takes
 * ownership. From then on script reads and writes reach the handlers, and method stubs look up the
 * native object through the proxy. Handlers and stubs return 1 to go on and 0 to stop the script.
 * The last tests register natives for objects that already exist, the global object and a plain
 * one.
 */
#include "ScriptTestSupport.h"

#include <stdexcept>

#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "script/internal/JsApi.h"

namespace {

// Keeps one number per handler instance, not per name, so names that share an instance share the
// value.
class NumberProp : public CScriptProp {
public:
    int getProperty(JSContext*, JSObject*, const ScriptId&, ScriptSlot vp) override
    {
        vp.SetNumber(m_value);
        return 1;
    }
    int setProperty(JSContext*, JSObject*, const ScriptId&, ScriptSlot vp) override
    {
        // A value that cannot be converted gives 0, which makes the script's assignment fail.
        return vp.ToNumber(m_value) ? 1 : 0;
    }

private:
    double m_value = 0;
};

// Leaves setProperty to the base class, which is what makes the name read-only: a write reports a
// message and stops the script.
class FixedProp : public CScriptProp {
public:
    int getProperty(JSContext*, JSObject*, const ScriptId&, ScriptSlot vp) override
    {
        return vp.SetString("固定") ? 1 : 0;
    }
};

// Serves "total" and "alias" (one handler), the read-only "fixed" and the
// Chinese name "合计", answers integer indexes itself and has methods.
class TestObject : public CountedObject {
public:
    TestObject()
    {
        auto* number = new NumberProp;
        // One instance goes under two names, so a write to total is read back through alias.
        addProperty("total", number);
        addProperty("alias", number);
        addProperty("fixed", new FixedProp);
        addProperty("合计", new NumberProp);
    }

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override
    {
        // Indexes are answered before the base class sees them: o[3] gives 30 without any declared
        // name. Other ids go on to the base class, which finds the declared handlers.
        if (id.IsIndex()) {
            vp.SetInt(id.GetIndex() * 10);
            return 1;
        }
        return CScriptObject::getProperty(cx, obj, id, vp);
    }

    bool declareMethods(JSContext* cx, JSObject* obj) override
    {
        // The entry of null pointers ends the table.
        static const ScriptFunctionDef methods[] = {
            {"twice", Twice, 1},
            {"fail", Fail, 0},
            {"throwing", Throwing, 0},
            {"child", Child, 0},
            {nullptr, nullptr, 0},
        };
        return DefineFunctions(cx, obj, methods);
    }

    // Lets a test declare a name after scripts have already used the object.
    void AddFixed(const char* name) { addProperty(name, new FixedProp); }

    // Not owned: the child is registered with the proxy in its own right, and nothing here deletes
    // it.
    CScriptObject* m_pChild = nullptr;

private:
    // Gives null when obj has no native object registered or one of another class, so each stub
    // that uses it must check the result before going on.
    static TestObject* Self(JSContext* cx, JSObject* obj)
    {
        return dynamic_cast<TestObject*>(CScriptProxy::getObject(cx, obj));
    }
    static int Twice(JSContext* cx, JSObject* obj, ScriptArgs& args)
    {
        // Returning 1 without setting a result gives the script undefined, so a foreign this is no
        // error.
        if (!Self(cx, obj))
            return 1;
        double value = 0;
        if (!args[0].ToNumber(value))
            return 0;
        args.Result().SetNumber(value * 2);
        return 1;
    }
    // Gives 0 without raising a script exception, so the script stops and nothing is reported.
    static int Fail(JSContext*, JSObject*, ScriptArgs&) { return 0; }
    static int Throwing(JSContext*, JSObject*, ScriptArgs&)
    {
        // Leaves the stub as a C++ exception; the script can catch it as an error whose message is
        // this text.
        throw std::out_of_range("cell outside the table");
    }
    static int Child(JSContext* cx, JSObject* obj, ScriptArgs& args)
    {
        TestObject* self = Self(cx, obj);
        if (self && self->m_pChild)
            args.Result().SetObject(self->m_pChild->GetJSObject());
        return 1;
    }
};

class ScriptObjectTest : public EngineTest {
protected:
    // Creates the script object under the given name, on the global object unless a parent is
    // passed, and registers the pair. The returned pointer is borrowed: it dies when the
    // registration is replaced or removed.
    TestObject* Make(const char* name, JSObject* parent = nullptr)
    {
        auto* native = new TestObject;
        JSObject* obj = native->newJSObject(cx, parent ? parent : global, name);
        EXPECT_NE(nullptr, obj);
        CScriptProxy::pushObject(cx, obj, native);
        return native;
    }
};

TEST_F(ScriptObjectTest, DeclaredNamesReachTheirHandlers)
{
    Make("o");
    EXPECT_EQ("7", Eval("o.total = 7; o.alias"));
    EXPECT_EQ("固定", Eval("o.fixed"));
    EXPECT_EQ("2.5", Eval("o.合计 = 2.5; o['合计']"));
    // Inside with, bare names must resolve to the object's declared names: total = 4 is read
    // through alias, and doubled gives 8.
    EXPECT_EQ("8", Eval("with (o) { total = 4; alias * 2 }"));
    // Declared names are enumerable, in ascending byte order.
    EXPECT_EQ("alias,fixed,total,合计", Eval("Object.keys(o).join()"));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(ScriptObjectTest, ReadOnlyPropertyStopsTheScript)
{
    Make("o");
    EXPECT_EQ("<failed>", Eval("o.fixed = 1; 'went on'"));
    EXPECT_EQ((std::vector<std::string>{"'fixed'是只读属性。"}), reports.Messages());
}

TEST_F(ScriptObjectTest, UndeclaredNamesBehaveAsOrdinaryProperties)
{
    Make("o");
    EXPECT_EQ("undefined", Eval("typeof o.nothing"));
    EXPECT_EQ("5", Eval("o.extra = 5; o.extra"));
    EXPECT_EQ("30", Eval("o[3]"));
    EXPECT_TRUE(reports.Reports().empty());
}

// Names no handler serves are remembered between reads; a handler added
// later, or a value the script keeps, is still found.
TEST_F(ScriptObjectTest, NamesReadBeforeTheyAreServedReachLaterHandlers)
{
    TestObject* native = Make("o");
    // Reads the name twice, so that the second read can meet the remembered miss before AddFixed
    // declares the handler.
    EXPECT_EQ("undefined,undefined", Eval("[typeof o.late, typeof o.late].join()"));
    native->AddFixed("late");
    EXPECT_EQ("固定", Eval("o.late"));
    EXPECT_EQ("undefined", Eval("typeof o.handler"));
    // No handler serves this name, so the function is kept as an ordinary property, although the
    // name was read as undefined just before.
    EXPECT_EQ("function,2", Eval("o.handler = function() { return 2; }; [typeof o.handler, o.handler()].join()"));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(ScriptObjectTest, MethodsFindTheirNativeObject)
{
    Make("o");
    EXPECT_EQ("42", Eval("o.twice(21)"));
    // A function found through with gets that object as this, so the stub still finds its native
    // object.
    EXPECT_EQ("4", Eval("with (o) { twice(2) }"));
    // Another object as this: the stub finds no native object and succeeds.
    EXPECT_EQ("undefined", Eval("typeof o.twice.call({}, 2)"));
}

TEST_F(ScriptObjectTest, FailureWithoutMessageStopsSilently)
{
    Make("o");
    EXPECT_EQ("<failed>", Eval("o.fail(); 'went on'"));
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(ScriptObjectTest, NativeExceptionBecomesAScriptError)
{
    Make("o");
    EXPECT_EQ("caught: cell outside the table",
              Eval("try { o.throwing() } catch (e) { 'caught: ' + e.message }"));
}

TEST_F(ScriptObjectTest, RegistrationOwnsTheNativeObject)
{
    // The count is shared by the whole process, so the test compares with its starting value.
    const int before = CountedObject::s_alive;
    TestObject* first = Make("o");
    JSObject* obj = first->GetJSObject();
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(first, CScriptProxy::getObject(cx, obj));

    auto* second = new TestObject;
    // Registering a second native object for the same script object deletes the first: two made
    // and one freed leave before + 1.
    CScriptProxy::pushObject(cx, obj, second);
    EXPECT_EQ(before + 1, CountedObject::s_alive);  // the first one is gone
    EXPECT_EQ(second, CScriptProxy::getObject(cx, obj));
    // Replacing must not delete the object that is being registered again, so the count stays the
    // same.
    CScriptProxy::pushObject(cx, obj, second);  // the same pair again
    EXPECT_EQ(before + 1, CountedObject::s_alive);

    // A script object whose native object is removed answers nothing.
    EXPECT_EQ("1", Eval("var kept = o; o.total = 1; kept.total"));
    // kept still refers to the script object, so it can be used after its native object is freed.
    // Then twice finds no native object and gives undefined, while total still reads as the 1
    // written before.
    CScriptProxy::removeObject(cx, obj);
    EXPECT_EQ(before, CountedObject::s_alive);
    EXPECT_EQ(nullptr, CScriptProxy::getObject(cx, obj));
    EXPECT_EQ("undefined|1", Eval("typeof kept.twice(3) + '|' + kept.total"));
}

TEST_F(ScriptObjectTest, RemoveAllObjectsWithoutRegistrationsDoesNothing)
{
    CScriptProxy::removeAllObjects(cx);
    CScriptProxy::removeAllObjects(nullptr);
    EXPECT_EQ("2", Eval("1 + 1"));
}

TEST_F(ScriptObjectTest, ObjectNotMadeInAnEngineIsRefusedAndFreed)
{
    const int before = CountedObject::s_alive;
    // Without a script object nothing can be registered, yet pushObject has taken ownership and
    // frees the object itself.
    CScriptProxy::pushObject(cx, nullptr, new TestObject);
    EXPECT_EQ(before, CountedObject::s_alive);
}

TEST_F(ScriptObjectTest, RegisteredObjectsSurviveGarbageCollection)
{
    TestObject* parent = Make("p");
    auto* child = new TestObject;
    // Without a name no global property refers to this object, so its registration has to keep it
    // alive.
    JSObject* unnamed = child->newJSObject(cx, global, nullptr);
    ASSERT_NE(nullptr, unnamed);
    CScriptProxy::pushObject(cx, unnamed, child);
    parent->m_pChild = child;
    // The loop makes 10000 short-lived objects so that memory pressure may start collections while
    // the script runs.
    EXPECT_EQ("9", Eval("p.child().total = 9; for (var i = 0; i < 10000; i++) ({a: [i]}); "
                        "p.child().total"));
    CollectGarbage(cx);
    CollectGarbage(cx);
    // A shrinking collection can move the script object, which would leave the raw pointer unnamed
    // stale. The current address is read from the child instead.
    ASSERT_NE(nullptr, child->GetJSObject());
    EXPECT_EQ(child, CScriptProxy::getObject(cx, child->GetJSObject()));
    EXPECT_EQ("9|true", Eval("p.child().total + '|' + (p.child() === p.child())"));
}

// Properties declared on an object of another class (the global object)
// reach the native object registered for it through accessors.
TEST_F(ScriptObjectTest, PropertiesOnTheGlobalObject)
{
    auto* native = new TestObject;
    // The global object already exists, so newJSObject is not used; methods and properties are
    // declared on it by hand before the registration.
    ASSERT_TRUE(native->declareMethods(cx, global));
    ASSERT_TRUE(native->declareProperties(cx, global));
    CScriptProxy::pushObject(cx, global, native);
    EXPECT_EQ(native, CScriptProxy::getObject(cx, global));
    EXPECT_EQ("6|12", Eval("total = 6; alias + '|' + twice(total)"));
    EXPECT_EQ("<failed>", Eval("fixed = 2"));
    EXPECT_EQ((std::vector<std::string>{"'fixed'是只读属性。"}), reports.Messages());
}

// An object of a class of the engine's own (a plain object) is found by
// search; its declared names are accessors as on the global object.
TEST_F(ScriptObjectTest, PlainObjectsCanBeRegistered)
{
    ASSERT_EQ("object", Eval("var plain = {}; typeof plain"));
    JSObject* plain = nullptr;
    {
        // The engine's API needs the object's realm entered and its arguments rooted before a
        // property is read.
        JSAutoRealm inRealm(cx, global);
        JS::RootedObject globalObj(cx, global);
        JS::RootedValue value(cx);
        ASSERT_TRUE(JS_GetProperty(cx, globalObj, "plain", &value));
        // toObject requires an object value, which the typeof check above has established. The raw
        // pointer is used only up to the collection below; after that the address comes from the
        // native object.
        plain = &value.toObject();
    }
    auto* native = new TestObject;
    ASSERT_TRUE(native->declareProperties(cx, plain));
    CScriptProxy::pushObject(cx, plain, native);
    EXPECT_EQ(native, CScriptProxy::getObject(cx, plain));
    CollectGarbage(cx);
    EXPECT_EQ("3", Eval("plain.total = 3; plain.alias"));
    EXPECT_EQ(native, CScriptProxy::getObject(cx, native->GetJSObject()));
}

}  // namespace

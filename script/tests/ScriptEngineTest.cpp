/*
 * Exercises CScriptEngine from set-up to destruction, first on bare engines and then, through the
 * ScriptEngineRun fixture, on one that is ready to run. An engine takes over a runtime token in
 * Init, after which it compiles, executes and evaluates scripts against its own global object. The
 * life-cycle tests pin down ownership: who frees tokens, native objects and scripts, and which
 * engine accepts which script. The others cover result types, error reports with their line
 * numbers, and batches.
 */
#include "ScriptTestSupport.h"

#include <stdexcept>

#include "script/ScriptProxy.h"
#include "script/ScriptValue.h"

namespace {

// The engine that accepts the token in Init owns it from then on, so every Init needs a fresh one.
ScriptRuntime* NewRuntime()
{
    return JSScriptRuntime::GetInstance()->GetJSRuntime();
}

TEST(ScriptEngineLifecycle, UninitialisedEngineDoesNothing)
{
    ReportRecorder reports;
    CScriptEngine engine;
    // A preset value shows that a failed Eval does not write to its result.
    std::string result = "kept";
    EXPECT_EQ(nullptr, engine.Compile("1", "x.js", 1));
    EXPECT_EQ(0, engine.Eval("x.js", "1", result));
    EXPECT_EQ("kept", result);
    EXPECT_EQ(nullptr, engine.GetContext());
    EXPECT_EQ(nullptr, engine.GetGlobalJsObject());
    EXPECT_TRUE(reports.Reports().empty());
}

TEST(ScriptEngineLifecycle, InitRefusesTokensItCannotOwn)
{
    CScriptEngine first;
    CScriptEngine second;
    ScriptRuntime* runtime = NewRuntime();
    ASSERT_EQ(1, first.Init(runtime));
    // A token already owned by another engine would be freed twice.
    EXPECT_EQ(0, second.Init(runtime));
    EXPECT_EQ(0, second.Init(nullptr));
    // After two refused calls the second engine is still uninitialised, and the first goes on
    // working with the token it owns.
    EXPECT_EQ(nullptr, second.Compile("1", "", 0));
    std::string result;
    EXPECT_EQ(1, first.Eval("", "1", result));
}

TEST(ScriptEngineLifecycle, SecondInitDeletesObjectsAndScriptsOfTheFirst)
{
    CScriptEngine engine;
    ASSERT_EQ(1, engine.Init(NewRuntime()));
    const int before = CountedObject::s_alive;
    for (const char* name : {"a", "b", ""}) {
        auto* native = new CountedObject;
        JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), name);
        ASSERT_NE(nullptr, obj);
        // From here the engine is responsible for deleting the native object; the test itself
        // never does.
        CScriptProxy::pushObject(engine.GetContext(), obj, native);
    }
    ASSERT_NE(nullptr, engine.Compile("var kept = 1", "x.js", 1));
    EXPECT_EQ(before + 3, CountedObject::s_alive);

    // Initialising a live engine again clears it first: the three objects are deleted, and neither
    // the object a nor the script's variable is known in the new global scope.
    ASSERT_EQ(1, engine.Init(NewRuntime()));
    EXPECT_EQ(before, CountedObject::s_alive);
    std::string result;
    ASSERT_EQ(1, engine.Eval("", "typeof a + typeof kept", result));
    EXPECT_EQ("undefinedundefined", result);
}

TEST(ScriptEngineLifecycle, DestroyScriptIgnoresScriptsOfOtherEngines)
{
    CScriptEngine one;
    CScriptEngine two;
    ASSERT_EQ(1, one.Init(NewRuntime()));
    ASSERT_EQ(1, two.Init(NewRuntime()));
    CompiledScript* script = one.Compile("6 * 7", "one.js", 1);
    ASSERT_NE(nullptr, script);
    // Both calls must do nothing. Had the foreign script been freed here, the run in its own
    // engine below would use freed memory.
    two.DestroyScript(script);
    two.DestroyScript(nullptr);
    CScriptValue value;
    EXPECT_EQ(0, two.Execute(script, &value));  // not compiled there
    ASSERT_EQ(1, one.Execute(script, &value));
    EXPECT_EQ(42, value.GetInt());
    one.DestroyScript(script);
    EXPECT_EQ(0, one.Execute(script, &value));
}

TEST(ScriptEngineLifecycle, EnginesDoNotSeeEachOthersGlobals)
{
    CScriptEngine one;
    CScriptEngine two;
    ASSERT_EQ(1, one.Init(NewRuntime()));
    ASSERT_EQ(1, two.Init(NewRuntime()));
    std::string result;
    // The mark on Object.prototype shows that the built-in objects are separate as well, not just
    // the variables.
    ASSERT_EQ(1, one.Eval("", "var shared = 'one'; Object.prototype.marked = 1; shared", result));
    ASSERT_EQ(1, two.Eval("", "typeof shared + ' ' + typeof ({}).marked", result));
    EXPECT_EQ("undefined undefined", result);
}

TEST(ScriptEngineLifecycle, MovedEngineKeepsItsState)
{
    CScriptEngine original;
    ASSERT_EQ(1, original.Init(NewRuntime()));
    // The script counts its own runs in a global variable, so the number shows whether the global
    // state moved along with the engine.
    CompiledScript* script = original.Compile("counter = (typeof counter == 'number' ? counter : 0) + 1",
                                              "m.js", 1);
    ASSERT_NE(nullptr, script);
    CScriptEngine moved(std::move(original));
    CScriptValue value;
    // The engine moved from no longer accepts the script, and this refused call does not count.
    // The two runs after it give 2, and the one after the move assignment gives 3.
    EXPECT_EQ(0, original.Execute(script, &value));
    ASSERT_EQ(1, moved.Execute(script, &value));
    ASSERT_EQ(1, moved.Execute(script, &value));
    EXPECT_EQ(2, value.GetInt());
    CScriptEngine assigned;
    assigned = std::move(moved);
    ASSERT_EQ(1, assigned.Execute(script, &value));
    EXPECT_EQ(3, value.GetInt());
}

// Each cycle takes a token, makes a global object and an object of ours,
// runs a script and clears everything; the leak checker watches the rest.
TEST(ScriptEngineLifecycle, ManyCyclesLeaveNothingBehind)
{
    const int before = CountedObject::s_alive;
    for (int i = 0; i < 10000; ++i) {
        // Declared inside the loop, so here the destructor does the clearing rather than a second
        // Init.
        CScriptEngine engine;
        ASSERT_EQ(1, engine.Init(NewRuntime()));
        auto* native = new CountedObject;
        JSObject* obj = native->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), "o");
        CScriptProxy::pushObject(engine.GetContext(), obj, native);
        std::string result;
        ASSERT_EQ(1, engine.Eval("", "var s = 0; for (var k = 0; k < 10; k++) s += k; s", result));
        ASSERT_EQ("45", result);
    }
    EXPECT_EQ(before, CountedObject::s_alive);
}

class ScriptEngineRun : public EngineTest {};

TEST_F(ScriptEngineRun, ExecuteKeepsTheScriptType)
{
    struct Row {
        const char* script;
        CScriptValue::Type type;
        const char* text;
    };
    // The type comes from the value, not from its text: 1 + 1 stays an Int, while 0.1 + 0.2 is a
    // Double printed with all the digits needed to read it back. An array stays an Object, and its
    // text is its joined elements.
    const Row rows[] = {
        {"1 + 1", CScriptValue::Type::Int, "2"},
        {"1 / 4", CScriptValue::Type::Double, "0.25"},
        {"0.1 + 0.2", CScriptValue::Type::Double, "0.30000000000000004"},
        {"1e21", CScriptValue::Type::Double, "1e+21"},
        {"3 > 2", CScriptValue::Type::Bool, "true"},
        {"'统计' + 'ABC'", CScriptValue::Type::String, "统计ABC"},
        {"null", CScriptValue::Type::Null, "null"},
        {"undefined", CScriptValue::Type::Undefined, "undefined"},
        {"[1, 'a']", CScriptValue::Type::Object, "1,a"},
    };
    for (const Row& row : rows) {
        CompiledScript* script = engine.Compile(row.script, "types.js", 1);
        ASSERT_NE(nullptr, script) << row.script;
        CScriptValue value;
        ASSERT_EQ(1, engine.Execute(script, &value)) << row.script;
        EXPECT_EQ(row.type, value.GetType()) << row.script;
        EXPECT_EQ(row.text, value.ToString()) << row.script;
        // A null result is allowed: the script runs and its value is dropped.
        EXPECT_EQ(1, engine.Eval(script, nullptr));
    }
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(ScriptEngineRun, CompileErrorReachesTheReporterWithItsPlace)
{
    EXPECT_EQ(nullptr, engine.Compile("var a = 1;\nvar b = ;", "table T1", 10));
    ASSERT_EQ(1u, reports.Reports().size());
    const ScriptErrorReport& report = reports.Reports()[0];
    EXPECT_EQ("table T1", report.fileName);
    // The last argument of Compile is the number of the first line, so an error in the second line
    // is reported as 10 + 1.
    EXPECT_EQ(11, report.line);
    EXPECT_EQ("var b = ;", report.lineText);
    EXPECT_FALSE(report.message.empty());
}

TEST_F(ScriptEngineRun, FailingEvalLeavesTheResultAndReports)
{
    std::string result = "before";
    EXPECT_EQ(0, engine.Eval("calc.js", "var a = 1;\nnosuchname + 1", result));
    EXPECT_EQ("before", result);
    ASSERT_EQ(1u, reports.Reports().size());
    EXPECT_EQ("calc.js", reports.Reports()[0].fileName);
    EXPECT_EQ(1, reports.Reports()[0].line);  // Eval counts lines from 0
    EXPECT_NE(std::string::npos, reports.Reports()[0].message.find("nosuchname"));
}

TEST_F(ScriptEngineRun, RunTimeErrorOfACompiledScriptReports)
{
    CompiledScript* script = engine.Compile("\n\nthrow new Error('坏了')", "audit.js", 1);
    ASSERT_NE(nullptr, script);
    CScriptValue value;
    // Preset so that the check after the failed run can tell an untouched value from an
    // overwritten one.
    value.SetInt(7);
    EXPECT_EQ(0, engine.Execute(script, &value));
    EXPECT_EQ(7, value.GetInt());
    ASSERT_EQ(1u, reports.Reports().size());
    EXPECT_EQ("坏了", reports.Reports()[0].message);
    // Counting starts at 1 here and two empty lines come before the throw, hence 3.
    EXPECT_EQ(3, reports.Reports()[0].line);
    // The engine is usable afterwards: nothing is left pending.
    EXPECT_EQ("ok", Eval("'ok'"));
}

TEST_F(ScriptEngineRun, NoReporterDropsErrors)
{
    // Set on the class and not on one engine. Without a reporter the script still fails with 0;
    // only the report is lost.
    CScriptEngine::SetErrorReporter(nullptr);
    std::string result;
    EXPECT_EQ(0, engine.Eval("", "throw 1", result));
    EXPECT_EQ("3", Eval("1 + 2"));
}

TEST_F(ScriptEngineRun, ToStringThatThrowsGivesEmptyTextAndReports)
{
    // The script itself succeeds and only turning its value into text throws, so the result is
    // empty text and not "<failed>".
    EXPECT_EQ("", Eval("({toString: function () { throw new Error('no text'); }})"));
    ASSERT_EQ(1u, reports.Reports().size());
    EXPECT_EQ("no text", reports.Reports()[0].message);
}

TEST_F(ScriptEngineRun, HotScriptRunsRepeatedly)
{
    CompiledScript* script = engine.Compile(
        "var t = 0; for (var i = 0; i < 20000; i++) t += i % 7; t", "hot.js", 1);
    ASSERT_NE(nullptr, script);
    CScriptValue value;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(1, engine.Execute(script, &value));
    // The remainders of seven numbers in a row add up to 21, and 19999 = 2857 * 7, which gives
    // 2857 * 21 = 59997; the last i adds 0. Since t is set to 0 at the start, repeated runs do not
    // add up.
    EXPECT_EQ(59997, value.GetInt());
}

TEST_F(ScriptEngineRun, DeepRecursionIsAnErrorNotACrash)
{
    std::string result;
    // The addition after the call keeps every frame alive, so the stack limit is certain to be
    // reached.
    EXPECT_EQ(0, engine.Eval("", "function f(n) { return f(n + 1) + 1; } f(0)", result));
    ASSERT_EQ(1u, reports.Reports().size());
    EXPECT_NE(std::string::npos, reports.Reports()[0].message.find("recursion"));
}

TEST_F(ScriptEngineRun, PromisesDoNotBreakTheEngine)
{
    // The value is the promise object itself, so its text is the generic one and not the 1 it
    // resolves to.
    EXPECT_EQ("[object Promise]", Eval("Promise.resolve(1).then(function (v) { return v; })"));
    EXPECT_EQ("2", Eval("1 + 1"));
}

}  // namespace

namespace {

// Scripts run in a batch as they run alone: values, state between them,
// errors reported once each, the engine usable afterwards.
TEST_F(ScriptEngineRun, ScriptsOfABatchRunAsTheyDoAlone)
{
    // n lives on between runs, so three runs give 2, 4 and 6. It is still 3 after the batch, where
    // n * 2 + 2 gives 8.
    CompiledScript* count = engine.Compile("var n = (typeof n == 'number' ? n : 0) + 1; n * 2", "count.js", 1);
    CompiledScript* broken = engine.Compile("undefinedName + 1", "broken.js", 3);
    ASSERT_NE(nullptr, count);
    ASSERT_NE(nullptr, broken);
    std::vector<int> values;
    int failures = 0;
    engine.RunBatch([&] {
        for (int i = 0; i < 3; ++i) {
            CScriptValue value;
            // A failed ASSERT inside the lambda leaves only the lambda; the checks after the batch
            // still run.
            ASSERT_EQ(1, engine.Execute(count, &value));
            values.push_back(value.GetInt());
            // The failing script is mixed in between good ones: each failure adds 1 and must not
            // disturb the next run of count.
            failures += engine.Execute(broken, nullptr) == 0;
        }
        // A batch inside a batch runs its body once.
        int inner = 0;
        engine.RunBatch([&] { ++inner; });
        EXPECT_EQ(1, inner);
    });
    EXPECT_EQ((std::vector<int>{2, 4, 6}), values);
    EXPECT_EQ(3, failures);
    ASSERT_EQ(3u, reports.Reports().size());
    EXPECT_EQ("broken.js", reports.Reports()[0].fileName);
    EXPECT_EQ(3, reports.Reports()[0].line);
    EXPECT_EQ("8", Eval("n * 2 + 2"));
}

TEST_F(ScriptEngineRun, AnExceptionOfABatchReachesTheCaller)
{
    CompiledScript* one = engine.Compile("1", "one.js", 1);
    // A script runs before the throw, so the exception leaves a batch that has already been used.
    // The run afterwards shows that the engine was left in working order.
    EXPECT_THROW(engine.RunBatch([&] {
                     static_cast<void>(engine.Execute(one, nullptr));
                     throw std::runtime_error("source failed");
                 }),
                 std::runtime_error);
    CScriptValue value;
    EXPECT_EQ(1, engine.Execute(one, &value));
    EXPECT_EQ(1, value.GetInt());
    EXPECT_TRUE(reports.Reports().empty());
}

TEST(ScriptEngineLifecycle, ABatchOfAnUninitialisedEngineRunsItsBody)
{
    CScriptEngine engine;
    int runs = 0;
    // Code that wraps its work in a batch can count on the body running even when the engine
    // cannot execute scripts.
    engine.RunBatch([&] { ++runs; });
    EXPECT_EQ(1, runs);
}

// A script another engine compiled, or one destroyed, is refused also once
// Execute has seen scripts at other addresses.
TEST(ScriptEngineLifecycle, ExecuteRefusesDestroyedScriptsAndThoseOfOthers)
{
    CScriptEngine one;
    CScriptEngine two;
    ASSERT_EQ(1, one.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    ASSERT_EQ(1, two.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
    CompiledScript* mine = one.Compile("1", "", 1);
    CompiledScript* theirs = two.Compile("2", "", 1);
    // Running its own script first matters: a script just accepted must not make the engine accept
    // the foreign one that follows.
    ASSERT_EQ(1, one.Execute(mine, nullptr));
    EXPECT_EQ(0, one.Execute(theirs, nullptr));
    // The same script runs in the engine that compiled it, so the refusal above was about
    // ownership and not about the script.
    ASSERT_EQ(1, two.Execute(theirs, nullptr));
    one.DestroyScript(mine);
    EXPECT_EQ(0, one.Execute(mine, nullptr));  // compared by its address only
    // A new script may take the freed address: it is run, as it is one's own.
    CompiledScript* next = one.Compile("3", "", 1);
    CScriptValue value;
    ASSERT_EQ(1, one.Execute(next, &value));
    // The value 3 shows that the new script ran, and not something remembered from the destroyed
    // one, which gave 1.
    EXPECT_EQ(3, value.GetInt());
}

}  // namespace

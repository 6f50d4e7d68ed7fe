/*
 * Exercises the calls native code makes into the script engine: compiling and evaluating sources,
 * calling functions and reading properties by dotted path. Each call returns 1 on success and 0 on
 * failure, except Compile, which returns null when it fails. Script errors also leave a report,
 * while a path or function that is not found fails silently, so the tests check the reports along
 * with the return values. Most tests first define their globals with Eval and then reach them by
 * path.
 */
#include "ScriptTestSupport.h"

#include <algorithm>
#include <chrono>

#include "script/ScriptCallArg.h"
#include "script/ScriptValue.h"

namespace {

using EngineCallsTest = EngineTest;

// The engine's UTF-8 reader never returns on a numeric separator before a
// non-ASCII character; sources go to the engine as UTF-16.
TEST_F(EngineCallsTest, NumericSeparatorBeforeNonAsciiFailsAtOnce)
{
    // The limit catches calls that return late; one that never returned would hang the test here
    // instead of failing it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nullptr, engine.Compile("1_中", "sep.js", 1));
    // A failed Eval must leave the caller's string untouched.
    std::string result = "kept";
    EXPECT_EQ(0, engine.Eval("sep.js", "1_中", result));
    EXPECT_EQ("kept", result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // One report comes from Compile and one from Eval, and the source line in it keeps its
    // non-ASCII character.
    ASSERT_EQ(2u, reports.Reports().size());
    EXPECT_EQ("sep.js", reports.Reports()[0].fileName);
    EXPECT_EQ("1_中", reports.Reports()[0].lineText);
}

TEST_F(EngineCallsTest, NonAsciiSourcesKeepTheirText)
{
    // The last character lies outside the 16-bit range and takes two UTF-16 units, so the length
    // is 2 + 2 = 4.
    EXPECT_EQ("中文𝄞|4", Eval("var s = '中文' + '\xF0\x9D\x84\x9E'; s + '|' + s.length"));
    // Malformed bytes read as U+FFFD; bytes kept from undecodable input
    // (U+DC80 to U+DCFF) stay lone surrogates.
    EXPECT_EQ("65533|56448", Eval("'\xFF'.charCodeAt(0) + '|' + '\xED\xB2\x80'.charCodeAt(0)"));
    // Non-ASCII names work as identifiers, and Execute yields the value of the last expression, 2
    // * 3 = 6.
    CompiledScript* script = engine.Compile("var 合计 = 2;\n合计 * 3", "c.js", 1);
    ASSERT_NE(nullptr, script);
    CScriptValue value;
    ASSERT_EQ(1, engine.Execute(script, &value));
    EXPECT_EQ(6, value.GetInt());
}

TEST_F(EngineCallsTest, CallFunctionByNameAndPath)
{
    ASSERT_EQ("ok", Eval("function join(s, n, list) { return s + n + list.join('|') + list.length }"
                         "var o = {inner: {v: 10, add: function (x) { return this.v + x }}};"
                         "function fail() { throw new Error('失败') } var notfn = 1; 'ok'"));
    CScriptValue value;
    // A null path looks the function up on the global object. The result strings all three kinds
    // of argument together: the text, 2.5, "a|b" and the list's length 2.
    ASSERT_EQ(1, engine.CallFunction(nullptr, "join",
                                     {CScriptCallArg::Text("值"), CScriptCallArg::Number(2.5),
                                      CScriptCallArg::TextArray({"a", "b"})},
                                     &value));
    EXPECT_EQ("值2.5a|b2", value.ToString());
    // The object the path names becomes "this", so the sum is its v, 10, plus 5.
    ASSERT_EQ(1, engine.CallFunction("o.inner", "add", {CScriptCallArg::Number(5)}, &value));
    EXPECT_EQ(15, value.GetInt());
    // An empty path means the global object too, and the result pointer may be null. The report
    // shows that join was found and ran, unlike the lookups below.
    EXPECT_EQ(0, engine.CallFunction("", "join", {}, nullptr));  // no list: a TypeError
    EXPECT_EQ(1u, reports.Reports().size());
    reports.Clear();

    // Missing objects and functions fail without a report; a function that
    // throws fails with one.
    EXPECT_EQ(0, engine.CallFunction(nullptr, "nothing", {}, &value));
    EXPECT_EQ(0, engine.CallFunction(nullptr, "notfn", {}, &value));
    EXPECT_EQ(0, engine.CallFunction("o.missing", "add", {}, &value));
    // An empty part makes the whole path fail, in the middle as well as at the end.
    EXPECT_EQ(0, engine.CallFunction("o..inner", "add", {}, &value));
    EXPECT_EQ(0, engine.CallFunction("o.inner.", "add", {}, &value));
    EXPECT_TRUE(reports.Reports().empty());
    EXPECT_EQ(0, engine.CallFunction(nullptr, "fail", {}, &value));
    EXPECT_EQ((std::vector<std::string>{"失败"}), reports.Messages());
}

// The arguments are made for a function that is there, and only then.
TEST_F(EngineCallsTest, ArgumentsAreMadeOnlyForAFunctionFound)
{
    ASSERT_EQ("ok", Eval("var o = {twice: function (x) { return 2 * x }, notfn: 1}; 'ok'"));
    // Counts how often the engine asks for the arguments, which are passed as a callable instead
    // of a finished list.
    int made = 0;
    const auto args = [&made] {
        ++made;
        return std::vector<CScriptCallArg>{CScriptCallArg::Number(21)};
    };
    CScriptValue value;
    ASSERT_EQ(1, engine.CallFunctionWithArgs("o", "twice", args, &value));
    EXPECT_EQ(42, value.GetInt());
    EXPECT_EQ(1, made);
    // A missing function, a value that is no function and a missing object all fail before the
    // arguments are asked for, so the count stays at 1.
    EXPECT_EQ(0, engine.CallFunctionWithArgs("o", "nothing", args, &value));
    EXPECT_EQ(0, engine.CallFunctionWithArgs("o", "notfn", args, &value));
    EXPECT_EQ(0, engine.CallFunctionWithArgs("missing", "twice", args, &value));
    EXPECT_EQ(1, made);
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(EngineCallsTest, PropertiesByPathAndTheirNames)
{
    ASSERT_EQ("ok", Eval("var o = {inner: {v: 10, t: '文'}, n: null}; 'ok'"));
    CScriptValue value;
    ASSERT_EQ(1, engine.GetProperty("o.inner.v", &value));
    EXPECT_EQ(10, value.GetInt());
    ASSERT_EQ(1, engine.GetProperty("o.inner.t", &value));
    EXPECT_EQ("文", value.ToString());
    // A missing last part is no failure: the call succeeds and gives undefined.
    ASSERT_EQ(1, engine.GetProperty("o.inner.none", &value));
    EXPECT_TRUE(value.IsUndefined());
    // These fail because a step would go through null or undefined, or because a part of the path
    // is empty.
    for (const char* path : {"o.n.x", "none.x", "", "o.", ".o", "o..inner"})
        EXPECT_EQ(0, engine.GetProperty(path, &value)) << path;

    std::vector<std::string> names;
    ASSERT_EQ(1, engine.GetPropertyNames("o.inner", names));
    EXPECT_EQ((std::vector<std::string>{"v", "t"}), names);
    names.clear();
    // A null path lists the global object. It holds other names too, so the test only looks for
    // "o".
    ASSERT_EQ(1, engine.GetPropertyNames(nullptr, names));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "o"));
    // The path leads to the number 10, which is no object and has no names to list; the call fails
    // without a report.
    EXPECT_EQ(0, engine.GetPropertyNames("o.inner.v", names));
    EXPECT_TRUE(reports.Reports().empty());

    // Without Init there is no global object to search, and the calls return 0.
    CScriptEngine uninitialised;
    EXPECT_EQ(0, uninitialised.GetProperty("o", &value));
    EXPECT_EQ(0, uninitialised.CallFunction(nullptr, "f", {}, &value));
    EXPECT_EQ(0, uninitialised.GetPropertyNames(nullptr, names));
}

}  // namespace

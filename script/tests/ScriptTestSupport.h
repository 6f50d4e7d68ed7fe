#pragma once

// Shared pieces of the script tests: an initialised engine, a recorder of
// the reports that reach the process-wide reporter, and a native object
// that counts its instances.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptErrorReport.h"
#include "script/ScriptObject.h"

// Installs itself as the reporter for its lifetime.
class ReportRecorder {
public:
    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<ScriptErrorReport>& Reports() const;
    std::vector<std::string> Messages() const;
    void Clear();
};

// A full, non-incremental garbage collection (shrinking, so that objects
// that can move do).
void CollectGarbage(JSContext* cx);

class CountedObject : public CScriptObject {
public:
    CountedObject() { ++s_alive; }
    ~CountedObject() override { --s_alive; }
    static int s_alive;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()));
        cx = engine.GetContext();
        global = engine.GetGlobalJsObject();
    }

    // Evaluates the text; the value's text, or "<failed>".
    std::string Eval(const char* text)
    {
        std::string result;
        return engine.Eval("test.js", text, result) ? result : std::string("<failed>");
    }

    CScriptEngine engine;
    ReportRecorder reports;
    JSContext* cx = nullptr;
    JSObject* global = nullptr;
};

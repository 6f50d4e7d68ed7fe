/*
 * Collects the error reports of a script run in one process-wide list, which a ReportRecorder
 * empties and connects to the engine for its lifetime; it also starts the script runtime before
 * the first test.
 */
#include "ScriptTestSupport.h"

#include "script/internal/JsApi.h"

namespace {

std::vector<ScriptErrorReport> g_reports;

void Record(JSContext*, const char*, const ScriptErrorReport* report)
{
    // Stores a copy, so tests can read the report after the callback has returned.
    g_reports.push_back(*report);
}

// The engine is started once per process, before any test.
class ScriptEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(nullptr, JSScriptRuntime::GetInstance()); }
};

// GoogleTest takes ownership of the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ScriptEnvironment);

}  // namespace

int CountedObject::s_alive = 0;

ReportRecorder::ReportRecorder()
{
    g_reports.clear();
    CScriptEngine::SetErrorReporter(Record);
}

ReportRecorder::~ReportRecorder()
{
    CScriptEngine::SetErrorReporter(nullptr);
    g_reports.clear();
}

const std::vector<ScriptErrorReport>& ReportRecorder::Reports() const
{
    return g_reports;
}

std::vector<std::string> ReportRecorder::Messages() const
{
    std::vector<std::string> messages;
    for (const ScriptErrorReport& report : g_reports)
        messages.push_back(report.message);
    return messages;
}

void ReportRecorder::Clear()
{
    g_reports.clear();
}

void CollectGarbage(JSContext* cx)
{
    // Selects all zones for the collection that follows.
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

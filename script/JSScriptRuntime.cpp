#include "script/JSScriptRuntime.h"

#include <pthread.h>

#include <atomic>
#include <vector>

#include "script/ScriptEngine.h"
#include "script/internal/JsUtil.h"
#include "script/internal/RuntimeToken.h"

namespace {

thread_local ThreadContext t_context;
// Contexts alive on any thread; the engine is shut down only without any.
std::atomic<int> g_liveContexts{0};

// The engine counts its native stack from the thread's stack base; leave a
// margin below the real end for our own frames (larger under sanitizers).
size_t StackQuota()
{
    size_t size = 1024 * 1024;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        size_t actual = 0;
        if (pthread_attr_getstacksize(&attr, &actual) == 0 && actual > 0)
            size = actual;
        pthread_attr_destroy(&attr);
    }
    return size / 2;
}

// The system's scripts run to completion and have no event loop: promise
// jobs are dropped rather than queued for a turn that never comes (an
// engine without any job queue would fail on the first promise).
class DroppingJobQueue : public JS::JobQueue {
public:
    JSObject* getIncumbentGlobal(JSContext* cx) override { return JS::CurrentGlobalOrNull(cx); }
    bool enqueuePromiseJob(JSContext*, JS::HandleObject, JS::HandleObject, JS::HandleObject,
                           JS::HandleObject) override
    {
        return true;
    }
    void runJobs(JSContext*) override {}
    bool empty() const override { return true; }

private:
    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override
    {
        return js::MakeUnique<SavedJobQueue>();
    }
};

DroppingJobQueue g_jobQueue;

void WarningReporter(JSContext* cx, JSErrorReport* report)
{
    ScriptErrorReport ours;
    ours.message = report->message() ? report->message().c_str() : "";
    ours.fileName = report->filename ? report->filename : "";
    ours.line = static_cast<int>(report->lineno);
    ours.column = static_cast<int>(report->column);
    ours.isWarning = true;
    ScriptErrorDispatch::Dispatch(cx, ours);
}

}  // namespace

ThreadContext& ThreadContext::Get()
{
    return t_context;
}

JSContext* ThreadContext::Ensure()
{
    if (cx || failed)
        return cx;
    failed = true;
    // The limit the engine was always given: 4 GB, in effect none.
    JSContext* made = JS_NewContext(0xFFFFFFFFu);
    if (!made)
        return nullptr;
    JS_SetNativeStackQuota(made, StackQuota());
    JS::SetJobQueue(made, &g_jobQueue);
    if (!JS::InitSelfHostedCode(made)) {
        JS_DestroyContext(made);
        return nullptr;
    }
    JS::SetWarningReporter(made, WarningReporter);
    cx = made;
    failed = false;
    ++g_liveContexts;
    return cx;
}

ThreadContext::~ThreadContext()
{
    if (!cx)
        return;
    JSScriptRuntime::GetInstance()->ReleaseThread(this);
    JS_DestroyContext(cx);
    cx = nullptr;
    --g_liveContexts;
}

JSScriptRuntime* JSScriptRuntime::GetInstance()
{
    // Destroyed at process end, after the main thread's context (objects of
    // thread storage duration end before those of static storage duration).
    static JSScriptRuntime instance;
    return &instance;
}

JSScriptRuntime::JSScriptRuntime()
{
    m_bStarted = JS_Init();
}

JSScriptRuntime::~JSScriptRuntime()
{
    for (ScriptRuntime* runtime : m_runtimes)
        delete runtime;
    m_runtimes.clear();
    // A thread that still runs with a context would crash inside a shut-down
    // engine; then the engine is left as it is.
    if (m_bStarted && g_liveContexts == 0)
        JS_ShutDown();
}

ScriptRuntime* JSScriptRuntime::GetJSRuntime()
{
    if (!m_bStarted)
        return nullptr;
    JSContext* cx = ThreadContext::Get().Ensure();
    if (!cx)
        return nullptr;
    auto* runtime = new ScriptRuntime(cx);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_runtimes.insert(runtime);
    return runtime;
}

void JSScriptRuntime::FreeJSRunTime(ScriptRuntime* runtime)
{
    if (!runtime)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_runtimes.erase(runtime))
        delete runtime;
}

bool JSScriptRuntime::Claim(ScriptRuntime* runtime, CScriptEngine* engine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!runtime || !m_runtimes.count(runtime))
        return false;
    if (runtime->Context() != ThreadContext::Get().cx)
        return false;
    if (runtime->Owner() && runtime->Owner() != engine)
        return false;
    runtime->SetOwner(engine);
    return true;
}

void JSScriptRuntime::Rebind(ScriptRuntime* runtime, CScriptEngine* engine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (runtime && m_runtimes.count(runtime))
        runtime->SetOwner(engine);
}

void JSScriptRuntime::ReleaseThread(const ThreadContext* thread)
{
    std::vector<CScriptEngine*> engines;
    std::vector<ScriptRuntime*> loose;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (ScriptRuntime* runtime : m_runtimes) {
            if (runtime->Context() != thread->cx)
                continue;
            if (runtime->Owner())
                engines.push_back(runtime->Owner());
            else
                loose.push_back(runtime);
        }
    }
    // Clearing an engine gives its token back through FreeJSRunTime.
    for (CScriptEngine* engine : engines)
        engine->ClearContext();
    for (ScriptRuntime* runtime : loose)
        FreeJSRunTime(runtime);
}

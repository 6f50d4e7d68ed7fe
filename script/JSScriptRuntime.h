#pragma once

// The process-wide owner of the JavaScript engine. SpiderMonkey is started
// once per process (on first use of GetInstance) and shut down when the
// instance is destroyed at process end. Each thread that runs scripts gets
// one engine context, created on its first GetJSRuntime and destroyed when
// the thread ends; engines still initialised on that thread are cleared
// first.
//
// GetJSRuntime hands out a runtime token: the ticket an engine takes in
// CScriptEngine::Init, owns from then on and gives back through
// FreeJSRunTime when its context is cleared. A token is bound to the thread
// that asked for it and to one engine at a time.

#include <mutex>
#include <set>

#include "script/AmbrelithExport.h"

class CScriptEngine;
class ScriptRuntime;

class AMBRELITH_API JSScriptRuntime {
public:
    static JSScriptRuntime* GetInstance();

    virtual ~JSScriptRuntime();
    JSScriptRuntime(const JSScriptRuntime&) = delete;
    JSScriptRuntime& operator=(const JSScriptRuntime&) = delete;

    // A new token on the calling thread's context; null when the engine
    // could not be started or the context not created.
    ScriptRuntime* GetJSRuntime();

    // Takes a token back. Null and tokens that were not handed out (or were
    // freed already) are ignored.
    void FreeJSRunTime(ScriptRuntime* runtime);

private:
    friend class CScriptEngine;
    friend struct ThreadContext;

    JSScriptRuntime();

    // Engine-side bookkeeping: the token is known, on this thread, and free
    // or already owned by this engine; marks it owned.
    [[nodiscard]] bool Claim(ScriptRuntime* runtime, CScriptEngine* engine);
    // A moved engine keeps its token.
    void Rebind(ScriptRuntime* runtime, CScriptEngine* engine);
    // Ends the tokens of a thread that is going away.
    void ReleaseThread(const struct ThreadContext* thread);

    bool m_bStarted = false;
    // Tokens handed out and not yet freed. Tokens are asked for on any
    // thread that runs scripts, so the set is guarded.
    std::mutex m_mutex;
    std::set<ScriptRuntime*> m_runtimes;
};

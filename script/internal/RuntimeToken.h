#pragma once

// The runtime token and the per-thread engine context behind
// JSScriptRuntime (see JSScriptRuntime.h).

#include "script/internal/JsApi.h"

class CScriptEngine;

class ScriptRuntime {
public:
    explicit ScriptRuntime(JSContext* cx) : m_cx(cx) {}
    JSContext* Context() const { return m_cx; }
    CScriptEngine* Owner() const { return m_pOwner; }
    void SetOwner(CScriptEngine* owner) { m_pOwner = owner; }

private:
    JSContext* m_cx;
    CScriptEngine* m_pOwner = nullptr;
};

// One engine context per thread, made on first use and destroyed when the
// thread ends, after the engines still initialised on it are cleared.
struct ThreadContext {
    JSContext* cx = nullptr;
    bool failed = false;  // creation failed once; not retried

    ~ThreadContext();
    static ThreadContext& Get();
    // The thread's context, created on first use; null when that fails.
    JSContext* Ensure();
};

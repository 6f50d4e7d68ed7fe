// CScriptEngine::RunBatch. SpiderMonkey reads the clock twice around every
// outermost script run (a realm's execution time), which for a fill of a
// million one-line cell scripts costs more than running them. A run nested
// in another is not timed, so the batch calls its body from a native
// function that a small script function calls: every script the body
// executes is then nested in that one run.
//
// C++ exceptions never cross the engine's frames: the native catches what
// the body throws and the batch throws it again once the engine returned.

#include <exception>

#include "script/ScriptEngine.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptRealm.h"

namespace {

struct ScriptBatchCall {
    const std::function<void()>* body = nullptr;
    std::exception_ptr error;
    bool ran = false;
};

// The batch being entered on this thread (batches may nest).
thread_local ScriptBatchCall* t_pScriptBatch = nullptr;

bool ScriptBatchNative(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    ScriptBatchCall* call = t_pScriptBatch;
    if (!call || call->ran)
        return true;
    call->ran = true;
    t_pScriptBatch = nullptr;
    try {
        (*call->body)();
    } catch (...) {
        call->error = std::current_exception();
    }
    return true;
}

// Calls the native from a script function; false when the engine could not
// (the body has then not run).
bool ScriptBatchEnter(JSContext* cx)
{
    JS::CompileOptions options(cx);
    options.setFileAndLine("batch", 1);
    static const char16_t kBody[] = u"f();";
    JS::SourceText<char16_t> source;
    if (!source.init(cx, kBody, sizeof kBody / sizeof kBody[0] - 1, JS::SourceOwnership::Borrowed))
        return false;
    static const char* const kArgs[] = {"f"};
    JS::RootedObjectVector scope(cx);
    JS::RootedFunction wrapper(cx, JS::CompileFunction(cx, scope, options, "batch", 1, kArgs, source));
    JSFunction* native = wrapper ? JS_NewFunction(cx, ScriptBatchNative, 0, 0, "body") : nullptr;
    if (!native)
        return false;
    JS::RootedValue argument(cx, JS::ObjectValue(*JS_GetFunctionObject(native)));
    JS::RootedValue result(cx);
    JS::RootedValue callee(cx, JS::ObjectValue(*JS_GetFunctionObject(wrapper)));
    return JS::Call(cx, JS::UndefinedHandleValue, callee, JS::HandleValueArray(argument), &result);
}

}  // namespace

void CScriptEngine::RunBatch(const std::function<void()>& body)
{
    if (!m_bInit || !m_pRealm || !m_pContext) {
        body();
        return;
    }
    JSContext* cx = m_pContext;
    ScriptBatchCall call;
    call.body = &body;
    ScriptBatchCall* outer = t_pScriptBatch;
    t_pScriptBatch = &call;
    {
        JSAutoRealm inRealm(cx, m_pRealm->Global());
        if (!ScriptBatchEnter(cx))
            JS_ClearPendingException(cx);
    }
    t_pScriptBatch = outer;
    if (call.error)
        std::rethrow_exception(call.error);
    if (!call.ran)
        body();
}

// The calls of CScriptEngine through which code outside the binding holds
// script objects (CScriptObjectRef), calls their methods, reads and writes
// their integer properties, and defines global handles and functions.
//
// None of them opens a script run of its own: called from a native function
// while a script runs, a failure leaves its exception pending, to travel up
// and be reported once by the outermost call; called from outside, it is
// reported at once.

#include "script/ScriptEngine.h"

#include <mutex>
#include <string>
#include <vector>

#include "script/ScriptCallArg.h"
#include "script/ScriptObjectRef.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptObjectRoot.h"
#include "script/internal/ScriptRealm.h"

namespace {

// Callbacks are kept by number: a function's reserved slot holds the
// number, not a code address.
std::mutex g_callbackMutex;
// A callback's index here is the number its functions carry. Entries are only appended, never
// removed or reordered, so a number handed out once keeps its meaning; erasing an entry would
// redirect existing functions to other callbacks.
std::vector<ScriptGlobalCallback> g_callbacks;

// Registering the same callback again returns its old number: with A as 0 and B as 1, a second A
// gives 0. The lock spans both search and append, so two threads cannot both add the same
// callback.
int CallbackNumber(ScriptGlobalCallback callback)
{
    std::lock_guard<std::mutex> lock(g_callbackMutex);
    for (size_t i = 0; i < g_callbacks.size(); ++i)
        if (g_callbacks[i] == callback)
            return static_cast<int>(i);
    g_callbacks.push_back(callback);
    return static_cast<int>(g_callbacks.size() - 1);
}

// Gives null for a slot that is not an int32 or lies outside the list: with two callbacks stored,
// 0 and 1 resolve while -1 and 2 do not. The type test comes first because toInt32 is only valid
// on an int32 value.
ScriptGlobalCallback CallbackAt(const JS::Value& slot)
{
    std::lock_guard<std::mutex> lock(g_callbackMutex);
    if (!slot.isInt32() || slot.toInt32() < 0 || static_cast<size_t>(slot.toInt32()) >= g_callbacks.size())
        return nullptr;
    return g_callbacks[static_cast<size_t>(slot.toInt32())];
}

// The single native behind every function DefineGlobalFunction makes; reserved slot 0 of the
// callee tells which callback to run. The callback receives the engine and the this object, but
// not the script's arguments.
bool CallGlobalCallback(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    ScriptGlobalCallback callback = CallbackAt(js::GetFunctionNativeReserved(&args.callee(), 0));
    // The engine is looked up from the function object itself, so it does not depend on which
    // realm made the call.
    ScriptRealm* realm = ScriptRealm::OfObject(&args.callee());
    CScriptEngine* engine = realm ? realm->Engine() : nullptr;
    if (!callback || !engine) {
        JS_ReportErrorASCII(cx, "the function's engine is gone");
        return false;
    }
    JS::RootedObject thisObject(cx);
    // A plain call without a receiver gets the global object here. Failure has already set an
    // exception, so false is returned without reporting another.
    if (!args.computeThis(cx, &thisObject))
        return false;
    CScriptObjectRef self, result;
    ScriptObjectRefAccess::Set(self, realm, thisObject);
    std::string error;
    if (!callback(*engine, self, result, error)) {
        // An exception already pending, for instance from a script call nested in the callback, is
        // kept, as it is the real cause; the error text is used only when there is none. Passing
        // the text through "%s" keeps percent signs in it from being read as a format.
        if (!JS_IsExceptionPending(cx))
            JS_ReportErrorUTF8(cx, "%s", error.c_str());
        return false;
    }
    // When no object comes back for this realm, the script receives null, not undefined.
    JSObject* value = ScriptObjectRefAccess::Get(result, realm);
    if (value)
        args.rval().setObject(*value);
    else
        args.rval().setNull();
    return true;
}

}  // namespace

// Returns 1 when the call completes, whatever the method returned. The result is reset before the
// first check, so no failure leaves an earlier object in it.
int CScriptEngine::CallMethod(const char* objectName, const char* method,
                              const std::vector<CScriptCallArg>& args, CScriptObjectRef* result)
{
    if (result)
        result->Reset();
    if (!m_bInit || !objectName || !*objectName || !method || !*method)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    JS::RootedObject global(cx, m_pRealm->Global());
    // Everything held across the calls below is rooted, since property reads and argument
    // conversion can run script or collect garbage.
    JS::RootedValue owner(cx), function(cx), value(cx), arg(cx);
    // A global that is missing or holds a primitive fails here too, although the lookup itself
    // raised no exception.
    if (!JS_GetProperty(cx, global, objectName, &owner) || !owner.isObject()) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    JS::RootedObject target(cx, &owner.toObject());
    if (!JS_GetProperty(cx, target, method, &function)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    // A missing or non-callable method raises nothing; the caller sees only the 0.
    if (!function.isObject() || !JS::IsCallable(&function.toObject()))
        return 0;
    // The vector roots arguments already converted while later ones are being made.
    JS::RootedValueVector argv(cx);
    for (const CScriptCallArg& given : args) {
        if (!ScriptJs::MakeCallArg(cx, given, &arg) || !argv.append(arg)) {
            ScriptJs::ReportIfOutermost(cx);
            return 0;
        }
    }
    if (!JS_CallFunctionValue(cx, target, function, JS::HandleValueArray(argv), &value)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    // A number, string or undefined is dropped: the call still returns 1, with the result empty.
    if (result && value.isObject())
        ScriptObjectRefAccess::Set(*result, m_pRealm.get(), &value.toObject());
    return 1;
}

// The output is written only on success, so a caller's preset default survives a 0.
int CScriptEngine::GetIntProperty(const CScriptObjectRef& object, const char* name, int& value)
{
    JSObject* obj = m_bInit && name ? ScriptObjectRefAccess::Get(object, m_pRealm.get()) : nullptr;
    if (!obj)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    // The raw pointer is rooted before the first call that may collect garbage.
    JS::RootedObject target(cx, obj);
    JS::RootedValue read(cx);
    if (!JS_GetProperty(cx, target, name, &read)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    // Only real numbers pass; the string "5" is refused, not converted. Fractions are then cut and
    // large values wrap: 3.9 gives 3 and 4294967297 gives 1.
    if (!read.isNumber())
        return 0;
    int32_t number = 0;
    if (!JS::ToInt32(cx, read, &number))
        return 0;
    value = number;
    return 1;
}

int CScriptEngine::SetIntProperty(const CScriptObjectRef& object, const char* name, int value)
{
    JSObject* obj = m_bInit && name ? ScriptObjectRefAccess::Get(object, m_pRealm.get()) : nullptr;
    if (!obj)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    JS::RootedObject target(cx, obj);
    JS::RootedValue written(cx, JS::Int32Value(value));
    // This is an ordinary assignment, so it may run a setter, whose exception makes the call
    // return 0.
    if (!JS_SetProperty(cx, target, name, written)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    return 1;
}

int CScriptEngine::SetGlobalHandle(const char* name, int handle)
{
    if (!m_bInit || !name || !*name)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    JS::RootedObject global(cx, m_pRealm->Global());
    JS::RootedValue written(cx, JS::Int32Value(handle));
    // Defining, unlike assigning, replaces an existing value without running a setter. Attributes
    // of 0 make the global writable and deletable but not enumerable, so RemoveGlobal can take it
    // away again.
    if (!JS_DefineProperty(cx, global, name, written, 0)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    return 1;
}

void CScriptEngine::RemoveGlobal(const char* name)
{
    if (!m_bInit || !name || !*name)
        return;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    JS::RootedObject global(cx, m_pRealm->Global());
    // Deleting a name that does not exist counts as success.
    if (!JS_DeleteProperty(cx, global, name))
        ScriptJs::ReportIfOutermost(cx);
}

int CScriptEngine::DefineGlobalFunction(const char* name, ScriptGlobalCallback callback)
{
    if (!m_bInit || !name || !*name || !callback)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    JS::RootedObject global(cx, m_pRealm->Global());
    JSFunction* made = js::NewFunctionWithReserved(cx, CallGlobalCallback, 0, 0, name);
    if (!made) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    JS::RootedObject function(cx, JS_GetFunctionObject(made));
    // The slot is filled before the function becomes reachable from script, so CallGlobalCallback
    // cannot meet it unset. Two names defined with the same callback share one number.
    js::SetFunctionNativeReserved(function, 0, JS::Int32Value(CallbackNumber(callback)));
    JS::RootedValue value(cx, JS::ObjectValue(*function));
    if (!JS_DefineProperty(cx, global, name, value, 0)) {
        ScriptJs::ReportIfOutermost(cx);
        return 0;
    }
    return 1;
}

/*
 * Connects engine calls to native script objects. Getters, setters and methods defined on a JS
 * object carry their property id or their definition in reserved slot 0; when called they read it
 * back, find the native object behind "this" and pass the call on. Reads and writes by name reach
 * the getProperty and setProperty hooks, and integer ids can go to the index hooks first. Hooks
 * answer with an int, zero for failure, and run inside Guarded, so the engine sees a plain bool
 * and, after a C++ exception, a script error.
 */
#include "script/internal/ScriptClass.h"

#include <exception>

#include "script/ScriptObject.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptRealm.h"

namespace ScriptJs {

// Standard classes are resolved on first use, as the engine's default global
// does; scripts see the same names as with all classes made up front.
const JSClass kGlobalClass = {"Global", JSCLASS_GLOBAL_FLAGS_WITH_SLOTS(2),
                              &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

namespace {

// Native code must not let a C++ exception unwind through engine frames:
// it becomes a script error at the boundary.
template <typename Call>
bool Guarded(JSContext* cx, Call&& call)
{
    // A zero from the hook also ends in false, but with no exception pending: the engine then
    // stops the script and no catch block in it can intervene.
    try {
        return call();
    } catch (const std::exception& e) {
        // Passing the message through "%s" keeps a percent sign in it from being read as a format
        // directive.
        JS_ReportErrorUTF8(cx, "%s", e.what());
    } catch (...) {
        JS_ReportErrorASCII(cx, "native script object failed");
    }
    return false;
}

// Asks the object itself first. A script object or global without a native ends the search there;
// other objects are looked up in the table of their realm, if they have one.
CScriptObject* LookupNative(JSObject* obj)
{
    if (CScriptObject* native = ScriptRealm::NativeOf(obj))
        return native;
    if (IsScriptObject(obj) || JS::GetClass(obj) == &kGlobalClass)
        return nullptr;
    ScriptRealm* realm = ScriptRealm::OfObject(obj);
    return realm ? realm->Get(obj) : nullptr;
}

// Reverses what DefineAccessor stored: slot 0 holds the id as a value, because reserved slots hold
// values and not ids.
bool IdFromCallee(JSContext* cx, const JS::CallArgs& args, JS::MutableHandleId id)
{
    JS::RootedValue idValue(cx, js::GetFunctionNativeReserved(&args.callee(), 0));
    return JS_ValueToId(cx, idValue, id);
}

bool AccessorGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedId id(cx);
    JS::RootedObject obj(cx);
    if (!IdFromCallee(cx, args, &id) || !args.computeThis(cx, &obj))
        return false;
    // The return value shares its place with the callee, so slot 0 must be read before this line.
    // Without the line, a hook that leaves the result alone would hand the getter function itself
    // to the script.
    args.rval().setUndefined();
    return CallGetProperty(cx, obj, id, args.rval());
}

bool AccessorSet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedId id(cx);
    JS::RootedObject obj(cx);
    if (!IdFromCallee(cx, args, &id) || !args.computeThis(cx, &obj))
        return false;
    // args.get(0) gives undefined when the setter is called without an argument. The hook works on
    // this rooted copy, so what it writes there does not become the call's result.
    JS::RootedValue value(cx, args.get(0));
    args.rval().setUndefined();
    return CallSetProperty(cx, obj, id, &value);
}

// One native serves every ScriptFunctionDef: the definition's address comes from slot 0 and
// selects the function to call.
bool FunctionTrampoline(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const auto* def = static_cast<const ScriptFunctionDef*>(
        js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
    JS::RootedObject obj(cx);
    if (!args.computeThis(cx, &obj))
        return false;
    args.rval().setUndefined();
    ScriptArgs scriptArgs = ScriptSlotAccess::MakeArgs(cx, args);
    return Guarded(cx, [&] { return def->call(cx, obj, scriptArgs) != 0; });
}

}  // namespace

// An object without a native is no error: vp stays as it was, which a read through AccessorGet
// shows as undefined.
bool CallGetProperty(JSContext* cx, JS::HandleObject obj, JS::HandleId id, JS::MutableHandleValue vp)
{
    CScriptObject* native = LookupNative(obj);
    return !native || CallNativeGetProperty(cx, native, obj, id, vp);
}

bool CallNativeGetProperty(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                           JS::HandleId id, JS::MutableHandleValue vp)
{
    const ScriptId scriptId = ScriptSlotAccess::MakeId(cx, id);
    return Guarded(cx, [&] {
        return native->getProperty(cx, obj, scriptId, ScriptSlotAccess::MakeSlot(cx, vp)) != 0;
    });
}

// A write to an object without a native succeeds and has no effect.
bool CallSetProperty(JSContext* cx, JS::HandleObject obj, JS::HandleId id, JS::MutableHandleValue vp)
{
    CScriptObject* native = LookupNative(obj);
    return !native || CallNativeSetProperty(cx, native, obj, id, vp);
}

bool CallNativeSetProperty(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                           JS::HandleId id, JS::MutableHandleValue vp)
{
    const ScriptId scriptId = ScriptSlotAccess::MakeId(cx, id);
    return Guarded(cx, [&] {
        return native->setProperty(cx, obj, scriptId, ScriptSlotAccess::MakeSlot(cx, vp)) != 0;
    });
}

namespace {

// An integer id through the native object's index hook, then through its
// named hook when the index hook leaves it.
using IndexHook = int (CScriptObject::*)(JSContext*, JSObject*, int, ScriptSlot&);
using NamedHook = int (CScriptObject::*)(JSContext*, JSObject*, const ScriptId&, ScriptSlot);

// The index hook has three answers: negative passes the id on, zero fails, positive succeeds. For
// id 3, a getIndex result of -1 leads to getProperty with id 3, while 0 fails at once and
// getProperty is not asked. The id must be an integer, since toInt does not convert.
template <IndexHook indexHook, NamedHook namedHook>
bool CallNativeIndex(JSContext* cx, CScriptObject* native, JS::HandleObject obj, JS::HandleId id,
                     JS::MutableHandleValue vp)
{
    ScriptSlot slot = ScriptSlotAccess::MakeSlot(cx, vp);
    return Guarded(cx, [&] {
        const int served = (native->*indexHook)(cx, obj, id.toInt(), slot);
        if (served >= 0)
            return served != 0;
        return (native->*namedHook)(cx, obj, ScriptSlotAccess::MakeId(cx, id), slot) != 0;
    });
}

}  // namespace

bool CallNativeGetIndex(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                        JS::HandleId id, JS::MutableHandleValue vp)
{
    return CallNativeIndex<&CScriptObject::getIndex, &CScriptObject::getProperty>(cx, native, obj, id, vp);
}

bool CallNativeSetIndex(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                        JS::HandleId id, JS::MutableHandleValue vp)
{
    return CallNativeIndex<&CScriptObject::setIndex, &CScriptObject::setProperty>(cx, native, obj, id, vp);
}

// Accepts null, unlike LookupNative, which reads the object's class.
CScriptObject* FindNative(JSObject* obj)
{
    return obj ? LookupNative(obj) : nullptr;
}

bool DefineAccessor(JSContext* cx, JS::HandleObject obj, JS::HandleId id)
{
    JS::RootedValue idValue(cx);
    if (!JS_IdToValue(cx, id, &idValue))
        return false;
    JSFunction* getter = js::NewFunctionByIdWithReserved(cx, AccessorGet, 0, 0, id);
    if (!getter)
        return false;
    // Rooted before the setter is made, since that allocation may run a collection that would free
    // or move the getter.
    JS::RootedObject getterObj(cx, JS_GetFunctionObject(getter));
    js::SetFunctionNativeReserved(getterObj, 0, idValue);
    JSFunction* setter = js::NewFunctionByIdWithReserved(cx, AccessorSet, 1, 0, id);
    if (!setter)
        return false;
    JS::RootedObject setterObj(cx, JS_GetFunctionObject(setter));
    js::SetFunctionNativeReserved(setterObj, 0, idValue);
    return JS_DefinePropertyById(cx, obj, id, getterObj, setterObj, JSPROP_ENUMERATE);
}

// Stores the address of def, not a copy, so the definition must outlive the function object.
bool DefineFunction(JSContext* cx, JS::HandleObject obj, const ScriptFunctionDef* def)
{
    JS::RootedId id(cx);
    if (!NameToId(cx, def->name, &id))
        return false;
    JSFunction* fun = js::NewFunctionByIdWithReserved(cx, FunctionTrampoline, def->nargs, 0, id);
    if (!fun)
        return false;
    JS::RootedObject funObj(cx, JS_GetFunctionObject(fun));
    js::SetFunctionNativeReserved(funObj, 0,
                                  JS::PrivateValue(const_cast<ScriptFunctionDef*>(def)));
    // Flags of 0 leave the method out of for-in loops but let scripts overwrite or delete it.
    return JS_DefinePropertyById(cx, obj, id, funObj, 0);
}

}  // namespace ScriptJs

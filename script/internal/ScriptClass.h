#pragma once

// The JavaScript classes of the binding: "Global" for the global object of
// each engine, and "ScriptZelkor" for every script object made by
// CScriptObject::newJSObject.
//
// Engines of this SpiderMonkey have no per-class property hooks, so a
// "ScriptZelkor" object is a proxy over a plain target object: reads and
// writes of any name reach the native object (the hooks of the old class),
// while declared methods and properties live on the target and names the
// native object does not serve behave as ordinary properties there.

#include "script/internal/JsApi.h"

class CScriptObject;

namespace ScriptJs {

extern const JSClass kGlobalClass;
// Reserved slots of the global object.
constexpr size_t kGlobalRealmSlot = 0;   // the ScriptRealm
constexpr size_t kGlobalEntrySlot = 1;   // the entry of its native object

// Reserved slot of a "ScriptZelkor" object: its registry entry.
constexpr size_t kObjectEntrySlot = 0;

// A new unnamed "ScriptZelkor" object in the current realm.
JSObject* NewScriptObject(JSContext* cx);
bool IsScriptObject(JSObject* obj);

// The property hooks, shared by the proxy and by declared accessors.
bool CallGetProperty(JSContext* cx, JS::HandleObject obj, JS::HandleId id,
                     JS::MutableHandleValue vp);
bool CallSetProperty(JSContext* cx, JS::HandleObject obj, JS::HandleId id,
                     JS::MutableHandleValue vp);
// The same for the native object already found for obj.
bool CallNativeGetProperty(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                           JS::HandleId id, JS::MutableHandleValue vp);
bool CallNativeSetProperty(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                           JS::HandleId id, JS::MutableHandleValue vp);
// An integer id of a native object that serves indexes: getIndex or
// setIndex, then getProperty or setProperty when those leave it.
bool CallNativeGetIndex(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                        JS::HandleId id, JS::MutableHandleValue vp);
bool CallNativeSetIndex(JSContext* cx, CScriptObject* native, JS::HandleObject obj,
                        JS::HandleId id, JS::MutableHandleValue vp);

}  // namespace ScriptJs

class CScriptObject;
struct ScriptFunctionDef;

namespace ScriptJs {

// The native object registered for any script object, or null.
CScriptObject* FindNative(JSObject* obj);

// A property of a non-proxy object served by the registered native object
// through an accessor pair that knows the property's id.
bool DefineAccessor(JSContext* cx, JS::HandleObject obj, JS::HandleId id);

// One script method calling the def's stub.
bool DefineFunction(JSContext* cx, JS::HandleObject obj, const ScriptFunctionDef* def);

}  // namespace ScriptJs

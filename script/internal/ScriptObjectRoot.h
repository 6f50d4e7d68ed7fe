#pragma once

// The engine side of CScriptObjectRef: one rooted object and the realm that
// gave it out, which releases every root it still knows before it goes.

#include "script/ScriptObjectRef.h"
#include "script/internal/JsApi.h"

class ScriptRealm;

struct ScriptObjectRoot {
    JS::PersistentRooted<JSObject*> object;
    ScriptRealm* realm = nullptr;
};

struct ScriptObjectRefAccess {
    // The object of a live handle of that realm, else null.
    static JSObject* Get(const CScriptObjectRef& ref, const ScriptRealm* realm);
    // Points the handle at obj, rooted for the realm (null empties it).
    static void Set(CScriptObjectRef& ref, ScriptRealm* realm, JSObject* obj);
};

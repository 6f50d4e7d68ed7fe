#pragma once

// The registry that maps a script object to its native object and owns the
// native objects. Each engine keeps the registrations of its own global
// object and of the objects made in it; an object is registered for the
// engine it was made in. A native object registered here is deleted when
// its registration is replaced or removed, or when its engine is cleared.
//
// Registered script objects stay alive as long as their registration, so a
// script object created on demand (a row, a cell, a dictionary) can be
// handed out again and again.

#include "script/AmbrelithExport.h"
#include "script/ScriptSlot.h"

struct JSContext;
class JSObject;
class CScriptObject;

class AMBRELITH_API CScriptProxy {
public:
    // Registers the pair, first removing (and deleting the native object of)
    // any earlier registration of the object. The registry owns the native
    // object from now on; when the object belongs to no engine the native
    // object is deleted at once.
    static void pushObject(JSContext* cx, JSObject* obj, CScriptObject* native);

    // The native object registered for the script object, or null.
    static CScriptObject* getObject(JSContext* cx, JSObject* obj);

    // The registered native object when it is of class T, else null: the
    // first check of every native method on its `this`. T must be complete
    // where this is used.
    template <class T>
    static T* getObjectAs(JSContext* cx, JSObject* obj)
    {
        return dynamic_cast<T*>(getObject(cx, obj));
    }

    // Deletes the native object of the script object and forgets the pair.
    static void removeObject(JSContext* cx, JSObject* obj);

    // Deletes every native object of the engine whose script is running on
    // the context (inside a script or method: its own engine); nothing when
    // none is. Engines remove their own objects when they are cleared.
    static void removeAllObjects(JSContext* cx);

    // The property hooks: forward to the registered native object; 1 and no
    // change when there is none.
    static int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp);
    static int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp);
};

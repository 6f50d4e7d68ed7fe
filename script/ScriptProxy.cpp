/*
 * Turns a script object into its realm or its native object and passes the call on, holding no
 * state of its own. Registration and removal go by the object's realm and ignore the context,
 * while removeAllObjects, which is given no object, takes the realm current on the context.
 */
#include "script/ScriptProxy.h"

#include "script/ScriptObject.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptClass.h"
#include "script/internal/ScriptRealm.h"

void CScriptProxy::pushObject(JSContext*, JSObject* obj, CScriptObject* native)
{
    if (!native)
        return;
    ScriptRealm* realm = ScriptRealm::OfObject(obj);
    if (!realm) {
        // Ownership passed to us, and nothing will ever free it otherwise.
        delete native;
        return;
    }
    realm->Push(obj, native);
}

CScriptObject* CScriptProxy::getObject(JSContext*, JSObject* obj)
{
    return ScriptJs::FindNative(obj);
}

void CScriptProxy::removeObject(JSContext*, JSObject* obj)
{
    // An object that belongs to no realm has no registration to end, so nothing happens.
    if (ScriptRealm* realm = ScriptRealm::OfObject(obj))
        realm->Remove(obj);
}

void CScriptProxy::removeAllObjects(JSContext* cx)
{
    if (ScriptRealm* realm = ScriptRealm::Current(cx))
        realm->RemoveAll();
}

int CScriptProxy::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    CScriptObject* native = ScriptJs::FindNative(obj);
    return native ? native->getProperty(cx, obj, id, vp) : 1;
}

int CScriptProxy::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    CScriptObject* native = ScriptJs::FindNative(obj);
    return native ? native->setProperty(cx, obj, id, vp) : 1;
}

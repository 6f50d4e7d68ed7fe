/*
 * Serves script property access from a table of named handlers, and builds the script objects that
 * native objects stand behind. Handlers enter through addProperty, which keeps the ordered table,
 * the hash index over it and the small lookup cache in step; getProperty and setProperty both go
 * through FindHandler, which consults the cache and then the index. newJSObject makes the script
 * object and then runs the two declare steps, so a handler must be entered before that call for
 * its name to be declared there.
 */
#include "script/ScriptObject.h"

#include <algorithm>
#include <set>

#include "script/ScriptUtil.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptClass.h"
#include "script/internal/ScriptRealm.h"

// CScriptProp

CScriptProp::~CScriptProp() = default;

int CScriptProp::setProperty(JSContext* cx, JSObject*, const ScriptId& id, ScriptSlot)
{
    CScriptUtil::ReportError(cx, "'%s'是只读属性。", id.GetName().c_str());
    return 0;
}

// CScriptObject

CScriptObject::~CScriptObject()
{
    // One handler may be entered under several names, so the pointers are gathered in a set first;
    // deleting while walking the table would free such a handler twice.
    std::set<CScriptProp*> handlers;
    for (const auto& [name, handler] : m_props)
        handlers.insert(handler);
    for (CScriptProp* handler : handlers)
        delete handler;
}

void CScriptObject::addProperty(const char* name, CScriptProp* handler)
{
    if (!name || !handler)
        return;
    auto found = m_props.find(std::string_view(name));
    if (found == m_props.end()) {
        auto added = m_props.emplace(name, handler).first;
        // The index key views the string inside the map node, which stays where it is while other
        // names are added, so earlier keys stay valid.
        m_index.emplace(added->first, handler);
        // Cached hits stay right when a name is added, but a cached miss may be for this very
        // name, so the cache is emptied if it may hold one.
        if (m_bMissesCached) {
            m_handlerCache.fill(HandlerCacheEntry{});
            m_bMissesCached = false;
        }
        return;
    }
    CScriptProp* previous = found->second;
    found->second = handler;
    m_index[found->first] = handler;
    m_handlerCache.fill(HandlerCacheEntry{});
    m_bMissesCached = false;
    if (previous == handler)
        return;
    // The table already holds the new handler, so a match here means another name still uses the
    // old one. With H under "a" and "b", replacing "a" keeps H, and replacing "b" afterwards
    // deletes it.
    for (const auto& [other, serving] : m_props) {
        if (serving == previous)
            return;
    }
    delete previous;
}

CScriptProp* CScriptObject::FindHandler(const ScriptId& id) const
{
    const std::uintptr_t key = id.GetAtomKey();
    // Each key has one slot, so keys that fall on the same slot displace each other; that only
    // costs another search of the index.
    HandlerCacheEntry& cached = m_handlerCache[ScriptId::AtomKeySlot(key, m_handlerCache.size())];
    if (key && cached.key == key) {
        if (cached.handler && id.NameEquals(cached.name))
            return cached.handler;
        if (!cached.handler && !cached.missing.empty() && id.NameEquals(cached.missing))
            return nullptr;
    }
    const auto ascii = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const std::string& wanted = id.GetName();
    auto found = m_index.find(wanted);
    if (found == m_index.end()) {
        // An empty name is not remembered, because an empty missing text means that the entry
        // records no miss.
        if (key && !wanted.empty() && ascii(wanted)) {
            cached = {key, {}, nullptr, wanted};
            m_bMissesCached = true;
        }
        return nullptr;
    }
    const std::string_view name = found->first;
    if (key && ascii(name))
        cached = {key, name, found->second, {}};
    return found->second;
}

int CScriptObject::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    CScriptProp* handler = FindHandler(id);
    return handler ? handler->getProperty(cx, obj, id, vp) : 1;
}

int CScriptObject::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    CScriptProp* handler = FindHandler(id);
    return handler ? handler->setProperty(cx, obj, id, vp) : 1;
}

int CScriptObject::getIndex(JSContext*, JSObject*, int, ScriptSlot&)
{
    return -1;
}

int CScriptObject::setIndex(JSContext*, JSObject*, int, ScriptSlot&)
{
    return -1;
}

JSObject* CScriptObject::newJSObject(JSContext* cx, JSObject* parent, const char* name)
{
    const bool named = name && *name;
    if (!cx || (named && !parent))
        return nullptr;
    // Rooted before the first allocation: the parent must survive (and be
    // followed if it moves) while the new object is made.
    JS::RootedObject parentObj(cx, parent);
    // Without a parent the object is made in the realm of the current global; with no global
    // either, there is no realm to enter and the call fails.
    JS::RootedObject realmObject(cx, parent ? parent : JS::CurrentGlobalOrNull(cx));
    if (!realmObject)
        return nullptr;
    JSAutoRealm inRealm(cx, realmObject);
    JS::RootedObject obj(cx, ScriptJs::NewScriptObject(cx));
    bool ok = obj != nullptr;
    if (ok && named) {
        JS::RootedId id(cx);
        ok = ScriptJs::NameToId(cx, name, &id) &&
             JS_DefinePropertyById(cx, parentObj, id, obj, JSPROP_ENUMERATE);
    }
    ok = ok && declareMethods(cx, obj) && declareProperties(cx, obj);
    if (!ok) {
        ScriptJs::ReportIfOutermost(cx);
        return nullptr;
    }
    return obj;
}

bool CScriptObject::declareProperties(JSContext* cx, JSObject* obj)
{
    for (const auto& [name, handler] : m_props) {
        if (!DefineNativeProperty(cx, obj, name.c_str()))
            return false;
    }
    return true;
}

bool CScriptObject::declareMethods(JSContext*, JSObject*)
{
    return true;
}

JSObject* CScriptObject::GetJSObject() const
{
    return m_pScriptEntry ? m_pScriptEntry->object.get() : nullptr;
}

bool CScriptObject::DefineFunctions(JSContext* cx, JSObject* obj, const ScriptFunctionDef* defs)
{
    if (!cx || !obj || !defs)
        return false;
    // Functions are created in the current realm, so the object's own realm is entered first,
    // whatever realm the caller runs in.
    JSAutoRealm inRealm(cx, obj);
    JS::RootedObject target(cx, obj);
    for (const ScriptFunctionDef* def = defs; def->name; ++def) {
        if (!ScriptJs::DefineFunction(cx, target, def)) {
            ScriptJs::ReportIfOutermost(cx);
            return false;
        }
    }
    return true;
}

bool CScriptObject::DefineNativeProperty(JSContext* cx, JSObject* obj, const char* name)
{
    if (!cx || !obj || !name)
        return false;
    JSAutoRealm inRealm(cx, obj);
    JS::RootedObject target(cx, obj);
    JS::RootedId id(cx);
    bool ok = ScriptJs::NameToId(cx, name, &id);
    // A script object reaches its native object on every access already: a
    // plain property makes the name visible (enumeration, "with").
    if (ok && ScriptJs::IsScriptObject(target))
        ok = JS_DefinePropertyById(cx, target, id, JS::UndefinedHandleValue, JSPROP_ENUMERATE);
    else if (ok)
        ok = ScriptJs::DefineAccessor(cx, target, id);
    if (!ok)
        ScriptJs::ReportIfOutermost(cx);
    return ok;
}

bool CScriptObject::DefineTextProperty(JSContext* cx, JSObject* obj, const char* name,
                                       const std::string& value, bool readOnly)
{
    if (!cx || !obj || !name)
        return false;
    JSAutoRealm inRealm(cx, obj);
    JS::RootedObject target(cx, obj);
    JS::RootedId id(cx);
    // Rooted, because making the id below may allocate and run the collector while nothing else
    // holds the string.
    JS::RootedString text(cx, ScriptJs::NewString(cx, value));
    const unsigned attrs = JSPROP_ENUMERATE | (readOnly ? JSPROP_READONLY : 0);
    const bool ok = text && ScriptJs::NameToId(cx, name, &id) &&
                    JS_DefinePropertyById(cx, target, id, text, attrs);
    if (!ok)
        ScriptJs::ReportIfOutermost(cx);
    return ok;
}

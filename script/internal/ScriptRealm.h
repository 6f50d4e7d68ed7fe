#pragma once

// The engine side of one CScriptEngine: its global object and the registry
// of its native script objects.
//
// The global object keeps a pointer to its ScriptRealm in a reserved slot,
// and each registered script object of our own class keeps its entry in a
// reserved slot, so lookups cost no search; objects of other classes are
// few and searched in a short list. Registered script objects are traced
// from here, which keeps them alive, and traced pointers follow the
// objects when the collector moves them. When a registration ends, the
// object's slot is emptied, so a script object that outlives its native
// object answers nothing instead of reaching freed memory.
//
// The epoch changes with every registration that ends, and no two realms
// ever share one: a cache that found a native object registered at some
// epoch knows it still is while the epoch stays (ScriptTable::LiveObject).

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "script/internal/JsApi.h"

class CScriptEngine;
class CScriptObject;
class ScriptRealm;
struct ScriptObjectRoot;

struct ScriptObjectEntry {
    JS::Heap<JSObject*> object;
    CScriptObject* native = nullptr;
    ScriptRealm* realm = nullptr;  // the registry holding the entry
    size_t index = 0;         // place in ScriptRealm::m_entries
    bool foreign = false;     // not one of our classes: found by search
    // Integer indexes whose value the proxy's target already holds (a copy
    // that only makes a written index enumerable): later writes of them
    // need not look at the target. Emptied by every delete on the proxy,
    // the only way the target loses a property.
    std::vector<bool> keptIndexes;
};

class ScriptRealm {
public:
    explicit ScriptRealm(JSContext* cx);
    ~ScriptRealm();  // deletes every native object still registered
    ScriptRealm(const ScriptRealm&) = delete;
    ScriptRealm& operator=(const ScriptRealm&) = delete;

    // Creates the global object; false when the engine failed (an exception
    // may be pending).
    bool CreateGlobal();
    JSObject* Global() const { return m_global; }
    JSContext* Context() const { return m_cx; }

    // The realm an object was made in, or null when it is none of ours.
    static ScriptRealm* OfObject(JSObject* obj);
    // The realm of the script running on the context, or null.
    static ScriptRealm* Current(JSContext* cx);

    void Push(JSObject* obj, CScriptObject* native);
    CScriptObject* Get(JSObject* obj) const;
    void Remove(JSObject* obj);
    void RemoveAll();
    bool Owns(const CScriptObject* native) const { return m_natives.count(native) != 0; }
    std::uint64_t Epoch() const { return m_nEpoch; }

    // Lookup without the realm: a proxy of our class, or the global object.
    static CScriptObject* NativeOf(JSObject* obj);

    // The engine this realm belongs to (kept current when engines move).
    CScriptEngine* Engine() const { return m_pEngine; }
    void SetEngine(CScriptEngine* engine) { m_pEngine = engine; }

    // Handles given out to code outside the binding (CScriptObjectRef):
    // released, and their objects let go, before the registry empties.
    void AddRoot(ScriptObjectRoot* root) { m_roots.insert(root); }
    void RemoveRoot(ScriptObjectRoot* root) { m_roots.erase(root); }

private:
    static void Trace(JSTracer* trc, void* data);
    static std::uint64_t NextEpoch();
    ScriptObjectEntry* Find(JSObject* obj) const;
    void Unregister(ScriptObjectEntry* entry);

    JSContext* m_cx;
    JS::Heap<JSObject*> m_global;
    std::vector<std::unique_ptr<ScriptObjectEntry>> m_entries;
    std::vector<ScriptObjectEntry*> m_foreign;
    // Entries per native object: one native object may serve several
    // script objects and is deleted with its last registration.
    std::unordered_map<const CScriptObject*, int> m_natives;
    std::uint64_t m_nEpoch = NextEpoch();
    CScriptEngine* m_pEngine = nullptr;
    std::set<ScriptObjectRoot*> m_roots;
};

/*
 * Ties script objects to the native CScriptObject behind them, one registry for each global. Push
 * makes an entry and leaves a pointer to it in a reserved slot of the object, or in m_foreign for
 * an object of another class; Find follows that pointer back, and Unregister undoes both.
 * m_entries owns the entries, while the slots, m_foreign and m_pScriptEntry only borrow them, so
 * they must be reset before an entry dies. CreateGlobal has to run before OfObject or Current can
 * reach the realm through its global.
 */
#include "script/internal/ScriptRealm.h"

#include <algorithm>
#include <atomic>

#include "script/ScriptObject.h"
#include "script/internal/ScriptClass.h"
#include "script/internal/ScriptObjectRoot.h"

namespace {

// An undefined slot means "not registered". The test comes first because toPrivate may only be
// used on a private value.
ScriptObjectEntry* EntryInSlot(const JS::Value& slot)
{
    return slot.isUndefined() ? nullptr : static_cast<ScriptObjectEntry*>(slot.toPrivate());
}

bool IsGlobal(JSObject* obj)
{
    return JS::GetClass(obj) == &ScriptJs::kGlobalClass;
}

}  // namespace

ScriptRealm::ScriptRealm(JSContext* cx) : m_cx(cx)
{
    // The engine keeps this address, so the realm must stay where it is until the destructor
    // removes the tracer with the same arguments.
    JS_AddExtraGCRootsTracer(cx, Trace, this);
}

ScriptRealm::~ScriptRealm()
{
    // The natives go first, while the tracer and the global's link to this realm still work,
    // because their destructors may call back. Then the slot is cleared, so a global that outlives
    // the realm does not lead to freed memory.
    RemoveAll();
    if (m_global)
        JS::SetReservedSlot(m_global, ScriptJs::kGlobalRealmSlot, JS::UndefinedValue());
    JS_RemoveExtraGCRootsTracer(m_cx, Trace, this);
}

bool ScriptRealm::CreateGlobal()
{
    JS::RealmOptions options;
    JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &ScriptJs::kGlobalClass, nullptr,
                                                     JS::FireOnNewGlobalHook, options));
    if (!global)
        return false;
    JS::SetReservedSlot(global, ScriptJs::kGlobalRealmSlot, JS::PrivateValue(this));
    m_global = global;
    return true;
}

ScriptRealm* ScriptRealm::OfObject(JSObject* obj)
{
    if (!obj)
        return nullptr;
    // A registered object of our class names its registry, which is the
    // realm of its global: objects are registered where they were made.
    if (ScriptJs::IsScriptObject(obj)) {
        if (ScriptObjectEntry* entry = EntryInSlot(js::GetProxyReservedSlot(obj, ScriptJs::kObjectEntrySlot)))
            return entry->realm;
    }
    // GetNonCCWObjectGlobal must not be given a cross-compartment wrapper, so one yields no realm.
    if (js::IsCrossCompartmentWrapper(obj))
        return nullptr;
    JSObject* global = JS::GetNonCCWObjectGlobal(obj);
    if (!global || !IsGlobal(global))
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(global, ScriptJs::kGlobalRealmSlot);
    return slot.isUndefined() ? nullptr : static_cast<ScriptRealm*>(slot.toPrivate());
}

ScriptRealm* ScriptRealm::Current(JSContext* cx)
{
    JSObject* global = cx ? JS::CurrentGlobalOrNull(cx) : nullptr;
    if (!global || !IsGlobal(global))
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(global, ScriptJs::kGlobalRealmSlot);
    return slot.isUndefined() ? nullptr : static_cast<ScriptRealm*>(slot.toPrivate());
}

// Reads the reserved slots only: an object kept in m_foreign gives null here, though Get finds it.
CScriptObject* ScriptRealm::NativeOf(JSObject* obj)
{
    ScriptObjectEntry* entry = nullptr;
    if (ScriptJs::IsScriptObject(obj))
        entry = EntryInSlot(js::GetProxyReservedSlot(obj, ScriptJs::kObjectEntrySlot));
    else if (IsGlobal(obj))
        entry = EntryInSlot(JS::GetReservedSlot(obj, ScriptJs::kGlobalEntrySlot));
    return entry ? entry->native : nullptr;
}

ScriptObjectEntry* ScriptRealm::Find(JSObject* obj) const
{
    if (ScriptJs::IsScriptObject(obj))
        return EntryInSlot(js::GetProxyReservedSlot(obj, ScriptJs::kObjectEntrySlot));
    if (IsGlobal(obj))
        return EntryInSlot(JS::GetReservedSlot(obj, ScriptJs::kGlobalEntrySlot));
    // Other classes have no slot to use, so this is a linear search. Only addresses are compared,
    // which needs no read barrier.
    for (ScriptObjectEntry* entry : m_foreign) {
        if (entry->object.unbarrieredGet() == obj)
            return entry;
    }
    return nullptr;
}

// Takes over the native: it is deleted when its last entry goes. Repeating a pair changes nothing;
// a different native for the same object first unregisters the old one, which may delete it.
void ScriptRealm::Push(JSObject* obj, CScriptObject* native)
{
    if (ScriptObjectEntry* old = Find(obj)) {
        if (old->native == native)
            return;
        Unregister(old);
    }
    auto entry = std::make_unique<ScriptObjectEntry>();
    entry->object = obj;
    entry->native = native;
    entry->realm = this;
    // The position the entry takes in the push_back below; Unregister relies on it to find the
    // entry without a search.
    entry->index = m_entries.size();
    if (ScriptJs::IsScriptObject(obj)) {
        js::SetProxyReservedSlot(obj, ScriptJs::kObjectEntrySlot, JS::PrivateValue(entry.get()));
    } else if (IsGlobal(obj)) {
        JS::SetReservedSlot(obj, ScriptJs::kGlobalEntrySlot, JS::PrivateValue(entry.get()));
    } else {
        entry->foreign = true;
        m_foreign.push_back(entry.get());
    }
    // One native can stand behind several objects, so entries are counted per native.
    // m_pScriptEntry names the latest.
    ++m_natives[native];
    native->m_pScriptEntry = entry.get();
    m_entries.push_back(std::move(entry));
}

CScriptObject* ScriptRealm::Get(JSObject* obj) const
{
    ScriptObjectEntry* entry = Find(obj);
    return entry ? entry->native : nullptr;
}

void ScriptRealm::Remove(JSObject* obj)
{
    if (ScriptObjectEntry* entry = Find(obj))
        Unregister(entry);
}

void ScriptRealm::RemoveAll()
{
    // Roots can outlive the realm, so each is emptied and detached before any native is destroyed.
    for (ScriptObjectRoot* root : m_roots) {
        root->object.reset();
        root->realm = nullptr;
    }
    m_roots.clear();
    // Last registered first: objects made on demand go before their makers.
    while (!m_entries.empty())
        Unregister(m_entries.back().get());
}

std::uint64_t ScriptRealm::NextEpoch()
{
    // Engines live on several threads; the epochs of all realms are one
    // sequence.
    static std::atomic<std::uint64_t> s_last{0};
    return ++s_last;
}

void ScriptRealm::Unregister(ScriptObjectEntry* entry)
{
    // Each removal moves the realm to a new epoch, so a result remembered under an older one can
    // be recognised as stale.
    m_nEpoch = NextEpoch();
    JSObject* obj = entry->object.unbarrieredGet();
    if (ScriptJs::IsScriptObject(obj))
        js::SetProxyReservedSlot(obj, ScriptJs::kObjectEntrySlot, JS::UndefinedValue());
    else if (IsGlobal(obj))
        JS::SetReservedSlot(obj, ScriptJs::kGlobalEntrySlot, JS::UndefinedValue());
    else
        m_foreign.erase(std::find(m_foreign.begin(), m_foreign.end(), entry));

    CScriptObject* native = entry->native;
    const size_t index = entry->index;
    // The entry stays alive in owned, and the last entry fills the gap: removing index 1 of 4
    // moves entry 3 to index 1. If the entry is itself the last, its place is already null and
    // must not be touched.
    std::unique_ptr<ScriptObjectEntry> owned = std::move(m_entries[index]);
    if (index + 1 != m_entries.size()) {
        m_entries[index] = std::move(m_entries.back());
        m_entries[index]->index = index;
    }
    m_entries.pop_back();

    auto counted = m_natives.find(native);
    // While other objects share the native it survives, and m_pScriptEntry is pointed at one of
    // their entries if it named this one.
    if (--counted->second > 0) {
        if (native->m_pScriptEntry == entry) {
            for (const auto& other : m_entries) {
                if (other->native == native) {
                    native->m_pScriptEntry = other.get();
                    break;
                }
            }
        }
        return;
    }
    m_natives.erase(counted);
    native->m_pScriptEntry = nullptr;
    owned.reset();
    // Last, with the registry consistent again: the destructor may call back.
    delete native;
}

// Registered objects are held strongly: they live until unregistered, and the collector can update
// these pointers when it moves them.
void ScriptRealm::Trace(JSTracer* trc, void* data)
{
    auto* self = static_cast<ScriptRealm*>(data);
    JS::TraceEdge(trc, &self->m_global, "engine global");
    for (const auto& entry : self->m_entries)
        JS::TraceEdge(trc, &entry->object, "registered script object");
}

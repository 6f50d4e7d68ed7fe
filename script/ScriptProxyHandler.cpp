#include "script/internal/ScriptClass.h"

#include "script/ScriptObject.h"
#include "script/internal/ScriptRealm.h"

// The proxy handler of "ScriptZelkor" objects. The engine library is built
// without run-time type information, so this file, which derives from its
// handler classes, is too (see CMakeLists.txt).

namespace ScriptJs {

namespace {

const JSClass kScriptObjectClass = PROXY_CLASS_DEF("ScriptZelkor", JSCLASS_HAS_RESERVED_SLOTS(1));

// The registry entry of one of our proxies (the handler's own objects),
// straight from its slot; null once the registration ended.
ScriptObjectEntry* EntryOfProxy(JSObject* proxy)
{
    const JS::Value& slot = js::GetProxyReservedSlot(proxy, kObjectEntrySlot);
    return slot.isUndefined() ? nullptr : static_cast<ScriptObjectEntry*>(slot.toPrivate());
}

CScriptObject* NativeOfProxy(JSObject* proxy)
{
    ScriptObjectEntry* entry = EntryOfProxy(proxy);
    return entry ? entry->native : nullptr;
}

class ScriptObjectHandler : public js::ForwardingProxyHandler {
public:
    static const char family;

    constexpr ScriptObjectHandler() : js::ForwardingProxyHandler(&family) {}

    // The old class hook: the engine's own value first (a method, a stored
    // property or undefined), then the native object may serve the name.
    bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
             JS::MutableHandleValue vp) const override
    {
        // An index of a row or of the rows is the native object's alone.
        if (id.isInt()) {
            CScriptObject* native = NativeOfProxy(proxy);
            if (native && native->ServesIndexes()) {
                vp.setUndefined();
                return CallNativeGetIndex(cx, native, proxy, id, vp);
            }
        }
        if (!js::ForwardingProxyHandler::get(cx, proxy, receiver, id, vp))
            return false;
        if (id.isSymbol())
            return true;
        // Found again: the engine's own get may have run script.
        CScriptObject* native = NativeOfProxy(proxy);
        return !native || CallNativeGetProperty(cx, native, proxy, id, vp);
    }

    // The native object sees the write first and may change the value; the
    // value is then kept as an ordinary property of the target, so names the
    // native object does not serve read back what was written.
    bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v,
             JS::HandleValue receiver, JS::ObjectOpResult& result) const override
    {
        if (id.isSymbol() || !receiver.isObject() || &receiver.toObject() != proxy)
            return js::ForwardingProxyHandler::set(cx, proxy, id, v, receiver, result);
        JS::RootedValue value(cx, v);
        CScriptObject* native = NativeOfProxy(proxy);
        const bool indexed = id.isInt() && native && native->ServesIndexes();
        if (native && !(indexed ? CallNativeSetIndex(cx, native, proxy, id, &value)
                                : CallNativeSetProperty(cx, native, proxy, id, &value)))
            return false;
        // Reads of an index of a row or of the rows never look at the
        // target: the copy kept there only makes the index enumerable, and
        // once it is there, later writes need not reach it again. The entry
        // is looked up again: the native object may have ended registrations.
        ScriptObjectEntry* entry = indexed ? EntryOfProxy(proxy) : nullptr;
        const size_t index = indexed ? static_cast<size_t>(id.toInt()) : 0;
        if (entry && index < entry->keptIndexes.size() && entry->keptIndexes[index])
            return result.succeed();
        JS::RootedObject target(cx, js::GetProxyTargetObject(proxy));
        if (indexed) {
            bool kept = false;
            if (!JS_AlreadyHasOwnPropertyById(cx, target, id, &kept))
                return false;
            if (kept) {
                Keep(proxy, index);
                return result.succeed();
            }
        }
        JS::RootedValue targetValue(cx, JS::ObjectValue(*target));
        if (!JS_ForwardSetPropertyTo(cx, target, id, value, targetValue, result))
            return false;
        // A setter further up the target's chain keeps nothing there.
        if (indexed && result.ok()) {
            bool kept = false;
            if (!JS_AlreadyHasOwnPropertyById(cx, target, id, &kept))
                return false;
            if (kept)
                Keep(proxy, index);
        }
        return true;
    }

    bool delete_(JSContext* cx, JS::HandleObject proxy, JS::HandleId id,
                 JS::ObjectOpResult& result) const override
    {
        if (ScriptObjectEntry* entry = EntryOfProxy(proxy))
            entry->keptIndexes.clear();
        return js::ForwardingProxyHandler::delete_(cx, proxy, id, result);
    }

    static void Keep(JSObject* proxy, size_t index)
    {
        // Marks of a bounded size: a row has some hundred columns at most.
        constexpr size_t kKeptLimit = size_t{1} << 16;
        ScriptObjectEntry* entry = EntryOfProxy(proxy);
        if (!entry || index >= kKeptLimit)
            return;
        if (index >= entry->keptIndexes.size())
            entry->keptIndexes.resize(index + 1);
        entry->keptIndexes[index] = true;
    }

    const char* className(JSContext*, JS::HandleObject) const override { return "ScriptZelkor"; }
};

const char ScriptObjectHandler::family = 0;
const ScriptObjectHandler kHandler;

}  // namespace

JSObject* NewScriptObject(JSContext* cx)
{
    JS::RootedObject target(cx, JS_NewPlainObject(cx));
    if (!target)
        return nullptr;
    JS::RootedValue priv(cx, JS::ObjectValue(*target));
    js::ProxyOptions options;
    options.setClass(&kScriptObjectClass);
    options.setLazyProto(true);
    return js::NewProxyObject(cx, &kHandler, priv, nullptr, options);
}

bool IsScriptObject(JSObject* obj)
{
    return obj && js::IsProxy(obj) && js::GetProxyHandler(obj) == &kHandler;
}

}  // namespace ScriptJs

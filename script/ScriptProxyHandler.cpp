#include "script/internal/ScriptClass.h"

#include "script/ScriptObject.h"

// The proxy handler of "ScriptZelkor" objects. The engine library is built
// without run-time type information, so this file, which derives from its
// handler classes, is too (see CMakeLists.txt).

namespace ScriptJs {

namespace {

const JSClass kScriptObjectClass = PROXY_CLASS_DEF("ScriptZelkor", JSCLASS_HAS_RESERVED_SLOTS(1));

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
            CScriptObject* native = FindNative(proxy);
            if (native && native->ServesIndexes()) {
                vp.setUndefined();
                return CallNativeGetProperty(cx, native, proxy, id, vp);
            }
        }
        if (!js::ForwardingProxyHandler::get(cx, proxy, receiver, id, vp))
            return false;
        if (id.isSymbol())
            return true;
        return CallGetProperty(cx, proxy, id, vp);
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
        CScriptObject* native = FindNative(proxy);
        if (native && !CallNativeSetProperty(cx, native, proxy, id, &value))
            return false;
        JS::RootedObject target(cx, js::GetProxyTargetObject(proxy));
        // Reads of an index of a row or of the rows never look at the
        // target: the copy kept there only makes the index enumerable, and
        // once it is there, later writes need not reach it again.
        if (id.isInt() && native && native->ServesIndexes()) {
            bool kept = false;
            if (!JS_AlreadyHasOwnPropertyById(cx, target, id, &kept))
                return false;
            if (kept)
                return result.succeed();
        }
        JS::RootedValue targetValue(cx, JS::ObjectValue(*target));
        return JS_ForwardSetPropertyTo(cx, target, id, value, targetValue, result);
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

/*
 * Runs script text in a realm of its own and carries values between scripts and C++ callers. Init
 * claims a runtime token and builds the global object; the other operations enter that realm, do
 * their work and send a pending exception to the error reporter before returning failure. Calls
 * and reads by path share one resolver, which tells a missing object from a failed read. Compiled
 * scripts are owned through m_scripts, and ClearContext takes everything down in a fixed order,
 * for the destructor, a move assignment and a further Init alike.
 */
#include "script/ScriptEngine.h"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "script/JSScriptRuntime.h"
#include "script/ScriptCallArg.h"
#include "script/Script2LowwerFlexLexer.h"
#include "script/ScriptValue.h"
#include "script/internal/JsUtil.h"
#include "script/internal/RuntimeToken.h"
#include "script/internal/ScriptRealm.h"

// A compiled script, rooted for as long as its engine keeps it.
class CompiledScript {
public:
    // Keeps the realm as a plain pointer: the record does not own it.
    CompiledScript(JSContext* cx, JSScript* script, const ScriptRealm* realm)
        : m_script(cx, script), m_pRealm(realm) {}

    JSScript* Script() const { return m_script; }
    const ScriptRealm* Realm() const { return m_pRealm; }

private:
    // A persistent root lets the collector keep the script alive and update the pointer while the
    // record sits on the C++ heap.
    JS::PersistentRooted<JSScript*> m_script;
    const ScriptRealm* m_pRealm;
};

ScriptErrorReporter CScriptEngine::_pErrorReporter = nullptr;

// Gives code outside the class a way to the protected JS_ErrorHandler, through the friendship
// declared there.
void ScriptErrorDispatch::Dispatch(JSContext* cx, const ScriptErrorReport& report)
{
    CScriptEngine::JS_ErrorHandler(cx, report.message.c_str(), &report);
}

namespace {

// The engine stores numbers either as 32-bit integers or as doubles, so 3 usually arrives through
// SetInt and 3.5 through SetDouble. An object is handed over as its text, not as a reference.
void FillValue(JSContext* cx, JS::HandleValue value, CScriptValue& out)
{
    if (value.isUndefined())
        out.SetUndefined();
    else if (value.isNull())
        out.SetNull();
    else if (value.isBoolean())
        out.SetBool(value.toBoolean());
    else if (value.isInt32())
        out.SetInt(value.toInt32());
    else if (value.isDouble())
        out.SetDouble(value.toDouble());
    else if (value.isString())
        out.SetString(ScriptJs::GetJSString(cx, value));
    else if (value.isObject())
        out.SetObject(ScriptJs::GetJSString(cx, value));
    else
        out.SetString(ScriptJs::GetJSString(cx, value));  // symbols, big integers
}

}  // namespace

CScriptEngine::CScriptEngine() = default;

CScriptEngine::~CScriptEngine()
{
    CScriptEngine::ClearContext();
}

CScriptEngine::CScriptEngine(CScriptEngine&& other) noexcept
{
    MoveFrom(other);
}

CScriptEngine& CScriptEngine::operator=(CScriptEngine&& other) noexcept
{
    if (this != &other) {
        // The qualified call clears what this base class holds and bypasses an override in a
        // subclass.
        CScriptEngine::ClearContext();
        MoveFrom(other);
    }
    return *this;
}

// Expects this engine to hold nothing yet, since it overwrites the pointers without releasing
// them. Afterwards the other engine is uninitialised and its destructor frees nothing.
void CScriptEngine::MoveFrom(CScriptEngine& other) noexcept
{
    m_bInit = other.m_bInit;
    m_pRuntime = other.m_pRuntime;
    m_pContext = other.m_pContext;
    m_scripts = std::move(other.m_scripts);
    // The entries can be copied as they are: the script records stay at their addresses, and the
    // slot of a script depends only on its address.
    m_recentScripts = other.m_recentScripts;
    other.m_recentScripts.fill(nullptr);
    m_pRealm = std::move(other.m_pRealm);
    other.m_bInit = false;
    other.m_pRuntime = nullptr;
    other.m_pContext = nullptr;
    // A moved-from set may legally still hold elements; ClearContext of the other engine would
    // then delete scripts that now belong here.
    other.m_scripts.clear();
    // The realm and the runtime registry both point back to their engine, so both must learn the
    // new address.
    if (m_pRealm)
        m_pRealm->SetEngine(this);
    if (m_pRuntime)
        JSScriptRuntime::GetInstance()->Rebind(m_pRuntime, this);
}

int CScriptEngine::Init(ScriptRuntime* runtime)
{
    // Clears first, so a refused token also costs the engine its earlier state.
    ClearContext();
    if (!JSScriptRuntime::GetInstance()->Claim(runtime, this))
        return 0;
    // Stored before the global object is made: if that fails, the next ClearContext finds the
    // token here and gives it back.
    m_pRuntime = runtime;
    m_pContext = runtime->Context();
    m_pRealm = std::make_unique<ScriptRealm>(m_pContext);
    m_pRealm->SetEngine(this);
    if (!m_pRealm->CreateGlobal()) {
        ScriptJs::ReportPendingException(m_pContext);
        return 0;
    }
    m_bInit = true;
    return 1;
}

JSObject* CScriptEngine::GetGlobalJsObject() const
{
    return m_pRealm ? m_pRealm->Global() : nullptr;
}

CompiledScript* CScriptEngine::Compile(const char* script, const char* fileName, int firstLine)
{
    if (!m_bInit || !script)
        return nullptr;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    JS::CompileOptions options(cx);
    options.setFileAndLine(fileName ? fileName : "", firstLine > 0 ? firstLine : 0);
    // The source only borrows this buffer, so text must stay alive until compilation is over.
    const std::u16string text = ScriptJs::Utf8ToUtf16(script);
    JS::SourceText<char16_t> source;
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) {
        ScriptJs::ReportPendingException(cx);
        return nullptr;
    }
    JS::RootedScript compiled(cx, JS::Compile(cx, options, source));
    if (!compiled) {
        ScriptJs::ReportPendingException(cx);
        return nullptr;
    }
    // The new record belongs to m_scripts; DestroyScript or ClearContext deletes it, and the
    // caller gets a plain pointer.
    auto* record = new CompiledScript(cx, compiled, m_pRealm.get());
    m_scripts.insert(record);
    return record;
}

// Compiles and runs in one step and keeps no record, so there is nothing to destroy afterwards.
int CScriptEngine::Eval(const char* fileName, const char* script, std::string& result)
{
    if (!m_bInit || !script)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    JS::CompileOptions options(cx);
    options.setFileAndLine(fileName ? fileName : "", 0);
    const std::u16string text = ScriptJs::Utf8ToUtf16(script);
    JS::SourceText<char16_t> source;
    JS::RootedValue value(cx);
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, options, source, &value)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    result = ScriptJs::GetJSString(cx, value);
    return 1;
}

int CScriptEngine::Execute(CompiledScript* script, CScriptValue* result)
{
    if (!script || !m_pRealm)
        return 0;
    // A table of 64 entries in front of the set, where the top six bits of the hashed address pick
    // the entry. On a miss the set decides, and the script takes the entry over from whichever one
    // held it. Both tests compare addresses only, so a pointer this engine does not know is
    // refused without being read.
    CompiledScript*& recent = m_recentScripts[RecentSlot(script)];
    if (recent != script) {
        if (!m_scripts.count(script))
            return 0;
        recent = script;
    }
    JSContext* cx = m_pContext;
    // Inside a batch the engine's realm is current already: entering it
    // again would only cost two calls into the engine per script.
    JSObject* global = m_pRealm->Global();
    // The optional keeps the realm entered until the function returns, and stays empty when
    // nothing had to be entered.
    std::optional<JSAutoRealm> inRealm;
    if (js::GetContextRealm(cx) != js::GetNonCCWObjectRealm(global))
        inRealm.emplace(cx, global);
    ScriptJs::RunScope running;
    JS::RootedScript compiled(cx, script->Script());
    JS::RootedValue value(cx);
    if (!JS_ExecuteScript(cx, compiled, &value)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (result)
        FillValue(cx, value, *result);
    return 1;
}

namespace {

// The object at the path from the global object; null, with no exception
// pending, when an object on the way is missing; false when a read failed.
bool ResolveObjectPath(JSContext* cx, JS::HandleObject global, std::string_view path,
                       JS::MutableHandleObject out)
{
    // An empty path skips the loop and so names the global object.
    out.set(global);
    JS::RootedValue step(cx);
    JS::RootedId id(cx);
    while (!path.empty()) {
        // For "a.b" the first round takes "a" and leaves "b"; the second finds no dot, takes "b"
        // and leaves nothing, which ends the loop.
        const size_t dot = path.find('.');
        const std::string name(path.substr(0, dot));
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        // Refuses empty names: ".a" and "a..b" meet one between dots or at the start, and "a." has
        // a dot with nothing after it.
        if (name.empty() || (dot != std::string_view::npos && path.empty())) {
            out.set(nullptr);
            return true;
        }
        if (!ScriptJs::NameToId(cx, name.c_str(), &id) ||
            !JS_GetPropertyById(cx, out, id, &step))
            return false;
        // Undefined, null and plain values such as numbers count as a missing object, also at the
        // last step.
        if (!step.isObject()) {
            out.set(nullptr);
            return true;
        }
        out.set(&step.toObject());
    }
    return true;
}

}  // namespace

namespace ScriptJs {

bool MakeCallArg(JSContext* cx, const CScriptCallArg& arg, JS::MutableHandleValue out)
{
    switch (arg.GetType()) {
    case CScriptCallArg::Type::Text: {
        JSString* text = ScriptJs::NewString(cx, arg.GetText());
        if (!text)
            return false;
        out.setString(text);
        return true;
    }
    case CScriptCallArg::Type::Number:
        out.setNumber(arg.GetNumber());
        return true;
    case CScriptCallArg::Type::TextArray: {
        // Rooted because making each element's string may run a collection while the array is
        // still being filled.
        JS::RootedObject array(cx, JS::NewArrayObject(cx, arg.GetTexts().size()));
        if (!array)
            return false;
        JS::RootedValue element(cx);
        for (size_t i = 0; i < arg.GetTexts().size(); ++i) {
            JSString* text = ScriptJs::NewString(cx, arg.GetTexts()[i]);
            if (!text)
                return false;
            element.setString(text);
            if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), element))
                return false;
        }
        out.setObject(*array);
        return true;
    }
    case CScriptCallArg::Type::Values: {
        JS::RootedObject array(cx, JS::NewArrayObject(cx, arg.GetItems().size()));
        if (!array)
            return false;
        JS::RootedValue element(cx);
        for (size_t i = 0; i < arg.GetItems().size(); ++i) {
            const CScriptCallArg& item = arg.GetItems()[i];
            // Inside a Values list an item is passed either as a number or, for whatever other
            // type it has, as its GetText; lists do not nest.
            if (item.GetType() == CScriptCallArg::Type::Number) {
                element.setNumber(item.GetNumber());
            } else {
                JSString* text = ScriptJs::NewString(cx, item.GetText());
                if (!text)
                    return false;
                element.setString(text);
            }
            if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), element))
                return false;
        }
        out.setObject(*array);
        return true;
    }
    }
    return false;
}

}  // namespace ScriptJs

int CScriptEngine::CallFunction(const char* objectPath, const char* name,
                                const std::vector<CScriptCallArg>& args, CScriptValue* result)
{
    // The list is copied only when the function turns out to exist, as the lambda runs that late.
    return CallFunctionWithArgs(objectPath, name, [&args] { return args; }, result);
}

int CScriptEngine::CallFunctionWithArgs(const char* objectPath, const char* name,
                                        const std::function<std::vector<CScriptCallArg>()>& makeArgs,
                                        CScriptValue* result)
{
    if (!m_bInit || !name || !*name)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    JS::RootedObject global(cx, m_pRealm->Global());
    JS::RootedObject target(cx);
    JS::RootedId id(cx);
    JS::RootedValue function(cx);
    // Failed reads are reported here. A null target skips the look-up and leaves function
    // undefined, so the next test returns 0 without a report.
    if (!ResolveObjectPath(cx, global, objectPath ? objectPath : "", &target) ||
        (target && (!ScriptJs::NameToId(cx, name, &id) ||
                    !JS_GetPropertyById(cx, target, id, &function)))) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (!target || !function.isObject() || !JS::IsCallable(&function.toObject()))
        return 0;
    JS::RootedValueVector argv(cx);
    JS::RootedValue arg(cx);
    // makeArgs runs here for the first time, after the function is known to be callable.
    for (const CScriptCallArg& given : makeArgs()) {
        if (!ScriptJs::MakeCallArg(cx, given, &arg) || !argv.append(arg)) {
            ScriptJs::ReportPendingException(cx);
            return 0;
        }
    }
    JS::RootedValue value(cx);
    if (!JS_CallFunctionValue(cx, target, function, JS::HandleValueArray(argv), &value)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (result)
        FillValue(cx, value, *result);
    return 1;
}

int CScriptEngine::CallFloatRowFunction(const char* tableObject, int logicalRow, const char* function,
                                        const std::vector<CScriptCallArg>& args, CScriptValue* result)
{
    if (!m_bInit || !tableObject || !*tableObject || !function || !*function)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    JS::RootedObject global(cx, m_pRealm->Global());
    JS::RootedObject table(cx);
    JS::RootedValue getter(cx), handler(cx), row(cx);
    // The handler's name is read as one property of the global object, not as a path, while
    // tableObject may contain dots. Both functions are looked up before either is called, so a
    // missing handler means getfloatrow does not run.
    if (!ResolveObjectPath(cx, global, tableObject, &table) ||
        (table && !JS_GetProperty(cx, table, "getfloatrow", &getter)) ||
        !JS_GetProperty(cx, global, function, &handler)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (!table || !getter.isObject() || !JS::IsCallable(&getter.toObject()) || !handler.isObject() ||
        !JS::IsCallable(&handler.toObject()))
        return 0;
    JS::RootedValueVector rowArgs(cx);
    // getfloatrow runs with the table as "this" and the logical row as its one argument.
    if (!rowArgs.append(JS::Int32Value(logicalRow)) ||
        !JS_CallFunctionValue(cx, table, getter, JS::HandleValueArray(rowArgs), &row)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    // A table that gives no row object ends the call quietly: 0, with nothing reported.
    if (!row.isObject())
        return 0;
    // The float-row object comes first, then the caller's arguments.
    JS::RootedValueVector argv(cx);
    JS::RootedValue arg(cx);
    // With one extra argument 5 the handler is called as handler(row, 5), with the global object
    // as "this".
    if (!argv.append(row)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    for (const CScriptCallArg& given : args) {
        if (!ScriptJs::MakeCallArg(cx, given, &arg) || !argv.append(arg)) {
            ScriptJs::ReportPendingException(cx);
            return 0;
        }
    }
    JS::RootedValue value(cx);
    if (!JS_CallFunctionValue(cx, global, handler, JS::HandleValueArray(argv), &value)) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (result)
        FillValue(cx, value, *result);
    return 1;
}

int CScriptEngine::GetProperty(const char* path, CScriptValue* result)
{
    if (!m_bInit || !path || !*path)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    const std::string_view full(path);
    // Splits at the last dot: "t01.tableid" gives the owner path "t01" and the name "tableid",
    // while a path without a dot is read from the global object.
    const size_t dot = full.rfind('.');
    const std::string name(dot == std::string_view::npos ? full : full.substr(dot + 1));
    // A leading dot such as ".x" would leave an empty owner path, which the resolver takes for the
    // global object, so it is refused here.
    if (dot == 0)
        return 0;
    JS::RootedObject global(cx, m_pRealm->Global());
    JS::RootedObject owner(cx);
    JS::RootedId id(cx);
    JS::RootedValue value(cx);
    if (!ResolveObjectPath(cx, global,
                           dot == std::string_view::npos ? std::string_view() : full.substr(0, dot),
                           &owner) ||
        (owner && !name.empty() &&
         (!ScriptJs::NameToId(cx, name.c_str(), &id) ||
          !JS_GetPropertyById(cx, owner, id, &value)))) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    // A path ending in a dot, such as "t01.", has an empty name and gives 0 without a report.
    if (!owner || name.empty())
        return 0;
    if (result)
        FillValue(cx, value, *result);
    return 1;
}

int CScriptEngine::GetPropertyNames(const char* path, std::vector<std::string>& names)
{
    if (!m_bInit)
        return 0;
    JSContext* cx = m_pContext;
    JSAutoRealm inRealm(cx, m_pRealm->Global());
    ScriptJs::RunScope running;
    JS::RootedObject global(cx, m_pRealm->Global());
    JS::RootedObject object(cx);
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!ResolveObjectPath(cx, global, path ? path : "", &object) ||
        (object && !JS_Enumerate(cx, object, &ids))) {
        ScriptJs::ReportPendingException(cx);
        return 0;
    }
    if (!object)
        return 0;
    JS::RootedValue name(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        // An id that cannot be converted is skipped, and its exception is cleared so that it does
        // not disturb the conversions after it.
        if (!JS_IdToValue(cx, ids[i], &name)) {
            JS_ClearPendingException(cx);
            continue;
        }
        // Names are appended; entries the caller already had in the vector stay.
        names.push_back(ScriptJs::GetJSString(cx, name));
    }
    return 1;
}

void CScriptEngine::DestroyScript(CompiledScript* script)
{
    if (!m_bInit || !script)
        return;
    // Searching by address lets a foreign or already destroyed script be ignored without being
    // read.
    auto found = m_scripts.find(script);
    if (found == m_scripts.end())
        return;
    m_scripts.erase(found);
    // Another script may have taken over the shared entry, so it is emptied only if it still names
    // this one. A stale entry would let Execute accept a deleted script without asking the set.
    if (m_recentScripts[RecentSlot(script)] == script)
        m_recentScripts[RecentSlot(script)] = nullptr;
    delete script;
}

void CScriptEngine::ClearContext()
{
    // The order matters. Native objects go while the realm and context still exist, then the
    // scripts, whose persistent roots must be gone before the runtime is freed, then the realm,
    // and the token last. Because each pointer is reset and the containers emptied, a second call
    // finds nothing to do.
    if (m_pRealm)
        m_pRealm->RemoveAll();
    for (CompiledScript* script : m_scripts)
        delete script;
    m_scripts.clear();
    m_recentScripts.fill(nullptr);
    m_pRealm.reset();
    m_pContext = nullptr;
    if (m_pRuntime) {
        JSScriptRuntime::GetInstance()->FreeJSRunTime(m_pRuntime);
        m_pRuntime = nullptr;
    }
    m_bInit = false;
}

void CScriptEngine::CollectGarbage()
{
    if (!m_bInit || !m_pContext)
        return;
    JS::PrepareForFullGC(m_pContext);
    // The Shrink option also asks the engine to release unused memory, beyond freeing dead
    // objects.
    JS::NonIncrementalGC(m_pContext, JS::GCOptions::Shrink, JS::GCReason::API);
}

void CScriptEngine::SetErrorReporter(ScriptErrorReporter reporter)
{
    _pErrorReporter = reporter;
}

void CScriptEngine::JS_ErrorHandler(JSContext* cx, const char* message,
                                    const ScriptErrorReport* report)
{
    if (_pErrorReporter)
        _pErrorReporter(cx, message, report);
}

// A null script gives empty text.
std::string CScriptEngine::PredealScript(const char* script)
{
    std::string out;
    if (script)
        Script2LowwerFlexLexer::Scan(script, out);
    return out;
}

std::string CScriptEngine::PredealScript(const std::string& script)
{
    std::string out;
    Script2LowwerFlexLexer::Scan(script, out);
    return out;
}

#pragma once

// One script engine: a global object of its own (its own realm, so that names
// defined in one engine are never seen by another), the scripts compiled in
// it and the native script objects registered for it (CScriptProxy).
//
// Lifecycle: Init with a token from JSScriptRuntime::GetJSRuntime; register
// script objects in the global object; PredealScript, Compile, Execute any
// number of times; DestroyScript or simply the destructor. A further Init
// clears everything of the earlier one first. All operations run on the
// thread that took the token.
//
// Errors are not returned as text: every compile or run-time error goes to
// the process-wide reporter (SetErrorReporter) with its message, file name,
// line and column; Compile then gives null and Eval and Execute give 0.
// A native that fails without raising an exception stops its script without
// a report.
//
// The engine is not copyable (two copies would both clear one context); it
// may be moved. A subclass that adds state to ClearContext must call
// ClearContext in its own destructor: the base destructor clears only what
// the base class holds.
//
// GetContext gives the engine context of the thread, which every engine on
// that thread shares; the engines stay apart through their global objects.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/AmbrelithExport.h"
#include "script/ScriptErrorReport.h"

struct JSContext;
class JSObject;
class CScriptCallArg;
class CScriptObjectRef;
class CScriptValue;
class ScriptRealm;
class ScriptRuntime;

// A native function of DefineGlobalFunction: it gets its engine and the
// call's "this" (empty when that is no object) and gives its value in
// result (an empty handle is null). 0 fails the call with a script error
// whose message is error.
class CScriptEngine;
using ScriptGlobalCallback = int (*)(CScriptEngine& engine, const CScriptObjectRef& self,
                                     CScriptObjectRef& result, std::string& error);

// A compiled script. It belongs to the engine that compiled it and lives
// until DestroyScript or the clearing of that engine.
class CompiledScript;

class AMBRELITH_API CScriptEngine {
public:
    CScriptEngine();
    virtual ~CScriptEngine();
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;
    CScriptEngine(CScriptEngine&& other) noexcept;
    CScriptEngine& operator=(CScriptEngine&& other) noexcept;

    // 1 on success, 0 when the token is unknown, belongs to another thread or
    // engine, or the global object cannot be created; the engine then stays
    // uninitialised (a token it was given is still freed by the next
    // clearing).
    [[nodiscard]] int Init(ScriptRuntime* runtime);

    // Compiles the whole text against the global object. Null when the
    // engine is not initialised or the text does not compile.
    [[nodiscard]] CompiledScript* Compile(const char* script, const char* fileName, int firstLine);

    // Runs the text at once (first line 0). Nonzero on success, and the
    // script's value as text goes to result; 0 otherwise, result untouched.
    [[nodiscard]] int Eval(const char* fileName, const char* script, std::string& result);

    // Runs a script this engine compiled. Nonzero on success, and the value
    // goes to result when one is given. 0 for a script of another engine.
    [[nodiscard]] int Execute(CompiledScript* script, CScriptValue* result);
    [[nodiscard]] int Eval(CompiledScript* script, CScriptValue* result) { return Execute(script, result); }

    // Calls body inside one run of the engine, for a caller that executes
    // many short scripts in a row (a fill runs every cell's script for
    // every record): the engine then times its script runs once for the
    // whole batch rather than once per script. Scripts executed in body
    // behave as they do outside, their errors reported as usual. Without an
    // initialised engine, or when the batch cannot be entered, body runs
    // directly. An exception of body reaches the caller.
    void RunBatch(const std::function<void()>& body);

    // Calls for code outside the binding (the client), which makes no engine
    // call itself. A path names an object from the global object by
    // property names joined with "." ("t01", "a.b"); a null or empty path
    // is the global object. Errors the call raises go to the reporter.
    //
    // Calls the function `name` of the object at objectPath with the object
    // as `this`. Nonzero on success, and the function's value goes to result
    // when one is given; 0 when the path names no object, the object has no
    // function of that name (not reported), or the function failed.
    [[nodiscard]] int CallFunction(const char* objectPath, const char* name,
                     const std::vector<CScriptCallArg>& args, CScriptValue* result);
    // The same, the arguments made only once the function is found: an
    // event handler that most tasks do not define then costs its look-up.
    [[nodiscard]] int CallFunctionWithArgs(const char* objectPath, const char* name,
                                           const std::function<std::vector<CScriptCallArg>()>& makeArgs,
                                           CScriptValue* result);
    // The float-row events of the tables: calls "getfloatrow" of the table
    // object at the path with the logical row and, when that gives an
    // object, the global function with that object followed by the
    // arguments. Nonzero when both calls succeeded (the function's value then
    // goes to result); 0 when the table object or either function is
    // missing, getfloatrow gives no object, or a call failed.
    [[nodiscard]] int CallFloatRowFunction(const char* tableObject, int logicalRow, const char* function,
                                           const std::vector<CScriptCallArg>& args, CScriptValue* result);
    // Reads the property at the path ("t01.tableid"; a missing last
    // property reads as undefined). 0 when an object on the way is missing
    // or the read failed.
    [[nodiscard]] int GetProperty(const char* path, CScriptValue* result);
    // The names of the enumerable own properties of the object at the path,
    // in the engine's order. 0 when the path names no object.
    [[nodiscard]] int GetPropertyNames(const char* path, std::vector<std::string>& names);

    // Script objects for code outside the binding (ScriptObjectRef.h);
    // defined in ScriptEngineObjects.cpp. A handle of another engine, or
    // one released with this engine's context, names no object.
    //
    // Calls the method of the global property objectName with the
    // arguments. Nonzero when the call succeeded; result then holds the
    // object the method returned, or is empty when it returned no object.
    [[nodiscard]] int CallMethod(const char* objectName, const char* method,
                                 const std::vector<CScriptCallArg>& args, CScriptObjectRef* result);
    // Reads a numeric property as an integer (truncated). 0 when the handle
    // names no object, the read failed or the value is no number.
    [[nodiscard]] int GetIntProperty(const CScriptObjectRef& object, const char* name, int& value);
    [[nodiscard]] int SetIntProperty(const CScriptObjectRef& object, const char* name, int value);
    // A global property holding an integer handle (never an address), and
    // its removal (a missing property is no error).
    [[nodiscard]] int SetGlobalHandle(const char* name, int handle);
    void RemoveGlobal(const char* name);
    // A global function of no declared arguments calling the callback.
    [[nodiscard]] int DefineGlobalFunction(const char* name, ScriptGlobalCallback callback);

    // Frees a script this engine compiled; anything else is ignored.
    void DestroyScript(CompiledScript* script);

    // A full, non-incremental collection on the engine's context, so that
    // callers outside the binding can check what survives one (tests).
    void CollectGarbage();

    JSContext* GetContext() const { return m_pContext; }
    JSObject* GetGlobalJsObject() const;

    // The one reporter of the process (null: errors are dropped).
    static void SetErrorReporter(ScriptErrorReporter reporter);
    // The reporter installed now, so that a run that installs its own can
    // put it back.
    static ScriptErrorReporter GetErrorReporter() { return _pErrorReporter; }

    // Lower-cases every letter outside string literals and comments, so that
    // script names are case-insensitive.
    static std::string PredealScript(const char* script);
    static std::string PredealScript(const std::string& script);

protected:
    // Deletes the registered script objects, destroys the compiled scripts,
    // drops the global object and gives the token back.
    virtual void ClearContext();

    // The handler every engine reports through: passes the error on to the
    // installed reporter, or drops it.
    static void JS_ErrorHandler(JSContext* cx, const char* message,
                                const ScriptErrorReport* report);

    static ScriptErrorReporter _pErrorReporter;

private:
    friend struct ScriptErrorDispatch;
    friend struct ThreadContext;
    friend class JSScriptRuntime;

    void MoveFrom(CScriptEngine& other) noexcept;

    bool m_bInit = false;
    ScriptRuntime* m_pRuntime = nullptr;
    JSContext* m_pContext = nullptr;
    std::unordered_set<CompiledScript*> m_scripts;
    // Scripts of m_scripts found lately by Execute, by their address (a
    // fill executes the same few scripts for every record); an entry goes
    // with its script.
    std::array<CompiledScript*, 64> m_recentScripts{};
    static std::size_t RecentSlot(const CompiledScript* script)
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(script));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 58);
    }
    std::unique_ptr<ScriptRealm> m_pRealm;
};

#pragma once

// The table's door to a script language. The table library knows nothing of
// any particular language: an engine compiles text into an opaque handle,
// evaluates text or a handle into a Variant, and runs a handle. The handle
// belongs to the engine that compiled it and lives as long as that engine.
//
// A table keeps its factory as a plain pointer and frees neither the factory
// nor the engines it hands out; whoever created the factory owns both.
//
// Header-only on purpose: an engine implementation needs nothing of the
// table library but these declarations.

#include <list>
#include <string>

#include "platform/types/Variant.h"
#include "table/GrivaneExport.h"

namespace ZelkorTable {

class GRIVANE_API ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Compiles source text. Returns the empty text on success, with the
    // compiled script stored through `compiled`; otherwise the error text,
    // and `compiled` is left as it was.
    virtual std::string Compile(const char* source, void** compiled) = 0;

    // Evaluates a compiled script into `result`; false on failure, and
    // `result` is then left untouched.
    virtual bool Eval(void* compiled, Variant* result) = 0;

    // Evaluates source text into `result`; false on failure, and `result`
    // is then left untouched.
    virtual bool Eval(const char* expression, Variant* result) = 0;

    // Runs a compiled script for its effects.
    virtual bool Execute(void* compiled) = 0;

protected:
    ScriptEngine() = default;
    ScriptEngine(const ScriptEngine&) = default;
    ScriptEngine& operator=(const ScriptEngine&) = default;
};

class GRIVANE_API ScriptEngineFactory {
public:
    ScriptEngineFactory() = default;
    virtual ~ScriptEngineFactory() = default;

    // The engine used when none is named; may be null.
    virtual ScriptEngine* GetDefaultScriptEngine() = 0;

    // The engine for the named language, or null when the factory has none.
    virtual ScriptEngine* GetScriptEngine(const char* name) = 0;

    // The names of the engines this factory can hand out.
    virtual std::list<std::string> GetRegisteredScriptEngine() = 0;

protected:
    ScriptEngineFactory(const ScriptEngineFactory&) = default;
    ScriptEngineFactory& operator=(const ScriptEngineFactory&) = default;
};

} // namespace ZelkorTable

#pragma once

// The table library's script engine over a CScriptEngine. Text passes
// through CScriptEngine::PredealScript before it is compiled or evaluated;
// every value reaches the table as text. A compiled handle belongs to the
// CScriptEngine that compiled it and dies with it.

#include <string>

#include "script/AmbrelithExport.h"
#include "table/ScriptEngine.h"

class CScriptEngine;

class AMBRELITH_API CJsScriptEngine : public ZelkorTable::ScriptEngine {
public:
    CJsScriptEngine() = default;
    CJsScriptEngine(const CJsScriptEngine&) = default;
    CJsScriptEngine& operator=(const CJsScriptEngine&) = default;
    ~CJsScriptEngine() override = default;

    // The engine (not owned) must be initialised; calls before Init fail.
    void Init(CScriptEngine* engine) { m_pEngine = engine; }

    // The empty text on success; "编译失败" otherwise, the handle untouched.
    std::string Compile(const char* source, void** compiled) override;
    bool Eval(void* compiled, Variant* result) override;
    bool Eval(const char* expression, Variant* result) override;
    bool Execute(void* compiled) override;

private:
    CScriptEngine* m_pEngine = nullptr;
};

/*
 * Adapts the table library's engine interface to a CScriptEngine: source text passes through
 * PredealScript, compiled scripts travel as untyped handles, and values come back as text. Each
 * call fails while no engine is set.
 */
#include "script/JsScriptEngine.h"

#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

std::string CJsScriptEngine::Compile(const char* source, void** compiled)
{
    if (m_pEngine && source) {
        const std::string text = CScriptEngine::PredealScript(source);
        if (CompiledScript* script = m_pEngine->Compile(text.c_str(), "", 0)) {
            // A caller may pass null to check only whether the source compiles.
            if (compiled)
                *compiled = script;
            return {};
        }
    }
    return "编译失败";
}

bool CJsScriptEngine::Eval(void* compiled, Variant* result)
{
    if (!m_pEngine)
        return false;
    // The value is turned into text only after a successful run, so a failed one leaves the
    // caller's result as it was.
    CScriptValue value;
    if (!m_pEngine->Execute(static_cast<CompiledScript*>(compiled), &value))
        return false;
    if (result)
        *result = Variant(value.ToString());
    return true;
}

bool CJsScriptEngine::Eval(const char* expression, Variant* result)
{
    if (!m_pEngine || !expression)
        return false;
    std::string text;
    if (!m_pEngine->Eval("", CScriptEngine::PredealScript(expression).c_str(), text))
        return false;
    if (result)
        *result = Variant(std::move(text));
    return true;
}

bool CJsScriptEngine::Execute(void* compiled)
{
    return m_pEngine && m_pEngine->Execute(static_cast<CompiledScript*>(compiled), nullptr) != 0;
}

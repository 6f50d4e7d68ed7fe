#pragma once

// The table library's door to a task's script engine: hands out the
// table-library adapter over the engine under the one name "ZelkorScript"
// (case-sensitive).

#include <list>
#include <string>

#include "report/ReportExport.h"
#include "script/JsScriptEngine.h"
#include "table/ScriptEngine.h"

class CScriptEngine;

class REPORT_API CZelkorScriptEngineFactory : public ZelkorTable::ScriptEngineFactory {
public:
    static const char* const ZelkorScript;

    // The engine is not owned; null gives no engine.
    explicit CZelkorScriptEngineFactory(CScriptEngine* engine);
    ~CZelkorScriptEngineFactory() override;
    CZelkorScriptEngineFactory(const CZelkorScriptEngineFactory&) = delete;
    CZelkorScriptEngineFactory& operator=(const CZelkorScriptEngineFactory&) = delete;

    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() override;
    ZelkorTable::ScriptEngine* GetScriptEngine(const char* name) override;
    std::list<std::string> GetRegisteredScriptEngine() override;

private:
    CScriptEngine* m_pEngine;
    CJsScriptEngine m_adapter;
};

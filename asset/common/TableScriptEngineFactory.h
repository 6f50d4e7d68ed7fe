#pragma once

// The table library's script-engine factory for asset tables: one engine,
// whose global object a preparation fills with the standard global
// functions, one object per table (under its ID in lower case) and the
// equip object. Each preparation clears what the one before defined, and
// with it every script compiled on the engine; the count of preparations
// lets a helper notice that its scripts are gone (ScriptEngineHelper).

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "script/JsScriptEngine.h"
#include "script/ScriptEngine.h"
#include "table/ScriptEngine.h"

class CTable;

namespace ZelkorTable {
class DictionFactory;
}

class CORVASSE_API TableScriptEngineFactory : public ZelkorTable::ScriptEngineFactory {
public:
    static const char* const ZelkorScript;

    TableScriptEngineFactory();
    ~TableScriptEngineFactory() override;
    TableScriptEngineFactory(const TableScriptEngineFactory&) = delete;
    TableScriptEngineFactory& operator=(const TableScriptEngineFactory&) = delete;

    ZelkorTable::ScriptEngine* GetDefaultScriptEngine() override;
    // Only for exactly "ZelkorScript".
    ZelkorTable::ScriptEngine* GetScriptEngine(const char* name) override;
    std::list<std::string> GetRegisteredScriptEngine() override;
    virtual CScriptEngine* GetEngine() { return &m_engine; }

    // Prepares the engine for the tables, with the global functions over
    // the core engine's dictionaries. False when the engine cannot start.
    bool InitTables(std::vector<CTable*> tables);
    // The same for one table, the global functions without dictionaries.
    bool BindTable(CTable* table);

    // How many preparations the engine has had.
    std::uint64_t GetPreparationCount() const { return m_nPreparations; }

private:
    bool Prepare(const std::vector<CTable*>& tables, ZelkorTable::DictionFactory* dictions);

    CScriptEngine m_engine;
    CJsScriptEngine m_jsEngine;
    std::uint64_t m_nPreparations = 0;
};

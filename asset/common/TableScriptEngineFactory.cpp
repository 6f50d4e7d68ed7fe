/*
 * Sets up one script engine for a group of tables and hands it out under a single name. InitTables
 * and BindTable both end in Prepare, which restarts the engine, then defines the global functions,
 * the table objects and the equip object in its new global object. Context and global object must
 * therefore be fetched after the restart.
 */
#include "asset/common/TableScriptEngineFactory.h"

#include <cstring>
#include <memory>

#include "asset/common/EquipCoreEngine.h"
#include "asset/common/ScriptObjectEquip.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptGlobalObjects.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/Table.h"

const char* const TableScriptEngineFactory::ZelkorScript = "ZelkorScript";

TableScriptEngineFactory::TableScriptEngineFactory()
{
    // The wrapper keeps working on m_engine, which is declared before it and so is destroyed after
    // it.
    m_jsEngine.Init(&m_engine);
}

TableScriptEngineFactory::~TableScriptEngineFactory() = default;

ZelkorTable::ScriptEngine* TableScriptEngineFactory::GetDefaultScriptEngine()
{
    return &m_jsEngine;
}

ZelkorTable::ScriptEngine* TableScriptEngineFactory::GetScriptEngine(const char* name)
{
    // The null test must come first, because strcmp needs a real string.
    if (!name || std::strcmp(name, ZelkorScript) != 0)
        return nullptr;
    return &m_jsEngine;
}

std::list<std::string> TableScriptEngineFactory::GetRegisteredScriptEngine()
{
    return {ZelkorScript};
}

bool TableScriptEngineFactory::InitTables(std::vector<CTable*> tables)
{
    return Prepare(tables, COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory());
}

bool TableScriptEngineFactory::BindTable(CTable* table)
{
    std::vector<CTable*> tables;
    if (table)
        tables.push_back(table);
    return Prepare(tables, nullptr);
}

bool TableScriptEngineFactory::Prepare(const std::vector<CTable*>& tables, ZelkorTable::DictionFactory* dictions)
{
    // Counted even when the engine fails to start: its old objects and
    // scripts are gone all the same.
    ++m_nPreparations;
    if (!m_engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
        return false;
    JSContext* cx = m_engine.GetContext();
    JSObject* global = m_engine.GetGlobalJsObject();

    auto globals = std::make_unique<CScriptGlobalObjects>(dictions);
    // The unique_ptr gives up its object only once the declarations have succeeded; otherwise it
    // deletes the object itself. The table and equip objects below follow the same pattern.
    if (globals->declareProperties(cx, global) && globals->declareMethods(cx, global))
        CScriptProxy::pushObject(cx, global, globals.release());

    for (CTable* table : tables) {
        if (!table)
            continue;
        auto object = std::make_unique<CScriptTable>(table);
        if (JSObject* made = object->newJSObject(cx, global, object->getID().c_str()))
            CScriptProxy::pushObject(cx, made, object.release());
    }

    auto equip = std::make_unique<COMMON::CScriptObjectEquip>();
    std::vector<CTable*> list = tables;
    equip->SetTable(list);
    if (JSObject* made = equip->declareScriptObject(cx, global))
        CScriptProxy::pushObject(cx, made, equip.release());
    return true;
}

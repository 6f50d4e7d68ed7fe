/*
 * Registers one shared handler under every distinct lower-cased column name, and asks that handler
 * for a column before falling back to the base class's lookup.
 */
#include "reportengine/mysql/CScriptMysqlppRow.h"

#include "reportengine/mysql/CPropMysqlppRow.h"
#include "reportengine/mysql/MysqlColumnValue.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"

CScriptMysqlppRow::CScriptMysqlppRow(MysqlppReportDatasource* source) : m_pSource(source)
{
    // Without a source or columns, m_pColumns stays null and getProperty goes straight to the base
    // class.
    if (!source || source->GetColumnCount() == 0)
        return;
    auto* handler = new CPropMysqlppRow(source);
    m_pColumns = handler;
    // Each name once: the one handler serves them all.
    for (const auto& [name, index] : MysqlColumnsByName(*source))
        addProperty(name.c_str(), handler);
}

CScriptMysqlppRow::~CScriptMysqlppRow() = default;

int CScriptMysqlppRow::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    // FindColumn gives kNoColumn for an id that names no column.
    if (m_pColumns) {
        const std::size_t column = m_pColumns->FindColumn(id);
        if (column != CPropMysqlppRow::kNoColumn)
            return m_pColumns->ReadColumn(cx, column, vp);
    }
    // Not a column: whatever else the table was given.
    return CScriptObject::getProperty(cx, obj, id, vp);
}

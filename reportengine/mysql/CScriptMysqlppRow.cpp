#include "reportengine/mysql/CScriptMysqlppRow.h"

#include <set>
#include <string>

#include "reportengine/mysql/CPropMysqlppRow.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"

CScriptMysqlppRow::CScriptMysqlppRow(MysqlppReportDatasource* source) : m_pSource(source)
{
    if (!source || source->GetColumnCount() == 0)
        return;
    auto* handler = new CPropMysqlppRow(source);
    m_pColumns = handler;
    std::set<std::string> names;
    for (std::size_t i = 0; i < source->GetColumnCount(); ++i) {
        std::string name = source->GetColumnName(i);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        names.insert(name);
    }
    // Each name once: the one handler serves them all.
    for (const std::string& name : names)
        addProperty(name.c_str(), handler);
}

CScriptMysqlppRow::~CScriptMysqlppRow() = default;

int CScriptMysqlppRow::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    if (m_pColumns) {
        const std::size_t column = m_pColumns->FindColumn(id);
        if (column != CPropMysqlppRow::kNoColumn)
            return m_pColumns->ReadColumn(cx, column, vp);
    }
    // Not a column: whatever else the table was given.
    return CScriptObject::getProperty(cx, obj, id, vp);
}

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

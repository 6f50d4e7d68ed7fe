/*
 * Builds the script-visible row from the columns of the source's result. Names are read once, in
 * the constructor, so the source must already have its recordset by then; without one, or without
 * fields, the object gets no properties. Later reads go to the shared CPropADORow, which tells the
 * fields apart by name.
 */
#include "reportengine/ado/CScriptADORow.h"

#include <set>
#include <string>

#include "reportengine/ado/CADOReportDatasource.h"
#include "reportengine/ado/CPropADORow.h"
#include "reportengine/ado/IRecordset.h"

CScriptADORow::CScriptADORow(CADOReportDatasource* source) : m_pSource(source)
{
    IRecordset* recordset = source ? source->GetResultSet() : nullptr;
    if (!recordset || recordset->GetFieldCount() <= 0)
        return;
    std::set<std::string> names;
    for (int i = 0; i < recordset->GetFieldCount(); ++i) {
        std::string name = recordset->GetFieldName(i);
        // Must fold exactly as CPropADORow does for its map, or a registered name would find no
        // field.
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        names.insert(name);
    }
    auto* handler = new CPropADORow(source);
    // Each name once: the one handler serves them all.
    for (const std::string& name : names)
        addProperty(name.c_str(), handler);
}

CScriptADORow::~CScriptADORow() = default;

#pragma once

// The script object of a MySQL record row: every column of the result, by
// its name in lower case, served by one CPropMysqlppRow. It is registered
// for the engine's global object, so scripts read the current row's values
// as plain globals. A read of a column goes to the column's handler
// straight away, without the property table's lookup of the name.

#include "reportengine/mysql/VelquardExport.h"
#include "script/ScriptObject.h"

class CPropMysqlppRow;
class MysqlppReportDatasource;

class VELQUARD_API CScriptMysqlppRow : public CScriptObject {
public:
    explicit CScriptMysqlppRow(MysqlppReportDatasource* source);
    ~CScriptMysqlppRow() override;

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    MysqlppReportDatasource* m_pSource;
    // The handler of every column, owned by the property table; null
    // without columns.
    CPropMysqlppRow* m_pColumns = nullptr;
};

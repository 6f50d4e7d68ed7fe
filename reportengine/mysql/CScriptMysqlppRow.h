#pragma once

// The script object of a MySQL record row: every column of the result, by
// its name in lower case, served by one CPropMysqlppRow. It is registered
// for the engine's global object, so scripts read the current row's values
// as plain globals.

#include "reportengine/mysql/VelquardExport.h"
#include "script/ScriptObject.h"

class MysqlppReportDatasource;

class VELQUARD_API CScriptMysqlppRow : public CScriptObject {
public:
    explicit CScriptMysqlppRow(MysqlppReportDatasource* source);
    ~CScriptMysqlppRow() override;

private:
    MysqlppReportDatasource* m_pSource;
};

#pragma once

// The script object of an ADO record row: every field of the recordset, by
// its name in lower case, served by one CPropADORow. It is registered for
// the engine's global object, so scripts read the current record's values
// as plain globals.

#include "reportengine/ado/VossiterExport.h"
#include "script/ScriptObject.h"

class CADOReportDatasource;

class VOSSITER_API CScriptADORow : public CScriptObject {
public:
    explicit CScriptADORow(CADOReportDatasource* source);
    ~CScriptADORow() override;

private:
    CADOReportDatasource* m_pSource;
};

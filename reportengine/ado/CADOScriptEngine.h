#pragma once

// A script engine whose global object carries one property per field of a
// recordset (CScriptADORow): the scripts of a report fill over a
// CADOReportDatasource read the current record's values as globals named
// after the fields in lower case. Registering another native object for
// the global object replaces the row object.

#include "reportengine/ado/VossiterExport.h"
#include "script/ScriptEngine.h"

class CADOReportDatasource;
class IRecordset;

class VOSSITER_API CADOScriptEngine : public CScriptEngine {
public:
    CADOScriptEngine();
    ~CADOScriptEngine() override;

    using CScriptEngine::Init;
    // 1 once the engine is initialised and the row object registered; 0 when
    // the engine cannot be initialised or the row object not made. A
    // RecordsetError while reading the field names reaches the caller.
    int Init(ScriptRuntime* runtime, CADOReportDatasource* source);

    IRecordset* GetRecordset() const { return m_pRecordset; }

private:
    IRecordset* m_pRecordset = nullptr;  // not owned
};

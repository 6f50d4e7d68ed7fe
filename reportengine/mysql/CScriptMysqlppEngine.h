#pragma once

// A script engine whose global object carries one property per column of a
// MySQL result (CScriptMysqlppRow): the scripts of a report fill over a
// MysqlppReportDatasource read the current row's values as globals named
// after the columns in lower case. Registering another native object for
// the global object replaces the row object.

#include "reportengine/mysql/VelquardExport.h"
#include "script/ScriptEngine.h"

class MysqlppReportDatasource;

class VELQUARD_API CScriptMysqlppEngine : public CScriptEngine {
public:
    CScriptMysqlppEngine();
    ~CScriptMysqlppEngine() override;

    using CScriptEngine::Init;
    // 1 once the engine is initialised and the row object registered; 0 when
    // the engine cannot be initialised or the row object not made.
    int Init(ScriptRuntime* runtime, MysqlppReportDatasource* source);

    MysqlppReportDatasource* GetDataSource() const { return m_pSource; }

private:
    MysqlppReportDatasource* m_pSource = nullptr;  // not owned
};

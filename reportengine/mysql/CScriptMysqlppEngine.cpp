/*
 * Builds a script engine whose global object answers column names. The base engine is initialised
 * first, because the row's properties are declared on its context and global object.
 */
#include "reportengine/mysql/CScriptMysqlppEngine.h"

#include "reportengine/mysql/CScriptMysqlppRow.h"
#include "script/ScriptProxy.h"

CScriptMysqlppEngine::CScriptMysqlppEngine() = default;

CScriptMysqlppEngine::~CScriptMysqlppEngine() = default;

int CScriptMysqlppEngine::Init(ScriptRuntime* runtime, MysqlppReportDatasource* source)
{
    m_pSource = source;
    if (!CScriptEngine::Init(runtime))
        return 0;
    auto* row = new CScriptMysqlppRow(source);
    if (!row->declareProperties(GetContext(), GetGlobalJsObject())) {
        // Not yet handed to pushObject, so the row is deleted here.
        delete row;
        return 0;
    }
    CScriptProxy::pushObject(GetContext(), GetGlobalJsObject(), row);
    return 1;
}

/*
 * Initialises the base engine first, because the row object needs its context and global object,
 * and registers the row once its properties are declared.
 */
#include "reportengine/ado/CADOScriptEngine.h"

#include <memory>

#include "reportengine/ado/CADOReportDatasource.h"
#include "reportengine/ado/CScriptADORow.h"
#include "script/ScriptProxy.h"

CADOScriptEngine::CADOScriptEngine() = default;

CADOScriptEngine::~CADOScriptEngine() = default;

int CADOScriptEngine::Init(ScriptRuntime* runtime, CADOReportDatasource* source)
{
    m_pRecordset = source ? source->GetResultSet() : nullptr;
    if (!CScriptEngine::Init(runtime))
        return 0;
    auto row = std::make_unique<CScriptADORow>(source);
    if (!row->declareProperties(GetContext(), GetGlobalJsObject()))
        return 0;
    // Until here the unique_ptr deletes the row on a failure; release ends that ownership.
    CScriptProxy::pushObject(GetContext(), GetGlobalJsObject(), row.release());
    return 1;
}

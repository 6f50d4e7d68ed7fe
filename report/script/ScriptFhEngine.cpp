/*
 * Puts the audit object and one script object per table on the global object of a fresh context,
 * and keeps plain pointers to them for callers to fetch. Init hands each native object over
 * through CScriptProxy::pushObject once its script object exists. ClearContext drops the pointers
 * together with the context that owns the objects.
 */
#include "report/script/ScriptFhEngine.h"

#include <memory>

#include "platform/ui/MessageSink.h"
#include "report/factory/ScriptDataSource.h"
#include "report/script/ScriptFhTable.h"
#include "report/tasktime/TaskTime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptProxy.h"

CScriptFhEngine::CScriptFhEngine() = default;

CScriptFhEngine::~CScriptFhEngine()
{
    // Virtual calls no longer reach this class once the base destructor runs, so the clearing
    // happens here.
    CScriptFhEngine::ClearContext();
}

void CScriptFhEngine::ClearContext()
{
    CScriptEngine::ClearContext();
    m_tables.clear();
    m_pAudit = nullptr;
}

int CScriptFhEngine::Init(ScriptRuntime* runtime, CScriptDataSource* dataSource, std::vector<CTable*> tables)
{
    // The base clears an earlier context first; its objects go with it.
    m_tables.clear();
    m_pAudit = nullptr;
    if (!CScriptEngine::Init(runtime)) {
        MessageBox("初始化脚本引擎失败。", {}, MB_OK);
        return 0;
    }
    JSContext* cx = GetContext();
    JSObject* global = GetGlobalJsObject();

    auto audit = std::make_unique<CScriptAudit>();
    if (JSObject* object = audit->newJSObject(cx, global, "audit")) {
        m_pAudit = audit.release();
        CScriptProxy::pushObject(cx, object, m_pAudit);
    }

    CTaskTime* period = dataSource ? dataSource->GetTaskTime() : nullptr;
    for (CTable* table : tables) {
        if (!table)
            continue;
        auto native = std::make_unique<CScriptFhTable>(table, period ? period->clone(0, 0, 0, 0, 0, 0) : nullptr,
                                                       dataSource);
        JSObject* object = native->newJSObject(cx, global, native->getID().c_str());
        // The unique_ptr frees the native object, so m_tables can end up shorter than the list
        // passed in.
        if (!object)
            continue;  // the engine has reported why
        CScriptFhTable* registered = native.release();
        CScriptProxy::pushObject(cx, object, registered);
        m_tables.push_back(registered);
    }
    return 1;
}

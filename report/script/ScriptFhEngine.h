#pragma once

// A task's script engine: every task table as a global object named by its
// ID (CScriptFhTable) and the "audit" object, made by Init on a fresh
// context. The objects belong to the engine's context and go when it is
// cleared (by the next Init or the destructor).

#include <vector>

#include "report/ReportExport.h"
#include "script/ScriptEngine.h"

class CScriptAudit;
class CScriptDataSource;
class CScriptFhTable;
class CTable;

class REPORT_API CScriptFhEngine : public CScriptEngine {
public:
    CScriptFhEngine();
    ~CScriptFhEngine() override;
    CScriptFhEngine(const CScriptFhEngine&) = delete;
    CScriptFhEngine& operator=(const CScriptFhEngine&) = delete;

    // 1 on success; 0 after the message "初始化脚本引擎失败。" when the
    // engine cannot start on the runtime. The data source is not owned; the
    // tables are the caller's and must outlive the context.
    [[nodiscard]] int Init(ScriptRuntime* runtime, CScriptDataSource* dataSource, std::vector<CTable*> tables);

    // Null while the engine is not initialised.
    CScriptAudit* GetScriptAudit() const { return m_pAudit; }
    void GetScriptTableObjs(std::vector<CScriptFhTable*>& tables) const { tables = m_tables; }

    // The reporter installed now, so that a run can put it back.
    static ScriptErrorReporter GetErrorReporter() { return _pErrorReporter; }

protected:
    void ClearContext() override;

private:
    CScriptAudit* m_pAudit = nullptr;
    std::vector<CScriptFhTable*> m_tables;
};

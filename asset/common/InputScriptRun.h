#pragma once

// Compiles an input form's script set for its tables and runs the scripts
// cell by cell: default values when a record is made, edit values after an
// edit, the calculation of a table and the field audits.
//
// Engine errors are dropped while a script runs (an empty reporter is
// installed); the reporter installed before is put back after every run,
// on every path. The equip object the runner defines holds the tables, so
// "setreadonly" works inside input scripts.
//
// With a factory the runner uses the factory's engine; when the factory is
// prepared again by someone else, the runner prepares it for its own tables
// and compiles its set again before its next run. Without a factory it
// keeps an engine of its own.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "asset/common/GetTableByIDHelp.h"
#include "asset/common/InputScript.h"
#include "script/ScriptErrorReport.h"

class CAuditResult;
class CompiledScript;
class CScriptAudit;
class CScriptEngine;
class CTable;
class TableScriptEngineFactory;
struct JSContext;

class CORVASSE_API CInputScriptRun {
public:
    // The caller deletes the runner; the factory (may be null), the tables
    // and the set must outlive it.
    static CInputScriptRun* CreateInstance(TableScriptEngineFactory* factory, std::vector<CTable*>& tables,
                                           CInputScript* set);
    static CInputScriptRun* CreateInstance(TableScriptEngineFactory* factory, CTable* table, CInputScript* set);
    virtual ~CInputScriptRun();
    // Two owners of the compiled scripts would both destroy them.
    CInputScriptRun(const CInputScriptRun&) = delete;
    CInputScriptRun& operator=(const CInputScriptRun&) = delete;

    // The default-value script of the cell's field, then the field made
    // editable again; the whole table: every stored effective cell.
    void RunDefaultValueScript(CTable* table, int row, int col);
    void RunDefaultValueScript(CTable* table);
    // The calculation script stored under exactly the ID, then the
    // edit-value scripts of every stored cell of that table.
    void RunCalcScript(const char* tableID);
    // The messages of the cell's field audit, or null when there are none;
    // the caller owns the result.
    CAuditResult* RunAuditScript(CTable* table, int row, int col);
    // Every cell's audit in one result, or null.
    CAuditResult* RunAuditScrips(CTable* table);

    static void JS_ErrorHandler(JSContext* cx, const char* message, const ScriptErrorReport* report);

protected:
    CInputScriptRun() = default;
    void RunEditValueScript(CTable* table, int row, int col);
    void RunEditValueScript(CTable* table);

private:
    using ScriptMap = std::map<std::string, CompiledScript*>;

    void Init(TableScriptEngineFactory* factory, std::vector<CTable*>& tables, CInputScript* set);
    void Compile();
    void DestroyScripts();
    void EnsureCurrent();
    bool Run(CompiledScript* script);
    bool RunCellScript(const ScriptMap& scripts, CTable* table, int row, int col);
    void AuditCell(CTable* table, int row, int col, CAuditResult& gathered);

    ScriptMap m_editValueScripts;
    ScriptMap m_defaultValueScripts;
    ScriptMap m_calcScripts;
    ScriptMap m_auditScripts;
    CScriptEngine* m_pEngine = nullptr;
    std::unique_ptr<CScriptEngine> m_pOwnEngine;
    CScriptAudit* m_pAudit = nullptr;  // the engine's
    COMMON::CGetTableByIDHelp m_tables;

    TableScriptEngineFactory* m_pFactory = nullptr;
    std::uint64_t m_nPreparation = 0;
    std::vector<CTable*> m_tableList;
    CInputScript m_set;
};

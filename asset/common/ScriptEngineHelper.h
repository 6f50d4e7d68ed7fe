#pragma once

// Compiles the calculation and audit scripts of a script suite for a set
// of asset tables once, on the engine of a TableScriptEngineFactory, and
// runs them on demand.
//
// Per-table scripts are keyed by the table ID with its ASCII letters
// upper-cased, as the suite keys them, and looked up the same way: "t1"
// and "T1" name one script. Compile errors go to the reporter installed at
// Init; while a run lasts an empty reporter is installed, and the one
// installed before is put back afterwards.
//
// Several helpers may share one factory (card and chooser dialogs, input
// tables, print views). Each preparation of the factory's engine destroys
// the scripts compiled on it, so a helper whose factory was prepared since
// its Init prepares it again for its own tables and compiles its suite
// anew before it runs; its destructor then destroys nothing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "script/ScriptErrorReport.h"
#include "table/xml/TaskScript.h"

class CAuditResult;
class CompiledScript;
class CScriptAudit;
class CTable;
class TableScriptEngineFactory;

class CORVASSE_API ScriptEngineHelper {
public:
    // The factory is not owned and must outlive the helper.
    explicit ScriptEngineHelper(TableScriptEngineFactory* factory);
    virtual ~ScriptEngineHelper();
    // Two owners of the compiled scripts would both destroy them.
    ScriptEngineHelper(const ScriptEngineHelper&) = delete;
    ScriptEngineHelper& operator=(const ScriptEngineHelper&) = delete;

    // The tables are not owned and must outlive the helper. True.
    bool Init(std::vector<CTable*>& tables, const CTaskScript& script);
    bool Init(CTable* table, const CTaskScript& script);

    // Null or empty runs the cross-table calculation.
    void RunCalcScript(const char* tableID);
    // In the suite's order, or the cross-table calculation and then every
    // table's in ascending ID order.
    void RunAllCalcScripts();
    // The messages of this run in a new result the caller owns, stamped
    // with the table's own ID (the ID given when no table has it); null or
    // empty audits across tables.
    CAuditResult* RunAuditScript(const char* tableID);
    // The cross-table result, then one per table in list order.
    void RunAllAuditScrips(std::vector<CAuditResult*>& results);

    CompiledScript* GetCompiledCalcScript(const char* tableID);
    CompiledScript* GetCompiledAuditScript(const char* tableID);

    // The reporter of runs: drops every error.
    static void JS_ErrorHandler(JSContext* cx, const char* message, const ScriptErrorReport* report);

private:
    void Compile();
    void DestroyScripts();
    // Prepares and compiles again when the factory was prepared since.
    void EnsureCurrent();
    bool IsCurrent() const;
    void Run(CompiledScript* script);
    CompiledScript* Find(const std::map<std::string, CompiledScript*>& scripts, CompiledScript* crossTable,
                         const char* tableID) const;

    std::vector<CTable*> m_tables;
    CTaskScript m_script;
    std::map<std::string, CompiledScript*> m_calcScripts;
    std::map<std::string, CompiledScript*> m_auditScripts;
    CompiledScript* m_pCalcScript = nullptr;
    CompiledScript* m_pAuditScript = nullptr;
    CScriptAudit* m_pAudit = nullptr;  // the engine's
    TableScriptEngineFactory* m_pFactory;
    bool m_bInit = false;
    std::uint64_t m_nPreparation = 0;
};

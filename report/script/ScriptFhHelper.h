#pragma once

// Sets a task's script engine up and runs its scripts: InitScritpEngine
// makes the table objects, the global functions and the "task" object on a
// fresh engine context, runs the formula prelude and the suite's common
// script, and compiles the suite's calculation and audit formulas once; the
// Run operations execute them for whatever unit the data source holds.
//
// Per-table scripts are kept by the table ID as the suite keys it (ASCII
// letters upper-cased), and looked up the same way, so "t01" and "T01"
// name one script. Compiled scripts belong to the engine's context and are
// valid until the next InitScritpEngine. When the engine cannot be
// initialised, InitScritpEngine stops after the message and every run does
// nothing (an audit run gives an empty result).
//
// RunCalcScript and RunAuditScript show script errors in a message box for
// the length of the run; RunAllCalcScript installs no reporter.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/model/CurrencyConfiguration.h"
#include "script/ScriptErrorReport.h"

class CAuditResult;
class CFhDatabase;
class CompiledScript;
class CScriptDataSource;
class CScriptFhEngine;
class CScriptGlobalObjects;
class CTable;
class CTaskScript;
class CTaskTime;
class CZelkorScriptEngineFactory;
class DfFhTaskInfo;
class IUnitManager;
class IUnitTreeBuilder;

namespace Mirelda {
class DefaultFormulaFunctionFactory;
class FormulaCompiler;
}  // namespace Mirelda

namespace ZelkorTable {
class DictionFactory;
class ScriptEngineFactory;
}  // namespace ZelkorTable

class REPORT_API CScriptFhHelper {
public:
    // The flag is the compiler's start mode: whether text before the first
    // part marker is formula text.
    explicit CScriptFhHelper(bool compilerFlag);
    virtual ~CScriptFhHelper();
    CScriptFhHelper(const CScriptFhHelper&) = delete;
    CScriptFhHelper& operator=(const CScriptFhHelper&) = delete;

    // None of the pointers is owned; the tables, the data source and the
    // others must outlive the engine's context.
    virtual void InitScritpEngine(std::vector<CTable*>& tables, CScriptDataSource* dataSource,
                                  IUnitManager* units, CFhDatabase* database,
                                  ZelkorTable::DictionFactory* dictions, DfFhTaskInfo* task,
                                  CTaskScript* suite, CTaskTime* period, ICurrencyUnit* currency,
                                  IUnitTreeBuilder* tree);
    // Null runs the cross-table calculation script.
    virtual void RunCalcScript(const char* tableID);
    // Null audits across tables. The result is the caller's.
    virtual CAuditResult* RunAuditScript(CTable* table);
    virtual void RunAllCalcScript();

    Mirelda::FormulaCompiler* GetFormulaCompiler();
    // True after an InitScritpEngine whose engine initialised.
    bool IsReady() const { return m_bReady; }
    CScriptFhEngine* GetScriptEngine() const { return m_pEngine.get(); }
    ZelkorTable::ScriptEngineFactory* GetScriptEngineFactory() const;

    static void ClearAllTables(std::vector<CTable*>& tables);
    // The first table whose ID, or name, equals the text ignoring ASCII case.
    static CTable* GetTableByID(const std::vector<CTable*>& tables, const char* id);
    static CTable* GetTableByName(const std::vector<CTable*>& tables, const char* name);
    static void SetTableUnitManager(CScriptFhEngine* engine, IUnitManager* units);
    static void SetTableFhDatabase(CScriptFhEngine* engine, CFhDatabase* database);

protected:
    static void JS_ErrorHandler(JSContext* cx, const char* message, const ScriptErrorReport* report);

private:
    void Forget();
    // Runs the script with the message-box reporter installed.
    void RunReported(CompiledScript* script);

    std::unique_ptr<CZelkorScriptEngineFactory> m_pFactory;
    std::unique_ptr<CScriptFhEngine> m_pEngine;
    CScriptGlobalObjects* m_pGlobals = nullptr;  // the engine's
    std::map<std::string, CompiledScript*> m_calcScripts;
    std::map<std::string, CompiledScript*> m_auditScripts;
    CompiledScript* m_pCalcScript = nullptr;
    CompiledScript* m_pAuditScript = nullptr;
    std::unique_ptr<Mirelda::DefaultFormulaFunctionFactory> m_pFunctions;
    std::unique_ptr<Mirelda::FormulaCompiler> m_pCompiler;
    std::vector<CTable*> m_tables;
    CTaskScript* m_pScript = nullptr;
    bool m_bCompilerFlag;
    bool m_bReady = false;
};

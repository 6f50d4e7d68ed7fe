/*
 * Prepares a task's scripts once and then executes them on request. InitScritpEngine restarts the
 * engine context, puts the shared objects on it and has a CFormulaUtil compile the suite's texts;
 * the results stay here as plain pointers, by table key or as the two cross-table scripts. The Run
 * methods look a pointer up and execute it. They rely on m_bReady, which Forget lowers before a
 * restart and only a started engine raises again.
 */
#include "report/script/ScriptFhHelper.h"

#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaFunction.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhTable.h"
#include "report/script/ScriptObjectTask.h"
#include "report/script/ZelkorScriptEngineFactory.h"
#include "report/script/FormulaUtil.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptGlobalObjects.h"
#include "script/ScriptProxy.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

CScriptFhHelper::CScriptFhHelper(bool compilerFlag)
    : m_pEngine(std::make_unique<CScriptFhEngine>()), m_bCompilerFlag(compilerFlag)
{
    // Made in the body because m_pFactory is declared before m_pEngine: in the initializer list it
    // would be built first, from an engine pointer not yet set.
    m_pFactory = std::make_unique<CZelkorScriptEngineFactory>(m_pEngine.get());
}

CScriptFhHelper::~CScriptFhHelper()
{
    // The compiler before its function table; the engine (and with it the
    // compiled scripts) before the factory that points at it.
    m_pCompiler.reset();
    m_pFunctions.reset();
    m_pEngine.reset();
    m_pFactory.reset();
}

ZelkorTable::ScriptEngineFactory* CScriptFhHelper::GetScriptEngineFactory() const
{
    return m_pFactory.get();
}

Mirelda::FormulaCompiler* CScriptFhHelper::GetFormulaCompiler()
{
    // Built on first use from the tables held then; a call before InitScritpEngine gets an empty
    // list, and InitScritpEngine replaces that compiler when it brings tables.
    if (!m_pCompiler) {
        m_pFunctions = std::make_unique<Mirelda::DefaultFormulaFunctionFactory>();
        m_pFunctions->registerFunc(new Mirelda::FormulaFunction("idc", "idc", 1, 1, 1));
        const Properties none;
        m_pCompiler = std::make_unique<Mirelda::FormulaCompiler>(m_bCompilerFlag, m_tables, m_pFunctions.get(), &none);
    }
    return m_pCompiler.get();
}

// Only drops the pointers; the scripts themselves go when the engine clears its context. With
// m_bReady down, no run reaches for them if the Init that follows fails.
void CScriptFhHelper::Forget()
{
    m_bReady = false;
    m_pGlobals = nullptr;
    m_calcScripts.clear();
    m_auditScripts.clear();
    m_pCalcScript = nullptr;
    m_pAuditScript = nullptr;
}

void CScriptFhHelper::InitScritpEngine(std::vector<CTable*>& tables, CScriptDataSource* dataSource,
                                       IUnitManager* units, CFhDatabase* database,
                                       ZelkorTable::DictionFactory* dictions, DfFhTaskInfo* task,
                                       CTaskScript* suite, CTaskTime* period, ICurrencyUnit* currency,
                                       IUnitTreeBuilder* tree)
{
    // The scripts of the last context die with it.
    Forget();
    // A compiler resolves names against the tables it was made with: other
    // tables need a new one, or it would point at tables that may be gone.
    if (m_pCompiler && tables != m_tables) {
        m_pCompiler.reset();
        m_pFunctions.reset();
    }
    m_tables = tables;
    m_pScript = suite;
    // Comes before the engine starts, so the data areas are emptied even when Init then fails.
    ClearAllTables(m_tables);

    Mirelda::FormulaCompiler* compiler = GetFormulaCompiler();
    // May be local because the scripts belong to the engine; the error texts of a formula that
    // does not compile go with this object.
    CFormulaUtil util(compiler, m_pEngine.get());

    if (!m_pEngine->Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), dataSource, m_tables))
        return;
    SetTableUnitManager(m_pEngine.get(), units);
    SetTableFhDatabase(m_pEngine.get(), database);

    JSContext* cx = m_pEngine->GetContext();
    JSObject* global = m_pEngine->GetGlobalJsObject();
    auto globals = std::make_unique<CScriptGlobalObjects>(dictions);
    if (globals->declareMethods(cx, global) && globals->declareProperties(cx, global)) {
        m_pGlobals = globals.release();
        CScriptProxy::pushObject(cx, global, m_pGlobals);
    }
    auto taskObject = std::make_unique<CScriptObjectTask>(task, period, currency, units, tree);
    if (JSObject* object = taskObject->newJSObject(cx, global, CScriptObjectTask::getID()))
        CScriptProxy::pushObject(cx, object, taskObject.release());

    if (CompiledScript* prelude = m_pEngine->Compile(Mirelda::FormulaCompiler::getFormulaCommonJavaScript(), "", 0)) {
        static_cast<void>(m_pEngine->Execute(prelude, nullptr));
        m_pEngine->DestroyScript(prelude);
    }
    // Set before the suite is looked at: without a suite the engine counts as ready, but the runs
    // find no script to execute.
    m_bReady = true;
    if (!suite)
        return;

    const std::string common = suite->getCommonScript();
    if (!common.empty()) {
        // Executed before the table scripts are compiled, since compileFormula evaluates their
        // handler text at once and that may use what the common script defines.
        if (CompiledScript* script = util.compileFormula(nullptr, common, false)) {
            static_cast<void>(m_pEngine->Execute(script, nullptr));
            m_pEngine->DestroyScript(script);
        }
    }
    for (const auto& [id, text] : suite->getCalcScripts()) {
        if (text.empty())
            continue;
        // An ID that matches no table gives a null table, so the text is compiled without its
        // with(...) wrapper. A text that yields null gets no entry, and a run for it does nothing.
        if (CompiledScript* script = util.compileFormula(GetTableByID(m_tables, id.c_str()), text, false))
            m_calcScripts[id] = script;
    }
    m_pCalcScript = util.compileFormula(nullptr, suite->getCalcScript(nullptr), false);
    for (const auto& [id, text] : suite->getAuditScripts()) {
        if (text.empty())
            continue;
        // For table T01 the text becomes with(audit){ with(T01){ ... } }, so a name is sought in
        // the table first, then in the audit object, then among the globals.
        if (CompiledScript* script = util.compileFormula(GetTableByID(m_tables, id.c_str()), text, true))
            m_auditScripts[id] = script;
    }
    m_pAuditScript = util.compileFormula(nullptr, suite->getAuditScript(nullptr), true);
}

void CScriptFhHelper::RunReported(CompiledScript* script)
{
    // The reporter is static, not a member of one engine, so it has to be put back or later
    // scripts elsewhere would report through message boxes too.
    const ScriptErrorReporter previous = CScriptFhEngine::GetErrorReporter();
    CScriptEngine::SetErrorReporter(JS_ErrorHandler);
    // A failed run has shown its error; the run simply stops there.
    static_cast<void>(m_pEngine->Execute(script, nullptr));
    CScriptEngine::SetErrorReporter(previous);
}

void CScriptFhHelper::RunCalcScript(const char* tableID)
{
    if (!m_bReady)
        return;
    CompiledScript* script = m_pCalcScript;
    if (tableID) {
        // A table without a script runs nothing; there is no fallback to the cross-table script.
        auto found = m_calcScripts.find(CTaskScript::TableKey(tableID));
        script = found == m_calcScripts.end() ? nullptr : found->second;
    }
    if (script)
        RunReported(script);
}

CAuditResult* CScriptFhHelper::RunAuditScript(CTable* table)
{
    CompiledScript* script = nullptr;
    if (m_bReady && table) {
        auto found = m_auditScripts.find(CTaskScript::TableKey(table->GetTableID().c_str()));
        script = found == m_auditScripts.end() ? nullptr : found->second;
    } else if (m_bReady) {
        script = m_pAuditScript;
    }
    CAuditResult* result = nullptr;
    if (script) {
        RunReported(script);
        if (CScriptAudit* audit = m_pEngine->GetScriptAudit())
            result = audit->getAuditResult();
    }
    // An engine that is not ready, a table without a script and a missing audit object all end
    // here, so the caller never gets null.
    if (!result)
        result = new CAuditResult;
    result->setTableID(table ? table->GetTableID().c_str() : "");
    return result;
}

void CScriptFhHelper::RunAllCalcScript()
{
    if (!m_bReady)
        return;
    const std::vector<std::string> sequence = m_pScript ? m_pScript->getCalcSequence() : std::vector<std::string>();
    // A sequence is the whole plan: "t02", "calc" runs the script of T02, then the cross-table
    // one, and leaves out tables not listed. An entry without a script is passed over; a repeated
    // one runs again.
    if (!sequence.empty()) {
        for (const std::string& entry : sequence) {
            CompiledScript* script = nullptr;
            if (Text::EqualsNoCase(entry, "calc")) {
                script = m_pCalcScript;
            } else {
                auto found = m_calcScripts.find(CTaskScript::TableKey(entry.c_str()));
                script = found == m_calcScripts.end() ? nullptr : found->second;
            }
            if (script)
                static_cast<void>(m_pEngine->Execute(script, nullptr));
        }
        return;
    }
    if (m_pCalcScript)
        static_cast<void>(m_pEngine->Execute(m_pCalcScript, nullptr));
    // The map goes by the text order of its keys, so T10 runs before T2.
    for (const auto& [id, script] : m_calcScripts)
        static_cast<void>(m_pEngine->Execute(script, nullptr));
}

void CScriptFhHelper::ClearAllTables(std::vector<CTable*>& tables)
{
    for (CTable* table : tables)
        if (table)
            table->ClearDataArea();
}

CTable* CScriptFhHelper::GetTableByID(const std::vector<CTable*>& tables, const char* id)
{
    if (!id)
        return nullptr;
    for (CTable* table : tables)
        if (table && Text::EqualsNoCase(table->GetTableID(), id))
            return table;
    return nullptr;
}

CTable* CScriptFhHelper::GetTableByName(const std::vector<CTable*>& tables, const char* name)
{
    if (!name)
        return nullptr;
    for (CTable* table : tables)
        if (table && Text::EqualsNoCase(table->GetTableName(), name))
            return table;
    return nullptr;
}

void CScriptFhHelper::SetTableUnitManager(CScriptFhEngine* engine, IUnitManager* units)
{
    if (!engine)
        return;
    // Reaches only the table objects of the current context; each Init makes new ones, so this has
    // to be called again after it.
    std::vector<CScriptFhTable*> objects;
    engine->GetScriptTableObjs(objects);
    for (CScriptFhTable* object : objects)
        object->setUnitManger(units);
}

void CScriptFhHelper::SetTableFhDatabase(CScriptFhEngine* engine, CFhDatabase* database)
{
    if (!engine)
        return;
    std::vector<CScriptFhTable*> objects;
    engine->GetScriptTableObjs(objects);
    for (CScriptFhTable* object : objects)
        object->setFhDatabase(database);
}

void CScriptFhHelper::JS_ErrorHandler(JSContext*, const char* message, const ScriptErrorReport*)
{
    // Shows warnings as well as errors, since the report is not looked at.
    MessageBox(message ? message : "", {}, MB_OK);
}

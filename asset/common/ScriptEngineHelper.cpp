/*
 * Turns a script suite into compiled scripts on a shared engine and keeps them until the engine is
 * prepared again. Init stores the tables and the suite, then Compile prepares the factory and
 * fills one map of scripts per kind, with a separate pointer for each cross-table script. The
 * public run and lookup methods call EnsureCurrent first, which rebuilds the lot when the
 * factory's preparation count has moved on. Find then picks the script and Run executes it with
 * errors silenced; audit runs collect their messages from the audit object that Compile
 * registered.
 */
#include "asset/common/ScriptEngineHelper.h"

#include <memory>

#include "asset/common/TableScriptEngineFactory.h"
#include "platform/text/Text.h"
#include "script/AuditResult.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "table/Table.h"

ScriptEngineHelper::ScriptEngineHelper(TableScriptEngineFactory* factory) : m_pFactory(factory) {}

ScriptEngineHelper::~ScriptEngineHelper()
{
    DestroyScripts();
}

bool ScriptEngineHelper::Init(std::vector<CTable*>& tables, const CTaskScript& script)
{
    // The old scripts go first, while m_nPreparation still tells whether they are alive on the
    // engine; Compile overwrites that number.
    DestroyScripts();
    m_script = script;
    m_tables = tables;
    m_bInit = true;
    Compile();
    return true;
}

bool ScriptEngineHelper::Init(CTable* table, const CTaskScript& script)
{
    std::vector<CTable*> tables(1, table);
    return Init(tables, script);
}

bool ScriptEngineHelper::IsCurrent() const
{
    return m_bInit && m_pFactory && m_pFactory->GetPreparationCount() == m_nPreparation;
}

void ScriptEngineHelper::DestroyScripts()
{
    // Handles from an earlier preparation are already dead, so destroying them here would free
    // them twice; they are only forgotten below.
    if (IsCurrent()) {
        CScriptEngine* engine = m_pFactory->GetEngine();
        for (auto& [id, script] : m_calcScripts)
            engine->DestroyScript(script);
        for (auto& [id, script] : m_auditScripts)
            engine->DestroyScript(script);
        engine->DestroyScript(m_pCalcScript);
        engine->DestroyScript(m_pAuditScript);
    }
    // Scripts of an earlier preparation died with it.
    m_calcScripts.clear();
    m_auditScripts.clear();
    m_pCalcScript = nullptr;
    m_pAuditScript = nullptr;
    m_pAudit = nullptr;
}

void ScriptEngineHelper::Compile()
{
    if (!m_pFactory)
        return;
    m_pFactory->InitTables(m_tables);
    // Read after InitTables, so that the count includes this helper's own preparation. Read before
    // it, IsCurrent would fail at once and each run would compile the suite again.
    m_nPreparation = m_pFactory->GetPreparationCount();
    CScriptEngine* engine = m_pFactory->GetEngine();
    JSContext* cx = engine->GetContext();
    JSObject* global = engine->GetGlobalJsObject();
    // The preparation count is already stored, so the helper counts as current and does not retry
    // at each run; with no scripts stored, runs do nothing.
    if (!cx || !global)
        return;  // the engine did not start: nothing runs

    auto audit = std::make_unique<CScriptAudit>();
    if (JSObject* made = audit->newJSObject(cx, global, "audit")) {
        // The raw pointer is kept before release() hands the object to the proxy. If no script
        // object could be made, the unique_ptr frees the audit object and m_pAudit stays null.
        m_pAudit = audit.get();
        CScriptProxy::pushObject(cx, made, audit.release());
    }

    const std::string common = CScriptEngine::PredealScript(m_script.getCommonScript());
    if (CompiledScript* script = engine->Compile(common.c_str(), "公用脚本", 1)) {
        // Run once, here, so that what the common script defines on the global object is there for
        // the scripts run later. It does not go through Run, so the caller's reporter stays
        // installed.
        static_cast<void>(engine->Execute(script, nullptr));
        engine->DestroyScript(script);
    }

    for (const auto& [id, text] : m_script.getCalcScripts()) {
        // The with block lets a script name the table's members without the table ID. The newline
        // before the closing brace keeps a line comment at the end of the text from swallowing it.
        const std::string source = CScriptEngine::PredealScript("with(" + id + "){\n" + text + "\n}");
        if (CompiledScript* script = engine->Compile(source.c_str(), id.c_str(), 0))
            m_calcScripts[id] = script;
    }
    const std::string crossCalc = CScriptEngine::PredealScript(m_script.getCalcScript(nullptr));
    if (!crossCalc.empty())
        m_pCalcScript = engine->Compile(crossCalc.c_str(), "表间运算公式", 0);

    for (const auto& [id, text] : m_script.getAuditScripts()) {
        // The table is the inner scope, so a name found in both the table and the audit object
        // means the table's.
        const std::string source =
            CScriptEngine::PredealScript("with(audit){with(" + id + "){\n" + text + "\n}}");
        if (CompiledScript* script = engine->Compile(source.c_str(), id.c_str(), 0))
            m_auditScripts[id] = script;
    }
    const std::string crossAudit = m_script.getAuditScript(nullptr);
    if (!crossAudit.empty()) {
        const std::string source = CScriptEngine::PredealScript("with(audit){\n" + crossAudit + "\n}");
        m_pAuditScript = engine->Compile(source.c_str(), "表间审核公式", 0);
    }
}

void ScriptEngineHelper::EnsureCurrent()
{
    // Before Init there is nothing to compile, so the lookups that follow find no script.
    if (m_bInit && !IsCurrent()) {
        DestroyScripts();
        Compile();
    }
}

void ScriptEngineHelper::Run(CompiledScript* script)
{
    // Compile stores no script without a factory, so past this check m_pFactory is set.
    if (!script)
        return;
    const ScriptErrorReporter previous = CScriptEngine::GetErrorReporter();
    CScriptEngine::SetErrorReporter(JS_ErrorHandler);
    // A failing script simply stops; its error is dropped.
    static_cast<void>(m_pFactory->GetEngine()->Execute(script, nullptr));
    CScriptEngine::SetErrorReporter(previous);
}

CompiledScript* ScriptEngineHelper::Find(const std::map<std::string, CompiledScript*>& scripts,
                                         CompiledScript* crossTable, const char* tableID) const
{
    if (!tableID || !*tableID)
        return crossTable;
    auto found = scripts.find(CTaskScript::TableKey(tableID));
    return found == scripts.end() ? nullptr : found->second;
}

void ScriptEngineHelper::RunCalcScript(const char* tableID)
{
    EnsureCurrent();
    Run(Find(m_calcScripts, m_pCalcScript, tableID));
}

void ScriptEngineHelper::RunAllCalcScripts()
{
    EnsureCurrent();
    const std::vector<std::string> sequence = m_script.getCalcSequence();
    if (sequence.empty()) {
        Run(m_pCalcScript);
        for (const auto& [id, script] : m_calcScripts)
            Run(script);
        return;
    }
    // The sequence alone decides: a script it does not name is not run, one it names twice runs
    // twice, and an ID without a script is passed over. "calc" in any letter case stands for the
    // cross-table script.
    for (const std::string& entry : sequence) {
        if (Text::EqualsNoCase(entry, "calc"))
            Run(m_pCalcScript);
        else if (!entry.empty())
            Run(Find(m_calcScripts, nullptr, entry.c_str()));
    }
}

CAuditResult* ScriptEngineHelper::RunAuditScript(const char* tableID)
{
    EnsureCurrent();
    CAuditResult* result = nullptr;
    // The audit object is asked only after a script was looked up and run; a table without a
    // script gets a new, empty result instead, so the caller always has one to stamp.
    if (CompiledScript* script = Find(m_auditScripts, m_pAuditScript, tableID)) {
        Run(script);
        if (m_pAudit)
            result = m_pAudit->getAuditResult();
    }
    if (!result)
        result = new CAuditResult;
    std::string stamp = tableID ? tableID : "";
    for (CTable* table : m_tables)
        if (table && !stamp.empty() && Text::EqualsNoCase(table->GetTableID(), stamp)) {
            stamp = table->GetTableID();
            break;
        }
    result->setTableID(stamp.c_str());
    return result;
}

void ScriptEngineHelper::RunAllAuditScrips(std::vector<CAuditResult*>& results)
{
    // Results are appended to what the vector holds. Null tables add none, so positions match the
    // table list only when it has no nulls.
    results.push_back(RunAuditScript(nullptr));
    for (CTable* table : m_tables)
        if (table)
            results.push_back(RunAuditScript(table->GetTableID().c_str()));
}

CompiledScript* ScriptEngineHelper::GetCompiledCalcScript(const char* tableID)
{
    // The script returned stays the helper's: another Init, a new preparation of the factory or
    // the destructor ends its life.
    EnsureCurrent();
    return Find(m_calcScripts, m_pCalcScript, tableID);
}

CompiledScript* ScriptEngineHelper::GetCompiledAuditScript(const char* tableID)
{
    EnsureCurrent();
    return Find(m_auditScripts, m_pAuditScript, tableID);
}

void ScriptEngineHelper::JS_ErrorHandler(JSContext*, const char*, const ScriptErrorReport*) {}

/*
 * Compiles a script set on one engine and runs the results by table or by cell. Compile prepares
 * the engine and its tables, defines the equip and audit objects, executes the common script once
 * and then fills one map of compiled scripts per kind. The run methods go through EnsureCurrent
 * first, which rebuilds all this when the factory's preparation count has moved. For a cell, table
 * ID and field name form the key into the map of the wanted kind. Audit scripts leave their
 * messages in the shared audit object, from which AuditCell collects them after each script.
 */
#include "asset/common/InputScriptRun.h"

#include "asset/common/ScriptObjectEquip.h"
#include "asset/common/SqlField.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "script/AuditResult.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptAudit.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobalObjects.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// Installs the empty reporter for one run and puts the one before back,
// however the run ends.
class QuietReporter {
public:
    // The reporter is set through static calls, not per runner, so the old one is read before the
    // body replaces it; nested uses then unwind in order.
    QuietReporter() : m_previous(CScriptEngine::GetErrorReporter())
    {
        CScriptEngine::SetErrorReporter(CInputScriptRun::JS_ErrorHandler);
    }
    ~QuietReporter() { CScriptEngine::SetErrorReporter(m_previous); }
    QuietReporter(const QuietReporter&) = delete;
    QuietReporter& operator=(const QuietReporter&) = delete;

private:
    ScriptErrorReporter m_previous;
};

// The run-time bits "not editable" and "drawn read-only".
constexpr std::uint16_t kReadOnlyBits = 12;

}  // namespace

// A runner is returned even when its engine did not start; its script maps are then empty and the
// run methods find nothing to execute.
CInputScriptRun* CInputScriptRun::CreateInstance(TableScriptEngineFactory* factory, std::vector<CTable*>& tables,
                                                 CInputScript* set)
{
    auto* run = new CInputScriptRun;
    run->Init(factory, tables, set);
    return run;
}

// The local list may go out of scope afterwards because Init copies it.
CInputScriptRun* CInputScriptRun::CreateInstance(TableScriptEngineFactory* factory, CTable* table, CInputScript* set)
{
    std::vector<CTable*> tables(1, table);
    return CreateInstance(factory, tables, set);
}

// The scripts must go before the members do, since destroying them needs the engine that
// m_pOwnEngine may hold.
CInputScriptRun::~CInputScriptRun()
{
    DestroyScripts();
    m_tables.Clear();
}

void CInputScriptRun::Init(TableScriptEngineFactory* factory, std::vector<CTable*>& tables, CInputScript* set)
{
    m_pFactory = factory;
    m_tableList = tables;
    // The runner works on its own copy, so later edits to the caller's set do not change what
    // runs, even after a rebuild. A null set leaves the copy empty.
    if (set)
        m_set = *set;
    Compile();
}

void CInputScriptRun::Compile()
{
    if (m_pFactory) {
        m_pFactory->InitTables(m_tableList);
        // Read after InitTables, so that the runner's own preparation is not taken for someone
        // else's in EnsureCurrent.
        m_nPreparation = m_pFactory->GetPreparationCount();
        m_pEngine = m_pFactory->GetEngine();
    } else {
        m_pOwnEngine = std::make_unique<CScriptEngine>();
        m_pEngine = m_pOwnEngine.get();
        if (!m_pEngine->Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
            return;
    }
    JSContext* cx = m_pEngine->GetContext();
    JSObject* global = m_pEngine->GetGlobalJsObject();
    if (!cx || !global)
        return;  // the engine did not start: nothing runs
    // With a factory this block is skipped, as InitTables has already been given the tables; an
    // engine of its own needs the global and table objects defined here.
    if (!m_pFactory) {
        auto globals = std::make_unique<CScriptGlobalObjects>(nullptr);
        if (globals->declareProperties(cx, global) && globals->declareMethods(cx, global))
            CScriptProxy::pushObject(cx, global, globals.release());
        for (CTable* table : m_tableList) {
            if (!table)
                continue;
            auto object = std::make_unique<CScriptTable>(table);
            // Ownership is released only once the script object exists; if it could not be made,
            // the unique_ptr deletes the table wrapper.
            if (JSObject* made = object->newJSObject(cx, global, object->getID().c_str()))
                CScriptProxy::pushObject(cx, made, object.release());
        }
    }
    for (CTable* table : m_tableList)
        if (table)
            m_tables.PutTableByID(table->GetTableID().c_str(), table);

    // The equip object holds the tables, so that setreadonly finds them.
    auto equip = std::make_unique<COMMON::CScriptObjectEquip>();
    equip->SetTable(m_tableList);
    if (JSObject* made = equip->declareScriptObject(cx, global))
        CScriptProxy::pushObject(cx, made, equip.release());

    auto audit = std::make_unique<CScriptAudit>();
    if (JSObject* made = audit->newJSObject(cx, global, "audit")) {
        // The plain pointer is kept before release() hands the object over; it is valid only as
        // long as the engine keeps that object, so DestroyScripts clears it.
        m_pAudit = audit.get();
        CScriptProxy::pushObject(cx, made, audit.release());
    }

    // Compile errors are dropped from here on: a script that fails to compile gets no map entry
    // and is later treated as absent.
    QuietReporter quiet;
    const std::string common = CScriptEngine::PredealScript(m_set.getCommonScript());
    // Executed before the others are compiled and run, so the functions and variables it defines
    // globally are there for them. The compiled form is not needed again.
    if (CompiledScript* script = m_pEngine->Compile(common.c_str(), "公用脚本", 1)) {
        static_cast<void>(m_pEngine->Execute(script, nullptr));
        m_pEngine->DestroyScript(script);
    }
    for (auto it = m_set.begin(CInputScript::KIND_CALC); it != m_set.end(CInputScript::KIND_CALC); ++it) {
        if (it->second.empty())
            continue;
        // Key "ZC" with text "A=B" becomes "with(ZC){", "A=B" and "}" on three lines, so bare
        // names reach the table's properties. The line break before the brace keeps a closing "//"
        // comment from swallowing it.
        const std::string source = CScriptEngine::PredealScript("with(" + it->first + "){\n" + it->second + "\n}");
        if (CompiledScript* script = m_pEngine->Compile(source.c_str(), it->first.c_str(), 0))
            m_calcScripts[it->first] = script;
    }
    const std::pair<int, ScriptMap*> kinds[] = {{CInputScript::KIND_AUDIT, &m_auditScripts},
                                                {CInputScript::KIND_DEFAULTVALUE, &m_defaultValueScripts},
                                                {CInputScript::KIND_EDITVALUE, &m_editValueScripts}};
    for (const auto& [kind, map] : kinds)
        for (auto it = m_set.begin(kind); it != m_set.end(kind); ++it) {
            if (it->second.empty())
                continue;
            // For key "zc.je" the body is wrapped in with(zc), an audit also in an outer
            // with(audit), so a table property hides an audit member of the same name. The script
            // is stored under "ZC.JE".
            const COMMON::CField field(it->first.c_str(), '.');
            const std::string body = "with(" + std::string(field.TableNameStr()) + "){\n" + it->second + "\n}";
            const std::string source =
                CScriptEngine::PredealScript(kind == CInputScript::KIND_AUDIT ? "with(audit){" + body + "}" : body);
            if (CompiledScript* script = m_pEngine->Compile(source.c_str(), it->first.c_str(), 0))
                (*map)[COMMON::CField::Upper(it->first)] = script;
        }
}

void CInputScriptRun::DestroyScripts()
{
    // If the factory has been prepared again since Compile, the pointers belong to the earlier
    // preparation and are only forgotten, not passed to DestroyScript.
    const bool alive = m_pEngine && (!m_pFactory || m_pFactory->GetPreparationCount() == m_nPreparation);
    for (ScriptMap* map : {&m_editValueScripts, &m_defaultValueScripts, &m_calcScripts, &m_auditScripts}) {
        if (alive)
            for (auto& [key, script] : *map)
                m_pEngine->DestroyScript(script);
        map->clear();
    }
    m_pAudit = nullptr;
}

void CInputScriptRun::EnsureCurrent()
{
    if (m_pFactory && m_pFactory->GetPreparationCount() != m_nPreparation) {
        // Must come before Compile, which updates m_nPreparation: with the new count,
        // DestroyScripts would take the stale pointers for live ones.
        DestroyScripts();
        m_tables.Clear();
        Compile();
    }
}

// True means that a script was there and was executed, even if it failed; callers use it to tell
// whether the cell has a script.
bool CInputScriptRun::Run(CompiledScript* script)
{
    if (!script || !m_pEngine)
        return false;
    QuietReporter quiet;
    // A failing script simply stops; its error is dropped.
    static_cast<void>(m_pEngine->Execute(script, nullptr));
    return true;
}

bool CInputScriptRun::RunCellScript(const ScriptMap& scripts, CTable* table, int row, int col)
{
    if (!table)
        return false;
    // Only the ID is upper-cased here, while Compile upper-cases the whole key, so a match relies
    // on GetCellDBFieldName giving upper-case names.
    const std::string key = COMMON::CField::Upper(table->GetTableID()) + "." + table->GetCellDBFieldName(row, col);
    auto found = scripts.find(key);
    return found != scripts.end() && Run(found->second);
}

void CInputScriptRun::RunDefaultValueScript(CTable* table, int row, int col)
{
    EnsureCurrent();
    // A null table gives false, so the lines below never use one. The bounds are read after the
    // run and thus hold for the table as the script left it. Both bits of 12 (4 and 8) are
    // cleared, even if the script has just set them.
    if (RunCellScript(m_defaultValueScripts, table, row, col))
        if (row >= 0 && col >= 0 && row < table->GetRowCount() && col < table->GetColumnCount())
            table->GetCell(row, col).SetRunAttribute(kReadOnlyBits, false);
}

void CInputScriptRun::RunEditValueScript(CTable* table, int row, int col)
{
    EnsureCurrent();
    if (RunCellScript(m_editValueScripts, table, row, col))
        if (row >= 0 && col >= 0 && row < table->GetRowCount() && col < table->GetColumnCount())
            table->GetCell(row, col).SetRunAttribute(kReadOnlyBits, false);
}

namespace {

// Goes row by row, left to right, so a script sees what scripts of earlier cells have changed. The
// counts are read again at each step, and a null table gives no visits.
template <typename Visit>
void ForEachDataCell(CTable* table, Visit visit)
{
    if (!table)
        return;
    for (int row = 0; row < table->GetRowCount(); ++row)
        for (int col = 0; col < table->GetColumnCount(); ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (cell && cell->IsStore() && cell->IsEffective())
                visit(row, col);
        }
}

}  // namespace

void CInputScriptRun::RunDefaultValueScript(CTable* table)
{
    ForEachDataCell(table, [&](int row, int col) { RunDefaultValueScript(table, row, col); });
}

void CInputScriptRun::RunEditValueScript(CTable* table)
{
    ForEachDataCell(table, [&](int row, int col) { RunEditValueScript(table, row, col); });
}

// Calculation comes first, so the edit-value scripts see its results. With a script stored under
// "ZC", the ID "zc" finds no calculation, yet m_tables ignores case and the edit-value scripts
// still run.
void CInputScriptRun::RunCalcScript(const char* tableID)
{
    EnsureCurrent();
    const std::string id = tableID ? tableID : "";
    auto found = m_calcScripts.find(id);
    if (found != m_calcScripts.end())
        Run(found->second);
    if (CTable* table = m_tables.GetTableByID(id.c_str()))
        RunEditValueScript(table);
}

// Relies on the caller having called EnsureCurrent. A cell without an audit script adds nothing to
// gathered.
void CInputScriptRun::AuditCell(CTable* table, int row, int col, CAuditResult& gathered)
{
    if (!RunCellScript(m_auditScripts, table, row, col) || !m_pAudit)
        return;
    std::unique_ptr<CAuditResult> messages(m_pAudit->getAuditResult());
    if (messages)
        messages->moveResultTo(&gathered);
}

CAuditResult* CInputScriptRun::RunAuditScript(CTable* table, int row, int col)
{
    EnsureCurrent();
    CAuditResult gathered;
    AuditCell(table, row, col, gathered);
    // This return also covers a null table, for which nothing is gathered, so the table may be
    // used below.
    if (gathered.getErrors().empty() && gathered.getWarnings().empty())
        return nullptr;
    gathered.setTableID(table->GetTableID().c_str());
    return gathered.fectch();
}

CAuditResult* CInputScriptRun::RunAuditScrips(CTable* table)
{
    // Once is enough for the whole table, because AuditCell does not check again for each cell.
    EnsureCurrent();
    CAuditResult gathered;
    ForEachDataCell(table, [&](int row, int col) { AuditCell(table, row, col, gathered); });
    if (!table || (gathered.getErrors().empty() && gathered.getWarnings().empty()))
        return nullptr;
    gathered.setTableID(table->GetTableID().c_str());
    return gathered.fectch();
}

void CInputScriptRun::JS_ErrorHandler(JSContext*, const char*, const ScriptErrorReport*) {}

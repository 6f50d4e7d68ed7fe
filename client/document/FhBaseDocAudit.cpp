// The audits of the document: one table or every table of the current unit
// (their results go to the audit pane), and lists of units (results to the
// caller). A formula that did not compile counts as one error in every run
// that takes it, so a check that never ran cannot read as passed.

#include "client/document/FhBaseDoc.h"

#include "client/document/DocScriptReporter.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/AuditCellRegistry.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/FormulaUtil.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "script/AuditResult.h"
#include "script/ScriptAudit.h"
#include "table/Table.h"

namespace {

// Other content of a result does not count: without an error or a warning it is treated as passed.
// The result must not be null.
bool DocAuditHasMessages(const CAuditResult* result)
{
    return !result->getErrors().empty() || !result->getWarnings().empty();
}

// Changes only the ASCII letters, byte by byte. Multi-byte characters pass through untouched and
// the length stays the same, so positions found in the lowered text also fit the original.
std::string DocAuditLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

int (*CFhBaseDoc::s_pCancelProbe)(Report::CProgressDlg&) = nullptr;

int CFhBaseDoc::CheckRunCancel(Report::CProgressDlg& progress)
{
    return s_pCancelProbe ? s_pCancelProbe(progress) : progress.CheckCancelButton();
}

CAuditResult* CFhBaseDoc::MakeErrorResult(const std::string& message)
{
    auto* result = new CAuditResult;
    result->error(new CAuditResult::AuditInfo(message));
    return result;
}

// Runs the formulas in list order and gathers their findings in one new result, which the caller
// must delete. The result is never null, even with an empty list, and callers rely on that.
CAuditResult* CFhBaseDoc::AuditFormulaList(CTable* table, const std::vector<STFORMULA*>& formulas, bool recompile)
{
    auto* result = new CAuditResult;
    const std::string id = table ? table->GetTableID() : std::string();
    result->setTableID(id.c_str());
    if (!IsScriptReady())
        return result;
    CScriptFhEngine* engine = GetScriptEngine();
    CFormulaUtil util(GetFormulaCompiler(), engine);
    DocScriptReporter reporter;
    for (const STFORMULA* formula : formulas) {
        // Compare formulas are never compiled; one attached to a table is
        // never evaluated either.
        const bool hasCompare = formula->formula.find("compare(") != std::string::npos;
        const bool compare = !table && hasCompare;
        // Formulas already known not to compile are left out here, since they are reported further
        // down.
        if (recompile && !hasCompare && !IsUncompiled(formula)) {
            // Evaluates the formula's handlers again; the script itself is
            // not needed and would pile up in the engine at every run.
            if (CompiledScript* again = util.compileFormula(table, formula->formula, true))
                engine->DestroyScript(again);
        }
        if (compare) {
            const std::string lower = DocAuditLower(formula->formula);
            // The first "//" parts the formula from its comment, and both are passed on in lower
            // case. "compare(T1,T2)//Sum differs" is cut at 14 into "compare(t1,t2)" and "sum
            // differs"; a second "//" would stay in the comment.
            const std::size_t cut = lower.find("//");
            if (cut == std::string::npos) {
                result->error(new CAuditResult::AuditInfo(lower + " :公式中缺少 // 注释部分！"));
            } else if (CAuditResult* compared =
                           EvaluateCompareFormula(lower.substr(0, cut), lower.substr(cut + 2), "compare(")) {
                compared->moveResultTo(result);
                delete compared;
            }
            continue;
        }
        if (IsUncompiled(formula)) {
            result->error(new CAuditResult::AuditInfo("公式编译出错，未能审核: " + formula->formula));
            continue;
        }
        // A formula with neither a script nor a compile error, such as a compare formula attached
        // to a table, is skipped without a message.
        if (!formula->script)
            continue;
        (void)engine->Execute(static_cast<CompiledScript*>(formula->script), nullptr);
        if (CScriptAudit* audit = engine->GetScriptAudit()) {
            // Fetched after each single run, so the findings keep the order of the formulas. The
            // object handed out belongs to this method, which deletes it once its messages have
            // moved over.
            CAuditResult* found = audit->getAuditResult();
            if (found) {
                found->moveResultTo(result);
                delete found;
            }
        }
    }
    return result;
}

CAuditResult* CFhBaseDoc::RunAuditFormulas(CTable* table)
{
    std::vector<STFORMULA*> formulas;
    // An empty table id selects the cross-table formulas. Without a formula set the list stays
    // empty, and so does the result.
    if (m_pNewTaskScript)
        formulas = m_pNewTaskScript->GetTableFormulas(table ? table->GetTableID() : std::string(), KIND_AUDIT);
    return AuditFormulaList(table, formulas, true);
}

CAuditResult* CFhBaseDoc::AuditTableWithScripts(CTable* table, std::vector<STFORMULA*> formulas)
{
    const std::string id = table ? table->GetTableID() : std::string();
    std::vector<STFORMULA*> taken;
    // A batch passes the same list for every table, so each call picks its own share: with ids "",
    // "T1" and "T2", the call for T1 keeps one formula and the cross-table call keeps the first.
    // The match is exact in case, null entries are dropped, and the scripts run as last compiled.
    for (STFORMULA* formula : formulas)
        if (formula && formula->tableID == id)
            taken.push_back(formula);
    return AuditFormulaList(table, taken, false);
}

// Takes over the results: the host receives them, or they are deleted here when there is none. The
// caller passes only results that have messages, because a non-empty list means the audit failed.
int CFhBaseDoc::ShowCurrentUnitAudit(std::vector<CAuditResult*> results)
{
    if (!results.empty()) {
        if (m_pHost) {
            m_pHost->ShowAuditMessages(std::move(results));
        } else {
            for (CAuditResult* result : results)
                delete result;
        }
        return 0;
    }
    UpdateAllViews(nullptr, 5);
    if (m_pHost)
        m_pHost->CloseAuditPane();
    return 1;
}

int CFhBaseDoc::AuditTable(CTable* table)
{
    CWaitCursor wait;
    // The table's old marks go before the views are updated and before the formulas run, so marks
    // left from an earlier audit do not mix with the new ones.
    AuditCellRegistry::GetInstance().RemoveTable(table);
    UpdateAllViews(nullptr, 0);
    CAuditResult* result = RunAuditFormulas(table);
    std::vector<CAuditResult*> results;
    if (DocAuditHasMessages(result))
        results.push_back(result);
    else
        delete result;
    return ShowCurrentUnitAudit(std::move(results));
}

int CFhBaseDoc::AuditAllTables()
{
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.SetWindowText("审核");
    progress.SetStatus("审核...");
    // One step for the cross-table formulas and one for each table: 5 tables give a range of 0 to
    // 6.
    progress.SetRange(0, static_cast<int>(m_tables.size()) + 1);
    (void)progress.SetStep(1);
    UpdateAllViews(nullptr, 0);

    std::vector<CAuditResult*> results;
    // Each result is either kept for the pane or freed at once, so an empty list at the end means
    // that nothing was reported.
    auto keep = [&results](CAuditResult* result) {
        if (DocAuditHasMessages(result))
            results.push_back(result);
        else
            delete result;
    };
    progress.SetStatus("审核表间公式...");
    keep(RunAuditFormulas(nullptr));
    (void)progress.StepIt();
    for (CTable* table : m_tables) {
        progress.SetStatus(("审核表" + table->GetTableName() + "[" + table->GetTableID() + "]...").c_str());
        keep(RunAuditFormulas(table));
        (void)progress.StepIt();
    }
    (void)progress.DestroyWindow();
    return ShowCurrentUnitAudit(std::move(results));
}

// A null formula list audits with the whole formula set, compiled again for each table; a given
// list is used as it is. Returns 0 when there is no result list, when the run is not allowed to
// start and when the user cancels.
int CFhBaseDoc::AuditUnitList(const std::list<std::string>& units, const std::vector<STFORMULA*>* formulas,
                              std::list<CUnitAuditResult*>* results)
{
    if (!results)
        return 0;
    // Drops the pointers without deleting what they point to, so the caller must have freed
    // earlier entries.
    results->clear();
    // The units pass through the tables: the current one comes back at the
    // end, its edits saved first.
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed())
        return 0;
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.SetWindowText("审核");
    const int perUnit = static_cast<int>(m_tables.size()) + 1;
    // Every unit takes one step for the cross-table pass and one for each table: 3 units with 5
    // tables make 3 * 6 = 18.
    progress.SetRange(0, static_cast<int>(units.size()) * perUnit);
    (void)progress.SetStep(1);
    IUnitManager* manager = GetUnitManager();

    auto audit = [&](CTable* table) {
        return formulas ? AuditTableWithScripts(table, *formulas) : RunAuditFormulas(table);
    };
    bool cancelled = false;
    int count = 0;
    for (const std::string& key : units) {
        ++count;
        progress.SetStatus(Format("正在审核第%d个单位: %s", count, key.c_str()).c_str());
        // Asked once per unit, before its entry is made, so a confirmed cancel leaves only fully
        // audited units in the list. Answering No goes on with this same unit.
        if (CheckRunCancel(progress) &&
            MessageBox("\n 确认中止审核吗? \n", {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            cancelled = true;
            break;
        }
        auto* unit = new CUnitAuditResult;
        results->push_back(unit);
        unit->m_strUnitCode = key;
        unit->m_strUnitName = manager ? manager->GetUnitName(key.c_str()) : std::string();
        if (m_pScriptDataSource)
            (void)m_pScriptDataSource->LoadUnit(key.c_str());
        // Every audit leaves an entry here, with or without messages: first the cross-table one,
        // then one per table in table order. All of them pass to the caller with the unit.
        unit->m_results.push_back(audit(nullptr));
        (void)progress.StepIt();
        for (CTable* table : m_tables) {
            unit->m_results.push_back(audit(table));
            (void)progress.StepIt();
        }
    }
    (void)progress.DestroyWindow();
    // The audits changed no data; what they left in the tables must not be
    // saved over the current unit.
    SetTablesModified(false);
    if (m_pScriptDataSource)
        m_pScriptDataSource->SetUnit(m_strCurUnitKey.c_str());
    // With no current unit there is nothing to load back, and the figures of the last audited unit
    // would stay in the tables.
    if (m_strCurUnitKey.empty())
        ClearAllTables();
    return cancelled ? 0 : 1;
}

int CFhBaseDoc::AuditUnits(const std::list<std::string>& units, std::list<CUnitAuditResult*>* results)
{
    return AuditUnitList(units, nullptr, results);
}

int CFhBaseDoc::AuditUnitsBatch(const std::list<std::string>& units, std::vector<STFORMULA*> formulas,
                                std::list<CUnitAuditResult*>* results)
{
    // The address is never null, so an empty list audits with no formulas at all instead of
    // falling back to the whole set; each unit then gets entries without formula findings.
    return AuditUnitList(units, &formulas, results);
}

// The batch commands of the task menu: batch audit (40664), batch
// calculation (40665) and the balance calculation (123, whose units are
// chosen in client/units/dialogs/UnitCommands.cpp), with the unit
// calculations they share with aggregation. Each runs inside the unit data
// guard: the current unit's edits are saved (Yes) or dropped (No) first, so
// the runs read what is stored, and the unit comes back from disk
// afterwards; Cancel runs nothing.

#include "client/document/QuorbinDoc.h"

#include <set>

#include "client/document/DocScriptReporter.h"
#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/UnitDataGuard.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "script/AuditResult.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

// Lets the user pick units and formulas in a dialog, then loads the units one by one into the
// script data source, runs the scripts on what was loaded and calls Update before moving to the
// next. FillRunScriptDialog feeds the dialog for both audit and calculation, and the dialog's
// flags, kept parallel to its formula list, decide what runs. CalculateUnitList is the shared loop
// behind the two public calculation calls. The balance run has its own loop, because it compiles
// its scripts once and executes them directly on the engine. The static pointers here stay null
// until something installs a runner.
int (*CDlgRunScript::s_pRunner)(CDlgRunScript&) = nullptr;
int (*CDlgRunScript::s_pSelectUnits)(IUnitTreeBuilder*, std::set<std::string>&) = nullptr;
int (*CDlgAuditResult::s_pRunner)(CDlgAuditResult&) = nullptr;

// Copies the pointers, not the formulas, so the formulas must outlive the dialog. The flags are
// not touched here; InitChoice sizes them to the new list when DoModal starts.
void CDlgRunScript::SetScriptSet(std::vector<STFORMULA*> formulas, IUnitTreeBuilder* tree, std::string setName,
                                 int scriptKind)
{
    scripts = std::move(formulas);
    builder = tree;
    formulaSet = std::move(setName);
    kind = scriptKind;
}

// Pairs scripts[i] with flags[i] and stops at the shorter list, so a formula without a flag counts
// as not chosen. The kind and empty-text tests are needed even for ticked entries, since
// InitChoice also ticks a formula of the right kind that has no text.
std::vector<STFORMULA*> CDlgRunScript::GetSelectedScripts() const
{
    std::vector<STFORMULA*> chosen;
    for (std::size_t i = 0; i < scripts.size() && i < flags.size(); ++i) {
        STFORMULA* formula = scripts[i];
        if (flags[i] == 1 && formula && !formula->formula.empty() && formula->kind == kind)
            chosen.push_back(formula);
    }
    return chosen;
}

// Starts with the full choice: all units, and the formulas of the dialog's kind. It discards an
// earlier choice, so units and scripts must be filled in before it runs.
void CDlgRunScript::InitChoice()
{
    selectedUnits.assign(units.begin(), units.end());
    flags.clear();
    for (const STFORMULA* formula : scripts)
        flags.push_back(formula && formula->kind == kind ? 1 : 0);
    UpdateCounts();
}

// Counts formulas by the same tests as GetSelectedScripts, so the label agrees with what would
// run. With four formulas, one of another kind and one without text, InitChoice leaves two offered
// and two chosen, shown as "[2/2]"; clearing one flag gives "[1/2]".
void CDlgRunScript::UpdateCounts()
{
    unitCount = Format("[%d/%d]", static_cast<int>(selectedUnits.size()), static_cast<int>(units.size()));
    int chosen = 0;
    int offered = 0;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const STFORMULA* formula = scripts[i];
        if (!formula || formula->kind != kind || formula->formula.empty())
            continue;
        ++offered;
        if (i < flags.size() && flags[i] == 1)
            ++chosen;
    }
    formulaCount = Format("[%d/%d]", chosen, offered);
}

// An empty selection is taken as no change, so this call cannot leave the dialog without units.
// The units end up in the sorted order of the set, without duplicates.
void CDlgRunScript::ApplyUnitSelection(const std::set<std::string>& selection)
{
    if (selection.empty())
        return;
    selectedUnits.assign(selection.begin(), selection.end());
    UpdateCounts();
}

// With no runner installed the answer is IDCANCEL, which FillRunScriptDialog reports as false, so
// the batch command stops before running anything.
int CDlgRunScript::DoModal()
{
    InitChoice();
    return s_pRunner ? s_pRunner(*this) : IDCANCEL;
}

namespace {

// A warning alone is enough to count the unit, not just an error. The unit and its results must
// not be null.
bool QuorbinCalcHasMessages(const CUnitAuditResult* unit)
{
    for (const CAuditResult* result : unit->m_results)
        if (!result->getErrors().empty() || !result->getWarnings().empty())
            return true;
    return false;
}

// Deletes the units the list points to and empties it, so no dangling pointers remain and a second
// call does nothing.
void QuorbinCalcFree(std::list<CUnitAuditResult*>& results)
{
    for (CUnitAuditResult* unit : results)
        delete unit;
    results.clear();
}

}  // namespace

// Units and formulas go in before DoModal, because its InitChoice preselects from them. Without a
// task script the formula list stays empty, and the callers then find nothing selected and return.
bool CQuorbinDoc::FillRunScriptDialog(CDlgRunScript& dialog, int kind)
{
    if (m_pUnitManager)
        m_pUnitManager->GetAllUnits(dialog.units);
    std::vector<STFORMULA*> formulas;
    if (m_pNewTaskScript)
        formulas = m_pNewTaskScript->GetAllFormula(kind == KIND_AUDIT ? KIND_AUDIT : KIND_CALC);
    dialog.SetScriptSet(formulas, GetUnitTreeBuilder(), m_pNewTaskScript ? m_pNewTaskScript->getName() : "", kind);
    dialog.tables = m_tables;
    dialog.SetTaskFolder(GetTaskDir());
    return dialog.DoModal() == IDOK;
}

void CQuorbinDoc::OnBatchAudit()
{
    if (!EnterDataMode(m_nMode))
        return;
    CUnitDataGuard guard(this);
    if (!guard.IsAllowed())
        return;
    CDlgRunScript dialog;
    if (!FillRunScriptDialog(dialog, KIND_AUDIT))
        return;
    // No unit or no formula chosen: nothing runs, and the list of failed
    // units stays as the last audit left it.
    if (dialog.GetSelectedUnits().empty() || dialog.GetSelectedScripts().empty())
        return;
    std::list<CUnitAuditResult*> results;
    // A failed audit may already have put results in the list, so they are freed on this path too.
    // The file of failed units is left untouched.
    if (!AuditUnitsBatch(dialog.GetSelectedUnits(), dialog.GetSelectedScripts(), &results)) {
        QuorbinCalcFree(results);
        return;
    }
    // Each code is followed by a comma, the last one included: failures in A01 and B02 give
    // "A01,B02,". The file is written even when this is empty, so an audit without messages
    // replaces the previous list of failures.
    std::string keys;
    for (const CUnitAuditResult* unit : results)
        if (QuorbinCalcHasMessages(unit))
            keys += unit->m_strUnitCode + ",";
    // The unit list pane reads the failed units from this file.
    if (m_pCurDatabase) {
        const std::string path = m_pCurDatabase->GetDBRootPath() + "/AuditError.txt";
        (void)AtomicFile::SaveBytes(path, Text::Utf8ToGbk(keys));
    }
    if (keys.empty()) {
        (void)MessageBox("审核全部通过!", {}, MB_OK);
    } else {
        CDlgAuditResult shown;
        shown.document = this;
        // The dialog gets the same pointers, not copies of the results, so they must not be freed
        // until DoModal has returned.
        shown.results = results;
        (void)shown.DoModal();
    }
    QuorbinCalcFree(results);
}

// Null formulas means the stored calculation of the tables; otherwise the given formulas are used.
// Returns 0 when the user confirms the abort and 1 when the loop reaches the end.
int CQuorbinDoc::CalculateUnitList(std::list<std::string>& units, const std::vector<STFORMULA*>* formulas,
                                   std::list<CTable*>& tables, Report::CProgressDlg* progress)
{
    std::vector<std::string> ids;
    std::set<std::string> idSet;
    for (CTable* table : tables) {
        ids.push_back(table->GetTableID());
        idSet.insert(table->GetTableID());
    }
    // Holds a progress dialog made here until the function returns. One passed in by the caller
    // stays the caller's to close.
    std::unique_ptr<Report::CProgressDlg> own;
    if (!progress) {
        own = std::make_unique<Report::CProgressDlg>();
        (void)own->Create(nullptr);
        own->SetWindowText("运算");
        progress = own.get();
    }
    // One step per table plus one for the cross-table script: 3 tables and 5 units give 4 steps
    // per unit and a range of 20. A calculation sequence may have a different number of entries,
    // which is why the bar is set to its end after the loop.
    const int perUnit = static_cast<int>(tables.size()) + 1;
    progress->SetRange(0, static_cast<int>(units.size()) * perUnit);
    (void)progress->SetStep(1);
    // A null id stands for the cross-table calculation, which belongs to no single table.
    auto run = [&](const char* id) {
        if (formulas)
            CalculateTableWithScripts(id, *formulas);
        else
            CalculateTable(id);
    };
    const std::vector<std::string> sequence =
        m_pTaskScript ? m_pTaskScript->getCalcSequence() : std::vector<std::string>();
    int count = 0;
    for (const std::string& key : units) {
        ++count;
        if (m_pScriptDataSource)
            (void)m_pScriptDataSource->LoadUnit(key.c_str());
        progress->SetStatus(Format("正在运算第%d个单位: %s", count, key.c_str()).c_str());
        // Asked after the unit is loaded but before its scripts run. Answering No carries on with
        // this same unit; answering Yes leaves the units before it as their Update calls left
        // them.
        if (CheckRunCancel(*progress) &&
            MessageBox("\n 真的中止批量运算吗? \n", {}, MB_YESNO | MB_ICONQUESTION) == IDYES)
            return 0;
        // The sequence fixes both the order and what runs: "calc" places the cross-table script,
        // and entries outside the given tables are skipped but still advance the bar. Without a
        // sequence the tables run in list order and the cross-table script comes last, so it works
        // on their results.
        if (!sequence.empty()) {
            for (const std::string& entry : sequence) {
                if (Text::EqualsNoCase(entry, "calc"))
                    run(nullptr);
                else if (idSet.count(entry))
                    run(entry.c_str());
                (void)progress->StepIt();
            }
        } else {
            for (const std::string& id : ids) {
                run(id.c_str());
                (void)progress->StepIt();
            }
            run(nullptr);
            (void)progress->StepIt();
        }
        if (m_pScriptDataSource)
            (void)m_pScriptDataSource->Update();
    }
    (void)progress->SetPos(perUnit * static_cast<int>(units.size()));
    return 1;
}

int CQuorbinDoc::CalculateUnits(std::list<std::string>& units, std::list<CTable*>& tables,
                                Report::CProgressDlg* progress)
{
    return CalculateUnitList(units, nullptr, tables, progress);
}

// The formulas arrive by value, so the address handed on stays valid for the whole run.
int CQuorbinDoc::CalculateUnitsWithScripts(std::list<std::string>& units, std::vector<STFORMULA*> formulas,
                                           std::list<CTable*>& tables, Report::CProgressDlg* progress)
{
    return CalculateUnitList(units, &formulas, tables, progress);
}

void CQuorbinDoc::OnBatchCalculation()
{
    if (!EnterDataMode(m_nMode))
        return;
    CUnitDataGuard guard(this);
    if (!guard.IsAllowed())
        return;
    // Made after the guard and therefore destroyed before it, so the guard finishes last on every
    // return below.
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed())
        return;
    CDlgRunScript dialog;
    if (!FillRunScriptDialog(dialog, KIND_CALC))
        return;
    if (dialog.GetSelectedUnits().empty() || dialog.GetSelectedScripts().empty())
        return;
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.SetWindowText("批量运算");
    // A named copy, since the calculation takes the list by non-const reference.
    std::list<std::string> units = dialog.GetSelectedUnits();
    std::list<CTable*> tables(m_tables.begin(), m_tables.end());
    (void)CalculateUnitsWithScripts(units, dialog.GetSelectedScripts(), tables, &progress);
    progress.HideCancelBtn();
    (void)progress.DestroyWindow();
    (void)MessageBox("批量运算完成。", {}, MB_OK);
    UpdateAllViews(nullptr, 1);
}

// Takes its formulas from the balance formula set instead of the user's choice. If the factory,
// manager, set or engine is missing, the calculation is skipped, but the reopening at the end
// still takes place.
void CQuorbinDoc::RunBalanceCalculation(const std::set<std::string>& units)
{
    // Read once, so that the closing steps match the opening ones.
    const bool lkx = m_pConfig && m_pConfig->GetBool("display.lkx", false);
    // Reopened without the category-level float models while it runs.
    if (lkx) {
        (void)CloseDatabase();
        (void)OpenDatabase(0);
    }

    auto factory = CFormulaSetManagerFactory::getInstance();
    std::unique_ptr<CFormulaSetManager> manager = factory ? factory->getFormulaSetManager(0) : nullptr;
    std::unique_ptr<CTaskScript> balance = manager ? manager->loadFormulaSet("平衡运算公式方案") : nullptr;
    CScriptFhEngine* engine = GetScriptEngine();
    if (balance && engine && IsScriptReady()) {
        const std::vector<std::string> sequence =
            m_pTaskScript ? m_pTaskScript->getCalcSequence() : std::vector<std::string>();
        Report::CProgressDlg progress;
        (void)progress.Create(nullptr);
        progress.SetWindowText("平衡运算");
        // One pass for compiling plus one per unit. A sequence of 4 entries with 3 units gives 5 *
        // 4 = 20 steps: 5 to compile and 15 to run.
        progress.SetRange(0, (static_cast<int>(sequence.size()) + 1) *
                                 (static_cast<int>(units.size()) + 1));
        (void)progress.SetStep(1);
        // Compiled once as they stand, then run for every unit.
        std::vector<CompiledScript*> scripts;
        // The with block lets the formula text name the table's members directly. Empty text still
        // takes a slot, as null, so the bar moves by the same number of steps for each unit.
        auto compileTable = [&](const std::string& id, const std::string& text) {
            if (text.empty()) {
                scripts.push_back(nullptr);
                return;
            }
            const std::string source = CScriptEngine::PredealScript("with(" + id + "){\n" + text + "\n}");
            scripts.push_back(engine->Compile(source.c_str(), id.c_str(), 0));
        };
        if (!sequence.empty()) {
            for (const std::string& entry : sequence) {
                const auto& map = balance->getCalcScripts();
                const auto found = map.find(CTaskScript::TableKey(entry.c_str()));
                // A table in the sequence without a balance formula yields empty text and so a
                // null slot.
                compileTable(entry, found == map.end() ? std::string() : found->second);
                (void)progress.StepIt();
            }
        } else {
            for (const auto& [id, text] : balance->getCalcScripts()) {
                compileTable(id, text);
                (void)progress.StepIt();
            }
        }
        const std::string cross = CScriptEngine::PredealScript(balance->getCalcScript(nullptr));
        // Appended after the table scripts, so for each unit it runs on what they have computed.
        scripts.push_back(cross.empty() ? nullptr : engine->Compile(cross.c_str(), "表间运算公式", 0));
        (void)progress.StepIt();

        for (const std::string& key : units) {
            if (m_pScriptDataSource)
                (void)m_pScriptDataSource->LoadUnit(key.c_str());
            for (CompiledScript* script : scripts) {
                if (script) {
                    DocScriptReporter reporter;
                    (void)engine->Execute(script, nullptr);
                }
                (void)progress.StepIt();
            }
            if (m_pScriptDataSource)
                (void)m_pScriptDataSource->Update();
        }
        // The compiled scripts are shared by all units, so they can be destroyed only after the
        // last unit is done.
        for (CompiledScript* script : scripts)
            if (script)
                engine->DestroyScript(script);
        (void)progress.DestroyWindow();
    }
    // Undoes the temporary reopening. Panes and views are told afterwards, so that they refresh
    // from the database as it is now open.
    if (lkx) {
        (void)CloseDatabase();
        (void)OpenDatabase(1);
        if (m_pHost)
            m_pHost->SendToAllPanes(1128, 0, 0);
        UpdateAllViews(nullptr, 1);
    }
}

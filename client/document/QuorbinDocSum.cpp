// The aggregation runs: complete sum into a "…7" unit, selective sum into
// a "…H" or "…9" unit, node sum and node check over the unit tree, and the
// sum by a selective-sum schema. The summing is the unit sum's; the runs
// create or rename the aggregate unit and bring the tree and the views up to
// date. Their commands, which ask what to sum in the unit dialogs, are the
// unit room's (client/units/dialogs/SumCommands.cpp).
//
// With the task option bHzReadOnly the tables are writable only while a sum
// runs: every way out of 40711, 40713 and 40712 makes them read-only again.

#include <memory>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/SelSumSchema.h"
#include "client/document/SelSumSchemaSum.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/database/FhDBFDatabase.h"
#include "report/script/ScriptFhEngine.h"
#include "report/ui/ProgressCallbackDialog.h"
#include "report/unit/DBFUnitSum.h"
#include "report/unit/IUnitManager.h"
#include "report/unit/IUnitSum.h"
#include "report/unit/ParentCodeCheck.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

void ReportRefusedSumUnit(const std::string& code)
{
    (void)MessageBox(Format("增加汇总单位%s失败，汇总未进行!", code.c_str()), {}, MB_OK | MB_ICONERROR);
}

// The parent of a new "…9" unit over the chosen units: the kept parent,
// unless a chosen unit lies on its chain (it would become its own
// ancestor); then the parent of the highest chosen unit on that chain.
std::string SumUnitParent(IUnitManager& units, const std::string& kept, const std::set<std::string>& chosen)
{
    // With kept C under B under A and chosen {B, C}, the walk up from C sets highest to C, then to
    // B, and the result is A. The set of seen codes ends the walk if the stored parents form a
    // loop.
    std::string highest;
    std::set<std::string> seen;
    for (std::string code = kept; !code.empty() && seen.insert(code).second;
         code = units.GetParentUnit(code.c_str())) {
        if (chosen.count(code))
            highest = code;
        // A parent code can name a unit that does not exist; the chain ends there, after that code
        // has been compared with the chosen ones.
        if (!units.IsUnitExisted(code.c_str()))
            break;
    }
    return highest.empty() ? kept : units.GetParentUnit(highest.c_str());
}

// The progress window of a sum: no Cancel, the sum's own texts.
std::unique_ptr<Report::ProgressCallbackDialog> MakeSumProgress(IUnitSum& sum)
{
    auto progress = std::make_unique<Report::ProgressCallbackDialog>("");
    progress->DisableCancel();
    progress->SetMessage("正在进行汇总...");
    // The sum gets a plain pointer while the caller owns the window, so the caller must keep the
    // returned object until its last call on the sum.
    if (auto* dbfSum = dynamic_cast<CDBFUnitSum*>(&sum))
        dbfSum->SetProgressCallback(progress.get());
    return progress;
}

}  // namespace

// Returns null without a business factory or an open database, so each caller tests the result
// before summing.
std::unique_ptr<IUnitSum> CQuorbinDoc::CreateUnitSum()
{
    if (!m_pBusinessFactory || !m_pCurDatabase)
        return nullptr;
    // A missing or unreadable settings file sums with the defaults.
    Properties settings;
    (void)settings.Load((GetTaskDir() + "/floattable.properties").c_str());
    // Set after the load, so the task's own code definition wins over a value of the same key in
    // the file.
    settings.SetString("inner.field.reporttype", m_codeDef.GetReportTypeFieldName().c_str());
    return m_pBusinessFactory->CreateUnitSum(m_tables, m_pCurTaskTime.get(), m_pCurDatabase, GetUnitTreeBuilder(),
                                             settings);
}

void CQuorbinDoc::SetSumTablesWritable()
{
    if (m_options.bHzReadOnly)
        for (CTable* table : m_tables)
            table->SetReadOnly(false);
}

void CQuorbinDoc::RestoreSumReadOnly()
{
    if (m_options.bHzReadOnly)
        for (CTable* table : m_tables)
            table->SetReadOnly(true);
}

// The normal end of a sum that left the tables writable. Read-only comes back last, after the
// current table has been calculated and the views updated.
void CQuorbinDoc::RunSumClosingSteps()
{
    if (CTable* table = GetCurrentTable())
        CalculateTable(table->GetTableID().c_str());
    UpdateAllViews(nullptr, 1);
    RestoreSumReadOnly();
}

void CQuorbinDoc::FinishSumUnit(const std::string& code)
{
    std::list<std::string> units{code};
    std::list<CTable*> tables(m_tables.begin(), m_tables.end());
    (void)CalculateUnits(units, tables, nullptr);
    SetCurrentUnitKey(code);
    (void)SendToUnitPanes(1127, 0, 0);
}

void CQuorbinDoc::RenameSumUnit(const std::string& code, const std::string& name)
{
    // The stored name is read before and after the change, so the tree and the panes hear of it
    // only when it really differs, not whenever a name is passed in.
    const std::string before = m_pUnitManager->GetUnitName(code.c_str());
    (void)m_pUnitManager->SetUnitName(code.c_str(), name.c_str());
    const std::string after = m_pUnitManager->GetUnitName(code.c_str());
    if (after != before && m_pUnitTreeBuilder) {
        m_pUnitTreeBuilder->OnUnitNameChanged(code.c_str(), after.c_str());
        (void)SendToUnitPanes(1125, 0, 0);
    }
}

void CQuorbinDoc::GetSumUnits(int flag, std::vector<std::string>& codes, std::vector<std::string>& names)
{
    // Without both field names in the code definition the two lists stay as the caller passed
    // them.
    if (!m_pUnitManager || m_codeDef.GetReportTypeFieldName().empty() || m_codeDef.GetMainNameFieldName().empty())
        return;
    m_pUnitManager->GetUnitsOfReportType(flag ? "7" : "H", codes, names);
}

// A refused unit returns 0 before the unit order, the current key or the tree is touched. Unlike
// AddRootUnit, this does not put the top-level units under the new one.
int CQuorbinDoc::AddSumUnit(const std::string& code, const std::string& name)
{
    if (!m_pUnitManager || !m_pUnitManager->AddUnit(code.c_str()))
        return 0;
    AppendUnitOrder(code);
    (void)m_pUnitManager->SetUnitName(code.c_str(), name.c_str());
    SetCurrentUnitKey(code);
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder())
        builder->OnUnitChanged({}, {code});
    (void)SendToUnitPanes(1124, 0, 1);
    return 1;
}

// Must succeed before the runs below, which use the unit manager without testing it. On true the
// tables are left writable, and restoring them falls to the run or the closing steps.
bool CQuorbinDoc::BeginSum()
{
    SetSumTablesWritable();
    if (!EnterDataMode(m_nMode) || !m_pUnitManager) {
        RestoreSumReadOnly();
        return false;
    }
    return true;
}

bool CQuorbinDoc::RunCompleteSum(const std::string& code, const std::string& name)
{
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed()) {
        RestoreSumReadOnly();
        return false;
    }
    // An existing unit is only renamed and keeps its place; a new one goes in through AddRootUnit,
    // which moves the top-level units under it.
    bool present = true;
    if (m_pUnitManager->IsUnitExisted(code.c_str()))
        RenameSumUnit(code, name);
    else if (!AddRootUnit(code, name))
        present = false;
    if (!present) {
        ReportRefusedSumUnit(code);
    } else if (std::unique_ptr<IUnitSum> sum = CreateUnitSum()) {
        const auto progress = MakeSumProgress(*sum);
        // A refused sum (display money unit) wrote nothing to calculate.
        if (sum->CompleteSum(code.c_str()))
            FinishSumUnit(code);
    }
    // True means the reloader let the run go on, even if the unit was refused or the sum wrote
    // nothing. The tables are still writable here, whereas the false return above has already
    // restored them.
    return true;
}

bool CQuorbinDoc::RunSelectSum(const std::string& code, const std::string& name, bool toSuperior,
                               const std::string& kept, const std::set<std::string>& chosen)
{
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed()) {
        RestoreSumReadOnly();
        return false;
    }
    bool present = true;
    if (m_pUnitManager->IsUnitExisted(code.c_str()))
        RenameSumUnit(code, name);
    else if (!AddSumUnit(code, name))
        present = false;
    std::unique_ptr<IUnitSum> sum = present ? CreateUnitSum() : nullptr;
    if (!present) {
        ReportRefusedSumUnit(code);
    } else if (sum) {
        if (toSuperior) {
            // Taken before the chosen units move under the new unit.
            const std::string parent = SumUnitParent(*m_pUnitManager, kept, chosen);
            // The target unit may itself be among the chosen ones; it is skipped so that it does
            // not become its own parent.
            for (const std::string& unit : chosen)
                if (unit != code)
                    (void)m_pUnitManager->SetParentUnit(unit.c_str(), code.c_str());
            // Checked after the moves, against the parents as they now stand. If an existing unit
            // X is the target and the parent found already lies below X, X keeps its old parent.
            if (!IsParentCycle(*m_pUnitManager, code, parent))
                (void)m_pUnitManager->SetParentUnit(code.c_str(), parent.c_str());
        }
        const auto progress = MakeSumProgress(*sum);
        // Only a successful sum is calculated, but the steps after it run either way, because the
        // parents may already have changed.
        if (sum->SelSum(code.c_str(), {chosen.begin(), chosen.end()}, progress.get())) {
            std::list<std::string> units{code};
            std::list<CTable*> tables(m_tables.begin(), m_tables.end());
            (void)CalculateUnits(units, tables, nullptr);
        }
        // The tree is reset before 1128 goes to the panes, and the new unit is made current only
        // after all of this.
        if (toSuperior) {
            UpdateAllViews(nullptr, 1);
            NotifyUnitPanesReset();
            InitScripts(1);
            ResetUnitTree();
            (void)SendToUnitPanes(1128, 1, 1);
        }
        SetCurrentUnitKey(code);
        (void)SendToUnitPanes(1127, 0, 0);
    }
    return true;
}

void CQuorbinDoc::RunNodeSum(const std::string& node, int adjust, int allLevels)
{
    if (std::unique_ptr<IUnitSum> sum = CreateUnitSum()) {
        const auto progress = MakeSumProgress(*sum);
        sum->NodeSum(node.c_str(), adjust, allLevels);
        (void)MessageBox(adjust ? "调整差额表完成。" : "节点汇总完成。");
    }
}

// Groups neighbouring errors, without sorting them. Errors U1/T1, U1/T1, U1/T2, U2/T1 give two
// unit blocks: the first has headings for T1 and T2, the second names T1 again because a new unit
// clears hasTable.
std::string CQuorbinDoc::NodeCheckReport(const std::list<NodeCheckError>& errors)
{
    std::string text;
    // Points into the list being read, which must not change meanwhile. Null means no unit has
    // been written yet, which an empty key could not tell apart.
    const std::string* previousUnit = nullptr;
    std::string previousTable;
    bool hasTable = false;
    for (const NodeCheckError& error : errors) {
        if (!previousUnit || *previousUnit != error.m_strKey) {
            if (previousUnit)
                text += "\n\n";
            text += "单位主键\t:" + error.m_strKey + "\n" + "单位名称\t:" + error.m_strName + "\n";
            previousUnit = &error.m_strKey;
            hasTable = false;
        }
        const std::string id = error.m_pTable ? error.m_pTable->GetTableID() : std::string();
        // An error without a table has an empty id, equal to the initial previousTable; hasTable
        // makes sure it still gets its heading.
        if (!hasTable || id != previousTable) {
            if (hasTable)
                text += "\n";
            const std::string name = error.m_pTable ? error.m_pTable->GetTableName() : std::string();
            text += "错误的表\t:" + name + "(" + id + ")" + "\n";
            previousTable = id;
            hasTable = true;
        }
        text += error.m_strMessage + "\n";
    }
    return text;
}

void CQuorbinDoc::RunNodeCheck(const std::string& node, int allLevels)
{
    std::unique_ptr<IUnitSum> sum = CreateUnitSum();
    if (!sum)
        return;
    std::list<NodeCheckError> errors;
    {
        // The inner block closes the progress window before the result is shown.
        const auto progress = MakeSumProgress(*sum);
        sum->NodeCheck(node.c_str(), allLevels, errors);
    }
    if (errors.empty())
        (void)MessageBox("节点检查通过。");
    else if (m_pHost)
        m_pHost->ShowInfoDialog("节点检查结果", NodeCheckReport(errors));
    (void)LoadUnitData();
    UpdateAllViews(nullptr, 1);
}

// The schema must not be null. Its path is remembered and the tables are cleared even when no sum
// can be created.
void CQuorbinDoc::RunSumBySchema(CSelSumSchema* schema)
{
    m_strSumSchemaPath = schema->GetFilePath();
    ClearAllTables();
    std::unique_ptr<IUnitSum> sum = CreateUnitSum();
    if (!sum)
        return;
    {
        // The run borrows the unit manager and the sum, so it ends within this block, before the
        // tree is reset and the current unit is loaded into the cleared tables.
        CSelSumSchemaSum run(schema, m_pUnitManager.get(), sum.get(), GetScriptDataSource(), GetScriptEngine());
        run.Sum();
    }
    ResetUnitTree();
    ClearAllTables();
    (void)LoadUnitData();
    (void)SendToUnitPanes(1128, 0, 1);
}

/*
 * Ties command ids to calls on the document, with rules that enable or check some of them, and
 * answers the main frame's calls from the same document. The constructor fills the table once;
 * handlers and rules run later and read the document's state at that moment, so the document must
 * outlive this object. Commands that belong to a window go through CTaskWindowCommands instead of
 * a document method. CloseDatabase and ReopenDatabase are a pair: the first frees the DBF files
 * for another owner, the second opens them again and restores the panes and the current unit's
 * data.
 */
#include "client/document/QuorbinDocFrame.h"

#include "client/document/InputModesManager.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/TaskExcelCommands.h"
#include "client/document/TaskWindowCommands.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "table/Table.h"
#include "report/database/FhDBFDatabase.h"

CQuorbinDocFrame::CQuorbinDocFrame(CQuorbinDoc& document) : m_document(document)
{
    // The path is read when the command runs, so a save after a change of path uses the new one.
    AddCommand(57603, [this] { (void)m_document.OnSaveDocument(m_document.GetPathName()); });
    AddCommand(40424, [this] { m_document.OnExportBookXml(); });
    AddCommand(40425, [this] { m_document.OnImportBookXml(); });
    AddCommand(40525, [this] { m_document.OnCompressStyles(); });
    AddCommand(40389, [this] { OnExportTablesToExcel(m_document); });
    AddCommand(40391, [this] { OnImportExcelToTables(m_document); });
    AddWindowCommand(40791);
    AddCommand(40655, [this] { m_document.OnFormulaManager(); });
    // The rule looks only at the unit manager; OnFormulaManager itself returns at once when no
    // formula browser is installed.
    AddUpdate(40655, [this](CommandState& s) { s.Enable(m_document.GetUnitManager() != nullptr); });
    AddDataEntryCommands();
    AddAuditCommands();
    AddUnitCommands();
    AddSumCommands();
    AddDatabaseCommands();
    AddOutwardCommands();
    AddPrintSetCommands();
}

void CQuorbinDocFrame::AddAuditCommands()
{
    // The lambdas capture a reference to a reference, so they hold the document itself and stay
    // valid after this function returns.
    CQuorbinDoc& doc = m_document;
    // Audit (32846, 40663) and calculation (40670) of the current table are
    // the data-entry view's.
    AddCommand(40664, [&doc] { doc.OnBatchAudit(); });
    AddCommand(40665, [&doc] { doc.OnBatchCalculation(); });
    AddWindowCommand(123);
}

void CQuorbinDocFrame::AddDataEntryCommands()
{
    CQuorbinDoc& doc = m_document;
    AddWindowCommand(33653);
    AddWindowCommand(40531);
    AddWindowCommand(1156, [&doc](CommandState& s) { s.Enable(doc.GetUnitManager() != nullptr); });
    AddCommand(40269, [&doc] { doc.OnSetTaskTime(); });
    AddUpdate(40269, [&doc](CommandState& s) { s.Enable(doc.CanSwitchInput()); });
    AddCommand(40539, [&doc] { doc.OnDisplayLkx(); });
    AddCommand(40737, [&doc] { doc.OnInputState(); });
    AddUpdate(40737, [&doc](CommandState& s) { s.Enable(doc.CanSwitchInput()); });
    AddCommand(40790, [&doc] { doc.OnInputState(); });
    AddCommand(40738, [&doc] { doc.OnAddUnit(); });
    AddCommand(40721, [&doc] { doc.OnDeleteUnit(); });
    AddCommand(40709, [&doc] { doc.OnSaveUnitData(); });
    AddCommand(40524, [&doc] { doc.OnInputModes(); });
    AddCommand(40715, [&doc] { doc.OnShowAllTables(); });
    AddCommand(40726, [&doc] { doc.OnShowFilledTables(); });
    // This rule and the one for 40726 compare the same default mode, so a mode that is neither
    // leaves both unchecked.
    AddUpdate(40715, [&doc](CommandState& s) {
        s.SetCheck(doc.GetInputModesManager()->GetDefaultMode() == CInputModesManager::kAllTables);
    });
    AddUpdate(40726, [&doc](CommandState& s) {
        s.SetCheck(doc.GetInputModesManager()->GetDefaultMode() == CInputModesManager::kFilledTables);
    });
    AddUpdate(40723, [&doc](CommandState& s) { s.Enable(doc.CanClearTableData()); });
}

void CQuorbinDocFrame::AddWindowCommand(unsigned id, UpdateHandler rule)
{
    // The id and the rule are captured by value because both lambdas run long after this call has
    // returned.
    AddCommand(id, [this, id] { (void)CTaskWindowCommands::Run(m_document, id); });
    AddUpdate(id, [id, rule](CommandState& s) {
        if (rule)
            rule(s);
        // Runs after the rule and can only disable, so both must agree: 1156 stays grey with a
        // unit manager present while its window is unavailable.
        if (!CTaskWindowCommands::IsAvailable(id))
            s.Enable(false);
    });
}

std::string CQuorbinDocFrame::GetTitle() const { return m_document.GetTitle(); }
bool CQuorbinDocFrame::IsModified() const { return m_document.IsModified(); }
void CQuorbinDocFrame::SetModifiedFlag(bool modified) { m_document.SetModifiedFlag(modified); }
bool CQuorbinDocFrame::CanCloseFrame() { return m_document.SaveModified(); }
int CQuorbinDocFrame::GetMode() const { return m_document.GetMode(); }
void CQuorbinDocFrame::SetMode(int mode) { m_document.SetMode(mode); }
bool CQuorbinDocFrame::EnterDataMode() { return m_document.EnterDataMode(m_document.GetMode()) != 0; }

void CQuorbinDocFrame::ClearCurrentTable()
{
    // The data-entry window chooses its table afresh.
}

void CQuorbinDocFrame::ClearTableData()
{
    // Works on the tables alone: the current unit key stays, and no view update is sent from here.
    for (CTable* table : m_document.GetTables()) {
        table->ClearCommandQueue();
        table->ClearDataArea();
    }
}

void CQuorbinDocFrame::UpdateAllViews(int hint) { m_document.UpdateAllViews(nullptr, hint); }
double CQuorbinDocFrame::GetBaseUnit() const { return m_document.GetBaseUnit(); }

bool CQuorbinDocFrame::IsMultiPeriod() const
{
    CTaskTimeManager* periods = m_document.GetTaskTimeManager();
    return periods != nullptr && periods->isMultiTimes();
}

std::string CQuorbinDocFrame::GetPeriodText() const
{
    CTaskTime* period = m_document.GetCurTaskTime();
    // Without a current period the text is empty, so callers need no null check.
    return period ? period->getDesription() : std::string();
}

std::string CQuorbinDocFrame::GetTaskFolder() const { return m_document.GetTaskDir(); }
std::string CQuorbinDocFrame::GetTaskFilePath() const { return m_document.GetPathName(); }

bool CQuorbinDocFrame::CloseDatabase()
{
    // A refused save of the current unit leaves the database open.
    if (m_document.CloseDatabase() == 0 && m_document.GetUnitManager()) {
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // A zero result without a unit manager counts as closed: there is no unit data left that could
    // have refused to be saved.
    return true;
}

bool CQuorbinDocFrame::ReopenDatabase()
{
    const CFhDBFDatabase* database = m_document.GetCurrentDatabase();
    // With no current database there is nothing to reopen, which counts as success.
    if (!database)
        return true;
    Config* config = m_document.GetConfig();
    // Without settings, or without the key, the database opens with 0.
    if (!m_document.OpenDatabase(config && config->GetBool("display.lkx", false) ? 1 : 0)) {
        (void)MessageBox(Format("打开数据库失败: %s\n请关闭使用该数据库的程序后重新选择数据库.", database->GetDBName().c_str()),
                         {}, MB_OK | MB_ICONERROR);
        // Leaves before the panes are told and the unit is loaded, since both need an open
        // database.
        return false;
    }
    if (CTaskDocumentHost* host = m_document.GetHost())
        host->SendToAllPanes(1128, 0, 0);
    // The closed database took the tables' models: the current unit's data
    // are read again, so the tables do not stay empty.
    if (!m_document.GetCurrentUnitKey().empty()) {
        // Clear, load, then update the views, the same order as ShowFoundUnit: the views must not
        // draw before the data are back.
        m_document.ClearAllTables();
        (void)m_document.LoadUnitData();
        m_document.UpdateAllViews(nullptr, 1);
        m_document.UpdateAllViews(nullptr, 3);
    }
    return true;
}

std::string CQuorbinDocFrame::GetDatabaseName() const
{
    const CFhDBFDatabase* database = m_document.GetCurrentDatabase();
    return database ? database->GetDBName() : std::string();
}

std::string CQuorbinDocFrame::GetTaskSetting(const std::string& key) const
{
    Config* config = m_document.GetConfig();
    return config ? config->GetString(key, "") : std::string();
}

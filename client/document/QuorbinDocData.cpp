// The client document's databases, periods and modes: choosing and opening
// the current database, the period change, entering data entry and leaving
// or re-entering input. The database dialog and the split wizard are the
// database tools' (client/units/dbmaint/DatabaseCommands.cpp).

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/UnitDataGuard.h"
#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFBusinessFactory.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/ui/DlgSetTaskTime.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Cell.h"
#include "table/Table.h"


namespace {

void ShowDocumentMessage(const char* text)
{
    (void)MessageBox(text, {}, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// Looks up the remembered name, ignoring case, and returns the first match. With databases "Main"
// and "Test" and a stored "test" the result is 1; no config, no stored name or no match gives -1.
int CQuorbinDoc::GetCurrentDatabaseIndex()
{
    const std::string name = m_pTempConfig ? m_pTempConfig->GetString("task.curdb", "") : std::string();
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < m_databases.size(); ++i)
        if (Text::EqualsNoCase(m_databases[i]->GetDBName(), name))
            return static_cast<int>(i);
    return -1;
}

// Stores the name, not the position, so the choice still holds if the list order changes. An index
// out of range leaves the old choice in place. The current database pointer is not changed here;
// callers set it themselves.
void CQuorbinDoc::SetCurrentDatabaseIndex(int index)
{
    if (!m_pTempConfig || index < 0 || index >= static_cast<int>(m_databases.size()))
        return;
    m_pTempConfig->SetString("task.curdb", m_databases[index]->GetDBName().c_str());
    if (!m_pTempConfig->Save())
        ReportSaveFailure(m_pTempConfig->GetFileName());
}

// Keeps a database already chosen and falls back to the first in the list. The pointer is borrowed
// from m_databases, which owns the object.
int CQuorbinDoc::EnsureCurrentDatabase()
{
    if (m_databases.empty()) {
        ShowDocumentMessage("没有可用的数据库.");
        return 0;
    }
    if (!m_pCurDatabase)
        m_pCurDatabase = m_databases.front().get();
    return 1;
}

// Prefers the remembered database, then the first listed one, and creates a new one if the list is
// empty. Returns 1 only once the database is open.
int CQuorbinDoc::PrepareDatabase()
{
    const int index = GetCurrentDatabaseIndex();
    if (index >= 0) {
        m_pCurDatabase = m_databases[index].get();
    } else if (m_pBusinessFactory) {
        if (m_databases.empty()) {
            std::unique_ptr<CFhDatabase> made = m_pBusinessFactory->NewFhDatabaseInstance("新数据库1");
            // Ownership is released only after the cast succeeds; if it fails, the smart pointer
            // still deletes the object and the list stays empty.
            if (auto* database = dynamic_cast<CFhDBFDatabase*>(made.get())) {
                (void)made.release();
                m_databases.emplace_back(database);
            }
        }
        if (!m_databases.empty()) {
            m_pCurDatabase = m_databases.front().get();
            // Remembers the fallback, so the next lookup finds it by name.
            SetCurrentDatabaseIndex(0);
            std::vector<CTable*> tables = m_tables;
            (void)m_pCurDatabase->MakeSureDBCreated(tables, m_pCurTaskTime.get());
        }
    }
    if (!EnsureCurrentDatabase())
        return 0;
    if (!OpenDatabase(m_pConfig && m_pConfig->GetBool("display.lkx", false) ? 1 : 0)) {
        (void)MessageBox("打开数据库失败，无法进入录入状态.\n请关闭正在使用该数据库的应用程序,或选择（新建）"
                         "另一个数据库后重试.",
                         {}, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

// The order matters: panes get 1129 before the database closes, and 1128 only after it is open
// again with scripts and unit tree rebuilt. The reloader stays alive through all of it.
void CQuorbinDoc::ReopenDatabaseForPeriod()
{
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed())
        return;
    (void)SendToUnitPanes(1129, 0, 1);
    (void)CloseDatabase();
    if (!m_pCurDatabase) {
        ShowDocumentMessage("您未选择数据库.");
        return;
    }
    if (!OpenChosenDatabase())
        return;
    InitScripts();
    ResetUnitTree();
    (void)SendToUnitPanes(1128, 1, 1);
    ShowCoverWithoutUnits();
}

// The current database must not be null on entry, as it is used before EnsureCurrentDatabase is
// reached. SelectDatabase sets it beforehand and ReopenDatabaseForPeriod checks it.
bool CQuorbinDoc::OpenChosenDatabase()
{
    std::vector<CTable*> tables = m_tables;
    (void)m_pCurDatabase->MakeSureDBCreated(tables, m_pCurTaskTime.get());
    if (!EnsureCurrentDatabase())
        return false;
    if (!OpenDatabase(m_pConfig && m_pConfig->GetBool("display.lkx", false) ? 1 : 0)) {
        ShowDocumentMessage("打开数据库失败.");
        return false;
    }
    return true;
}

// With no units there is no data to show, so the tables are emptied and the cover is selected.
// With at least one unit nothing changes.
void CQuorbinDoc::ShowCoverWithoutUnits()
{
    if (GetUnitCount() != 0)
        return;
    ClearAllTables();
    if (m_pHost)
        m_pHost->SelectInputTable(GetCoverTable());
}

// Mode 1 returns at once, while other modes, including 3, go through the full preparation. The
// database is opened first, so a failure leaves the tables and the mode as they were; m_nMode
// becomes 1 only at the end.
int CQuorbinDoc::EnterDataMode(int mode)
{
    if (mode == 1)
        return 1;
    CWaitCursor wait;
    if (!PrepareDatabase())
        return 0;
    for (CTable* table : m_tables) {
        table->ClearCellFormulaAttrs();
        table->SetShowHiddenRowCol(false);
        table->SetDesignMode(false);
    }
    ClearAllTables();
    InitScripts();
    // A static of CCell, so it applies to the cells of all tables at once.
    CCell::m_nDrawMode = m_options.bGrayTableHeadWhileInput ? 2 : 0;
    m_nMode = 1;
    return 1;
}

// Toggles between 1 and 3: from 3 it goes to 1, from other modes to 3. A unit being added is given
// up after a confirmation, without the save attempt; otherwise modified tables must be saved or
// the loss accepted before leaving.
void CQuorbinDoc::OnInputState()
{
    const int target = m_nMode == 3 ? 1 : 3;
    if (m_bAddingUnit) {
        if (MessageBox("您正在添加单位数据, 退出录入将会丢失所做的修改.\n\n要退出录入吗?", {},
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_bAddingUnit = 0;
    } else if (IsAnyTableModified() && target == 3 &&
               !SaveBeforeLeaving("数据不能保存, 退出录入将会丢失所做的修改.\n\n 要退出录入吗?",
                                  MB_YESNO | MB_ICONQUESTION)) {
        return;
    }
    m_nMode = target;
    // Leaving input cleared the tables, so the current unit has to be loaded again on the way
    // back.
    if (target == 1) {
        if (!m_strCurUnitKey.empty())
            (void)LoadUnitData();
    } else {
        ClearAllTables();
    }
    if (m_pHost)
        m_pHost->NotifyInputState(m_nMode);
}

// The unit key is cleared and the views and panes are told while the database is still open;
// closing comes last.
void CQuorbinDoc::LeaveCurrentDatabase()
{
    SetCurrentUnitKey("");
    UpdateAllViews(nullptr, 1);
    (void)SendToUnitPanes(1129, 0, 1);
    (void)CloseDatabase();
}

// The selection counts from 1, and 0 means none: 2 picks m_databases[1] and stores index 1. In
// mode 0 the call just clears the selected units.
void CQuorbinDoc::SelectDatabase(int selection)
{
    m_selUnits.clear();
    if (m_nMode == 0)
        return;
    if (selection <= 0 || selection > static_cast<int>(m_databases.size())) {
        m_pCurDatabase = nullptr;
        ShowDocumentMessage("您未选择数据库.");
        return;
    }
    m_pCurDatabase = m_databases[selection - 1].get();
    SetCurrentDatabaseIndex(selection - 1);
    if (!OpenChosenDatabase())
        return;
    (void)SendToUnitPanes(1128, 0, 1);
    ShowCoverWithoutUnits();
}

// Works as a pair with AttachTableModels. The tables hold null models in between, so the returned
// list must be kept and handed back.
std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> CQuorbinDoc::DetachTableModels()
{
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> models;
    for (CTable* table : m_tables) {
        models.emplace_back(table, table->GetTableModel());
        table->SetTableModel(nullptr);
    }
    return models;
}

void CQuorbinDoc::AttachTableModels(const std::vector<std::pair<CTable*, ZelkorTable::TableModel*>>& models)
{
    for (const auto& [table, model] : models)
        table->SetTableModel(model);
}

// Names differing only in case count as the same database. Adding may move the vector's elements,
// but the databases themselves stay put, so m_pCurDatabase remains valid.
void CQuorbinDoc::AddListedDatabase(const std::string& name)
{
    for (const auto& database : m_databases)
        if (Text::EqualsNoCase(database->GetDBName(), name))
            return;
    m_databases.push_back(std::make_unique<CFhDBFDatabase>(GetTaskDir().c_str(), name.c_str()));
}

void CQuorbinDoc::OnSetTaskTime()
{
    (void)EnterDataMode(m_nMode);
    if (!m_pTaskTimeManager)
        return;
    std::list<std::unique_ptr<CTaskTime>> times;
    m_pTaskTimeManager->getAllTaskTimes(m_taskInfo.getYear(), times);
    CDlgSetTaskTime dialog;
    dialog.m_database = m_pCurDatabase;
    for (const auto& time : times) {
        dialog.m_taskTimes.push_back(time.get());
        // Compared by text, because the listed periods are separate objects from the current one.
        if (m_pCurTaskTime && time->toString() == m_pCurTaskTime->toString())
            dialog.m_selTaskTime = time.get();
    }
    if (dialog.DoModal() != IDOK || !dialog.m_selTaskTime)
        return;
    // Fetched anew, since the dialog's pointer belongs to the local list, which ends with this
    // function, while the document needs a period of its own.
    std::unique_ptr<CTaskTime> chosen = m_pTaskTimeManager->getTaskTime(dialog.m_selTaskTime->toString().c_str());
    if (!chosen)
        return;
    // The edits of the period left are its own: saved before it goes, or
    // the period stays.
    if (!SaveUnitData()) {
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    SetCurrentTaskTime(std::move(chosen));
    (void)SaveTaskInfo();
    // Modes 1 and 3 work with an open database, so it is reopened for the new period. Otherwise it
    // is just closed, and EnterDataMode opens it when needed.
    if (m_nMode == 1 || m_nMode == 3)
        ReopenDatabaseForPeriod();
    else
        (void)CloseDatabase();
}

void CQuorbinDoc::OnDisplayLkx()
{
    if (!m_pConfig)
        return;
    // The database opens again: the edits are saved first, or nothing
    // changes.
    if (!SaveUnitData()) {
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Flips the stored setting; with nothing stored it reads as false, so the first use turns it
    // on. A failed save is reported, but the database is still opened with the new value.
    const bool lkx = !m_pConfig->GetBool("display.lkx", false);
    m_pConfig->SetString("display.lkx", lkx ? "true" : "false");
    if (!m_pConfig->Save())
        ReportSaveFailure(m_pConfig->GetFileName());
    (void)OpenDatabase(lkx ? 1 : 0);
    if (m_pHost)
        m_pHost->SendToAllPanes(1128, 0, 0);
    UpdateAllViews(nullptr, 1);
}

// The inner block ends the guard before the current unit is checked, so the check sees the state
// the guard leaves behind. Returns 0 if the guard refuses, with the selection unchanged. An empty
// m_selUnits leaves the current unit alone.
int CQuorbinDoc::SetSelUnits(std::set<std::string>& units)
{
    {
        // The panes drop the current unit while they are built again.
        CUnitDataGuard guard(this);
        if (!guard.IsAllowed())
            return 0;
        (void)CFhBaseDoc::SetSelUnits(units);
    }
    // A unit the panes no longer show is current no more (its edits were
    // saved or dropped above).
    if (!m_selUnits.empty() && !m_strCurUnitKey.empty() && !m_selUnits.count(m_strCurUnitKey)) {
        SetCurrentUnitKey("");
        ClearAllTables();
        UpdateAllViews(nullptr, 3);
    }
    return 1;
}

/*
 * Binds command numbers to functions that run the database windows on a task document. Managing,
 * merging, receiving and reorganising first ask a guard or reloader, which may refuse, and then
 * let go of the current database before their window opens. The split detaches the table models
 * instead, and the extractions hand their dialog the current database's folder as the target.
 * Guards and reloaders are locals of the command, so they live until its closing calls on the
 * document are done.
 */
#include "client/units/dbmaint/DatabaseCommands.h"

#include <string>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/TaskWindowCommands.h"
#include "client/document/UnitDataGuard.h"
#include "client/units/dbmaint/DBSelectDlg.h"
#include "client/units/dbmaint/DBSplitSheet.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/PackupSheet.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfFhDB.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"

namespace DatabaseCommands {

namespace {

bool HasCurrentDatabase(CQuorbinDoc& document)
{
    // The index is checked against both ends of the list: with 3 databases 0 to 2 pass, while -1
    // and 3 do not.
    const int index = document.GetCurrentDatabaseIndex();
    return index >= 0 && index < static_cast<int>(document.GetDatabases().size());
}

QWidget* HostWindow(CQuorbinDoc& document)
{
    CTaskDocumentHost* host = document.GetHost();
    return host ? host->GetMainWindow() : nullptr;
}

}  // namespace

void OnDatabaseManage(CQuorbinDoc& document)
{
    // Declared ahead of the dialog so that it is still alive when SelectDatabase runs. A refusal
    // returns before the current database is left.
    CTaskDataReloader reloader(&document);
    if (!reloader.IsAllowed())
        return;
    document.LeaveCurrentDatabase();
    CDBSelectDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_bRequired = document.GetMode() == 1 ? 1 : 0;
    // The dialog counts from 1 and the document from 0: index 0 goes in as 1, index -1 as 0. The
    // answer is passed to SelectDatabase in the dialog's own counting, with -1 for none.
    dialog.m_nSelection = document.GetCurrentDatabaseIndex() + 1;
    if (dialog.DoModal() == IDOK)
        document.SelectDatabase(dialog.m_nSelection);
}

void OnSplitDatabase(CQuorbinDoc& document)
{
    // The wizard rewrites the DBF files: no model may hold them meanwhile.
    const auto models = document.DetachTableModels();
    CDBSplitSheet sheet;
    sheet.m_pDocument = &document;
    if (sheet.DoModal() == IDOK && !sheet.m_strNewName.empty())
        document.AddListedDatabase(sheet.m_strNewName);
    // Reached after Finish and Cancel alike; a return added between the detaching and this line
    // would leave the tables without their models.
    document.AttachTableModels(models);
}

void OnMergeDatabases(CQuorbinDoc& document)
{
    // The merge reads other units through the tables: the current unit's
    // edits are saved or dropped first, and the unit is current again
    // afterwards.
    CUnitDataGuard guard(&document);
    if (!guard.IsAllowed())
        return;
    document.LeaveCurrentDatabase();
    CSheetDataBaseCombine wizard("合并数据库", HostWindow(document));
    wizard.m_pDocument = &document;
    wizard.SetCombineMode(1);
    // A name from the wizard never reaches a path unchecked.
    if (wizard.DoModal() == IDOK && !wizard.m_strTargetName.empty() && DfFhDB::IsLegalDBName(wizard.m_strTargetName))
        document.AddListedDatabase(wizard.m_strTargetName);
    // Also runs when the wizard was cancelled or the name refused, since the current database was
    // left before the wizard opened.
    document.OpenDatabaseAfterMerge();
}

void OnReceiveData(CQuorbinDoc& document)
{
    // Asks for the mode the document is already in; a refusal ends the command before anything is
    // gathered.
    if (!document.EnterDataMode(document.GetMode()))
        return;
    IUnitManager* units = document.GetUnitManager();
    if (!HasCurrentDatabase(document) || !units) {
        (void)MessageBox("没有当前数据库!");
        return;
    }
    CSheetDataBaseCombine wizard("接收下级数据", HostWindow(document));
    wizard.m_pDocument = &document;
    std::vector<std::string> keys;
    units->GetAllUnits(keys);
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.HideCancelBtn();
    progress.SetStatus("正在检查现存数据...");
    // One step per unit and one to spare: 40 units give a range of 0 to 41, so the bar does not
    // reach its end within the loop.
    progress.SetRange(0, static_cast<int>(keys.size()) + 1);
    progress.SetStep(1);
    for (const std::string& unit : keys) {
        // The names are read here, ahead of LeaveCurrentDatabase below, and kept in the wizard
        // under the unit's key.
        wizard.m_existingUnits[unit] = units->GetUnitName(unit.c_str());
        (void)progress.StepIt();
    }
    // The check is over before the wizard opens: its window would stay
    // behind the wizard for the whole run, saying "正在检查现存数据...".
    (void)progress.DestroyWindow();
    CTaskDataReloader reloader(&document);
    if (!reloader.IsAllowed())
        return;
    document.LeaveCurrentDatabase();
    (void)wizard.DoModal();
    // The wizard's result plays no part: the database was left before it ran and has to be
    // reopened either way. The unit panes are told only when the reopening succeeds and the mode
    // is 1.
    if (document.ReopenAfterRewrite() && document.GetMode() == 1)
        (void)document.SendToUnitPanes(1128, 1, 1);
}

void OnReorganiseDatabase(CQuorbinDoc& document)
{
    if (!HasCurrentDatabase(document)) {
        (void)MessageBox("没有当前数据库!");
        return;
    }
    CTaskDataReloader reloader(&document);
    if (!reloader.IsAllowed())
        return;
    (void)document.SendToUnitPanes(1129, 0, 1);
    (void)document.CloseDatabase();
    // The panes are notified first, then the database is closed and the unit key emptied, all
    // before the wizard rewrites the files.
    document.SetCurrentUnitKey("");
    CPackupSheet wizard(HostWindow(document));
    wizard.m_pDocument = &document;
    wizard.m_pDatabase = document.GetCurrentDatabase();
    (void)wizard.DoModal();
    if (document.ReopenAfterRewrite())
        if (CTaskDocumentHost* host = document.GetHost())
            host->SendToAllPanes(1128, 0, 0);
}

void OnExtractCoverData(CQuorbinDoc& document)
{
    CFhDBFDatabase* database = document.GetCurrentDatabase();
    // The cover table is the single entry of the table list passed below, so without it there is
    // nothing to extract into.
    if (!database || !document.GetCoverTable())
        return;
    CDlgExtractFM dialog;
    dialog.SetTargetTask(document.GetTaskDir() + "/" + database->GetDBName(), {document.GetCoverTable()},
                         document.GetCurTaskTime());
    dialog.SetCodeDef(&document.GetCodeDef());
    dialog.m_pDocument = &document;
    (void)dialog.DoModal();
}

void OnExtractCrossTask(CQuorbinDoc& document)
{
    CFhDBFDatabase* database = document.GetCurrentDatabase();
    if (!database)
        return;
    CDlgExtractFM dialog("跨任务提取数据");
    // Takes the document's whole table list, where the cover extraction passes one table, and so
    // does without the cover table test.
    dialog.SetTargetTask(document.GetTaskDir() + "/" + database->GetDBName(), document.GetTables(),
                         document.GetCurTaskTime());
    dialog.SetCodeDef(&document.GetCodeDef());
    dialog.m_pDocument = &document;
    (void)dialog.DoModal();
}

void Install()
{
    const auto handler = [](void (*run)(CQuorbinDoc&)) {
        // The command table also passes the command number, which these functions have no use for,
        // so the wrapper drops it. The function pointer is captured by value and stays valid after
        // Install returns.
        return [run](CQuorbinDoc& document, unsigned) { run(document); };
    };
    CTaskWindowCommands::Set(33653, handler(&OnDatabaseManage));
    CTaskWindowCommands::Set(40531, handler(&OnSplitDatabase));
    CTaskWindowCommands::Set(40530, handler(&OnMergeDatabases));
    CTaskWindowCommands::Set(33646, handler(&OnReceiveData));
    CTaskWindowCommands::Set(33652, handler(&OnReorganiseDatabase));
    CTaskWindowCommands::Set(40564, handler(&OnExtractCoverData));
    CTaskWindowCommands::Set(40569, handler(&OnExtractCrossTask));
}

}  // namespace DatabaseCommands

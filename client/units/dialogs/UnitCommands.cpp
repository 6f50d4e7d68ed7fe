// The unit commands that ask in a unit dialog first: the parent code of the
// current unit or of chosen units, the deletion and clearing of chosen
// units, the unit tree by schema or by code dictionary, the displayed units
// and the balance calculation over chosen units. The work is the task
// document's; the program installs these handlers in its command table.

#include "client/units/dialogs/UnitCommands.h"

#include <memory>
#include <set>
#include <string>

#include "client/document/QuorbinDoc.h"
#include "client/document/SelSumSchema.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskWindowCommands.h"
#include "client/document/UnitDataGuard.h"
#include "client/units/dialogs/DlgBatchSetParent.h"
#include "client/units/dialogs/DlgSelectSumSchema.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/SelectCodeDictDlg.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/tables/TableUtil.h"
#include "report/unit/IUnitManager.h"
#include "report/unit/ITreeNodeBuilder.h"

namespace UnitCommands {

namespace {

// Deleted data do not come back: the user confirms first.
bool ConfirmUnitDeletion(std::size_t count)
{
    // The count is cast to int because %d expects one, and an answer other than IDYES counts as a
    // refusal.
    return MessageBox(Format("数据删除后将不能恢复!!\n\n你确实要删除选择的%d个单位的数据吗?", static_cast<int>(count)), {},
                      MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

}  // namespace

// Does nothing without a current unit or a unit manager. The old parent is read before the dialog
// opens, so that confirming an unchanged text ends without touching the document.
void OnChangeParentUnit(CQuorbinDoc& document)
{
    const std::string key = document.GetCurrentUnitKey();
    IUnitManager* units = document.GetUnitManager();
    if (key.empty() || !units)
        return;
    CDlgSetParent dialog;
    // A parent code may be as long as the key of the cover table, so the input limit comes from
    // that table.
    dialog.m_nMaxLength = CTableUtil::GetKeyWidth(document.GetCoverTable());
    const std::string oldParent = units->GetParentUnit(key.c_str());
    dialog.m_strText = oldParent;
    if (dialog.DoModal() != IDOK || dialog.m_strText == oldParent)
        return;
    document.ChangeParentUnit(key, dialog.m_strText);
}

void OnBatchChangeParentUnit(CQuorbinDoc& document)
{
    if (!document.GetUnitManager())
        return;
    CDlgBatchSetParent dialog;
    dialog.m_pDocument = &document;
    dialog.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    if (dialog.DoModal() != IDOK)
        return;
    // The parent code and the set of units come from the same dialog, so one confirmed answer
    // supplies both.
    document.BatchChangeParentUnit(dialog.m_strParentCode, dialog.m_setSelUnits);
}

void OnBatchDeleteUnits(CQuorbinDoc& document)
{
    CDlgUnitSel dialog;
    // The dialog opens with the document's selected units already ticked, so confirming it
    // unchanged offers exactly those for deletion.
    dialog.m_setSelUnits = document.GetSelUnits();
    // This pointer can own the builder that the next call supplies. It is declared at function
    // level so that such a builder lives as long as the dialog runs.
    std::unique_ptr<IUnitTreeBuilder> everyUnit;
    dialog.m_pUnitTreeBuilder = document.GetBuilderOfEveryUnit(everyUnit);
    if (dialog.DoModal() != IDOK)
        return;
    if (dialog.m_setSelUnits.empty()) {
        (void)MessageBox("你没有选取单位!");
        return;
    }
    if (!ConfirmUnitDeletion(dialog.m_setSelUnits.size()))
        return;
    // The set is passed on as a list in ascending key order, and the unit panes are notified only
    // after the deletion call has returned.
    document.DeleteUnits({dialog.m_setSelUnits.begin(), dialog.m_setSelUnits.end()});
    (void)document.SendToUnitPanes(1124, 0, 1);
}

// Needs a current table. Cancelling and confirming an empty choice both end without a message,
// unlike the deletion of units, which reports an empty choice.
void OnBatchClearTableData(CQuorbinDoc& document)
{
    if (!document.GetCurrentTable())
        return;
    CDlgUnitSel dialog;
    dialog.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    if (dialog.DoModal() != IDOK || dialog.m_setSelUnits.empty())
        return;
    // Also when the cover table takes the whole units with it.
    if (!ConfirmUnitDeletion(dialog.m_setSelUnits.size()))
        return;
    document.ClearTableDataOfUnits(dialog.m_setSelUnits);
}

// One handler serves two commands and the id selects the dialog: 40384 builds the tree from a
// schema file, 40385 from a code dictionary. Other ids do nothing.
void OnBuildUnitTreeByDialog(CQuorbinDoc& document, unsigned id)
{
    if (id == 40384) {
        CDlgSelectSumSchema dialog;
        dialog.m_strFolder = document.GetTaskDir();
        dialog.m_strSelectedPath = document.GetSumSchemaPath();
        if (dialog.DoModal() == IDOK && dialog.m_pSelSchema)
            document.ShowUnitTreeBySchema(dialog.m_pSelSchema->GetFilePath());
    } else if (id == 40385) {
        CSelectCodeDictDlg dialog(&document);
        // The number starts at -1, meaning no dictionary was chosen; 0 is a valid number.
        if (dialog.DoModal() == IDOK && dialog.m_nDictNumber >= 0)
            document.ShowUnitTreeByDictionary(dialog.m_nDictNumber);
    }
}

// Cancel leaves the document's selection as it was. After OK the set is handed over even when it
// is empty.
void OnSelectUnits(CQuorbinDoc& document)
{
    CDlgUnitSel dialog;
    dialog.selUnits = document.GetSelUnits();
    std::unique_ptr<IUnitTreeBuilder> everyUnit;
    dialog.builder = document.GetBuilderOfEveryUnit(everyUnit);
    if (dialog.DoModal() == IDOK)
        document.SetSelUnits(dialog.selUnits);
}

// The checks run from data mode through the guard to the reloader, and the dialog opens only when
// all three allow it. Guard and reloader stay in scope during the calculation and are destroyed in
// reverse order, the reloader first.
void OnBalanceCalculation(CQuorbinDoc& document)
{
    if (!document.EnterDataMode(document.GetMode()))
        return;
    CUnitDataGuard guard(&document);
    if (!guard.IsAllowed())
        return;
    CTaskDataReloader reloader(&document);
    if (!reloader.IsAllowed())
        return;
    CDlgUnitSel dialog;
    dialog.builder = document.GetUnitTreeBuilder();
    if (dialog.DoModal() != IDOK || dialog.selUnits.empty())
        return;
    document.RunBalanceCalculation(dialog.selUnits);
}

void Install()
{
    // Adapts a handler that takes only the document to the table's signature, which also passes
    // the command id. The function pointer is captured by value because the returned lambda
    // outlives this call.
    const auto handler = [](void (*run)(CQuorbinDoc&)) {
        return [run](CQuorbinDoc& document, unsigned) { run(document); };
    };
    CTaskWindowCommands::Set(40382, handler(&OnChangeParentUnit));
    CTaskWindowCommands::Set(40619, handler(&OnBatchChangeParentUnit));
    CTaskWindowCommands::Set(40437, handler(&OnBatchDeleteUnits));
    CTaskWindowCommands::Set(40544, handler(&OnBatchClearTableData));
    // Registered without the adapter, since the function needs the id to tell 40384 from 40385.
    CTaskWindowCommands::Set(40384, &OnBuildUnitTreeByDialog);
    CTaskWindowCommands::Set(40385, &OnBuildUnitTreeByDialog);
    CTaskWindowCommands::Set(1156, handler(&OnSelectUnits));
    CTaskWindowCommands::Set(123, handler(&OnBalanceCalculation));
    CTaskWindowCommands::Set(40711, handler(&OnCompleteSum));
    CTaskWindowCommands::Set(40713, handler(&OnSelectSum));
    CTaskWindowCommands::Set(40712, handler(&OnNodeSum));
    CTaskWindowCommands::Set(215, handler(&OnNodeCheck));
    CTaskWindowCommands::Set(214, handler(&OnSumBySchema));
    InstallPluginDialogs();
}

}  // namespace UnitCommands

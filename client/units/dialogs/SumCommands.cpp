// The aggregation commands: each asks in its dialog what to sum (the sum
// unit's code and name, the chosen units, the node, the schema) and lets the
// task document run the sum.
//
// With the task option bHzReadOnly the tables are writable only while a sum
// runs: every way out of 40711, 40713 and 40712 makes them read-only again.

#include "client/units/dialogs/UnitCommands.h"

#include <set>
#include <string>

#include "client/document/QuorbinDoc.h"
#include "client/document/SelSumSchema.h"
#include "client/document/TaskDocumentHost.h"
#include "client/document/TaskDataReloader.h"
#include "client/units/dialogs/DlgNodeCheck.h"
#include "client/units/dialogs/DlgSelectSumSchema.h"
#include "client/units/dialogs/DlgSum.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/MnNodeSumDlg.h"
#include "platform/ui/MessageSink.h"
#include "report/unit/IUnitManager.h"

namespace UnitCommands {

// The dialog works with codes one character shorter than a unit key, and the handler adds "7" as
// the last character: with a key length of 6 the user gives five, so "99999" becomes "999997".
// Cancel still runs the closing steps, while a false result from RunCompleteSum returns before
// them.
void OnCompleteSum(CQuorbinDoc& document)
{
    if (!document.BeginSum())
        return;
    CDlgSum dialog(1);
    document.GetSumUnits(1, dialog.m_vecCodes, dialog.m_vecNames);
    dialog.m_nCodeLength = document.GetUnitManager()->GetKeyLen() - 1;
    const bool chosen = dialog.DoModal() == IDOK;
    if (chosen && !document.RunCompleteSum(dialog.m_strCode + "7", dialog.m_strName))
        return;
    document.RunSumClosingSteps();
    // The status text appears only after a completed sum, and only if the document has a host.
    if (chosen && document.GetHost() != nullptr)
        document.GetHost()->SetStatusPaneText(0, "汇总完成");
}

// Two dialogs run in turn: the first picks the units to add up, the second the code and name of
// the unit that receives the sum.
void OnSelectSum(CQuorbinDoc& document)
{
    if (!document.BeginSum())
        return;
    CDlgUnitSel selection;
    selection.m_pDocument = &document;
    selection.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    if (selection.DoModal() != IDOK) {
        // BeginSum has already succeeded here, so leaving without a sum has to restore the
        // read-only state explicitly.
        document.RestoreSumReadOnly();
        return;
    }
    const std::set<std::string> chosen = selection.m_setSelUnits;
    if (chosen.empty()) {
        (void)MessageBox("没有选择汇总单位。", {}, MB_OK | MB_ICONINFORMATION);
        document.RestoreSumReadOnly();
        return;
    }
    CDlgSum dialog(0);
    document.GetSumUnits(0, dialog.m_vecCodes, dialog.m_vecNames);
    dialog.m_nCodeLength = document.GetUnitManager()->GetKeyLen() - 1;
    if (dialog.DoModal() == IDOK) {
        const bool toSuperior = dialog.m_bToSuperior != 0;
        // The last character records the kind of sum: "99999" becomes "999999" when summing to the
        // superior and "99999H" otherwise.
        if (!document.RunSelectSum(dialog.m_strCode + (toSuperior ? "9" : "H"), dialog.m_strName, toSuperior,
                                   selection.m_strParentCode, chosen))
            return;
    }
    document.RunSumClosingSteps();
}

void OnNodeSum(CQuorbinDoc& document)
{
    if (!document.BeginSum())
        return;
    // The reloader stays in scope until the function returns, so it outlives the dialog, the sum
    // and the closing steps.
    CTaskDataReloader reloader(&document);
    if (!reloader.IsAllowed()) {
        document.RestoreSumReadOnly();
        return;
    }
    MnNodeSumDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    dialog.m_pUnitManager = document.GetUnitManager();
    dialog.SetCurrentUnit(document.GetCurrentUnitKey().c_str());
    // Only direction 1 counts as 1, while a range other than 0 becomes 1.
    if (dialog.DoModal() == IDOK)
        document.RunNodeSum(dialog.m_strNodeKey, dialog.m_nDirection == 1 ? 1 : 0, dialog.m_nRange != 0 ? 1 : 0);
    document.RunSumClosingSteps();
}

// Unlike the sums, the check calls neither BeginSum nor the closing steps; it needs only data mode
// and a unit manager.
void OnNodeCheck(CQuorbinDoc& document)
{
    if (!document.EnterDataMode(document.GetMode()) || !document.GetUnitManager())
        return;
    CDlgNodeCheck dialog;
    dialog.m_pDocument = &document;
    dialog.m_pUnitTreeBuilder = document.GetUnitTreeBuilder();
    dialog.SetCurrentUnit(document.GetCurrentUnitKey().c_str());
    if (dialog.DoModal() == IDOK)
        document.RunNodeCheck(dialog.m_strNodeKey, dialog.m_nRange == 1 ? 1 : 0);
}

void OnSumBySchema(CQuorbinDoc& document)
{
    if (!document.EnterDataMode(document.GetMode()) || !document.GetUnitManager())
        return;
    CDlgSelectSumSchema dialog;
    dialog.m_strFolder = document.GetTaskDir();
    dialog.m_strSelectedPath = document.GetSumSchemaPath();
    // OK alone is not enough: without a chosen schema nothing runs.
    if (dialog.DoModal() == IDOK && dialog.m_pSelSchema)
        document.RunSumBySchema(dialog.m_pSelSchema);
}

}  // namespace UnitCommands

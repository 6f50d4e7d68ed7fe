#include "client/frame/RunScriptDialogs.h"

#include "client/document/DlgRunScript.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/DictionDlg.h"
#include "client/tableviews/DlgRunScriptWindow.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "platform/ui/MessageSink.h"

namespace {

// "选择单位" of the batch-run dialog: the unit selection dialog over the
// document's builder, starting from the units chosen so far.
int RunScriptSelectUnits(IUnitTreeBuilder* builder, std::set<std::string>& selection)
{
    CDlgUnitSel dialog;
    dialog.m_setSelUnits = selection;
    dialog.m_pUnitTreeBuilder = builder;
    const int answer = dialog.DoModal();
    if (answer == IDOK)
        selection = dialog.m_setSelUnits;
    return answer;
}

CallBackUnitSorter* AuditResultSorter(CFhBaseDoc* document)
{
    return new FhCallBackUnitSorter(document);
}

}  // namespace

void InstallRunScriptDialogs()
{
    Quarne::InstallBatchRunDialogs();
    Quarne::InstallDictionDialog();
    CDlgRunScript::s_pSelectUnits = RunScriptSelectUnits;
    Quarne::CAuditResultLeftView::s_pNewSorter = AuditResultSorter;
}

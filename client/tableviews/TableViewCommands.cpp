/*
 * Opens the task options dialog on a copy of the document's options and, on OK, hands the edited
 * values back to the document; the installer binds this to command 40791.
 */
#include "client/tableviews/TableViewCommands.h"

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskWindowCommands.h"
#include "client/tableviews/InputOptionDlg.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

void OnTaskOptions(CQuorbinDoc& document)
{
    CInputOptionDlg dialog;
    dialog.options = document.GetOptions();
    dialog.bHzEditable = document.GetOptions().bHzReadOnly ? 0 : 1;
    Config* config = document.GetConfig();
    // Without a config this is false; the true passed to GetBool applies only when there is one.
    dialog.bCalcWhenTableSelected = config && config->GetBool("calculate.auto.whenTableSelected", true);
    if (dialog.DoModal() == IDOK)
        document.TakeTaskOptions(dialog.options, dialog.bHzEditable, dialog.bCalcWhenTableSelected);
}

void InstallTableViewCommands()
{
    CTaskWindowCommands::Set(40791, [](CQuorbinDoc& document, unsigned) { OnTaskOptions(document); });
}

}  // namespace Quarne

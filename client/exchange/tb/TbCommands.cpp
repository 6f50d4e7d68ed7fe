#include "client/exchange/tb/TbCommands.h"

#include "client/app/doc/QuorbinDoc.h"
#include "client/app/doc/TaskDocumentHost.h"
#include "client/app/doc/UnitDataGuard.h"
#include "client/exchange/tb/JQDlgMail.h"
#include "client/exchange/tb/RqAndTb.h"

namespace TbCommands {

void RunExport(CQuorbinDoc& document, bool byUnit)
{
    CUnitDataGuard guard(&document);
    if (!guard.IsAllowed())
        return;
    RqAndTb converter(&document);
    (void)(byUnit ? converter.ExportTBByUnit() : converter.ExportTB());
}

void RunMail(CQuorbinDoc& document)
{
    CUnitDataGuard guard(&document);
    if (!guard.IsAllowed())
        return;
    CTaskDocumentHost* host = document.GetHost();
    CJQDlgMail dialog(host ? host->GetMainWindow() : nullptr);
    dialog.m_pDocument = &document;
    dialog.DoModal();
}

void Install()
{
}

}  // namespace TbCommands

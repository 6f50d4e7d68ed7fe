/*
 * Runs the TB export and mail commands for a document, which calls them through the two static
 * hooks that Install fills.
 */
#include "client/exchange/tb/TbCommands.h"

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/tb/JQDlgMail.h"
#include "client/exchange/tb/RqAndTb.h"

namespace TbCommands {

void RunExport(CQuorbinDoc& document, bool byUnit)
{
    // A new converter for each command keeps choices and task data from carrying over.
    RqAndTb converter(&document);
    (void)(byUnit ? converter.ExportTBByUnit() : converter.ExportTB());
}

void RunMail(CQuorbinDoc& document)
{
    CTaskDocumentHost* host = document.GetHost();
    CJQDlgMail dialog(host ? host->GetMainWindow() : nullptr);
    dialog.m_pDocument = &document;
    dialog.DoModal();
}

void Install()
{
    CQuorbinDoc::s_pTbExporter = &RunExport;
    CQuorbinDoc::s_pTbMailer = &RunMail;
}

}  // namespace TbCommands

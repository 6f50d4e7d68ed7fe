// Command 40403 "生成报告" of the task document: the report documents of
// "report.properties" for the current unit, then the attachment list shows
// them.

#include "client/analysis/MakeReport.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/tableviews/AttachmentView.h"
#include "client/tableviews/TableUtilityDialogs.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

int ChooseReports(std::vector<std::string>& names)
{
    CDlgReports dialog;
    dialog.m_pNames = &names;
    return dialog.DoModal();
}

void MakeReports(CQuorbinDoc& document)
{
    CMakeReport report(&document);
    const bool made = report.Generate("report.properties");
    for (CDocView* view : document.GetViews())
        if (auto* attachments = dynamic_cast<CAttachmentView*>(view))
            attachments->RefreshFolder();
    if (made)
        (void)MessageBox("生成报告成功", {}, MB_OK);
    else if (!report.GetErrorText().empty())
        (void)MessageBox(report.GetErrorText(), {}, MB_OK);
}

}  // namespace

void InstallReportCommands()
{
    CQuorbinDoc::s_pReportMaker = &MakeReports;
    CMakeReport::s_pChooseReports = &ChooseReports;
}

}  // namespace Quarne

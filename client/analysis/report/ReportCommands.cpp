// Command 40403 "生成报告" of the task document: the report documents of
// "report.properties" for the current unit, then the attachment list shows
// them. The certificate commands (40548, 40550, 40532) make their
// documents the same way and open the certificate through the desktop.

#include <filesystem>

#include "client/analysis/report/MakeReport.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/tableviews/AttachmentView.h"
#include "client/tableviews/TableUtilityDialogs.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/ui/DesktopOpen.h"

namespace Quarne {

namespace {

int ChooseReports(std::vector<std::string>& names)
{
    CDlgReports dialog;
    dialog.m_pNames = &names;
    return dialog.DoModal();
}

void RefreshAttachments(CQuorbinDoc& document)
{
    for (CDocView* view : document.GetViews())
        if (auto* attachments = dynamic_cast<CAttachmentView*>(view))
            attachments->RefreshFolder();
}

void MakeReports(CQuorbinDoc& document)
{
    CMakeReport report(&document);
    const bool made = report.Generate("report.properties");
    RefreshAttachments(document);
    // The status bar says where the documents went: the unit's attachment
    // folder, which no message names.
    if (!report.GetMadeFiles().empty())
        if (CTaskDocumentHost* host = document.GetHost())
            host->SetStatusPaneText(
                0, Format("报告已保存到%s", std::filesystem::path(report.GetMadeFiles().front()).parent_path().c_str()));
    if (made)
        (void)MessageBox("生成报告成功", {}, MB_OK);
    else if (!report.GetErrorText().empty())
        (void)MessageBox(report.GetErrorText(), {}, MB_OK);
}

void MakeCertificate(CQuorbinDoc& document, int index)
{
    static const char* const kFiles[][2] = {{"certificate.properties", "certificate.rtf"},
                                            {"certificate1.properties", "certificate1.rtf"},
                                            {"certificate2.properties", "certificate2.rtf"}};
    if (index < 0 || index > 2)
        return;
    CMakeReport report(&document);
    const bool made = report.Generate(kFiles[index][0]);
    RefreshAttachments(document);
    if (!made) {
        if (!report.GetErrorText().empty())
            (void)MessageBox(report.GetErrorText(), {}, MB_OK);
        return;
    }
    CFhDBFDatabase* database = document.GetCurrentDatabase();
    const std::string folder =
        database ? database->GetAttachmentFolder(document.GetCurrentUnitKey().c_str(), document.GetCurTaskTime())
                 : std::string();
    const std::string certificate = folder + kFiles[index][1];
    std::error_code error;
    // A properties file that lists no certificate made none: that is said,
    // not success.
    if (folder.empty() || !std::filesystem::is_regular_file(certificate, error)) {
        (void)MessageBox(std::string("生成") + kFiles[index][1] + "失败\n", {}, MB_OK);
        return;
    }
    createSubdir(folder);
    // A document the desktop cannot open is not reported.
    (void)Report::OpenWithDesktop(certificate);
    (void)MessageBox("生成打印文档成功", {}, MB_OK);
}

}  // namespace

void InstallReportCommands()
{
    CQuorbinDoc::s_pReportMaker = &MakeReports;
    CQuorbinDoc::s_pCertificateMaker = &MakeCertificate;
    CMakeReport::s_pChooseReports = &ChooseReports;
}

}  // namespace Quarne

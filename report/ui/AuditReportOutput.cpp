/*
 * Turns a rich-text report into RTF, writes that to a file the user picks, or draws the report
 * page by page on a chosen printer. Saving builds the whole RTF text in memory before the file is
 * touched, while printing lays out a private copy of the document. Saving shows its own error
 * messages; printing shows none here and hands the path of an unwritten output file back to the
 * caller.
 */
#include "report/ui/AuditReportOutput.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/fs/AtomicFile.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/rtf/RtfTextWriter.h"

namespace Report {
namespace {

// The face a run names first ("宋体" before its stand-ins).
std::string AuditRunFace(const QTextCharFormat& format)
{
    // A format that lists no families falls back to the family of its resolved font.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first().toStdString();
    return format.font().family().toStdString();
}

}  // namespace

std::string AuditReportRtf(const QTextDocument& document)
{
    CRtfTextWriter writer;
    // A block's length counts its separator, so an empty block has length 1. Empty blocks before
    // the last one still end a paragraph, which keeps blank lines in the output.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The empty block after the last line feed ends the report.
        if (!block.next().isValid() && block.length() <= 1)
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QColor colour = format.foreground().color();
            // RTF sizes are in half points, rounded here: 10.5 points give 21. A format without a
            // point size gives 0 and is written as 20, which is 10 points.
            const int halfPoints = static_cast<int>(format.fontPointSize() * 2 + 0.5);
            writer.AddRun(fragment.text().toStdString(), AuditRunFace(format), halfPoints > 0 ? halfPoints : 20,
                          RGB(colour.red(), colour.green(), colour.blue()), format.fontWeight() >= QFont::Bold);
        }
        writer.EndParagraph();
    }
    return writer.GetRtf();
}

bool SaveAuditReportRtf(const QTextDocument& document, const AuditExportLook& look)
{
    FileDialogRequest request;
    request.open = false;
    request.filter = look.filter;
    request.defaultExt = "rtf";
    std::string path;
    // Cancelling returns false without a message, so the caller cannot tell it from a failure by
    // the result.
    if (!GetFileName(request, path))
        return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no folder part and passes. The error code keeps is_directory from
    // throwing, and a folder that cannot be examined counts as missing.
    if (look.refuseMissingFolder && !folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        (void)MessageBox(Format("不能打开文件:%s", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!AtomicFile::SaveBytes(path, AuditReportRtf(document))) {
        (void)MessageBox(Format("保存文件%s失败!", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool PrintAuditReport(const QTextDocument& document, std::string* unwritten)
{
    PrintDialogData data;
    data.outputFile = DefaultPdfPath("审核结果");
    data.flags |= PD_NOSELECTION;
    std::unique_ptr<CDC> dc = ChoosePrinterDC(data);
    // Without a device context there is no painter, and one test covers both cases.
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter)
        return false;
    QPaintDevice* device = painter->device();
    // Half an inch in device units: at 600 dots per inch the margin is 300.
    const qreal margin = device->logicalDpiX() / 2.0;
    const QSizeF page(device->width() - 2 * margin, device->height() - 2 * margin);
    // The device and page size set below would lay out the pane's own document anew, so they go to
    // a clone.
    std::unique_ptr<QTextDocument> copy(document.clone());
    // Set before the pages are counted, so that lines break by the printer's font metrics.
    copy->documentLayout()->setPaintDevice(device);
    copy->setPageSize(page);
    const int pages = copy->pageCount();
    painter->save();
    for (int i = 0; i < pages; ++i) {
        // The first page is already open; only later ones need a new page.
        if (i > 0)
            (void)dc->NewPage();
        painter->resetTransform();
        // Moves page i of the long layout up to the top margin. With a height of 1000 and a margin
        // of 300, page 2 starts at 2000 and is shifted by -1700, landing at 300. The reset before
        // it stops the shifts from adding up.
        painter->translate(margin, margin - i * page.height());
        copy->drawContents(painter, QRectF(0, i * page.height(), page.width(), page.height()));
    }
    painter->restore();
    if (dc->EndDoc())
        return true;
    // Filled only on this path, so a caller that passes an empty string can tell a failed output
    // from a cancelled dialog.
    if (unwritten)
        *unwritten = data.dev.outputFile;
    return false;
}

}  // namespace Report

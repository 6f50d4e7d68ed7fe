#pragma once

// The two outputs of an audit report shown in a rich-text pane, for the
// client's audit result dialog and the task audit plug-in's: "导出", an RTF
// file chosen in a save dialog and written whole ("保存文件%s失败!" when it
// cannot be, the old file kept), and "打印", the report's pages on the
// printer of the print dialog, half an inch of margin on every side.

#include <string>

#include "report/ReportExport.h"

class QTextDocument;

namespace Report {

// What the two dialogs' exports differ in.
struct AuditExportLook {
    // The save dialog's filter.
    std::string filter = "rtf文件(*.rtf)|*.rtf||";
    // A path whose folder does not exist is refused with "不能打开文件:%s"
    // before anything is written.
    bool refuseMissingFolder = false;
};

// The report as RTF: one paragraph per line, each run in its face (the
// first the format names), size, colour and weight.
REPORT_API std::string AuditReportRtf(const QTextDocument& document);
// Asks for the file and writes it; false when cancelled or failed.
REPORT_API bool SaveAuditReportRtf(const QTextDocument& document, const AuditExportLook& look = {});
// Asks for the printer and prints page by page; false when cancelled or
// failed. When the printing could not be ended (a print file that cannot
// be written), unwritten, when given, gets the output file's path.
REPORT_API bool PrintAuditReport(const QTextDocument& document, std::string* unwritten = nullptr);

}  // namespace Report

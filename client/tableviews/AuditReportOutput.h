#pragma once

// The audit report's two outputs: "导出", an RTF file chosen in a save
// dialog and written whole ("保存文件%s失败!" when it cannot be, the old file
// kept), and "打印", the report's pages on the printer of the print dialog.

#include <string>

class QTextDocument;

namespace Quarne {

// The report as RTF: one paragraph per line, each run in its face, size,
// colour and weight.
std::string AuditReportRtf(const QTextDocument& document);
// Asks for the file and writes it; false when cancelled or failed.
bool SaveAuditReportRtf(const QTextDocument& document);
// Asks for the printer and prints; false when cancelled or failed.
bool PrintAuditReport(const QTextDocument& document);

}  // namespace Quarne

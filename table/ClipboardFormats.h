#pragma once

// The clipboard formats a table exchanges, as format names of the platform
// clipboard (platform/ui/Clipboard.h). The table's own format holds the GBK
// bytes of a one-table book and its terminating zero byte; "KW_TABLE" is
// registered beside it and carries nothing. RTF is offered under its
// registered name and again as "text/rtf" for other programs; the text is
// UTF-8 with tabs between fields and "\r\n" after each row.

namespace ZelkorTable {

constexpr const char* CLIPBOARD_FORMAT_TABLE = "KW_TABLE_V5.0";
constexpr const char* CLIPBOARD_FORMAT_TABLE_OLD = "KW_TABLE";
constexpr const char* CLIPBOARD_FORMAT_RTF = "Rich Text Format";
constexpr const char* CLIPBOARD_FORMAT_RTF_MIME = "text/rtf";
constexpr const char* CLIPBOARD_FORMAT_TEXT = "text/plain";

}  // namespace ZelkorTable

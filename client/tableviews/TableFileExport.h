#pragma once

// The bytes of one table as a text file, an HTML page or an RTF document,
// and the file written whole: a temporary file in the target's folder,
// renamed over the target once complete, so that a failure leaves an old
// file as it was.

#include <string>

#include "platform/types/Geometry.h"

class CTable;

namespace Quarne {

// How the fields of a text export are set apart: kinds 0 to 4 put the
// separator (a GBK character code: one byte, or lead byte × 256 + trail)
// between the fields of a line, kind 5 gives every field exactly `width`
// bytes, cut before a character that would not fit and padded with blanks.
struct TextExportOptions {
    int kind = 0;
    int separator = ',';
    int width = 10;
    // Each line a column of the range and each field a row ("行列倒置").
    bool transposed = false;
};

// The range's cells (columns left to right, rows top to bottom, inside the
// table) as GBK text: a cell's value when it is effective, else nothing;
// CR LF between the lines, none after the last.
std::string TableTextBytes(CTable& table, CRect range, const TextExportOptions& options);

// The table as an HTML page in GBK: one row of the page per table row, a
// merged area one cell with its spans, each text escaped, an empty one
// "&nbsp".
std::string TableHtmlBytes(CTable& table);

// The table as an RTF document: the widths and heights of its rows and
// columns in twips, each effective cell's text.
std::string TableRtfBytes(CTable& table);

// Writes the bytes to the path as a whole. On failure shows "不能打开文件:%s"
// (no temporary file could be made there) or "保存文件%s失败!" (writing or
// the rename failed) and gives false; the old file stays.
bool WriteTableFile(const std::string& path, const std::string& bytes);

}  // namespace Quarne

/*
 * Turns a table into text, HTML or RTF bytes in memory and writes finished bytes to disk as a
 * separate step. The three builders walk the cells by row and column, use the text of effective
 * cells only, and leave the table's handling of merged areas to IsEffective. Text and HTML are put
 * together from UTF-8 cell texts and converted to GBK, field by field for text and once at the end
 * for HTML. WriteTableFile knows nothing of the format and reports failures to the user itself.
 */
#include "client/tableviews/TableFileExport.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/gdi/TableUnits.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/rtf/RtfTable.h"

namespace Quarne {

namespace {

constexpr int kTwipsPerInch = 1440;

void AppendSeparator(std::string& out, int separator)
{
    // A code above 0xFF goes out lead byte first: 0xA1A1 gives the bytes A1 A1, while ',' (0x2C)
    // gives one byte.
    if (separator > 0xFF)
        out += static_cast<char>((separator >> 8) & 0xFF);
    out += static_cast<char>(separator & 0xFF);
}

// The GBK bytes of the field in exactly `width` bytes: whole characters
// only, blanks after them.
void AppendFixedField(std::string& out, const std::string& gbk, int width)
{
    // A width of zero or less gives an empty field. With width 5 and three two-byte characters,
    // four bytes are kept and one blank is added; the subtraction below relies on the kept part
    // never being longer than the width.
    const std::size_t bytes = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::string_view kept = Text::GbkTruncateBytes(gbk, bytes);
    out.append(kept);
    out.append(bytes - kept.size(), ' ');
}

std::string ExportFieldText(CTable& table, int row, int col)
{
    const CCell* cell = table.GetCellPtr(row, col);
    return cell != nullptr && cell->IsEffective() ? table.GetCellValue(row, col) : std::string();
}

void AppendHtmlText(std::string& out, const std::string& text)
{
    // Going byte by byte is sound for UTF-8, since the bytes of a multibyte character are all 0x80
    // or above and cannot match a case here.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r':
            // CR LF is one line break, a lone CR too.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n': out += "<br>"; break;
        default: out += c; break;
        }
    }
}

unsigned TableUnitsToTwips(int units)
{
    // Negative sizes become 0 first, as the cast to unsigned would turn them into huge values.
    // Multiplying before dividing keeps the fraction that an integer division would drop first.
    return static_cast<unsigned>(std::max(units, 0)) * kTwipsPerInch / kTableUnitsPerInch;
}

}  // namespace

std::string TableTextBytes(CTable& table, CRect range, const TextExportOptions& options)
{
    // The range is put in order before it is clamped, so a selection dragged upwards or leftwards
    // works too. A range wholly outside the table, or a table without cells, ends up inverted and
    // gives an empty string.
    range.NormalizeRect();
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, table.GetColumnCount() - 1);
    range.bottom = std::min(range.bottom, table.GetRowCount() - 1);
    std::string out;
    if (range.right < range.left || range.bottom < range.top)
        return out;
    // Right and bottom are the last cells inside the range, hence the + 1: columns 2 to 4 have
    // Width() 2 but make three fields.
    const int lines = options.transposed ? range.Width() + 1 : range.Height() + 1;
    const int fields = options.transposed ? range.Height() + 1 : range.Width() + 1;
    for (int l = 0; l < lines; ++l) {
        if (l > 0)
            out += "\r\n";
        for (int f = 0; f < fields; ++f) {
            // Transposed, the line number steps through the columns and the field number through
            // the rows; both offsets start at the range's top left cell.
            const int row = range.top + (options.transposed ? f : l);
            const int col = range.left + (options.transposed ? l : f);
            // Converted before padding, because the fixed width counts GBK bytes and not UTF-8
            // ones.
            const std::string gbk = Text::Utf8ToGbk(ExportFieldText(table, row, col));
            if (options.kind == 5) {
                AppendFixedField(out, gbk, options.width);
                continue;
            }
            if (f > 0)
                AppendSeparator(out, options.separator);
            out += gbk;
        }
    }
    return out;
}

std::string TableHtmlBytes(CTable& table)
{
    std::string body = "<table border=1>\r\n";
    for (int row = 0; row < table.GetRowCount(); ++row) {
        body += "<tr>";
        for (int col = 0; col < table.GetColumnCount(); ++col) {
            const CCell* cell = table.GetCellPtr(row, col);
            // A cell that is not effective gets no td at all: an extra one would push the rest of
            // the row to the right of the spans written below.
            if (cell == nullptr || !cell->IsEffective())
                continue;
            body += "<td";
            const CSize span = cell->GetCoveredScale();
            if (span.cx > 1)
                body += Format(" colspan=%d", static_cast<int>(span.cx));
            if (span.cy > 1)
                body += Format(" rowspan=%d", static_cast<int>(span.cy));
            body += ">";
            const std::string text = cell->GetText();
            if (text.empty())
                body += "&nbsp";
            else
                AppendHtmlText(body, text);
            body += "</td>";
        }
        body += "</tr>\r\n";
    }
    body += "</table>\r\n";
    std::string page = "<html><head><title>";
    AppendHtmlText(page, table.GetTableName());
    page += "</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>\r\n";
    page += "<body>\r\n" + body + "</body>\r\n</html>";
    return Text::Utf8ToGbk(page);
}

std::string TableRtfBytes(CTable& table)
{
    std::ostringstream out;
    CRtfTable rtf;
    rtf.BeginTable(out);
    std::vector<unsigned> widths;
    // Widths are read once and shared by every row, so each row must supply one text per column.
    for (int col = 0; col < table.GetColumnCount(); ++col)
        widths.push_back(TableUnitsToTwips(table.GetColWidth(col, 0)));
    for (int row = 0; row < table.GetRowCount(); ++row) {
        rtf.BeginRow(out, TableUnitsToTwips(table.GetRowHeight(row, 0)), &widths);
        std::vector<std::string> texts;
        for (int col = 0; col < table.GetColumnCount(); ++col) {
            const CCell* cell = table.GetCellPtr(row, col);
            // An ineffective cell still adds an empty text, which keeps the texts in step with the
            // widths.
            texts.push_back(cell != nullptr && cell->IsEffective() ? cell->GetText() : std::string());
        }
        rtf.AddCells(out, &texts);
        rtf.EndRow(out);
    }
    rtf.EndTable(out);
    return out.str();
}

bool WriteTableFile(const std::string& path, const std::string& bytes)
{
    bool begun = false;  // the temporary file was made
    const bool saved = AtomicFile::Save(path, [&](std::ostream& out) {
        begun = true;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
    // The callback sets begun when it is entered, so a failure with begun still false means that
    // no output stream was ever handed over, which selects the "cannot open" message.
    if (!saved)
        (void)MessageBox(begun ? Format("保存文件%s失败!", path.c_str()) : Format("不能打开文件:%s", path.c_str()), {},
                         MB_OK | MB_ICONERROR);
    return saved;
}

}  // namespace Quarne

// The base view's text import: the lines of a GBK text file into the
// selection or the whole table, field by field.
#include "client/tableviews/BaseView.h"

#include <algorithm>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/TextImportOptions.h"
#include "platform/text/Text.h"
#include "platform/ui/WaitCursor.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// The bytes of the GBK character at pos (1 or 2; 4 for a GB18030 one).
std::size_t BaseImportCharLength(const std::string& gbk, std::size_t pos)
{
    // The cast matters because plain char may be signed: a lead byte such as 0xB0 would otherwise
    // arrive as a negative number.
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    // A lead byte that is the line's last byte counts as one byte, so the length returned never
    // reaches past the end of the string.
    if (!Text::IsGbkLeadByte(lead) || pos + 1 >= gbk.size())
        return 1;
    const auto second = static_cast<unsigned char>(gbk[pos + 1]);
    // A digit as second byte marks the four-byte form, since two-byte GBK trail bytes start at
    // 0x40. With fewer than four bytes left the length falls back to 2.
    return second >= 0x30 && second <= 0x39 && pos + 3 < gbk.size() ? 4 : 2;
}

// The code that is compared with the separator: the byte itself, or lead * 256 + second for two
// bytes, so 0xA3 0xAC gives 163 * 256 + 172 = 41900. A four-byte character has no such code and
// gives -1.
int BaseImportCharCode(const std::string& gbk, std::size_t pos, std::size_t length)
{
    if (length == 2)
        return static_cast<unsigned char>(gbk[pos]) * 256 + static_cast<unsigned char>(gbk[pos + 1]);
    return length == 1 ? static_cast<unsigned char>(gbk[pos]) : -1;
}

// Strips only these ASCII blanks; text made of nothing else becomes empty. Once a first non-blank
// is found, the search for the last one cannot fail.
std::string BaseImportTrim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Kind 5 cuts by width in GBK bytes, other kinds at the separator. That is why the cutting comes
// before the conversion to UTF-8. "a,,b" gives an empty middle field, while "a,b," gives two
// fields, as the loop stops once the line is used up.
std::vector<std::string> CBaseView::SplitImportLine(const std::string& gbkLine, const TextImportOptions& options,
                                                   ShortRest shortRest)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < gbkLine.size()) {
        std::size_t end = pos;
        std::size_t next = pos;
        if (options.kind == 5) {
            const std::size_t width = options.width > 0 ? static_cast<std::size_t>(options.width) : 1;
            // With width 4, a line of ten single-byte characters gives two fields, and its last
            // two bytes are left out.
            if (shortRest == ShortRest::Dropped && gbkLine.size() - pos < width)
                break;
            while (end < gbkLine.size()) {
                const std::size_t length = BaseImportCharLength(gbkLine, end);
                // A character is never cut in half: with width 3, two-byte characters go one to a
                // field, as a second would reach 4. Testing end > pos lets in a first character
                // wider than the field, so the outer loop always advances.
                if (end > pos && end + length - pos > width)
                    break;
                end += length;
            }
            next = end;
        } else {
            while (end < gbkLine.size()) {
                const std::size_t length = BaseImportCharLength(gbkLine, end);
                if (BaseImportCharCode(gbkLine, end, length) == options.separator)
                    break;
                end += length;
            }
            // Steps over the whole separator, which may take two bytes; at the end of the line
            // there is none to skip.
            next = end < gbkLine.size() ? end + BaseImportCharLength(gbkLine, end) : end;
        }
        fields.push_back(Text::GbkToUtf8(std::string_view(gbkLine).substr(pos, end - pos)));
        pos = next;
    }
    return fields;
}

bool TextImportAccepts(CTable& table, const CCell& cell, const std::string& value)
{
    if (cell.GetInputType() != 2 || cell.GetDictName().empty())
        return true;
    ZelkorTable::DictionFactory* dictions = table.GetDictionFactory();
    ZelkorTable::Diction* diction = dictions != nullptr ? dictions->GetDictionByID(cell.GetDictName().c_str()) : nullptr;
    // For a cell bound to a dictionary, a missing factory or dictionary refuses the value, just as
    // a code without an item name does.
    return diction != nullptr && !diction->GetItemName(value.c_str()).empty();
}

void CBaseView::ImportText(std::istream& in, const TextImportOptions& options)
{
    CTable* table = m_pCurrentTable;
    if (table == nullptr || IsEmptyTable(table))
        return;
    CWaitCursor wait;
    CRect range = options.wholeTable ? CRect(0, 0, table->GetColumnCount() - 1, table->GetRowCount() - 1)
                                     : table->m_SelectedRange;
    // Normalizing comes before the clamping, so a selection with swapped edges is ordered first
    // and then cut to the table.
    range.NormalizeRect();
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, table->GetColumnCount() - 1);
    range.bottom = std::min(range.bottom, table->GetRowCount() - 1);
    // Lines run over rows and fields over columns, or the other way round.
    const bool transposed = options.transposed != 0;
    // The range holds inclusive cell indexes, hence the + 1: columns 2 to 4 have a Width of 2 but
    // are three columns.
    const int lines = transposed ? range.Width() + 1 : range.Height() + 1;
    const int fields = transposed ? range.Height() + 1 : range.Width() + 1;
    std::string line;
    // The count is tested before getline, so no line beyond the range is taken from the stream.
    for (int l = 0; l < lines && std::getline(in, line); ++l) {
        // The carriage return of a CRLF file must go before the split, or it would count towards a
        // fixed width.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> values = SplitImportLine(line, options, ShortRest::Dropped);
        for (int f = 0; f < fields && f < static_cast<int>(values.size()); ++f) {
            const int row = range.top + (transposed ? f : l);
            const int col = range.left + (transposed ? l : f);
            const CCell* cell = table->GetCellPtr(row, col);
            if (cell == nullptr)
                continue;
            if (m_bDataEntry && !(cell->IsEffective() && cell->IsStore()))
                continue;
            const std::string value = BaseImportTrim(values[static_cast<std::size_t>(f)]);
            if (!TextImportAccepts(*table, *cell, value))
                continue;
            (void)table->SetCellValue(row, col, value.c_str());
        }
    }
    if (CFhBaseDoc* doc = GetTaskDocument())
        doc->SetTablesModified(true);
    RepaintView();
}

}  // namespace Quarne

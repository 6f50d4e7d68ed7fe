// The base view's text import: the lines of a GBK text file into the
// selection or the whole table, field by field.
#include "client/tableviews/BaseView.h"

#include <algorithm>
#include <istream>
#include <string>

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
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    if (!Text::IsGbkLeadByte(lead) || pos + 1 >= gbk.size())
        return 1;
    const auto second = static_cast<unsigned char>(gbk[pos + 1]);
    return second >= 0x30 && second <= 0x39 && pos + 3 < gbk.size() ? 4 : 2;
}

bool BaseImportIsSeparator(const std::string& gbk, std::size_t pos, std::size_t length, int separator)
{
    if (length == 1)
        return static_cast<unsigned char>(gbk[pos]) == separator;
    return length == 2 &&
           static_cast<unsigned char>(gbk[pos]) * 256 + static_cast<unsigned char>(gbk[pos + 1]) == separator;
}

std::string BaseImportTrim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Cuts the next field off the front of the line; false when the line has
// no field left for the cell (the rest of the line is then ignored).
bool BaseImportNextField(std::string& line, const TextImportOptions& options, std::string& field)
{
    if (options.kind == 5) {
        const std::size_t width = options.width > 0 ? static_cast<std::size_t>(options.width) : 1;
        if (line.size() < width)
            return false;
        field = line.substr(0, width);
        line.erase(0, width);
        return true;
    }
    if (line.empty())
        return false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t length = BaseImportCharLength(line, pos);
        if (BaseImportIsSeparator(line, pos, length, options.separator)) {
            field = line.substr(0, pos);
            line.erase(0, pos + length);
            return true;
        }
        pos += length;
    }
    field = line;
    line.clear();
    return true;
}

}  // namespace

bool TextImportAccepts(CTable& table, const CCell& cell, const std::string& value)
{
    if (cell.GetInputType() != 2 || cell.GetDictName().empty())
        return true;
    ZelkorTable::DictionFactory* dictions = table.GetDictionFactory();
    ZelkorTable::Diction* diction = dictions != nullptr ? dictions->GetDictionByID(cell.GetDictName().c_str()) : nullptr;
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
    range.NormalizeRect();
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, table->GetColumnCount() - 1);
    range.bottom = std::min(range.bottom, table->GetRowCount() - 1);
    // Lines run over rows and fields over columns, or the other way round.
    const bool transposed = options.transposed != 0;
    const int lines = transposed ? range.Width() + 1 : range.Height() + 1;
    const int fields = transposed ? range.Height() + 1 : range.Width() + 1;
    std::string line;
    for (int l = 0; l < lines && std::getline(in, line); ++l) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (int f = 0; f < fields; ++f) {
            std::string gbk;
            if (!BaseImportNextField(line, options, gbk))
                break;
            const int row = range.top + (transposed ? f : l);
            const int col = range.left + (transposed ? l : f);
            const CCell* cell = table->GetCellPtr(row, col);
            if (cell == nullptr)
                continue;
            if (m_bDataEntry && !(cell->IsEffective() && cell->IsStore()))
                continue;
            const std::string value = Text::GbkToUtf8(BaseImportTrim(gbk));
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

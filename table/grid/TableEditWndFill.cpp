// Series fill from the fill handle. Two source cells in a row (column)
// holding numbers give a start and a step; anything else is copied. Only
// cells that take data are written (every effective cell in design mode),
// and the series counts only those, so a label cell in between does not
// leave a gap in it. The whole fill is one undo step.

#include <charconv>
#include <memory>
#include <string>

#include "table/Cell.h"
#include "table/CommandMacro.h"
#include "table/CommandSetCellValue.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

constexpr const char* kFillName = "序列";

// Only signs, points and digits (an empty text counts) make a series.
bool FillIsNumberText(const std::string& text)
{
    return text.find_first_not_of("+-.0123456789") == std::string::npos;
}

// The leading number of the text, 0 without one (as atof reads it, in any
// locale).
double FillLeadingNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && first + 1 != last && (first[1] == '.' || (first[1] >= '0' && first[1] <= '9')))
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? value : 0;
}

// "%f" without trailing zeros and without a trailing point.
std::string FillFormat(double value)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

// One line of a fill: the cells at positions first..end of the line, the
// source being first..last. `at(i)` gives (row, column) of position i.
template <typename At>
ZelkorTable::Command* FillLine(CTable* table, int first, int last, int end, At at)
{
    auto macro = std::make_unique<ZelkorTable::CommandMacro>(kFillName);
    auto fillable = [&](int i) {
        const auto [row, col] = at(i);
        const CCell* cell = table->GetCellPtr(row, col);
        return cell && cell->IsEffective() && (table->IsDesignMode() || cell->IsStore());
    };
    auto set = [&](int i, const std::string& value) {
        const auto [row, col] = at(i);
        macro->Add(new ZelkorTable::CommandSetCellValue(table, row, col, value.c_str()));
    };
    const auto [row0, col0] = at(first);
    const std::string a = table->GetCellValue(row0, col0);
    if (first == last) {
        for (int i = first; i <= end; ++i) {
            if (fillable(i))
                set(i, a);
        }
        return macro.release();
    }
    const auto [row1, col1] = at(first + 1);
    const std::string b = table->GetCellValue(row1, col1);
    const bool series = FillIsNumberText(a) && FillIsNumberText(b);
    const double start = FillLeadingNumber(a);
    const double step = FillLeadingNumber(b) - start;
    int k = 0;
    for (int i = first; i <= end; ++i) {
        if (!fillable(i))
            continue;
        if (series) {
            set(i, FillFormat(start + k * step));
            ++k;
        } else {
            set(i, a);
        }
    }
    return macro.release();
}

} // namespace

ZelkorTable::Command* CTableEditWnd::AutoFillRow(int row, int fromCol, int toCol, int endCol)
{
    CTable* table = GetTable();
    if (!table || table->IsReadOnly())
        return nullptr;
    return FillLine(table, fromCol, toCol, endCol, [row](int col) { return std::pair(row, col); });
}

ZelkorTable::Command* CTableEditWnd::AutoFillCol(int col, int fromRow, int toRow, int endRow)
{
    CTable* table = GetTable();
    if (!table || table->IsReadOnly())
        return nullptr;
    return FillLine(table, fromRow, toRow, endRow, [col](int row) { return std::pair(row, col); });
}

void CTableEditWnd::AutoFillRect(CRect source, CRect target)
{
    CTable* table = GetTable();
    if (!table || table->IsReadOnly() || !NotifyParentWndEditingCell())
        return;
    auto macro = std::make_unique<ZelkorTable::CommandMacro>(kFillName);
    if (target.Width() > source.Width()) {
        for (int row = target.top; row <= target.bottom; ++row) {
            if (ZelkorTable::Command* line = AutoFillRow(row, source.left, source.right, target.right))
                macro->Add(line);
        }
    } else if (target.Height() > source.Height()) {
        for (int col = target.left; col <= target.right; ++col) {
            if (ZelkorTable::Command* line = AutoFillCol(col, source.top, source.bottom, target.bottom))
                macro->Add(line);
        }
    }
    table->Execute(macro.release());
    Repaint();
}

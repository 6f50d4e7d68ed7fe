#include "client/analysis/QueryResultSort.h"

#include <algorithm>
#include <numeric>

#include "report/ui/TableSorterByCol.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

CRect SortArea(const CTable& table)
{
    CRect area = table.GetDataAreaRect();
    if (area.left < 0)
        area.left = 0;
    if (area.top < 0)
        area.top = 0;
    area.bottom = std::min(area.bottom, table.GetRowCount() - 1);
    return area;
}

}  // namespace

SortCandidates GetSortCandidates(const CTable& table)
{
    const CRect area = SortArea(table);
    SortCandidates candidates;
    for (int c = area.left; c < table.GetColumnCount(); ++c) {
        std::string caption;
        for (int r = 0; r < area.top; ++r)
            caption += table.GetCellValue(r, c);
        candidates.columns.push_back(c);
        candidates.captions.push_back(caption);
    }
    return candidates;
}

void SortResultRows(CTable& table, const std::vector<int>& columns, const std::vector<bool>& ascending)
{
    const CRect area = SortArea(table);
    if (columns.empty() || area.bottom < area.top)
        return;
    std::vector<CTableSorterByCol::DATA_TYPE> types;
    for (int col : columns) {
        const CCell* cell = table.GetCellPtr(area.top, col);
        types.push_back(cell != nullptr && cell->IsNumeric() ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
    }
    std::vector<int> rows(static_cast<std::size_t>(area.bottom - area.top + 1));
    std::iota(rows.begin(), rows.end(), area.top);
    std::stable_sort(rows.begin(), rows.end(), CTableSorterByCol(&table, columns, types, ascending));

    // The values of the rows as they stood, then each written to its new row.
    const int width = table.GetColumnCount();
    std::vector<std::string> values(rows.size() * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < width; ++c)
            values[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                table.GetCellValue(area.top + static_cast<int>(i), c);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t from = static_cast<std::size_t>(rows[i] - area.top) * static_cast<std::size_t>(width);
        for (int c = 0; c < width; ++c)
            table.SetCellValue(area.top + static_cast<int>(i), c, values[from + static_cast<std::size_t>(c)].c_str());
    }
}

}  // namespace Quarne

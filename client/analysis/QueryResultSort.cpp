/*
 * Reorders the data rows of a result table by chosen columns and lists the columns that can be
 * chosen. Both functions take the data rows from SortArea, so they agree on where the heads end.
 * The sort works on row numbers and on a copy of the cell texts; at the end the texts are written
 * back in the new order, while cells and their styles are not moved.
 */
#include "client/analysis/QueryResultSort.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "platform/text/Text.h"
#include "report/ui/TableSorterByCol.h"
#include "report/ui/TableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// Negative edges become 0 and the bottom is held to the last row. A table without rows thus ends
// with bottom -1, above its top, which SortResultRows takes as nothing to sort.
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

// CTableSorterByCol's ordering with each row's keys read once: numbers as
// CTableUtil::ReadNumber reads them, texts in their GBK form compared byte
// by byte (what Text::GbkCompare does on every comparison).
class KeyedRowOrder {
public:
    // values: the rows' cell texts, width per row.
    KeyedRowOrder(const std::vector<std::string>& values, int width, int top, int count, const std::vector<int>& columns,
                  const std::vector<CTableSorterByCol::DATA_TYPE>& types, const std::vector<bool>& ascending)
        : m_nTop(top), m_nKeys(columns.size()), m_types(types), m_ascending(ascending)
    {
        // Both arrays have a slot for each row and key, so one index serves either; the slot in
        // the array of the other kind stays at its default. With two keys, key 1 of the fourth row
        // (r = 3) is at 3 * 2 + 1 = 7.
        m_numbers.resize(static_cast<std::size_t>(count) * m_nKeys);
        m_texts.resize(static_cast<std::size_t>(count) * m_nKeys);
        for (int r = 0; r < count; ++r)
            for (std::size_t k = 0; k < m_nKeys; ++k) {
                const std::string& value =
                    values[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(columns[k])];
                const std::size_t at = static_cast<std::size_t>(r) * m_nKeys + k;
                if (IsNumeric(k))
                    m_numbers[at] = CTableUtil::ReadNumber(value);
                else
                    m_texts[at] = Text::Utf8ToGbk(value);
            }
    }

    // Takes table row numbers, not indexes into the keys, hence the subtraction of the top row.
    // The first key that differs decides.
    bool operator()(int a, int b) const
    {
        const std::size_t ra = static_cast<std::size_t>(a - m_nTop) * m_nKeys;
        const std::size_t rb = static_cast<std::size_t>(b - m_nTop) * m_nKeys;
        for (std::size_t k = 0; k < m_nKeys; ++k) {
            int order;
            if (IsNumeric(k)) {
                const double da = m_numbers[ra + k], db = m_numbers[rb + k];
                order = da < db ? -1 : (db < da ? 1 : 0);
            } else {
                const int c = m_texts[ra + k].compare(m_texts[rb + k]);
                order = c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            if (order != 0) {
                // A key without an entry in the ascending list sorts upwards. Rows equal in a key
                // never reach this test, so descending order does not report equal rows as
                // smaller, which the sort's ordering rules forbid.
                const bool up = k >= m_ascending.size() || m_ascending[k];
                return up ? order < 0 : order > 0;
            }
        }
        return false;
    }

private:
    bool IsNumeric(std::size_t k) const { return k < m_types.size() && m_types[k] == CTableSorterByCol::NUMERIC; }

    int m_nTop;
    std::size_t m_nKeys;
    std::vector<CTableSorterByCol::DATA_TYPE> m_types;
    std::vector<bool> m_ascending;
    std::vector<double> m_numbers;
    std::vector<std::string> m_texts;
};

}  // namespace

// A caption joins the column's texts in the rows above the data from top to bottom, without a
// separator: "收入" over "本年" gives "收入本年". If the data starts in row 0 the captions are empty.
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
    // The cell in the first data row decides the type for the whole column; a column with no cell
    // there is compared as text.
    for (int col : columns) {
        const CCell* cell = table.GetCellPtr(area.top, col);
        types.push_back(cell != nullptr && cell->IsNumeric() ? CTableSorterByCol::NUMERIC : CTableSorterByCol::TEXT);
    }
    // The values of the rows as they stand, read once: the keys come from
    // them, and each row's values are written to its new row.
    const int count = area.bottom - area.top + 1;
    const int width = table.GetColumnCount();
    std::vector<std::string> values(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < width; ++c)
            values[static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                table.GetCellValue(area.top + i, c);
    std::vector<int> rows(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), area.top);
    {
        // The sort copies its comparator at every step: it refers to the keys.
        const KeyedRowOrder order(values, width, area.top, count, columns, types, ascending);
        // Rows equal in all keys keep their present order, so an earlier sort by another column
        // survives within them.
        std::stable_sort(rows.begin(), rows.end(), std::cref(order));
    }
    // rows[i] is the old row whose texts belong at position i. With top 2 and rows {4, 2, 3}, row
    // 2 receives the texts of old row 4, found at 2 * width. Reading from the copy matters,
    // because the table's own row may already be overwritten.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t from = static_cast<std::size_t>(rows[i] - area.top) * static_cast<std::size_t>(width);
        for (int c = 0; c < width; ++c)
            table.SetCellValue(area.top + static_cast<int>(i), c, values[from + static_cast<std::size_t>(c)].c_str());
    }
}

}  // namespace Quarne

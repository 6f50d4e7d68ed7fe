/*
 * Compares two rows column by column until one differs, then applies that column's direction. The
 * call operator reads the cells from the table at each comparison, so the table must outlive the
 * sorter and stay unchanged during a sort; Less takes values read beforehand and shares the same
 * two steps.
 */
#include "report/tables/TableSorterByCol.h"

#include "platform/text/Text.h"
#include "report/tables/TableUtil.h"
#include "table/Table.h"

CTableSorterByCol::CTableSorterByCol(const CTable* table, const std::vector<int>& columns,
                                     const std::vector<DATA_TYPE>& types, const std::vector<bool>& ascending)
    : m_pTable(table), m_columns(columns), m_types(types), m_ascending(ascending)
{
}

int CTableSorterByCol::Order(std::size_t i, const std::string& va, const std::string& vb) const
{
    // A column without a given type is compared as text.
    if (i < m_types.size() && m_types[i] == NUMERIC) {
        // Text that holds no number reads as 0, so "abc" and "0" tie in a numeric column.
        const double da = CTableUtil::ReadNumber(va);
        const double db = CTableUtil::ReadNumber(vb);
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    return Text::GbkCompare(va, vb);
}

bool CTableSorterByCol::Decides(std::size_t i, int order) const
{
    // A column without a given direction sorts ascending.
    const bool ascending = i >= m_ascending.size() || m_ascending[i];
    return ascending ? order < 0 : order > 0;
}

bool CTableSorterByCol::operator()(int a, int b) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int order = Order(i, m_pTable->GetCellValue(a, m_columns[i]), m_pTable->GetCellValue(b, m_columns[i]));
        if (order != 0)
            return Decides(i, order);
    }
    // std::sort needs a strict order, so equal rows must not come before each other.
    return false;
}

bool CTableSorterByCol::Less(const std::vector<std::string>& a, const std::vector<std::string>& b) const
{
    for (std::size_t i = 0; i < m_columns.size() && i < a.size() && i < b.size(); ++i) {
        const int order = Order(i, a[i], b[i]);
        if (order != 0)
            return Decides(i, order);
    }
    return false;
}

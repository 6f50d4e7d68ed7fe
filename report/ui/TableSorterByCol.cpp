/*
 * Compares two row numbers by the cell values of the chosen columns, read afresh on every call.
 * The table is only pointed to, so it must outlive the sorter and stay unchanged during a sort.
 */
#include "report/ui/TableSorterByCol.h"

#include "platform/text/Text.h"
#include "report/ui/TableUtil.h"
#include "table/Table.h"

CTableSorterByCol::CTableSorterByCol(const CTable* table, const std::vector<int>& columns,
                                     const std::vector<DATA_TYPE>& types, const std::vector<bool>& ascending)
    : m_pTable(table), m_columns(columns), m_types(types), m_ascending(ascending)
{
}

bool CTableSorterByCol::operator()(int a, int b) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const std::string va = m_pTable->GetCellValue(a, m_columns[i]);
        const std::string vb = m_pTable->GetCellValue(b, m_columns[i]);
        int order = 0;
        // Columns beyond the end of m_types compare as text, those beyond m_ascending ascend. "9"
        // sorts before "10" as a number but after it as text.
        if (i < m_types.size() && m_types[i] == NUMERIC) {
            const double da = CTableUtil::ReadNumber(va);
            const double db = CTableUtil::ReadNumber(vb);
            order = da < db ? -1 : (db < da ? 1 : 0);
        } else {
            order = Text::GbkCompare(va, vb);
        }
        if (order != 0) {
            const bool ascending = i >= m_ascending.size() || m_ascending[i];
            return ascending ? order < 0 : order > 0;
        }
    }
    return false;
}

/*
 * Removes one row and rebuilds it from the copy taken at construction, while it still existed.
 */
#include "table/CommandDeleteRow.h"

#include "table/TableAxis.h"

namespace ZelkorTable {

CommandDeleteRow::CommandDeleteRow(CTable* table, int row)
    : m_pTable(table), m_nRow(row), m_copy(TableAxis::Rows(), *table, row)
{
}

std::string CommandDeleteRow::Name() const
{
    return "删行";
}

void CommandDeleteRow::Execute()
{
    m_bDeleted = TableAxis::Rows().Delete(*m_pTable, m_nRow);
}

void CommandDeleteRow::Unexecute()
{
    if (!m_bDeleted)
        return;
    // Cleared so that a second undo without a redo inserts nothing.
    m_bDeleted = false;
    const TableAxis axis = TableAxis::Rows();
    // Restore needs the row to be there.
    axis.Insert(*m_pTable, m_nRow);
    m_copy.Restore(axis, *m_pTable, m_nRow);
}

} // namespace ZelkorTable

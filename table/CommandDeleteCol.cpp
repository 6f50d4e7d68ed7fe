/*
 * Removes one column and rebuilds it from the copy taken at construction, while it still existed.
 */
#include "table/CommandDeleteCol.h"

#include "table/TableAxis.h"

namespace ZelkorTable {

CommandDeleteCol::CommandDeleteCol(CTable* table, int col)
    : m_pTable(table), m_nCol(col), m_copy(TableAxis::Columns(), *table, col)
{
}

std::string CommandDeleteCol::Name() const
{
    return "删列";
}

void CommandDeleteCol::Execute()
{
    m_bDeleted = TableAxis::Columns().Delete(*m_pTable, m_nCol);
}

void CommandDeleteCol::Unexecute()
{
    if (!m_bDeleted)
        return;
    // Cleared so that a second undo without a redo inserts nothing.
    m_bDeleted = false;
    const TableAxis axis = TableAxis::Columns();
    // Restore needs the column to be there.
    axis.Insert(*m_pTable, m_nCol);
    m_copy.Restore(axis, *m_pTable, m_nCol);
}

} // namespace ZelkorTable

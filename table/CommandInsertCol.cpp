/*
 * Inserts one column and remembers whether the table accepted it.
 */
#include "table/CommandInsertCol.h"

#include "table/TableAxis.h"

namespace ZelkorTable {

CommandInsertCol::CommandInsertCol(CTable* table, int col) : m_pTable(table), m_nCol(col)
{
}

std::string CommandInsertCol::Name() const
{
    return "插列";
}

void CommandInsertCol::Execute()
{
    m_bInserted = TableAxis::Columns().Insert(*m_pTable, m_nCol);
}

void CommandInsertCol::Unexecute()
{
    if (!m_bInserted)
        return;
    TableAxis::Columns().Delete(*m_pTable, m_nCol);
    // Cleared so that a second undo without a redo deletes no other column.
    m_bInserted = false;
}

} // namespace ZelkorTable

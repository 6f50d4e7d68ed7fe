/*
 * Inserts one row and remembers whether the table accepted it.
 */
#include "table/CommandInsertRow.h"

#include "table/TableAxis.h"

namespace ZelkorTable {

CommandInsertRow::CommandInsertRow(CTable* table, int row) : m_pTable(table), m_nRow(row)
{
}

std::string CommandInsertRow::Name() const
{
    return "插行";
}

void CommandInsertRow::Execute()
{
    m_bInserted = TableAxis::Rows().Insert(*m_pTable, m_nRow);
}

void CommandInsertRow::Unexecute()
{
    if (!m_bInserted)
        return;
    TableAxis::Rows().Delete(*m_pTable, m_nRow);
    // Cleared so that a second undo without a redo deletes no other row.
    m_bInserted = false;
}

} // namespace ZelkorTable

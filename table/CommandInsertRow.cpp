#include "table/CommandInsertRow.h"

#include "table/Table.h"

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
    const int before = m_pTable->GetInnerRowCount();
    m_pTable->InsertRow(m_nRow);
    m_bInserted = m_pTable->GetInnerRowCount() != before;
}

void CommandInsertRow::Unexecute()
{
    if (!m_bInserted)
        return;
    m_pTable->DeleteRow(m_nRow);
    m_bInserted = false;
}

} // namespace ZelkorTable

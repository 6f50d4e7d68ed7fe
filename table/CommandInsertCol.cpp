#include "table/CommandInsertCol.h"

#include "table/Table.h"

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
    const int before = m_pTable->GetColumnCount();
    m_pTable->InsertCol(m_nCol);
    m_bInserted = m_pTable->GetColumnCount() != before;
}

void CommandInsertCol::Unexecute()
{
    if (!m_bInserted)
        return;
    m_pTable->DeleteCol(m_nCol);
    m_bInserted = false;
}

} // namespace ZelkorTable

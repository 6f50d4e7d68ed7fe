/*
 * Replaces one cell by assignment and keeps the replaced one for the undo, looking the cell up by
 * row and column on each run.
 */
#include "table/CommandCopyCell.h"

#include "table/StyleManager.h"
#include "table/Table.h"

namespace ZelkorTable {

CommandCopyCell::CommandCopyCell(CTable* table, int row, int col, const CCell& source)
    : m_pTable(table), m_nRow(row), m_nCol(col), m_source(source), m_target(table->GetCell(row, col))
{
}

std::string CommandCopyCell::Name() const
{
    return "拷贝单元格";
}

void CommandCopyCell::Execute()
{
    CCell& cell = m_pTable->GetCell(m_nRow, m_nCol);
    cell = m_source;
    // Follows the assignment so that this style is the one that stays.
    if (StyleManager* manager = m_pTable->GetStyleManager())
        cell.SetStyle(manager->NewStyle(m_source.GetStyle(), -1));
}

void CommandCopyCell::Unexecute()
{
    CCell& cell = m_pTable->GetCell(m_nRow, m_nCol);
    cell = m_target;
    cell.SetStyle(m_target.GetStyle());
}

} // namespace ZelkorTable

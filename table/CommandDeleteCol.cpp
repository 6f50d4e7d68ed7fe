#include "table/CommandDeleteCol.h"

#include <vector>

#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

CommandDeleteCol::CommandDeleteCol(CTable* table, int col)
    : m_pTable(table), m_nCol(col), m_nColCount(table->GetColumnCount())
{
    std::vector<CPoint> involved;
    m_pTable->GetInvolvedBoxes(CRect(col, 0, col, m_pTable->GetRowCount() - 1), involved);
    for (const CPoint& cell : involved)
        m_cells.try_emplace(cell.y * m_nColCount + cell.x, m_pTable->GetCell(cell.y, cell.x));
    m_bEmpty = m_pTable->IsEmptyCol(col);

    if (col >= 0 && col < m_nColCount) {
        m_bRecorded = true;
        m_nWidth = m_pTable->GetColWidth(col, 1);
        m_nAttributes = m_pTable->GetColArray().GetAt(col).GetAttributes();
    }
}

std::string CommandDeleteCol::Name() const
{
    return "删列";
}

void CommandDeleteCol::Execute()
{
    const int before = m_pTable->GetColumnCount();
    m_pTable->DeleteCol(m_nCol);
    m_bDeleted = m_pTable->GetColumnCount() != before;
}

void CommandDeleteCol::Unexecute()
{
    if (!m_bDeleted)
        return;
    m_bDeleted = false;
    m_pTable->InsertCol(m_nCol);
    if (m_pTable->IsEmptyCol(m_nCol) != m_bEmpty)
        m_pTable->SetEmptyCol(m_nCol);
    if (m_bRecorded) {
        m_pTable->SetColWidth(m_nCol, m_nWidth);
        // The empty bit is the table's to toggle (above), with the numbering.
        ZmRC& rc = m_pTable->GetColArray().ElementAt(m_nCol);
        rc.SetAttribute(~ZmRC::RC_EMPTY, false);
        rc.SetAttribute(m_nAttributes & ~ZmRC::RC_EMPTY, true);
    }
    for (const auto& [key, cell] : m_cells)
        m_pTable->GetCell(key / m_nColCount, key % m_nColCount) = cell;
}

} // namespace ZelkorTable

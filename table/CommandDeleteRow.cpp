#include "table/CommandDeleteRow.h"

#include <vector>

#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

CommandDeleteRow::CommandDeleteRow(CTable* table, int row)
    : m_pTable(table), m_nRow(row), m_nColCount(table->GetColumnCount())
{
    std::vector<CPoint> involved;
    m_pTable->GetInvolvedBoxes(CRect(0, row, m_nColCount - 1, row), involved);
    for (const CPoint& cell : involved)
        m_cells.try_emplace(cell.y * m_nColCount + cell.x, m_pTable->GetCell(cell.y, cell.x));
    // A row outside the grid is recorded as nothing: DeleteRow refuses it.
    if (row >= 0 && row < m_pTable->GetInnerRowCount()) {
        m_bEmpty = m_pTable->IsEmptyRow(row);
        m_bRecorded = true;
        m_nHeight = m_pTable->GetRowHeight(row, 1);
        m_nAttributes = m_pTable->GetRowArray().GetAt(row).GetAttributes();
    }
}

std::string CommandDeleteRow::Name() const
{
    return "删行";
}

void CommandDeleteRow::Execute()
{
    const int before = m_pTable->GetInnerRowCount();
    m_pTable->DeleteRow(m_nRow);
    m_bDeleted = m_pTable->GetInnerRowCount() != before;
}

void CommandDeleteRow::Unexecute()
{
    if (!m_bDeleted)
        return;
    m_bDeleted = false;
    m_pTable->InsertRow(m_nRow);
    if (m_pTable->IsEmptyRow(m_nRow) != m_bEmpty)
        m_pTable->SetEmptyRow(m_nRow, 0);
    if (m_bRecorded) {
        m_pTable->SetRowHeight(m_nRow, m_nHeight);
        // The empty bit is the table's to toggle (above), with the numbering.
        ZmRC& rc = m_pTable->GetRowArray().ElementAt(m_nRow);
        rc.SetAttribute(~ZmRC::RC_EMPTY, false);
        rc.SetAttribute(m_nAttributes & ~ZmRC::RC_EMPTY, true);
    }
    for (const auto& [key, cell] : m_cells)
        m_pTable->GetCell(key / m_nColCount, key % m_nColCount) = cell;
}

} // namespace ZelkorTable

/*
 * Merges a rectangle of cells into one box, or only breaks up the boxes it involves. Both actions
 * start with the split; MERGE then marks the cells anew. The constructor saves the involved cells,
 * and Unexecute writes them back.
 */
#include "table/CommandCellsSplit.h"

#include <vector>

#include "table/Table.h"

namespace ZelkorTable {

CommandCellsSplit::CommandCellsSplit(CTable* table, CRect cells, ACTION action)
    : m_pTable(table), m_rcCells(cells), m_action(action), m_nColCount(table->GetColumnCount())
{
    // A reversed rectangle would give the owner a negative size.
    m_rcCells.NormalizeRect();
    std::vector<CPoint> involved;
    m_pTable->GetInvolvedBoxes(m_rcCells, involved);
    // The key packs row and column: with 10 columns, row 2 and column 3 give 23, which Unexecute
    // decodes by division and remainder with the same stored column count.
    for (const CPoint& cell : involved)
        m_cells.try_emplace(cell.y * m_nColCount + cell.x, m_pTable->GetCell(cell.y, cell.x));
}

std::string CommandCellsSplit::Name() const
{
    return "合并单元格";
}

void CommandCellsSplit::Execute()
{
    std::vector<CPoint> involved;
    m_pTable->GetInvolvedBoxes(m_rcCells, involved);
    // Nothing is touched for a rectangle reaching outside the grid.
    if (involved.empty())
        return;
    m_pTable->SplitInvolvedBoxes(involved);

    if (m_action == MERGE) {
        for (int row = m_rcCells.top; row <= m_rcCells.bottom; ++row) {
            for (int col = m_rcCells.left; col <= m_rcCells.right; ++col) {
                CCell& cell = m_pTable->GetCell(row, col);
                cell.SetAttribute(CCell::ATTR_EFFECTIVE, false);
                // Each cell stores its offset from the top left one. Merging rows 2 to 3 and
                // columns 4 to 6 gives the last cell (2, 1) and the owner a scale of (3, 2).
                cell.SetMappingBox(CSize(col - m_rcCells.left, row - m_rcCells.top));
            }
        }
        CCell& owner = m_pTable->GetCell(m_rcCells.top, m_rcCells.left);
        // Has to follow the loop, which clears this flag on the owner as well.
        owner.SetAttribute(CCell::ATTR_EFFECTIVE, true);
        owner.SetCoveredScale(CSize(m_rcCells.right - m_rcCells.left + 1, m_rcCells.bottom - m_rcCells.top + 1));
    }
    m_pTable->FireEventMiscTableDesign(4, 0, m_rcCells);
}

void CommandCellsSplit::Unexecute()
{
    for (const auto& [key, cell] : m_cells)
        m_pTable->GetCell(key / m_nColCount, key % m_nColCount) = cell;
    m_pTable->FireEventMiscTableDesign(4, 0, m_rcCells);
}

} // namespace ZelkorTable

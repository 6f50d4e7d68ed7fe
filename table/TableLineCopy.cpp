#include "table/TableLineCopy.h"

#include <vector>

#include "table/Table.h"
#include "table/TableAxis.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

TableLineCopy::TableLineCopy(const TableAxis& axis, CTable& table, int line)
    : m_nColCount(table.GetColumnCount())
{
    std::vector<CPoint> involved;
    table.GetInvolvedBoxes(axis.LineRange(table, line), involved);
    for (const CPoint& cell : involved)
        m_cells.try_emplace(cell.y * m_nColCount + cell.x, table.GetCell(cell.y, cell.x));
    // A line outside the grid is recorded as nothing: the table refuses to
    // delete it.
    if (line >= 0 && line < axis.Count(table)) {
        m_bEmpty = axis.Get(table, line, TableAxis::EMPTY) != 0;
        m_bRecorded = true;
        m_nSize = axis.Get(table, line, TableAxis::SIZE);
        m_nAttributes = axis.Descriptors(table).GetAt(line).GetAttributes();
    }
}

void TableLineCopy::Restore(const TableAxis& axis, CTable& table, int line) const
{
    axis.Set(table, line, TableAxis::EMPTY, m_bEmpty);
    if (m_bRecorded) {
        axis.Set(table, line, TableAxis::SIZE, m_nSize);
        // The empty bit is the table's to toggle (above), with the numbering.
        ZmRC& rc = axis.Descriptors(table).ElementAt(line);
        rc.SetAttribute(~ZmRC::RC_EMPTY, false);
        rc.SetAttribute(m_nAttributes & ~ZmRC::RC_EMPTY, true);
    }
    for (const auto& [key, cell] : m_cells)
        table.GetCell(key / m_nColCount, key % m_nColCount) = cell;
}

} // namespace ZelkorTable

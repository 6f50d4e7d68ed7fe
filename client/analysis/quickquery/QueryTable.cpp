/*
 * Keeps the cells of a two-row design table in step with two lists of node items. The lists hold
 * the data: cells carry only marks, and a label is looked up in its list whenever the value is
 * asked for. Code that changes a list or the column count therefore has to call RefreshRow or
 * RefreshRows afterwards, or the marks go stale.
 */
#include "client/analysis/quickquery/QueryTable.h"

#include <algorithm>

#include "client/analysis/quickquery/QuickProperties.h"
#include "table/Cell.h"
#include "table/StyleManager.h"

namespace Quarne {

CQueryTable::CQueryTable() : CTable(new ZelkorTable::StyleManager(), "__QT", "QueryTable")
{
    SetDrag(true);
}

CQueryTable::~CQueryTable()
{
    for (QuickProperties* item : m_firstRow)
        delete item;
    for (QuickProperties* item : m_secondRow)
        delete item;
}

std::string CQueryTable::GetCellValue(int row, int col) const
{
    if (row != 0 && row != 1)
        return {};
    const std::vector<QuickProperties*>& items = row == 0 ? m_firstRow : m_secondRow;
    if (col >= 0 && static_cast<std::size_t>(col) < items.size())
        return items[static_cast<std::size_t>(col)]->GetString("label", "");
    return CTable::GetCellValue(row, col);
}

int CQueryTable::RefreshRow(int row)
{
    const int columns = GetColumnCount();
    if (row < 0 || row >= GetRowCount() || row > 1)
        return columns;
    const std::vector<QuickProperties*>& items = row == 0 ? m_firstRow : m_secondRow;
    for (int c = 0; c < columns; ++c) {
        CCell& cell = GetCell(row, c);
        cell.SetAttribute(kMeasureBit | kDimensionBit, false);
        // The cell's own text stays empty because GetCellValue supplies the label from the list.
        cell.SetText("");
        const bool has = static_cast<std::size_t>(c) < items.size();
        if (has && items[static_cast<std::size_t>(c)]->GetInt("nodeType", 0) != 0)
            cell.SetAttribute(kDimensionBit, true);
        else
            cell.SetAttribute(kMeasureBit, true);
    }
    return columns;
}

void CQueryTable::RefreshRows()
{
    (void)RefreshRow(0);
    (void)RefreshRow(1);
}

void CQueryTable::AppendColumn()
{
    InsertCol(GetColumnCount());
    CreateRefTable();
}

bool CQueryTable::RemoveLastColumn()
{
    const int before = GetColumnCount();
    DeleteCol(before - 1);
    CreateRefTable();
    // The count tells whether DeleteCol took effect, so a command can record for its undo whether
    // a column really went.
    return GetColumnCount() < before;
}

}  // namespace Quarne

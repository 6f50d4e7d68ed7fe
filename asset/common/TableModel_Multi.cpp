/*
 * Keeps the texts of a float area in one flat vector and takes the number of float rows from the
 * result set. Reads and writes of float cells go through CellIndex, which turns row and column
 * into one element or -1; a write to -1 is dropped and a read gives an empty text. A derived model
 * must both call SetResult and size the cells, since the row count comes from the first and the
 * storage from the second.
 */
#include "asset/common/TableModel_Multi.h"

#include <mysql++/mysql++.h>

#include "platform/types/Variant.h"
#include "table/Table.h"

namespace COMMON {

TableModel_Multi::TableModel_Multi() = default;
TableModel_Multi::~TableModel_Multi() = default;

// The source is const, yet its result can be moved out because m_pResult is mutable.
TableModel_Multi::TableModel_Multi(const TableModel_Multi& other)
    : TableModelBase(other), m_pResult(std::move(other.m_pResult)), m_vecCells(other.m_vecCells)
{
}

TableModel_Multi& TableModel_Multi::operator=(const TableModel_Multi& other)
{
    if (this != &other) {
        TableModelBase::operator=(other);
        m_pResult = std::move(other.m_pResult);
        m_vecCells = other.m_vecCells;
    }
    return *this;
}

void TableModel_Multi::SetResult(std::unique_ptr<mysqlpp::StoreQueryResult> result)
{
    m_pResult = std::move(result);
}

int TableModel_Multi::GetRecordCount() const
{
    return m_pResult ? static_cast<int>(m_pResult->num_rows()) : 0;
}

void TableModel_Multi::Clear()
{
    m_nRowCount = 0;
    m_nFloatTemplRow = -1;
    m_vecCells.clear();
    m_pResult.reset();
}

long TableModel_Multi::CellIndex(int row, int col) const
{
    int phyRow = 0;
    int index = 0;
    FloatRowToPhyRow(row, phyRow, index);
    if (index == 0 || !m_pTable)
        return -1;
    const int columns = m_pTable->GetColumnCount();
    if (col < 0 || col >= columns)
        return -1;
    // Float indexes count from 1, and 0 means no float row. With 4 columns, index 3 and column 2
    // give (3 - 1) * 4 + 2 = 10.
    const long cell = static_cast<long>(index - 1) * columns + col;
    return cell < static_cast<long>(m_vecCells.size()) ? cell : -1;
}

int TableModel_Multi::SetCellValue(int row, int col, Variant& value)
{
    if (const long cell = CellIndex(row, col); cell >= 0)
        m_vecCells[static_cast<std::size_t>(cell)] = value.ToString();
    return row;
}

std::string TableModel_Multi::GetCellValue(int row, int col) const
{
    if (!IsFloatRow(row))
        return TableModelBase::GetCellValue(row, col);
    const long cell = CellIndex(row, col);
    return cell >= 0 ? m_vecCells[static_cast<std::size_t>(cell)] : std::string();
}

bool TableModel_Multi::IsFloatRow(int row) const
{
    return IsRecordRow(row, GetRecordCount());
}

void TableModel_Multi::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    RecordRowToPhyRow(row, GetRecordCount(), phyRow, floatIndex);
}

int TableModel_Multi::OriPhyRowToFloatRow(int phyRow) const
{
    return PhyRowToRecordRow(phyRow, GetRecordCount());
}

}  // namespace COMMON

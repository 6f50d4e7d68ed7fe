/*
 * Stores one record as named values: a cell is first translated to its database field name by the
 * table, and the name is then the key into the values. Cells without a field, and models without a
 * table, read through the base class, while writes to them are dropped.
 */
#include "asset/common/TableModle_Single.h"

#include <mysql++/mysql++.h>

#include "platform/types/Variant.h"
#include "table/Table.h"

namespace COMMON {

TableModle_Single::TableModle_Single() = default;
TableModle_Single::~TableModle_Single() = default;

TableModle_Single::TableModle_Single(const TableModle_Single& other)
    : TableModelBase(other), m_strKey(other.m_strKey), m_pResult(std::move(other.m_pResult))
{
    other.m_values.CopyTo(&m_values);
}

TableModle_Single& TableModle_Single::operator=(const TableModle_Single& other)
{
    // Without this test, assigning a model to itself would empty its values before copying them.
    if (this != &other) {
        TableModelBase::operator=(other);
        m_strKey = other.m_strKey;
        m_values.RemoveAll();
        other.m_values.CopyTo(&m_values);
        m_pResult = std::move(other.m_pResult);
    }
    return *this;
}

bool TableModle_Single::Load(const char* key)
{
    // Clear also empties the key, so it has to run before the new key is stored.
    Clear();
    m_strKey = key ? key : "";
    return true;
}

void TableModle_Single::Clear()
{
    m_values.RemoveAll();
    m_strKey.clear();
}

int TableModle_Single::SetCellValue(int row, int col, Variant& value)
{
    if (!m_pTable)
        return row;
    const std::string field = m_pTable->GetCellDBFieldName(row, col);
    if (!field.empty())
        m_values.SetString(field.c_str(), value.ToString().c_str());
    return row;
}

std::string TableModle_Single::GetCellValue(int row, int col) const
{
    const std::string field = m_pTable ? m_pTable->GetCellDBFieldName(row, col) : std::string();
    if (field.empty())
        return TableModelBase::GetCellValue(row, col);
    return m_values.GetString(field.c_str(), "");
}

void TableModle_Single::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    // The rows map to themselves, and float index 0 marks them as not floating.
    phyRow = row;
    floatIndex = 0;
}

}  // namespace COMMON

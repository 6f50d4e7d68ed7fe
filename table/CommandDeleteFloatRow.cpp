#include "table/CommandDeleteFloatRow.h"

#include "table/Table.h"
#include "table/TableModel.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

CommandDeleteFloatRow::CommandDeleteFloatRow(CTable* table, int row, int count)
    : m_pTable(table), m_nRow(row), m_nCount(count)
{
}

std::string CommandDeleteFloatRow::Name() const
{
    return "删浮动行";
}

void CommandDeleteFloatRow::Execute()
{
    m_values.clear();
    const int cols = m_pTable->GetColumnCount();
    for (int i = 0; i < m_nCount; ++i) {
        std::vector<std::string>& row = m_values.emplace_back();
        row.reserve(static_cast<std::size_t>(cols));
        for (int col = 0; col < cols; ++col)
            row.push_back(m_pTable->GetCellValue(m_nRow + i, col));
    }
    TableModel* model = m_pTable->GetTableModel();
    if (!model) {
        m_nResult = -1;
        return;
    }
    // The number of the rows' float template row, taken while they exist
    // (none for a row the model maps outside the design; the model then
    // refuses the deletion anyway).
    int templateRow = 0;
    int phyRow = -1, floatIndex = 0;
    m_pTable->FloatRowToPhyRow(m_nRow, phyRow, floatIndex);
    if (phyRow >= 0 && phyRow < m_pTable->GetRowArray().GetSize())
        templateRow = m_pTable->PhyRowToLogicRow(m_nRow + 1);
    m_nResult = model->DeleteFloatRow(m_nRow, m_nCount);
    if (m_nResult == -1)
        return;
    // Each deleted row stood at the same place in turn.
    for (const std::vector<std::string>& values : m_values)
        m_pTable->FireEventDeleteFloatRow(templateRow, m_nRow, values);
}

void CommandDeleteFloatRow::Unexecute()
{
    if (m_pTable->IsDesignMode() || m_pTable->IsReadOnly() || m_nResult == -1)
        return;
    for (int i = 0; i < static_cast<int>(m_values.size()); ++i) {
        TableModel* model = m_pTable->GetTableModel();
        if (!model)
            return;
        const int row = model->InsertFloatRow(m_nRow + i - 1, 1, 1);
        if (row == -1)
            continue;
        m_pTable->FireEventInsertRow(row);
        const std::vector<std::string>& values = m_values[static_cast<std::size_t>(i)];
        for (int col = 0; col < static_cast<int>(values.size()); ++col)
            m_pTable->SetCellValue(row, col, values[static_cast<std::size_t>(col)].c_str());
    }
}

} // namespace ZelkorTable

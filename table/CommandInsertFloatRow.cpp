/*
 * Inserts float rows through the model and takes them back one by one. The row index the model
 * answers links the two halves: the undo deletes at that index, not at the requested row. After
 * the deletions the focus and selection are pulled back inside the table.
 */
#include "table/CommandInsertFloatRow.h"

#include <string>
#include <vector>

#include "table/Table.h"
#include "table/TableModel.h"

namespace ZelkorTable {

CommandInsertFloatRow::CommandInsertFloatRow(CTable* table, int row, int count, int after)
    : m_pTable(table), m_nRow(row), m_nCount(count), m_nAfter(after)
{
}

std::string CommandInsertFloatRow::Name() const
{
    return "插浮动行";
}

void CommandInsertFloatRow::Execute()
{
    TableModel* model = m_pTable->GetTableModel();
    m_nResult = model ? model->InsertFloatRow(m_nRow, m_nCount, m_nAfter) : -1;
    if (m_nResult != -1)
        m_pTable->FireEventInsertRow(m_nResult);
}

void CommandInsertFloatRow::Unexecute()
{
    if (m_pTable->IsDesignMode() || m_pTable->IsReadOnly() || m_nResult == -1)
        return;
    TableModel* model = m_pTable->GetTableModel();
    if (!model)
        return;

    // Every row the insertion made stands at the first one's place in turn.
    const int rows = m_nCount > 1 ? m_nCount : 1;
    std::vector<std::string> values;
    for (int i = 0; i < rows; ++i) {
        // Stops before a row that is not a float row is deleted.
        if (!m_pTable->IsFloatRow(m_nResult))
            break;
        // Template number and values are read before the deletion, while the row still exists.
        const int templateRow = m_pTable->PhyRowToLogicRow(m_nResult + 1);
        values.clear();
        for (int col = 0; col < m_pTable->GetColumnCount(); ++col)
            values.push_back(m_pTable->GetCellValue(m_nResult, col));
        if (model->DeleteFloatRow(m_nResult, 1) == -1)
            break;
        m_pTable->FireEventDeleteFloatRow(templateRow, m_nResult, values);
    }

    // With 10 rows left, last is 9, and a focus on row 11 moves to 9.
    const int last = m_pTable->GetRowCount() - 1;
    if (m_pTable->m_FocusCell.y > last)
        m_pTable->m_FocusCell.y = last;
    if (m_pTable->m_SelectedRange.top > last)
        m_pTable->m_SelectedRange.top = last;
    if (m_pTable->m_SelectedRange.bottom > last)
        m_pTable->m_SelectedRange.bottom = last;
}

} // namespace ZelkorTable

/*
 * Writes one cell value and can write the old one back. The old text is read at construction, the
 * modified flag only at execution. A flag set at the end of a successful execution decides whether
 * the undo acts.
 */
#include "table/CommandSetCellValue.h"

#include "platform/types/Geometry.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace ZelkorTable {

CommandSetCellValue::CommandSetCellValue(CTable* table, int row, int col, const char* value)
    : m_pTable(table), m_nRow(row), m_nCol(col), m_strNewValue(value ? value : ""),
      m_strOldValue(table->GetCellValue(row, col))
{
}

std::string CommandSetCellValue::Name() const
{
    return "设置单元格值";
}

void CommandSetCellValue::Execute()
{
    // Reset first, so a refused redo leaves nothing to undo.
    m_bApplied = false;
    if (!m_pTable->IsCellEditable(m_nRow, m_nCol))
        return;

    const CCell& cell = m_pTable->GetCell(m_nRow, m_nCol);
    if (cell.GetInputType() == 2) {
        DictionFactory* factory = m_pTable->GetDictionFactory();
        // Without a factory or a matching dictionary the value is accepted unchecked.
        const Diction* diction = factory ? factory->GetDictionByID(cell.GetDictName().c_str()) : nullptr;
        if (diction && diction->GetItemName(m_strNewValue.c_str()).empty())
            return;
    }

    m_bOldModified = m_pTable->GetTableDataModified();
    // The answered row replaces the old one, so the event and the undo address the cell where the
    // value now stands.
    m_nRow = m_pTable->SetCellValue(m_nRow, m_nCol, m_strNewValue.c_str());
    if (!m_pTable->IsFloatTable())
        m_pTable->SetTableDataModified(true);
    m_pTable->FireEventCellValueChanged(CPoint(m_nCol, m_nRow), m_strOldValue.c_str(), m_strNewValue.c_str());
    m_bApplied = true;
}

void CommandSetCellValue::Unexecute()
{
    if (!m_bApplied || !m_pTable->IsCellEditable(m_nRow, m_nCol))
        return;
    m_bApplied = false;
    m_nRow = m_pTable->SetCellValue(m_nRow, m_nCol, m_strOldValue.c_str());
    m_pTable->FireEventCellValueChanged(CPoint(m_nCol, m_nRow), m_strNewValue.c_str(), m_strOldValue.c_str());
    // Comes last, so the write and the listeners cannot change the restored flag.
    m_pTable->SetTableDataModified(m_bOldModified);
}

} // namespace ZelkorTable

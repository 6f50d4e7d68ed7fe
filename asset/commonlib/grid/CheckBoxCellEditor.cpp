/*
 * Toggles a cell's value directly on activation, without opening an editor window.
 */
#include "asset/commonlib/grid/CheckBoxCellEditor.h"

#include "table/Table.h"

namespace Tessilon {

CheckBoxCellEditor::CheckBoxCellEditor() = default;
CheckBoxCellEditor::~CheckBoxCellEditor() = default;

bool CheckBoxCellEditor::CreateEditor(QWidget*, unsigned)
{
    return true;
}

QWidget* CheckBoxCellEditor::ActiveEditor(CTable* table, int row, int col, CRect)
{
    if (!table)
        return nullptr;
    SetCell(table, row, col);
    const std::string old = table->GetCellValue(row, col);
    // Any text other than empty or "0" counts as checked, so "5" becomes "0". The new value is
    // kept for GetValue.
    m_strValue = old.empty() || old == "0" ? "1" : "0";
    table->SetCellValue(row, col, m_strValue.c_str());
    return nullptr;
}

}  // namespace Tessilon

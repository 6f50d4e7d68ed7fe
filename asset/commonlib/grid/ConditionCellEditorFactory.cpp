/*
 * Replaces the inherited text or date editor with the unchecked one where a cell is numeric or a
 * date.
 */
#include "asset/commonlib/grid/ConditionCellEditorFactory.h"

#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

int ConditionCellEditorFactory::GetEditorKey(const CTable* table, int row, int col) const
{
    const int key = QuellixCellEditorFactory::GetEditorKey(table, row, col);
    if (key != EDITOR_TEXT && key != EDITOR_DATE)
        return key;
    const CCell* cell = table->GetCellPtr(row, col);
    // A non-negative asset key keeps the inherited choice, even for a numeric cell.
    if (!cell || AssetEditorKey(cell->GetInputType()) >= 0)
        return key;
    if (key == EDITOR_DATE || cell->IsNumeric())
        return EDITOR_DESIGN;
    return key;
}

}  // namespace Tessilon

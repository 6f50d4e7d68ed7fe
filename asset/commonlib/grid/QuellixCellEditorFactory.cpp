/*
 * Chooses the editor for a grid cell by its input type. Registered editors go to the base and into
 * a second map, where the asset types are looked up; the base chooses for the other types.
 */
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"

#include "table/Cell.h"
#include "table/Table.h"
#include "table/editor/CellEditor.h"

namespace Tessilon {

QuellixCellEditorFactory::QuellixCellEditorFactory() = default;
QuellixCellEditorFactory::~QuellixCellEditorFactory() = default;

int QuellixCellEditorFactory::AssetEditorKey(int inputType)
{
    switch (inputType) {
    case 1: return EDITOR_CHECKBOX;
    case 7: return EDITOR_UNIT;
    case 8: return EDITOR_AUTOCOMPLETE;
    case 9: return EDITOR_CONDITION;
    case 10: return EDITOR_UNITSET;
    case 11: return EDITOR_CODESET;
    default: return -1;
    }
}

int QuellixCellEditorFactory::RegisterCellEditor(int key, ZelkorTable::CellEditor* editor)
{
    // The base decides first, so the map never holds an editor it refused.
    const int done = CellEditorFactory::RegisterCellEditor(key, editor);
    if (done)
        m_assetEditors[key] = editor;
    return done;
}

void QuellixCellEditorFactory::RemoveCellEditor(int key)
{
    // Erased before the base, which owns the editor, lets go of it.
    m_assetEditors.erase(key);
    CellEditorFactory::RemoveCellEditor(key);
}

ZelkorTable::CellEditor* QuellixCellEditorFactory::GetCellEditor(const CTable* table, int row, int col)
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    if (!cell || !cell->IsEffective())
        return nullptr;
    const int key = AssetEditorKey(cell->GetInputType());
    if (key < 0)
        return CellEditorFactory::GetCellEditor(table, row, col);
    const auto found = m_assetEditors.find(key);
    // A mapped type without an editor gives null and does not fall back to the base.
    return found == m_assetEditors.end() ? nullptr : found->second;
}

}  // namespace Tessilon

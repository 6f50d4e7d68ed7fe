#include "asset/commonlib/grid/AssetGrid.h"

#include <memory>

#include "asset/commonlib/grid/AutoCompleteEdit.h"
#include "asset/commonlib/grid/CheckBoxCellEditor.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"
#include "asset/commonlib/grid/UnitTreeCellEditor.h"
#include "table/grid/TableEditWnd.h"

namespace Tessilon {

namespace {

// The factory owns an editor it takes; one it refuses goes here.
template <typename Editor>
void RegisterAssetEditor(Tessilon::QuellixCellEditorFactory& editors, QWidget* window, int key,
                         std::unique_ptr<Editor> editor)
{
    if (editor->CreateEditor(window, static_cast<unsigned>(key)) && editors.RegisterCellEditor(key, editor.get()))
        editor.release();
}

}  // namespace

bool CreateAssetGrid(CTableEditWnd& grid, QWidget* parent, unsigned id, IUnit* units, bool lookup)
{
    // The asset factory before the window, so that the grid puts the
    // library's editors and itself into it.
    auto* editors = new Tessilon::QuellixCellEditorFactory();
    grid.SetCellEditorFactory(editors);
    if (!grid.Create(parent, id))
        return false;
    QWidget* window = grid.GetWindow();
    using Factory = Tessilon::QuellixCellEditorFactory;
    RegisterAssetEditor(*editors, window, Factory::EDITOR_CHECKBOX, std::make_unique<Tessilon::CheckBoxCellEditor>());
    auto unit = std::make_unique<Tessilon::UnitTreeCellEditor>();
    unit->SetUnitManager(units);
    RegisterAssetEditor(*editors, window, Factory::EDITOR_UNIT, std::move(unit));
    if (lookup)
        RegisterAssetEditor(*editors, window, Factory::EDITOR_AUTOCOMPLETE, std::make_unique<Tessilon::CAutoCompleteEdit>());
    return true;
}

}  // namespace Tessilon

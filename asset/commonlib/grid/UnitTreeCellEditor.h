#pragma once

// The editor of a unit cell: a field over the cell that shows the unit's
// code and name, and a drop-down unit tree (the inventory first) whose
// selection becomes the value, the unit id in decimal. A press on the field
// or Down opens the tree below the field, or above it near the screen's
// bottom, at least 340 pixels wide; Enter, Tab, Left, Up and Right stop the
// edit and go on to the grid; Esc cancels. Losing the focus to another
// window than the tree stops the edit.
//
// CUnitCheckBoxEditor (UnitCheckBoxEditor.h) reuses the frame for sets of
// units.

#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/ui/UnitShowTreeCtrl.h"
#include "asset/commonlib/grid/PopupTreeCellEditor.h"

class IUnit;
class QPainter;
class QRect;

namespace Tessilon {

class TESSILON_API UnitTreeCellEditor : public CPopupTreeCellEditor {
public:
    static constexpr unsigned CMD_END_EDITING = 1025;
    static constexpr unsigned CMD_TREE_CHANGED = 1026;
    static constexpr unsigned CMD_COLLAPSE = 1027;

    UnitTreeCellEditor();
    ~UnitTreeCellEditor() override;

    void SetUnitManager(IUnit* units) { m_pUnits = units; }

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }

    CUnitShowTreeCtrl& GetTree() { return m_tree; }
    // What the closed field shows: the first unit's code and name.
    std::string GetDisplayText() const override;

protected:
    // Makes the combo and its tree; the check-box variant asks for boxes.
    bool CreateFrame(QWidget* grid, unsigned id, bool checkBoxes);
    // Steps shared by both activations: the cell, the font, the value.
    QWidget* BeginActivation(CTable* table, int row, int col);

    QWidget* TreeWindow() const override;
    void ShowTreeAt(const CRect& at) override;
    bool OnTreeCommand(unsigned id) override;
    virtual void OnTreeSelectItemChanged();
    virtual void OnCollapseTree();
    void DrawItem(QPainter* painter, const QRect& rect, bool selected) override;

    std::string m_strValue;
    IUnit* m_pUnits = nullptr;  // not owned
    CUnitShowTreeCtrl m_tree;
};

}  // namespace Tessilon

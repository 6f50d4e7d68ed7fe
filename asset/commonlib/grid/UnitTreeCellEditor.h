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

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/ui/UnitShowTreeCtrl.h"
#include "platform/types/Geometry.h"
#include "table/editor/CellEditor.h"

class IUnit;
class QPainter;
class QRect;

namespace Tessilon {

class UnitComboWidget;

class TESSILON_API UnitTreeCellEditor : public ZelkorTable::CellEditor {
public:
    static constexpr int DROP_HEIGHT = 260;
    static constexpr int DROP_WIDTH = 340;
    static constexpr unsigned CMD_END_EDITING = 1025;
    static constexpr unsigned CMD_TREE_CHANGED = 1026;
    static constexpr unsigned CMD_COLLAPSE = 1027;

    UnitTreeCellEditor();
    ~UnitTreeCellEditor() override;

    void SetUnitManager(IUnit* units) { m_pUnits = units; }
    void SetDroppedHeight(int height) { m_nDropHeight = height; }
    void SetDroppedWidth(int width) { m_nDropWidth = width; }
    int GetDroppedHeight() const { return m_nDropHeight; }
    // The width the tree opens with over the field as it is now.
    int GetDroppedWidth() const;
    bool GetDroppedState() const;
    void DisplayTree();
    // The screen the tree must stay on; an empty size takes the field's
    // screen.
    void SetScreenSize(CSize size) { m_screen = size; }

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    QWidget* GetWindow() const;
    CUnitShowTreeCtrl& GetTree() { return m_tree; }
    // What the closed field shows: the first unit's code and name.
    std::string GetDisplayText() const;

    // Where the tree opens, in screen pixels, for the field's screen
    // rectangle: (left, top) and the size in (right, bottom).
    static CRect CalcTreeRect(CRect box, CSize screen, int height, int minWidth);

protected:
    // Makes the combo and its tree; the check-box variant asks for boxes.
    bool CreateFrame(QWidget* grid, unsigned id, bool checkBoxes);
    // Steps shared by both activations: the cell, the font, the value.
    UnitComboWidget* BeginActivation(CTable* table, int row, int col);
    QWidget* ShowCombo(CRect rect);

    virtual void OnTreeSelectItemChanged();
    virtual void OnLButtonDown();
    virtual void OnEndEditing();
    virtual void OnCollapseTree();
    virtual void DrawItem(QPainter* painter, const QRect& rect, bool selected);

    std::string m_strValue;
    IUnit* m_pUnits = nullptr;  // not owned
    CUnitShowTreeCtrl m_tree;

private:
    // The combo and the pop-up tree go out of sight.
    void HideEditor();
    friend class UnitComboWidget;
    void PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    int m_nDropHeight = DROP_HEIGHT;
    int m_nDropWidth = DROP_WIDTH;
    CSize m_screen{0, 0};
};

}  // namespace Tessilon

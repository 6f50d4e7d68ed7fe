#pragma once

// The editor of a cell whose dictionary has several levels: a field that
// shows the cell's code with its name, and a drop-down tree of the whole
// dictionary (340 by 260 pixels, below the field or above it when there is
// no room). The tree's selection becomes the value, except a parent item in
// a dictionary that lets only leaves be chosen. Tab, Enter, Left, Up and
// Right stop the edit and go on to the parent window; Down drops the tree.

#include <memory>
#include <string>

#include "platform/types/Geometry.h"
#include "table/editor/CellEditor.h"
#include "table/editor/DictionTreeCtrl.h"

namespace ZelkorTable {

class Diction;
class TreeComboCellEditorWidget;

class GRIVANE_UI_API TreeComboboxCellEditor : public CellEditor {
public:
    static constexpr int DROP_WIDTH = 340;
    static constexpr int DROP_HEIGHT = 260;
    static constexpr unsigned CMD_STOP = 1025;
    static constexpr unsigned CMD_TAKE_SELECTION = 1026;
    static constexpr unsigned CMD_FOCUS = 1027;

    TreeComboboxCellEditor();
    ~TreeComboboxCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* parent, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    QWidget* GetWindow() const;
    CDictionTreeCtrl& GetTree() { return m_tree; }

    // Where the tree drops down, in screen pixels, for the field's window
    // rectangle `box`: (left, top) and the size in (right, bottom).
    static CRect CalcDropDownRect(CRect box, CSize screen);

private:
    friend class TreeComboCellEditorWidget;
    void ToggleDropDown();
    void DropDown();
    void TakeTreeSelection();
    void UpdateField();
    void PassKeyToParent(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    CDictionTreeCtrl m_tree;
    Diction* m_pDiction = nullptr;
    std::string m_strValue;
};

} // namespace ZelkorTable

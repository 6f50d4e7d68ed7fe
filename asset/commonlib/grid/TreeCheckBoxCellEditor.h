#pragma once

// The editor of a code-set cell (input type 11, editor 13): a field over
// the cell showing the codes (and, for one code, its name) and a pop-up
// CCheckTreeCtrl of the cell's dictionary (found by the cell's dictionary
// ID) whose checked codes, joined by ",", become the value. Down or a
// press opens the tree below the field (above it near the screen's bottom),
// at least 340 pixels wide; typed characters go to the tree's search.
// Enter, Tab, Left, Up and Right stop the edit and go on to the grid; Esc
// cancels. A cell without a dictionary gets no editor.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/grid/CheckTreeCtrl.h"
#include "platform/types/Geometry.h"
#include "table/editor/CellEditor.h"

class QPainter;
class QRect;

namespace Tessilon {

class CodeSetComboWidget;

class TESSILON_API CTreeCheckBoxCellEditor : public ZelkorTable::CellEditor {
public:
    static constexpr int DROP_HEIGHT = 260;
    static constexpr int DROP_WIDTH = 340;

    CTreeCheckBoxCellEditor();
    ~CTreeCheckBoxCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;
    virtual void SetValueText(const std::string& text) { m_strValue = text; }

    QWidget* GetWindow() const;
    CCheckTreeCtrl& GetTree() { return m_tree; }
    bool GetDroppedState() const;
    void DisplayTree();
    // The screen the tree must stay on; an empty size takes the field's.
    void SetScreenSize(CSize size) { m_screen = size; }
    // What the closed field shows.
    std::string GetDisplayText() const;

protected:
    virtual void DrawItem(QPainter* painter, const QRect& rect, bool selected);

private:
    friend class CodeSetComboWidget;
    void OnTreeChanged();
    void OnEndEditing();
    void OnLButtonDown();
    void HideEditor();
    void PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strValue;
    CCheckTreeCtrl m_tree;
    ZelkorTable::Diction* m_pDiction = nullptr;  // not owned
    CSize m_screen{0, 0};
};

}  // namespace Tessilon

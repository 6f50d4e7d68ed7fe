#pragma once

// The editor of a code-set cell (input type 11, editor 13): a field over
// the cell showing the codes (and, for one code, its name) and a pop-up
// CCheckTreeCtrl of the cell's dictionary (found by the cell's dictionary
// ID) whose checked codes, joined by ",", become the value. Down or a
// press opens the tree below the field (above it near the screen's bottom),
// at least 340 pixels wide; typed characters go to the tree's search.
// Enter, Tab, Left, Up and Right stop the edit and go on to the grid; Esc
// cancels. A cell without a dictionary gets no editor.

#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/grid/CheckTreeCtrl.h"
#include "asset/commonlib/grid/PopupTreeCellEditor.h"

namespace Tessilon {

class TESSILON_API CTreeCheckBoxCellEditor : public CPopupTreeCellEditor {
public:
    CTreeCheckBoxCellEditor();
    ~CTreeCheckBoxCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    virtual void SetValueText(const std::string& text) { m_strValue = text; }

    CCheckTreeCtrl& GetTree() { return m_tree; }
    // What the closed field shows.
    std::string GetDisplayText() const override;

protected:
    QWidget* TreeWindow() const override;
    void ShowTreeAt(const CRect& at) override;
    bool OnTreeCommand(unsigned id) override;
    bool TakesTypedText() const override { return true; }
    void OnTypedText(const QString& text) override;

private:
    void OnTreeChanged();

    std::string m_strValue;
    CCheckTreeCtrl m_tree;
    ZelkorTable::Diction* m_pDiction = nullptr;  // not owned
};

}  // namespace Tessilon

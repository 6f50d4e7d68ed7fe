#pragma once

// The editor of a query-condition cell (input type 9, editor 11): a plain
// one-line edit over the cell that opens with the cell's text selected.
// Enter, Tab, Up and Down, and Left or Right past the ends of the text, stop
// the edit and go on to the grid; Esc cancels and keeps the old value. The
// font is the cell's as stored (its height taken as pixels). A checked
// width limits the text in GBK bytes (CGbkLimitEdit).

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "table/editor/CellEditor.h"

namespace Tessilon {

class ConditionEditWidget;

class TESSILON_API CDefaultConditionEditor : public ZelkorTable::CellEditor {
public:
    CDefaultConditionEditor();
    ~CDefaultConditionEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    QWidget* GetWindow() const;

private:
    friend class ConditionEditWidget;
    void PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strValue;
};

}  // namespace Tessilon

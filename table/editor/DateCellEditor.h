#pragma once

// The editor of a date cell: the date entry control laid over the cell,
// showing the cell's date as "%04d-%02d-%02d". Stopping stores the date in
// that form, or empty when the text is no date; a text left as it was shown
// gives back the cell's own value, so that passing through a cell that holds
// a note such as "不详" keeps it. Enter stops the edit and goes on to the
// parent window, Escape cancels (or first closes an open calendar), Up and
// Down step the part of the date under the caret.

#include <string>

#include "table/editor/CellEditor.h"
#include "table/editor/DateTimeEditCtrl.h"

namespace ZelkorTable {

class GRIVANE_UI_API DateCellEditor : public CDateTimeEditCtrl, public CellEditor {
public:
    DateCellEditor() = default;
    ~DateCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* parent, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

protected:
    void OnFocusLeft() override;
    void OnKeyDown(int key, int modifiers, bool autoRepeat, int count) override;

private:
    bool m_bActive = false;
    std::string m_strValue;
    std::string m_strCellValue;  // the cell's value at the start
    std::string m_strShown;      // the text shown at the start
};

} // namespace ZelkorTable

#pragma once

// The editor of a check-box cell: activating it flips the cell between
// "1" and "0" ("0" and the empty text count as unchecked) at once, with no
// window.

#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "table/editor/CellEditor.h"

namespace Tessilon {

class TESSILON_API CheckBoxCellEditor : public ZelkorTable::CellEditor {
public:
    CheckBoxCellEditor();
    ~CheckBoxCellEditor() override;

    // Creates nothing.
    [[nodiscard]] bool CreateEditor(QWidget* parent, unsigned id) override;
    // Writes the flipped value into the cell and returns null.
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }

private:
    std::string m_strValue;
};

}  // namespace Tessilon

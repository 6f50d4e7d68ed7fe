#pragma once

// The editor of a cell holding a set of units (unit ids joined by ","):
// the unit drop-down with check boxes and no inventory. The value is the
// checked ids in the order they were checked, joined by bare commas; the
// closed field shows the first unit's code and name.

#include "asset/commonlib/grid/UnitTreeCellEditor.h"

namespace Tessilon {

class TESSILON_API CUnitCheckBoxEditor : public UnitTreeCellEditor {
public:
    CUnitCheckBoxEditor();
    ~CUnitCheckBoxEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* grid, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;

    // The pieces of a stored set: split at each comma with the blanks
    // around it.
    static std::vector<std::string> SplitUnitSet(const std::string& value);

protected:
    void OnTreeSelectItemChanged() override;
};

}  // namespace Tessilon

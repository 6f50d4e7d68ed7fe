#pragma once

// The text editor of a table in design mode: any text goes into the cell,
// shown as it is stored, without a length limit or a check of what is typed.

#include "table/editor/DefaultCellEditor.h"

namespace ZelkorTable {

class GRIVANE_UI_API DesignCellEditor : public DefaultCellEditor {
protected:
    bool IsDesignEditor() const override { return true; }
};

} // namespace ZelkorTable

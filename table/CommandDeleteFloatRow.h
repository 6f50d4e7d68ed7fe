#pragma once

// Deletes float rows through the table's model, keeping their values as
// text, and tells the listeners of each deleted row with its values, on
// every execution (a redo is heard like the first). The undo inserts each row again after the row above it and writes
// its values back, telling the listeners of each inserted row; it does
// nothing in design mode, on a read-only table, or when the deletion failed
// (undoing a deletion that never happened would add rows).

#include <string>
#include <vector>

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandDeleteFloatRow : public Command {
public:
    CommandDeleteFloatRow(CTable* table, int row, int count);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

    // The model's answer to the deletion; -1 on failure.
    int GetResult() const { return m_nResult; }

private:
    CTable* m_pTable;
    int m_nRow;
    int m_nCount;
    std::vector<std::vector<std::string>> m_values;  // row by row, column by column
    int m_nResult = -1;
};

} // namespace ZelkorTable

#pragma once

// Inserts float rows through the table's model and tells the listeners of
// the first new row, on every execution (a redo is heard like the first).
// The undo deletes the rows the insertion made, one at a time, telling the
// listeners of each as a deleted float row; it does nothing in design mode,
// on a read-only table, without a model, or when the insertion failed.

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandInsertFloatRow : public Command {
public:
    // The three arguments go to TableModel::InsertFloatRow unchanged.
    CommandInsertFloatRow(CTable* table, int row, int count, int after);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

    // The first new row as the model answered, or -1.
    int GetResult() const { return m_nResult; }

private:
    CTable* m_pTable;
    int m_nRow;
    int m_nCount;
    int m_nAfter;
    int m_nResult = -1;
};

} // namespace ZelkorTable

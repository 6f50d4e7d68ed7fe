#pragma once

// Deletes a column. The constructor keeps copies of every cell of the column
// and of each merged area that crosses it, the column's empty flag, width and
// the other bits of its descriptor (hidden, page and user marks); the undo inserts a column at the same place and puts them all
// back, so that the merges come back whole. A column the table refuses to
// delete (outside the grid, or the only column) is not put back either.

#include "table/Command.h"
#include "table/TableLineCopy.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandDeleteCol : public Command {
public:
    CommandDeleteCol(CTable* table, int col);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    int m_nCol;
    TableLineCopy m_copy;
    bool m_bDeleted = false;
};

} // namespace ZelkorTable

#pragma once

// Deletes a row. The constructor keeps copies of every cell of the row and of
// each merged area that crosses it, the row's empty flag, height and the
// other bits of its descriptor (hidden, float, page and user marks); the undo
// inserts a row at the same place and puts them all back, so that the merges
// come back whole. A row the table refuses to delete
// (outside the grid, or the only row) is not put back either.

#include "table/Command.h"
#include "table/TableLineCopy.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandDeleteRow : public Command {
public:
    CommandDeleteRow(CTable* table, int row);

    std::string Name() const override;
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    int m_nRow;
    TableLineCopy m_copy;
    bool m_bDeleted = false;
};

} // namespace ZelkorTable

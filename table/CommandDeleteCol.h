#pragma once

// Deletes a column. The constructor keeps copies of every cell of the column
// and of each merged area that crosses it, the column's empty flag, width and
// page marks; the undo inserts a column at the same place and puts them all
// back, so that the merges come back whole. A column the table refuses to
// delete (outside the grid, or the only column) is not put back either.

#include <map>

#include "table/Cell.h"
#include "table/Command.h"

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
    int m_nColCount;
    std::map<int, CCell> m_cells;  // key: row * column count + column
    bool m_bEmpty = false;
    bool m_bRecorded = false;
    int m_nWidth = 0;
    bool m_bHidden = false;
    bool m_bSplitPage = false;
    bool m_bJoinPage = false;
    bool m_bDeleted = false;
};

} // namespace ZelkorTable

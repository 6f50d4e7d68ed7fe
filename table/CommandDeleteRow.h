#pragma once

// Deletes a row. The constructor keeps copies of every cell of the row and of
// each merged area that crosses it, the row's empty flag, height and the
// other bits of its descriptor (hidden, float, page and user marks); the undo
// inserts a row at the same place and puts them all back, so that the merges
// come back whole. A row the table refuses to delete
// (outside the grid, or the only row) is not put back either.

#include <cstdint>
#include <map>

#include "table/Cell.h"
#include "table/Command.h"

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
    int m_nColCount;
    std::map<int, CCell> m_cells;  // key: row * column count + column
    bool m_bEmpty = false;
    bool m_bRecorded = false;
    int m_nHeight = 0;
    std::uint32_t m_nAttributes = 0;  // of the row's descriptor
    bool m_bDeleted = false;
};

} // namespace ZelkorTable

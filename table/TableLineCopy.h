#pragma once

// What the deletion of a row or column keeps so that its undo can put the
// line back: copies of every cell of the line and of each merged area that
// crosses it, the line's empty flag, its stored size and the other bits of
// its descriptor. Internal to the table library's commands.

#include <cstdint>
#include <map>

#include "table/Cell.h"

class CTable;

namespace ZelkorTable {

class TableAxis;

class TableLineCopy {
public:
    // Copies the line `line` of the axis, as it is now.
    TableLineCopy(const TableAxis& axis, CTable& table, int line);

    // Puts the copies into the line newly inserted at `line` in place of the
    // deleted one, so that the merges come back whole.
    void Restore(const TableAxis& axis, CTable& table, int line) const;

private:
    int m_nColCount;
    std::map<int, CCell> m_cells;  // key: row * column count + column
    bool m_bEmpty = false;
    bool m_bRecorded = false;  // a line inside the grid
    int m_nSize = 0;
    std::uint32_t m_nAttributes = 0;  // of the line's descriptor
};

} // namespace ZelkorTable

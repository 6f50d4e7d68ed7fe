#pragma once

// One axis of a table: its rows or its columns. The row and column commands
// do the same edits along either axis; this names, for one axis, the table
// operations they call, so each pair's logic is written once.
//
// A line is one row or one column; its cells are counted along the other
// axis. Rows are the physical ones (the inner row count), as the commands
// record them. Internal to the table library.

#include <vector>

#include "platform/types/Geometry.h"

class CCell;
class CTable;
class ZmRCArray;

namespace ZelkorTable {

class TableAxis {
public:
    // The attributes a command sets on one line. FLOAT_TEMPLATE is a row's
    // only; NO_ATTRIBUTE, for an action a command does not know, reads 0 and
    // sets nothing.
    enum Attribute { NO_ATTRIBUTE, SIZE, EMPTY, HIDE, FLOAT_TEMPLATE, SPLIT_PAGE, JOIN_PAGE };

    static TableAxis Rows() { return TableAxis(true); }
    static TableAxis Columns() { return TableAxis(false); }

    // Lines of the grid, and cells in one line.
    int Count(const CTable& table) const;
    int LineLength(const CTable& table) const;
    // The i-th cell of the line; null outside the grid.
    const CCell* CellPtr(const CTable& table, int line, int i) const;
    CCell& Cell(CTable& table, int line, int i) const;
    // The whole line as a range of cells.
    CRect LineRange(const CTable& table, int line) const;
    ZmRCArray& Descriptors(CTable& table) const;
    const ZmRCArray& Descriptors(const CTable& table) const;

    // True when the table took the insertion (deletion): the count changed.
    bool Insert(CTable& table, int line) const;
    bool Delete(CTable& table, int line) const;

    // The value of the attribute: the stored size (also of a hidden line),
    // the flag as 0 or 1, the descriptor's own float-template bit.
    int Get(const CTable& table, int line, Attribute attribute) const;
    // Sets the attribute. The empty flag and the float-template mark change
    // only when the wanted value differs from the current one; returns
    // whether the attribute was set.
    bool Set(CTable& table, int line, Attribute attribute, int value) const;
    // The kind of design-change event that announces the attribute.
    int DesignEvent(Attribute attribute) const;

    // The store bits of the line's cells; none for a line beyond the grid.
    std::vector<bool> StoreBits(const CTable& table, int line) const;
    // Gives each cell of the line its recorded store bit, when the line is
    // as long as it was.
    void RestoreStoreBits(CTable& table, int line, const std::vector<bool>& bits) const;

private:
    explicit TableAxis(bool rows) : m_bRows(rows) {}

    bool m_bRows;
};

} // namespace ZelkorTable

/*
 * Lets one piece of command logic edit rows or columns: m_bRows selects the row call or the column
 * call of the CTable passed in, and the axis keeps no table of its own. Callers give a line and a
 * position within it, and the cell functions put the two into row and column order. Insert and
 * Delete judge success by comparing Count before and after. Get, Set and DesignEvent switch over
 * the same attributes, with Set asking Get first where an unchanged value must be refused.
 * StoreBits and RestoreStoreBits are a pair, the second accepting only what still fits the line.
 */
#include "table/TableAxis.h"

#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace ZelkorTable {

int TableAxis::Count(const CTable& table) const
{
    return m_bRows ? table.GetInnerRowCount() : table.GetColumnCount();
}

// With 3 inner rows and 5 columns, the row axis has 3 lines of length 5 and the column axis has 5
// lines of length 3.
int TableAxis::LineLength(const CTable& table) const
{
    return m_bRows ? table.GetColumnCount() : table.GetInnerRowCount();
}

const CCell* TableAxis::CellPtr(const CTable& table, int line, int i) const
{
    return m_bRows ? table.GetCellPtr(line, i) : table.GetCellPtr(i, line);
}

// The line and i must lie in the grid, since a reference cannot report a missing cell the way
// CellPtr does.
CCell& TableAxis::Cell(CTable& table, int line, int i) const
{
    return m_bRows ? table.GetCell(line, i) : table.GetCell(i, line);
}

CRect TableAxis::LineRange(const CTable& table, int line) const
{
    // The order is left, top, right, bottom with inclusive ends, so row 2 of a 5-column table is
    // (0, 2, 4, 2).
    if (m_bRows)
        return CRect(0, line, table.GetColumnCount() - 1, line);
    return CRect(line, 0, line, table.GetRowCount() - 1);
}

ZmRCArray& TableAxis::Descriptors(CTable& table) const
{
    return m_bRows ? table.GetRowArray() : table.GetColArray();
}

const ZmRCArray& TableAxis::Descriptors(const CTable& table) const
{
    return m_bRows ? table.GetRowArray() : table.GetColArray();
}

bool TableAxis::Insert(CTable& table, int line) const
{
    const int before = Count(table);
    if (m_bRows)
        table.InsertRow(line);
    else
        table.InsertCol(line);
    return Count(table) != before;
}

bool TableAxis::Delete(CTable& table, int line) const
{
    const int before = Count(table);
    if (m_bRows)
        table.DeleteRow(line);
    else
        table.DeleteCol(line);
    return Count(table) != before;
}

int TableAxis::Get(const CTable& table, int line, Attribute attribute) const
{
    switch (attribute) {
    case SIZE: return m_bRows ? table.GetRowHeight(line, 1) : table.GetColWidth(line, 1);
    case EMPTY: return m_bRows ? table.IsEmptyRow(line) : table.IsEmptyCol(line);
    case HIDE: return m_bRows ? table.IsRowHidden(line) : table.IsColHidden(line);
    case FLOAT_TEMPLATE: {
        // The descriptor's bit itself: IsFloatTemplRow reads false on an
        // empty row whatever the bit, so it cannot tell an undo what to
        // restore.
        const ZmRCArray& lines = Descriptors(table);
        if (line < 0 || line >= lines.GetSize())
            return 0;
        return lines.GetAt(line).GetAttribute(ZmRC::RC_FLOAT_TEMPL) != 0;
    }
    case SPLIT_PAGE: return m_bRows ? table.IsRowSplitPage(line) : table.IsColSplitPage(line);
    case JOIN_PAGE: return m_bRows ? table.IsRowJoinPage(line) : table.IsColJoinPage(line);
    case NO_ATTRIBUTE: break;
    }
    return 0;
}

bool TableAxis::Set(CTable& table, int line, Attribute attribute, int value) const
{
    const bool on = value != 0;
    switch (attribute) {
    case SIZE:
        if (m_bRows)
            table.SetRowHeight(line, value);
        else
            table.SetColWidth(line, value);
        return true;
    case EMPTY:
        // The calls below do not pass on the wanted state, so they are reached only when it
        // differs from the current one.
        if (on == (Get(table, line, EMPTY) != 0))
            return false;
        if (m_bRows)
            table.SetEmptyRow(line, 0);
        else
            table.SetEmptyCol(line);
        return true;
    case HIDE:
        if (m_bRows)
            table.SetRowHidden(line, on);
        else
            table.SetColHidden(line, on);
        return true;
    case FLOAT_TEMPLATE:
        if (on == (Get(table, line, FLOAT_TEMPLATE) != 0))
            return false;
        table.SetFloatTemplateRow(line, on);
        return true;
    case SPLIT_PAGE:
        if (m_bRows)
            table.SetRowSplitPage(line, on);
        else
            table.SetColSplitPage(line, on);
        return true;
    case JOIN_PAGE:
        if (m_bRows)
            table.SetRowJoinPage(line, on);
        else
            table.SetColJoinPage(line, on);
        return true;
    case NO_ATTRIBUTE: break;
    }
    return false;
}

// NO_ATTRIBUTE gives -1, which lies outside the kinds 0 to 12 used here; 4 and 5 are not produced.
int TableAxis::DesignEvent(Attribute attribute) const
{
    // A column's kind is the one after the row's; the float template has a
    // row kind only.
    switch (attribute) {
    case SIZE: return m_bRows ? 0 : 1;
    case EMPTY: return m_bRows ? 2 : 3;
    case HIDE: return m_bRows ? 6 : 7;
    case FLOAT_TEMPLATE: return 8;
    case SPLIT_PAGE: return m_bRows ? 9 : 10;
    case JOIN_PAGE: return m_bRows ? 11 : 12;
    case NO_ATTRIBUTE: break;
    }
    return -1;
}

std::vector<bool> TableAxis::StoreBits(const CTable& table, int line) const
{
    std::vector<bool> bits;
    for (int i = 0; i < LineLength(table); ++i) {
        // One missing cell discards the bits gathered so far, so the result covers the whole line
        // or nothing.
        const CCell* cell = CellPtr(table, line, i);
        if (!cell)
            return {};  // a line beyond the grid: nothing to give back
        bits.push_back(cell->IsStore() != 0);
    }
    return bits;
}

void TableAxis::RestoreStoreBits(CTable& table, int line, const std::vector<bool>& bits) const
{
    // Bits taken at another length would land on the wrong cells or be read past their end: 5 bits
    // for a line that now has 6 cells restore nothing.
    if (bits.empty() || static_cast<int>(bits.size()) != LineLength(table))
        return;
    for (int i = 0; i < LineLength(table); ++i)
        Cell(table, line, i).SetAttribute(CCell::ATTR_STORE, bits[std::size_t(i)]);
}

} // namespace ZelkorTable

// Rows, columns and merged areas of CTable.
//
// Inserting or deleting a row (column) keeps every merged area consistent:
// an area that the new row falls inside grows by it, an area that loses a row
// shrinks, and an area whose owner row is deleted is handed to the cell below
// the old owner. The walks below step over each area once, by its width
// (height), so that an area is adjusted exactly once.

#include "table/Table.h"

#include <algorithm>

#include "table/StyleManager.h"
#include "table/TableDefaults.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

// A walk must move forward even over an inconsistent area.
int Advance(int current, int next)
{
    return next > current ? next : current + 1;
}

} // namespace

void CTable::SetArea(CPoint owner, CSize size)
{
    for (int row = owner.y; row < owner.y + size.cy; ++row) {
        for (int col = owner.x; col < owner.x + size.cx; ++col) {
            CCell& cell = PhyCell(row, col);
            cell.SetAttribute(CCell::ATTR_EFFECTIVE, false);
            cell.SetMappingBox(CSize(col - owner.x, row - owner.y));
        }
    }
    CCell& ownerCell = PhyCell(owner.y, owner.x);
    ownerCell.SetAttribute(CCell::ATTR_EFFECTIVE, true);
    ownerCell.SetCoveredScale(size);
}

// --- Rows -------------------------------------------------------------------------

void CTable::InsertRow(long row)
{
    if (row < 0 || row > m_nRowCount)
        return;
    const int at = static_cast<int>(row);

    bool empty = false;
    const int model = at == m_nRowCount ? at - 1 : at;
    if (model >= 0 && model < RowArray().GetSize())
        empty = RowArray().GetAt(model).IsEmpty() != 0;

    // Areas that the insertion line crosses: their owners lie above the row.
    std::vector<CPoint> crossing;
    if (at > 0 && at < m_nRowCount) {
        for (int col = 0; col < m_nColCount;) {
            const CCell& cell = PhyCell(at, col);
            if (cell.IsEffective()) {
                ++col;
                continue;
            }
            const CSize offset = cell.GetMappingBox();
            const CPoint owner(col - offset.cx, at - offset.cy);
            if (offset.cy > 0)
                crossing.push_back(owner);
            col = Advance(col, owner.x + PhyCell(owner.y, owner.x).GetCoveredScale().cx);
        }
    }

    const auto offset = static_cast<std::ptrdiff_t>(at) * m_nColCount;
    m_cells.insert(m_cells.begin() + offset, static_cast<std::size_t>(m_nColCount), NewCell());
    m_rowHeights.insert(m_rowHeights.begin() + at, ZelkorTable::NEW_ROW_HEIGHT);
    InvalidateGeometryCache();
    ++m_nRowCount;

    for (const CPoint& owner : crossing) {
        const CSize size = PhyCell(owner.y, owner.x).GetCoveredScale();
        SetArea(owner, CSize(size.cx, size.cy + 1));
    }

    RowArray().InsertAt(at, empty);

    if (!empty) {
        // Empty columns hold no stored cells, inside the data area or not.
        const CRect area = GetDataAreaRect();
        for (int col = std::max(area.left, 0); col <= std::min(area.right, m_nColCount - 1); ++col) {
            if (!IsEmptyCol(col))
                PhyCell(at, col).SetAttribute(CCell::ATTR_STORE, true);
        }
    }

    ShiftPageLinesForInsertRow(at);
    FireEventInsertRow(at);
}

void CTable::DeleteRow(long row)
{
    if (row < 0 || row >= GetRowCount() || GetRowCount() < 2)
        return;
    if (row >= m_nRowCount || m_nRowCount < 2)
        return;
    const int at = static_cast<int>(row);

    for (int col = 0; col < m_nColCount;) {
        CCell& cell = PhyCell(at, col);
        if (cell.IsEffective()) {
            const CSize size = cell.GetCoveredScale();
            if (size.cy > 1) {
                // The cell below takes the area over, one row shorter.
                for (int r = at + 1; r < at + size.cy; ++r) {
                    for (int c = col; c < col + size.cx; ++c)
                        PhyCell(r, c).SetMappingBox(CSize(c - col, r - at - 1));
                }
                CCell& heir = PhyCell(at + 1, col);
                heir.SetAttribute(CCell::ATTR_EFFECTIVE, true);
                heir.SetText(cell.GetText());
                heir.SetCoveredScale(CSize(size.cx, size.cy - 1));
            }
            col = Advance(col, col + size.cx);
            continue;
        }
        const CSize offset = cell.GetMappingBox();
        const CPoint owner(col - offset.cx, at - offset.cy);
        CCell& ownerCell = PhyCell(owner.y, owner.x);
        const CSize size = ownerCell.GetCoveredScale();
        if (offset.cy > 0) {
            ownerCell.SetCoveredScale(CSize(size.cx, size.cy - 1));
            for (int r = at + 1; r < owner.y + size.cy; ++r) {
                for (int c = owner.x; c < owner.x + size.cx; ++c)
                    PhyCell(r, c).SetMappingBox(CSize(c - owner.x, r - owner.y - 1));
            }
            col = Advance(col, owner.x + size.cx);
        } else {
            ++col;
        }
    }

    const auto offset = static_cast<std::ptrdiff_t>(at) * m_nColCount;
    m_cells.erase(m_cells.begin() + offset, m_cells.begin() + offset + m_nColCount);
    m_rowHeights.erase(m_rowHeights.begin() + at);
    InvalidateGeometryCache();
    --m_nRowCount;
    if (m_FocusCell.y >= m_nRowCount)
        --m_FocusCell.y;

    RowArray().DeleteAt(at);
    ShiftPageLinesForDeleteRow(at);
    FireEventDeleteRow(at);
}

// --- Columns --------------------------------------------------------------------------

void CTable::InsertCol(long col)
{
    if (col < 0 || col > m_nColCount)
        return;
    const int at = static_cast<int>(col);

    bool empty = false;
    const int model = at == m_nColCount ? at - 1 : at;
    if (model >= 0 && model < ColArray().GetSize())
        empty = ColArray().GetAt(model).IsEmpty() != 0;

    std::vector<CPoint> crossing;
    if (at > 0 && at < m_nColCount) {
        for (int row = 0; row < m_nRowCount;) {
            const CCell& cell = PhyCell(row, at);
            if (cell.IsEffective()) {
                ++row;
                continue;
            }
            const CSize offset = cell.GetMappingBox();
            const CPoint owner(at - offset.cx, row - offset.cy);
            if (offset.cx > 0)
                crossing.push_back(owner);
            row = Advance(row, owner.y + PhyCell(owner.y, owner.x).GetCoveredScale().cy);
        }
    }

    // One new cell in every row: rebuild the row-major store in one pass.
    std::vector<CCell> cells;
    cells.reserve(static_cast<std::size_t>(m_nRowCount) * (m_nColCount + 1));
    const CCell prototype = NewCell();
    for (int row = 0; row < m_nRowCount; ++row) {
        auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_nColCount;
        std::move(first, first + at, std::back_inserter(cells));
        cells.push_back(prototype);
        std::move(first + at, first + m_nColCount, std::back_inserter(cells));
    }
    m_cells.swap(cells);
    m_colWidths.insert(m_colWidths.begin() + at, ZelkorTable::NEW_COLUMN_WIDTH);
    InvalidateGeometryCache();
    ++m_nColCount;

    for (const CPoint& owner : crossing) {
        const CSize size = PhyCell(owner.y, owner.x).GetCoveredScale();
        SetArea(owner, CSize(size.cx + 1, size.cy));
    }

    ColArray().InsertAt(at, empty);

    if (!empty) {
        const CRect area = GetDataAreaRect();
        for (int row = std::max(area.top, 0); row <= std::min(area.bottom, m_nRowCount - 1); ++row) {
            if (!(row < RowArray().GetSize() && RowArray().GetAt(row).IsEmpty()))
                PhyCell(row, at).SetAttribute(CCell::ATTR_STORE, true);
        }
    }

    ShiftPageLinesForInsertCol(at);
    FireEventInsertCol(at);
}

void CTable::DeleteCol(long col)
{
    if (col < 0 || col >= m_nColCount || m_nColCount < 2)
        return;
    const int at = static_cast<int>(col);

    for (int row = 0; row < m_nRowCount;) {
        CCell& cell = PhyCell(row, at);
        if (cell.IsEffective()) {
            const CSize size = cell.GetCoveredScale();
            if (size.cx > 1) {
                for (int r = row; r < row + size.cy; ++r) {
                    for (int c = at + 1; c < at + size.cx; ++c)
                        PhyCell(r, c).SetMappingBox(CSize(c - at - 1, r - row));
                }
                CCell& heir = PhyCell(row, at + 1);
                heir.SetAttribute(CCell::ATTR_EFFECTIVE, true);
                heir.SetText(cell.GetText());
                heir.SetCoveredScale(CSize(size.cx - 1, size.cy));
            }
            row = Advance(row, row + size.cy);
            continue;
        }
        const CSize offset = cell.GetMappingBox();
        const CPoint owner(at - offset.cx, row - offset.cy);
        CCell& ownerCell = PhyCell(owner.y, owner.x);
        const CSize size = ownerCell.GetCoveredScale();
        if (offset.cx > 0) {
            ownerCell.SetCoveredScale(CSize(size.cx - 1, size.cy));
            for (int r = owner.y; r < owner.y + size.cy; ++r) {
                for (int c = at + 1; c < owner.x + size.cx; ++c)
                    PhyCell(r, c).SetMappingBox(CSize(c - owner.x - 1, r - owner.y));
            }
            row = Advance(row, owner.y + size.cy);
        } else {
            ++row;
        }
    }

    std::vector<CCell> cells;
    cells.reserve(static_cast<std::size_t>(m_nRowCount) * (m_nColCount - 1));
    for (int row = 0; row < m_nRowCount; ++row) {
        auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_nColCount;
        std::move(first, first + at, std::back_inserter(cells));
        std::move(first + at + 1, first + m_nColCount, std::back_inserter(cells));
    }
    m_cells.swap(cells);
    m_colWidths.erase(m_colWidths.begin() + at);
    InvalidateGeometryCache();
    --m_nColCount;
    if (m_FocusCell.x >= m_nColCount) {
        --m_FocusCell.x;
        if (m_SelectedRange.left > at)
            --m_SelectedRange.left;
        if (m_SelectedRange.right > at)
            --m_SelectedRange.right;
    }

    ColArray().DeleteAt(at);
    ShiftPageLinesForDeleteCol(at);
    FireEventDeleteCol(at);
}

// --- Merges ---------------------------------------------------------------------------

CPoint CTable::GetMappingBox(CPoint cell) const
{
    CPoint owner = cell;
    if (const CCell* found = GetCellPtr(cell.y, cell.x)) {
        const CSize offset = found->GetMappingBox();
        owner.x -= offset.cx;
        owner.y -= offset.cy;
    }
    const int rows = GetRowCount();
    owner.x = std::max(owner.x, 0);
    owner.y = std::max(owner.y, 0);
    if (owner.y >= rows)
        owner.y = std::max(rows - 1, 0);
    if (owner.x >= m_nColCount)
        owner.x = std::max(m_nColCount - 1, 0);
    return owner;
}

CRect CTable::CellsOfCell(CPoint cell) const
{
    cell.x = std::clamp(cell.x, 0, std::max(m_nColCount - 1, 0));
    cell.y = std::clamp(cell.y, 0, std::max(GetRowCount() - 1, 0));
    const CPoint owner = GetMappingBox(cell);
    CSize size(1, 1);
    if (const CCell* ownerCell = GetCellPtr(owner.y, owner.x))
        size = ownerCell->GetCoveredScale();
    return CRect(owner.x, owner.y, owner.x + size.cx - 1, owner.y + size.cy - 1);
}

void CTable::GetInvolvedBoxes(CRect range, std::vector<CPoint>& cells) const
{
    const int rows = GetRowCount();
    if (range.left < 0 || range.top < 0 || range.right >= m_nColCount || range.bottom >= rows)
        return;
    cells.clear();
    for (int col = range.left; col <= range.right; ++col) {
        for (int row = range.top; row <= range.bottom; ++row)
            cells.emplace_back(col, row);
    }

    auto areaOf = [this](CPoint cell, CPoint& owner, CSize& size) {
        owner = GetMappingBox(cell);
        const CCell* ownerCell = GetCellPtr(owner.y, owner.x);
        size = ownerCell ? ownerCell->GetCoveredScale() : CSize(1, 1);
    };
    auto add = [&cells](int left, int top, int right, int bottom) {
        for (int col = left; col <= right; ++col) {
            for (int row = top; row <= bottom; ++row)
                cells.emplace_back(col, row);
        }
    };

    CPoint owner;
    CSize size;
    // Left edge: areas whose owner lies left of the range, in all their rows.
    for (int row = range.top; row <= range.bottom;) {
        areaOf(CPoint(range.left, row), owner, size);
        if (owner.x < range.left) {
            add(owner.x, owner.y, range.left - 1, owner.y + size.cy - 1);
            row = Advance(row, owner.y + size.cy);
        } else {
            ++row;
        }
    }
    // Top edge: areas whose owner lies above, in the range's columns.
    for (int col = range.left; col <= range.right;) {
        areaOf(CPoint(col, range.top), owner, size);
        if (owner.y < range.top) {
            add(std::max(owner.x, range.left), owner.y, std::min(owner.x + size.cx - 1, range.right),
                range.top - 1);
            col = Advance(col, owner.x + size.cx);
        } else {
            ++col;
        }
    }
    // Right edge: areas reaching beyond the right column, in all their rows.
    for (int row = range.top; row <= range.bottom;) {
        areaOf(CPoint(range.right, row), owner, size);
        if (owner.x + size.cx - 1 > range.right) {
            add(range.right + 1, owner.y, owner.x + size.cx - 1, owner.y + size.cy - 1);
            row = Advance(row, owner.y + size.cy);
        } else {
            ++row;
        }
    }
    // Bottom edge: areas reaching below the range, in the range's columns.
    for (int col = range.left; col <= range.right;) {
        areaOf(CPoint(col, range.bottom), owner, size);
        if (owner.y + size.cy - 1 > range.bottom) {
            add(std::max(owner.x, range.left), range.bottom + 1, std::min(owner.x + size.cx - 1, range.right),
                owner.y + size.cy - 1);
            col = Advance(col, owner.x + size.cx);
        } else {
            ++col;
        }
    }
}

void CTable::SplitInvolvedBoxes(const std::vector<CPoint>& cells)
{
    const int rows = GetRowCount();
    for (const CPoint& start : cells) {
        const CCell* found = GetCellPtr(start.y, start.x);
        if (!found)
            continue;
        const CSize size = found->GetCoveredScale();
        for (int row = start.y; row < std::min(start.y + size.cy, rows); ++row) {
            for (int col = start.x; col < std::min(start.x + size.cx, m_nColCount); ++col) {
                CCell& cell = GetCell(row, col);
                cell.SetAttribute(CCell::ATTR_EFFECTIVE, true);
                cell.SetCoveredScale(CSize(1, 1));
            }
        }
    }
}

void CTable::CreateMergedArea(CRect area)
{
    area.NormalizeRect();
    std::vector<CPoint> involved;
    GetInvolvedBoxes(area, involved);
    if (involved.empty())
        return;
    SplitInvolvedBoxes(involved);
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int col = area.left; col <= area.right; ++col) {
            CCell& cell = GetCell(row, col);
            cell.SetAttribute(CCell::ATTR_EFFECTIVE, false);
            cell.SetMappingBox(CSize(col - area.left, row - area.top));
        }
    }
    CCell& owner = GetCell(area.top, area.left);
    owner.SetAttribute(CCell::ATTR_EFFECTIVE, true);
    owner.SetCoveredScale(CSize(area.right - area.left + 1, area.bottom - area.top + 1));
}

#include "reportengine/FloatRegion.h"

#include <algorithm>
#include <string>

#include "reportengine/RecordCells.h"
#include "reportengine/RegionValue.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// A cell's covered size, at least one by one (a damaged design may hold
// anything there).
CSize RegionCellSpan(const CCell* cell)
{
    CSize span = cell ? cell->GetCoveredScale() : CSize(1, 1);
    return CSize(std::max(span.cx, 1), std::max(span.cy, 1));
}

// The last line of a span of `count` lines from `first`, kept inside the
// design's `lines` lines (and never before `first`).
int RegionSpanEnd(int first, int count, int lines)
{
    const long long end = std::min<long long>(static_cast<long long>(first) + count - 1, lines - 1);
    return static_cast<int>(std::max<long long>(end, first));
}

}  // namespace

FloatRegion::FloatRegion(const CTable* design, int row, int col, int fillType)
    : FloatRegion(design, row, col, fillType, 0)
{
}

FloatRegion::FloatRegion(const CTable* design, int row, int col, int fillType, int depth)
    : m_pDesign(design), m_nLeft(col), m_nTop(row), m_nRight(col), m_nBottom(row), m_nFillType(fillType)
{
    if (!design)
        return;
    const CSize span = RegionCellSpan(design->GetCellPtr(row, col));
    if (fillType == 1) {
        m_nRight = RegionSpanEnd(col, span.cx, design->GetColumnCount());
        m_nBottom = std::max(row, design->GetRowCount() - 1);
    } else {
        m_nBottom = RegionSpanEnd(row, span.cy, design->GetRowCount());
        m_nRight = std::max(col, design->GetColumnCount() - 1);
    }
    if ((fillType == 1 || fillType == 2) && depth < kMaxNesting)
        FindChildRegions(depth);
}

FloatRegion::~FloatRegion() = default;

int FloatRegion::GetExtent() const
{
    return m_nFillType == 1 ? m_nRight - m_nLeft + 1 : m_nBottom - m_nTop + 1;
}

void FloatRegion::FindChildRegions(int depth)
{
    // Outer lines run along the direction groups add in, inner positions
    // across it: rows and columns for fill 1, columns and rows otherwise.
    const bool horizontal = m_nFillType == 1;
    const int firstLine = (horizontal ? m_nTop : m_nLeft) + 1;
    const int lastLine = horizontal ? m_nBottom : m_nRight;
    const int lastPos = horizontal ? m_nRight : m_nBottom;
    long long start = horizontal ? m_nLeft : m_nTop;
    for (int line = firstLine; line <= lastLine; ++line) {
        long long pos = start;
        while (pos <= lastPos) {
            const int row = horizontal ? line : static_cast<int>(pos);
            const int col = horizontal ? static_cast<int>(pos) : line;
            const CCell* cell = m_pDesign->GetCellPtr(row, col);
            if (!cell || ReportEngine::GetCellFill(cell) != m_nFillType) {
                ++pos;
                continue;
            }
            // Not make_unique: the constructor that counts the depth is private.
            std::unique_ptr<FloatRegion> child(new FloatRegion(m_pDesign, row, col, m_nFillType, depth + 1));
            m_children.push_back(std::move(child));
            const CSize span = RegionCellSpan(cell);
            pos += horizontal ? span.cx : span.cy;
            start = pos;
        }
    }
}

const RegionCellLayout& FloatRegion::FindCellLayout() const
{
    m_cellLayout = RegionValue::CellLayoutOf(m_pDesign, GetRegionRect());
    m_bCellSlots = true;
    return m_cellLayout;
}

void FloatRegion::AppendValue(const CTable* record, RegionValue* value)
{
    if (!record || !value)
        return;
    if (!m_pCells)
        m_pCells = std::make_unique<RecordCells>();
    m_pCells->Reset(record, GetRegionRect());
    AppendCells(*m_pCells, value);
}

void FloatRegion::AppendCells(RecordCells& cells, RegionValue* value, bool filled) const
{
    if (!filled)
        value->AppendCells(cells);
    for (const auto& child : m_children) {
        const std::string_view key = cells.Get(child->m_nTop, child->m_nLeft);
        if (key.empty())
            continue;
        // The key up to its first NUL, as its c_str() names the group.
        const std::string_view text = key.substr(0, key.find('\0'));
        bool made = false;
        RegionValue* group = value->GetChildRegion(child.get(), text, cells, &made);
        child->AppendCells(cells, group, made);
    }
}

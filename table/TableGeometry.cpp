/*
 * Answers where rows and columns lie and which cell is at a position, measures the size that fits
 * a line's contents, and draws a range of cells to a page. Point lookups first ask for an axis's
 * offsets and walk the size getters when there are none or they cannot be searched; both ways must
 * give the same answer. Rectangles start from GetHDisOfCol and GetVDisOfRow, and merged boxes are
 * resolved to their owner cell first. The offsets are built on demand inside const methods, so
 * code that changes a stored width or height must call InvalidateGeometryCache.
 */
#include "table/Table.h"

// Sizes, coordinates and cell printing of a table. Coordinates come from
// running offsets kept per axis (AxisOffsets.h), so a position costs the
// same at the far end of a long table as at its start; points map to lines
// by binary search on them. A bound table's rows come from its model, which
// changes without telling the table: they are summed on every call.
// PrintCells carries its own offsets along the range it walks.

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/gdi/Dc.h"
#include "table/AxisOffsets.h"
#include "table/CellRenderer.h"
#include "table/CellStyle.h"
#include "table/TableModel.h"
#include "table/NumericText.h"
#include "table/TextWidthMemo.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/print/AffineTransform.h"

namespace {
// Cuts toward zero (10.9 gives 10, -10.9 gives -10) and holds values outside the int range at plus
// or minus 2147483647, since casting them would be undefined. The negated test also catches NaN,
// which gives 0.
int GeometryTrunc(double v)
{
    if (!(v > -2147483647.0 && v < 2147483647.0))
        return v > 0 ? 2147483647 : (v < 0 ? -2147483647 : 0);
    return static_cast<int>(std::trunc(v));
}
} // namespace

// A column past the end of the descriptor array counts as visible; that test must stay ahead of
// GetAt, which it keeps within the array.
bool CTable::ColTakesRoom(int col) const
{
    return m_bShowHiddenRowCol || col >= ColArray().GetSize() || !ColArray().GetAt(col).IsHide();
}

bool CTable::RowTakesRoom(int row) const
{
    return m_bShowHiddenRowCol || row >= RowArray().GetSize() || !RowArray().GetAt(row).IsHide();
}

// Needed after a change to m_rowHeights or m_colWidths: the offsets are matched by descriptor
// revision, line count and the show-hidden flag, and none of these reveals a changed size.
void CTable::InvalidateGeometryCache()
{
    m_pRowOffsets->Invalidate();
    m_pColOffsets->Invalidate();
}

// Built afresh whenever the state they were built from changed; the
// descriptors' revision catches edits made through GetRowArray() and
// GetColArray() as well.
const ZelkorTable::AxisOffsets* CTable::RowOffsets() const
{
    // Callers must expect null for a bound table and sum the rows themselves.
    if (IsBound())
        return nullptr;
    const std::uint64_t revision = RowArray().GetRevision();
    if (!m_pRowOffsets->Matches(revision, m_nRowCount, m_bShowHiddenRowCol))
        m_pRowOffsets->Build(m_rowHeights, m_nRowCount, RowArray(), m_bShowHiddenRowCol, revision);
    return m_pRowOffsets.get();
}

const ZelkorTable::AxisOffsets& CTable::ColOffsets() const
{
    const std::uint64_t revision = ColArray().GetRevision();
    if (!m_pColOffsets->Matches(revision, m_nColCount, m_bShowHiddenRowCol))
        m_pColOffsets->Build(m_colWidths, m_nColCount, ColArray(), m_bShowHiddenRowCol, revision);
    return *m_pColOffsets;
}

namespace {
// The offsets when a search on them answers what a walk over the size
// getters answers; else null.
const ZelkorTable::AxisOffsets* GeometrySearchable(const ZelkorTable::AxisOffsets* offsets)
{
    return offsets && offsets->Searchable() ? offsets : nullptr;
}

// The owner-search of CellAtPoint: the line whose extent holds the position,
// the last one when none does.
int GeometryLineAt(const ZelkorTable::AxisOffsets& offsets, long long pos)
{
    const int last = offsets.Count() - 1;
    if (pos < 0)
        return last;
    const int line = offsets.FirstEndingAfter(pos);
    return line < 0 ? last : line;
}

// The line of OnWhichRow/OnWhichCol: the first whose far edge lies within 14
// units of the position; -1 when none.
int GeometryLineNear(const ZelkorTable::AxisOffsets& offsets, long long pos)
{
    // Searching from pos - 15 finds the first edge that is not too far before the position; the
    // second test rejects one too far after it. For an edge at 270, position 260 matches (270 <
    // 275) and 255 does not (270 < 270 fails).
    const int line = offsets.FirstEndingAfter(pos - 15);
    return line >= 0 && offsets.Edge(line + 1) < pos + 15 ? line : -1;
}

// The span of GetCellsOnRect on one axis; false when the search cannot
// stand in for the walk (no line reaches `from`).
bool GeometrySpan(const ZelkorTable::AxisOffsets& offsets, int from, int to, int& first, int& last)
{
    const int count = offsets.Count();
    first = offsets.FirstEndingAfter(from, 0, true);
    if (first < 0)
        return false;
    const int end = offsets.FirstEndingAfter(to, first + 1, true);
    last = end < 0 ? std::max(count - 1, 0) : end;
    return true;
}
} // namespace

// The index is clamped, so a column past the end gives the left edge of the last column, not the
// total width. With no columns the result is Edge(0). Sums beyond the int range are held at
// 0x7FFFFFFF.
int CTable::GetHDisOfCol(int col) const
{
    col = std::clamp(col, 0, std::max(m_nColCount - 1, 0));
    return static_cast<int>(std::min<long long>(ColOffsets().Edge(std::min(col, m_nColCount)), 0x7FFFFFFF));
}

int CTable::GetTotalWidth() const
{
    return static_cast<int>(std::min<long long>(ColOffsets().Edge(m_nColCount), 0x7FFFFFFF));
}

// Clamps the row as GetHDisOfCol does its column. An unbound table reads the offset directly; a
// bound one sums design rows and the float rows its model reports, in one of two layouts chosen by
// MultiRowFloat.
int CTable::GetVDisOfRow(int row) const
{
    const int count = GetRowCount();
    if (count <= 0)
        return 0;
    row = std::clamp(row, 0, count - 1);
    if (const ZelkorTable::AxisOffsets* rows = RowOffsets())
        return static_cast<int>(std::min<long long>(rows->Edge(std::min(row, m_nRowCount)), 0x7FFFFFFF));
    auto height = [this](int phy) { return static_cast<long long>(m_rowHeights[static_cast<std::size_t>(phy)]); };
    const bool multi = m_properties.GetBool("MultiRowFloat", false);
    long long y = 0;
    if (!multi) {
        // Here n is the number of displayed rows still to be passed above the wanted one. A design
        // row uses up one, and a template row also uses up its float rows. With heights of 85 and
        // 3 float rows under design row 1, displayed row 4 takes 85 for row 0, 85 for row 1 and 2
        // * 85 for the two remaining float rows: 340.
        long long n = row;
        for (int phy = 0; n > 0 && phy < m_nRowCount; ++phy) {
            const bool templ = phy < RowArray().GetSize() && RowArray().GetAt(phy).GetAttribute(ZmRC::RC_FLOAT_TEMPL);
            if (RowTakesRoom(phy))
                y += height(phy);
            --n;
            if (templ) {
                const long long e = std::max(m_pModel->GetFloatRowCount(phy), 0);
                // Float rows count whether or not their template is hidden.
                if (e <= n) {
                    y += e * height(phy);
                    n -= e;
                } else {
                    y += n * height(phy);
                    n = 0;
                }
            }
        }
        return static_cast<int>(std::min<long long>(y, 0x7FFFFFFF));
    }

    int phyRow = row, floatIndex = 0;
    m_pModel->FloatRowToPhyRow(row, phyRow, floatIndex);
    const int s = std::max(m_properties.GetInt("StartFloatRow", 0), 0);
    const int b = std::max(m_properties.GetInt("FloatRowDown", 1), 1);
    // The band is the group of FloatRowDown design rows from StartFloatRow that repeats as a unit
    // for each record; its end is cut to the table so that height() stays within m_rowHeights.
    const int bandEnd = std::min(s + b, m_nRowCount);
    long long band = 0;
    for (int i = s; i < bandEnd; ++i)
        band += height(i);
    // A row of the design (index 0) stands where the design puts it, after
    // the records when it follows the band.
    if (floatIndex <= 0) {
        for (int phy = 0; phy < phyRow && phy < m_nRowCount; ++phy) {
            if (RowTakesRoom(phy))
                y += height(phy);
        }
        // Only a design row below the band is pushed down by the records, by each band row's float
        // count times its height.
        if (phyRow >= s + b) {
            for (int i = s; i < bandEnd; ++i)
                y += static_cast<long long>(std::max(m_pModel->GetFloatRowCount(i), 0)) * height(i);
        }
    } else {
        for (int phy = 0; phy < bandEnd; ++phy) {
            if (RowTakesRoom(phy))
                y += height(phy);
        }
        if (floatIndex >= 1) {
            // floatIndex counts from 1 across the records, row by row through the band. With a
            // band of two rows, 85 and 100 high, floatIndex 4 has q = 3 / 2 = 1 whole record (185)
            // and 3 % 2 = 1 further row (85) above it, so it stands 270 below the end of the
            // design band.
            const long long q = (floatIndex - 1) / b;
            y += q * band;
            for (int i = 0; i < (floatIndex - 1) % b && s + i < bandEnd; ++i)
                y += height(s + i);
        }
    }
    return static_cast<int>(std::min<long long>(y, 0x7FFFFFFF));
}

// Taking the last row's top plus its height lets bound and unbound tables share one path, float
// rows included.
int CTable::GetTotalHeight() const
{
    const int count = GetRowCount();
    if (count <= 0)
        return 0;
    return GetVDisOfRow(count - 1) + GetRowHeight(count - 1, 0);
}

CRect CTable::GetRectOnCell(CPoint cell) const
{
    const int left = GetHDisOfCol(cell.x);
    const int top = GetVDisOfRow(cell.y);
    return CRect(left, top, left + GetColWidth(cell.x, 0), top + GetRowHeight(cell.y, 0));
}

// The range is inclusive, and the parts of it outside the table add no size. The sums are kept in
// 64 bits and held to the int range only at the end.
CRect CTable::GetRectOnCells(CRect range) const
{
    const int left = GetHDisOfCol(range.left);
    const int top = GetVDisOfRow(range.top);
    long long width = 0, height = 0;
    for (int c = std::max(range.left, 0); c <= range.right && c < m_nColCount; ++c)
        width += GetColWidth(c, 0);
    const int rows = GetRowCount();
    for (int r = std::max(range.top, 0); r <= range.bottom && r < rows; ++r)
        height += GetRowHeight(r, 0);
    return CRect(left, top, GeometryTrunc(left + static_cast<double>(width)),
                 GeometryTrunc(top + static_cast<double>(height)));
}

// Accepts any cell of a merged box, since the owner is looked up first. An owner at column 2, row
// 3 covering 2 columns and 3 rows gives columns 2 to 3 and rows 3 to 5; a span below 1 counts as
// 1. A table without rows or columns gives an empty rectangle.
CRect CTable::GetRectOnBox(CPoint cell) const
{
    if (m_nColCount <= 0 || GetRowCount() <= 0)
        return CRect();
    const CPoint owner = GetMappingBox(cell);
    const CCell* ownerCell = GetCellPtr(owner.y, owner.x);
    CSize span(1, 1);
    if (ownerCell && ownerCell->IsEffective())
        span = ownerCell->GetCoveredScale();
    return GetRectOnCells(CRect(owner.x, owner.y, owner.x + std::max(span.cx, 1) - 1,
                                owner.y + std::max(span.cy, 1) - 1));
}

// Returns the owner of the merged box under the point. A point outside the table is not refused
// but goes to the last row or column on that axis; AtWhichRow and AtWhichCol are the ones that
// report a miss.
CPoint CTable::CellAtPoint(CPoint point) const
{
    const ZelkorTable::AxisOffsets* rowOffsets = GeometrySearchable(RowOffsets());
    const ZelkorTable::AxisOffsets* colOffsets = GeometrySearchable(&ColOffsets());
    if (rowOffsets && colOffsets && rowOffsets->Count() > 0 && colOffsets->Count() > 0)
        return GetMappingBox(CPoint(GeometryLineAt(*colOffsets, point.x), GeometryLineAt(*rowOffsets, point.y)));
    const int rows = GetRowCount();
    int row = rows - 1;
    long long top = 0;
    for (int r = 0; r < rows; ++r) {
        const int h = GetRowHeight(r, 0);
        if (point.y >= top && point.y < top + h) {
            row = r;
            break;
        }
        top += h;
    }
    int col = m_nColCount - 1;
    long long left = 0;
    for (int c = 0; c < m_nColCount; ++c) {
        const int w = GetColWidth(c, 0);
        if (point.x >= left && point.x < left + w) {
            col = c;
            break;
        }
        left += w;
    }
    return GetMappingBox(CPoint(col, row));
}

// The result holds cell indexes, inclusive at both ends, and rect itself is left unchanged. Each
// axis chooses between search and walk separately, so a bound table still searches its columns
// while its rows are walked.
CRect CTable::GetCellsOnRect(CRect& rect) const
{
    auto span = [](int count, auto size, int from, int to, int& first, int& last) {
        first = 0;
        last = std::max(count - 1, 0);
        long long edge = 0;
        int i = 0;
        for (; i < count; ++i) {
            edge += size(i);
            if (edge >= from) {
                first = i;
                break;
            }
        }
        if (i >= count)
            first = 0;
        for (int j = first + 1; j < count; ++j) {
            edge += size(j);
            if (edge >= to) {
                last = j;
                return;
            }
        }
    };
    int left, right, top, bottom;
    const ZelkorTable::AxisOffsets* rowOffsets = GeometrySearchable(RowOffsets());
    const ZelkorTable::AxisOffsets* colOffsets = GeometrySearchable(&ColOffsets());
    if (!colOffsets || !GeometrySpan(*colOffsets, rect.left, rect.right, left, right))
        span(m_nColCount, [this](int c) { return GetColWidth(c, 0); }, rect.left, rect.right, left, right);
    if (!rowOffsets || !GeometrySpan(*rowOffsets, rect.top, rect.bottom, top, bottom))
        span(GetRowCount(), [this](int r) { return GetRowHeight(r, 0); }, rect.top, rect.bottom, top, bottom);
    CRect result(left, top, right, bottom);
    result.NormalizeRect();
    return result;
}

// A position on an edge belongs to the row after it: with rows of 85, y 85 gives row 1. Past the
// last row the result is -1, but a negative y gives row 0, since that row's bottom already lies
// beyond it.
int CTable::AtWhichRow(int y) const
{
    if (const ZelkorTable::AxisOffsets* rows = GeometrySearchable(RowOffsets()))
        return rows->FirstEndingAfter(y);
    long long bottom = 0;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; ++r) {
        bottom += GetRowHeight(r, 0);
        if (bottom > y)
            return r;
    }
    return -1;
}

int CTable::AtWhichCol(int x) const
{
    if (const ZelkorTable::AxisOffsets* cols = GeometrySearchable(&ColOffsets()))
        return cols->FirstEndingAfter(x);
    long long right = 0;
    for (int c = 0; c < m_nColCount; ++c) {
        right += GetColWidth(c, 0);
        if (right > x)
            return c;
    }
    return -1;
}

// Only bottom edges are tested, so the top edge of the table itself matches no row unless a bottom
// edge is near it too. When several edges lie within reach, the first wins.
int CTable::OnWhichRow(CPoint point) const
{
    if (const ZelkorTable::AxisOffsets* rows = GeometrySearchable(RowOffsets()))
        return GeometryLineNear(*rows, point.y);
    long long bottom = 0;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; ++r) {
        bottom += GetRowHeight(r, 0);
        if (bottom - point.y < 15 && point.y - bottom < 15)
            return r;
    }
    return -1;
}

int CTable::OnWhichCol(CPoint point) const
{
    if (const ZelkorTable::AxisOffsets* cols = GeometrySearchable(&ColOffsets()))
        return GeometryLineNear(*cols, point.x);
    long long right = 0;
    for (int c = 0; c < m_nColCount; ++c) {
        right += GetColWidth(c, 0);
        if (right - point.x < 15 && point.x - right < 15)
            return c;
    }
    return -1;
}

// Measures the displayed rows and returns the width without applying it. The 40 is added even when
// nothing was measured, so an empty column gives 40, while 0 means a bad column or no device
// context.
int CTable::GetFitWidth(int col, CDC* dc) const
{
    if (col < 0 || col >= m_nColCount || !dc)
        return 0;
    int widest = 0;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; ++r) {
        if (const CCell* cell = GetCellPtr(r, col))
            widest = std::max(widest, cell->GetExtent(dc).cx);
    }
    return widest + 40;
}

// Gives the fit of the other overload, but takes widths from the caller's memo where it can, so
// the same memo should be passed again for repeated fits.
int CTable::GetFitWidth(int col, CDC* dc, ZelkorTable::TextWidthMemo& memo) const
{
    if (col < 0 || col >= m_nColCount || !dc)
        return 0;
    int widest = 0;
    // The table stays as it is through the loop, so its cells' fonts stay
    // where they are: the fit compares fonts only where a row's font is
    // another object than the row before's.
    ZelkorTable::TextWidthMemo::ColumnFit fit(memo, *dc, col);
    std::string scratch;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; ++r) {
        const CCell* cell = GetCellPtr(r, col);
        if (cell == nullptr)
            continue;
        // A number is formatted only when its row held another number or
        // format at the last fit.
        bool thousands = false;
        int decimals = 0;
        if (cell->ExtentNumber(thousands, decimals) && decimals < (1 << 20)) {
            const std::string& raw = cell->GetTextRef();
            // Packs both format settings into one key: 2 decimals give 4 without thousands
            // separators and 5 with them. The limit on decimals above keeps the doubling within
            // int; a cell beyond it is measured through ExtentText instead.
            const int format = std::max(decimals, 0) * 2 + (thousands ? 1 : 0);
            widest = std::max(widest, fit.NumberWidth(cell->Style().GetFontRef(), raw, format,
                                                      [&] { return FormatNumericText(raw, thousands, decimals); }, r));
        } else if (const std::string* text = cell->ExtentText(scratch)) {
            widest = std::max(widest, fit.RowWidth(cell->Style().GetFontRef(), *text, r));
        }
    }
    return widest + 40;
}

int CTable::GetFitHeight(int row, CDC* dc) const
{
    if (row < 0 || row >= GetRowCount() || !dc)
        return 0;
    int highest = 0;
    for (int c = 0; c < m_nColCount; ++c) {
        if (const CCell* cell = GetCellPtr(row, c))
            highest = std::max(highest, cell->GetExtent(dc).cy);
    }
    return highest + 40;
}

// Returns the page rectangle of the range after it is cut to the table. Without a device context
// or renderer factory it draws nothing and still returns that rectangle, so it can be used for
// measuring alone.
CRect CTable::PrintCells(CSize offset, const AffineTransform* transform, CRect range, CDC* dc) const
{
    const double sx = transform ? transform->GetScaleX() : 1.0;
    const double sy = transform ? transform->GetScaleY() : 1.0;
    // Edges are converted, not sizes, so neighbouring boxes meet without a gap: with offset 270
    // and scale 0.5, a shared edge at 541 becomes 135 for both of them.
    auto toPage = [&](const CRect& r) {
        return CRect(GeometryTrunc((static_cast<double>(r.left) - offset.cx) * sx),
                     GeometryTrunc((static_cast<double>(r.top) - offset.cy) * sy),
                     GeometryTrunc((static_cast<double>(r.right) - offset.cx) * sx),
                     GeometryTrunc((static_cast<double>(r.bottom) - offset.cy) * sy));
    };
    range.NormalizeRect();
    const int rows = GetRowCount();
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, m_nColCount - 1);
    range.bottom = std::min(range.bottom, rows - 1);
    if (range.left > range.right || range.top > range.bottom)
        return CRect();
    const CRect rangeRect = GetRectOnCells(range);
    const CRect result = toPage(rangeRect);
    // Written as negated comparisons so that a NaN scale stops here too; the clip is divided by
    // both scales below.
    if (!dc || !m_pRendererFactory || !(sx > 0) || !(sy > 0))
        return result;

    // The offsets of the range's columns and rows, carried along the walk.
    std::vector<int> lefts(static_cast<std::size_t>(range.right - range.left + 2));
    // The list has one entry more than there are columns: entry i is the left edge of column
    // range.left + i, and also the right edge of the column before it. Carrying the sums spares a
    // bound table a fresh sum of its rows for every box.
    lefts[0] = rangeRect.left;
    for (int c = range.left; c <= range.right; ++c)
        lefts[static_cast<std::size_t>(c - range.left + 1)] = lefts[static_cast<std::size_t>(c - range.left)] + GetColWidth(c, 0);
    std::vector<int> tops(static_cast<std::size_t>(range.bottom - range.top + 2));
    tops[0] = rangeRect.top;
    for (int r = range.top; r <= range.bottom; ++r)
        tops[static_cast<std::size_t>(r - range.top + 1)] = tops[static_cast<std::size_t>(r - range.top)] + GetRowHeight(r, 0);

    CRect clip;
    dc->GetClipBox(&clip);
    // The inverse of toPage: the clip is divided by the scale first and the offset added after, so
    // that it can be compared with the table edges.
    CRect clipTable(GeometryTrunc(clip.left / sx) + offset.cx, GeometryTrunc(clip.top / sy) + offset.cy,
                    GeometryTrunc(clip.right / sx) + offset.cx, GeometryTrunc(clip.bottom / sy) + offset.cy);
    // The cells of the range that the clip reaches.
    const auto firstReaching = [](const std::vector<int>& edges, int from) {
        for (std::size_t i = 1; i < edges.size(); ++i) {
            if (edges[i] >= from)
                return static_cast<int>(i - 1);
        }
        return static_cast<int>(edges.size()) - 2;
    };
    // With edges 0, 270, 540, 810 and a clip from 300 to 600, the first edge reaching 300 is 540
    // (column 1) and the first reaching 600 is 810 (column 2), so columns 1 to 2 are drawn. A clip
    // past the range falls back to its last line.
    const int c0 = range.left + firstReaching(lefts, clipTable.left);
    const int c1 = range.left + firstReaching(lefts, clipTable.right);
    const int r0 = range.top + firstReaching(tops, clipTable.top);
    const int r1 = range.top + firstReaching(tops, clipTable.bottom);

    std::set<std::pair<int, int>> drawnOwners;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const CPoint owner = GetMappingBox(CPoint(c, r));
            const CCell* ownerCell = GetCellPtr(owner.y, owner.x);
            CSize span(1, 1);
            if (ownerCell && ownerCell->IsEffective())
                span = ownerCell->GetCoveredScale();
            const bool merged = span.cx > 1 || span.cy > 1 || owner != CPoint(c, r);
            // Several covered cells lead to the same owner, so a merged box is drawn at the first
            // one met and skipped afterwards. Single cells stay out of the set.
            if (merged && !drawnOwners.insert({owner.y, owner.x}).second)
                continue;
            // The owner's area cut to the range, from the carried offsets.
            const int al = std::max(owner.x, range.left);
            const int at = std::max(owner.y, range.top);
            const int ar = std::min(owner.x + std::max(span.cx, 1) - 1, range.right);
            const int ab = std::min(owner.y + std::max(span.cy, 1) - 1, range.bottom);
            if (al > ar || at > ab)
                continue;
            // Unlike DrawGrid, which passes the whole merged box, this passes only the part inside
            // the range. An owner at column 1 covering 3 columns, in a range from 2 to 5, is cut
            // to columns 2 to 3 and runs from lefts[0] to lefts[2].
            const CRect box(lefts[static_cast<std::size_t>(al - range.left)], tops[static_cast<std::size_t>(at - range.top)],
                            lefts[static_cast<std::size_t>(ar - range.left + 1)],
                            tops[static_cast<std::size_t>(ab - range.top + 1)]);
            ZelkorTable::CellRenderer* renderer = m_pRendererFactory->GetCellRenderer(this, owner.y, owner.x);
            if (renderer)
                renderer->Draw(this, owner.y, owner.x, toPage(box), dc, true);
        }
    }
    return result;
}

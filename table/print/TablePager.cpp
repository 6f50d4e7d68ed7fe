/*
 * Works out where a table breaks into printed pages and how far it is scaled to fit them. A PageBy
 * call clears the old breaks, then leaves the last index of each page column and page row together
 * with two zooms. The query methods turn these into cell ranges and sizes, so they describe the
 * latest PageBy call. SetTableHead has to run before paging, because the head moves the first body
 * index and takes room on the page. The table is kept as a plain pointer and measured again by the
 * size queries, so it must outlive them.
 */
#include "table/print/TablePager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "table/Table.h"

namespace {
// Page points per table unit at natural size: 72 points over 360 units to the inch.
constexpr double kPagerBase = 0.2;

// trunc(size / zoom) kept within what the sums below can compare against.
long long PagerAvailable(int size, double zoom)
{
    // The negated test sends a NaN zoom here as well as zero and negative ones. A positive size
    // then yields the largest int instead of a division by zero.
    if (!(zoom > 0))
        return size > 0 ? std::numeric_limits<int>::max() : 0;
    const double v = std::trunc(size / zoom);
    // Converting a double outside the range of long long is undefined, so the huge quotients of a
    // tiny zoom are capped first.
    if (v > 1e15)
        return static_cast<long long>(1e15);
    if (v < -1e15)
        return static_cast<long long>(-1e15);
    return static_cast<long long>(v);
}

int PagerTrunc(double v)
{
    // NaN fails the range test too. Such values become 0, since casting them to int is undefined;
    // others lose their fraction, so 12.9 gives 12.
    if (!(v > -2147483647.0 && v < 2147483647.0))
        return 0;
    return static_cast<int>(std::trunc(v));
}
} // namespace

void CTablePager::SetTableHead(unsigned rows, unsigned cols)
{
    // Capped at the largest int, so a huge unsigned count cannot turn negative in the cast.
    m_nHeadRows = static_cast<int>(std::min(rows, 0x7FFFFFFFu));
    m_nHeadCols = static_cast<int>(std::min(cols, 0x7FFFFFFFu));
}

AffineTransform CTablePager::GetScaleTransform() const
{
    // The zooms are relative to natural size here: a zoom of 0.1 gives a scale of 0.5.
    return AffineTransform(m_dXZoom / kPagerBase, m_dYZoom / kPagerBase);
}

int CTablePager::HeadWidth() const
{
    if (!m_pTable || m_nHeadCols <= 0 || m_pTable->GetColumnCount() <= 0)
        return 0;
    // The head may ask for more columns than the table has, so the last index is clamped. That
    // column's offset plus its width is the head's full extent.
    const int last = std::min(m_nHeadCols, m_pTable->GetColumnCount()) - 1;
    return m_pTable->GetHDisOfCol(last) + m_pTable->GetColWidth(last, 0);
}

int CTablePager::HeadHeight() const
{
    if (!m_pTable || m_nHeadRows <= 0 || m_pTable->GetRowCount() <= 0)
        return 0;
    const int last = std::min(m_nHeadRows, m_pTable->GetRowCount()) - 1;
    return m_pTable->GetVDisOfRow(last) + m_pTable->GetRowHeight(last, 0);
}

CSize CTablePager::GetFixedRowColSize() const
{
    const AffineTransform t = GetScaleTransform();
    return CSize(PagerTrunc(HeadWidth() * t.GetScaleX()), PagerTrunc(HeadHeight() * t.GetScaleY()));
}

// A page starts one past the previous break, and the first page starts after the head. With one
// head column and breaks 4 and 9, page 0 holds columns 1 to 4 and page 1 holds 5 to 9. An index
// outside the page grid gives an empty rectangle.
CRect CTablePager::GetCellRangeOfPage(int ix, int iy) const
{
    if (ix < 0 || iy < 0 || ix >= GetPageCountX() || iy >= GetPageCountY())
        return CRect();
    const int left = ix == 0 ? m_nHeadCols : m_colBreaks[static_cast<std::size_t>(ix - 1)] + 1;
    const int top = iy == 0 ? m_nHeadRows : m_rowBreaks[static_cast<std::size_t>(iy - 1)] + 1;
    return CRect(left, top, m_colBreaks[static_cast<std::size_t>(ix)], m_rowBreaks[static_cast<std::size_t>(iy)]);
}

CSize CTablePager::GetTableSizeOfPage(int ix, int iy) const
{
    if (!m_pTable)
        return CSize();
    const CRect cells = m_pTable->GetRectOnCells(GetCellRangeOfPage(ix, iy));
    const AffineTransform t = GetScaleTransform();
    const CSize head = GetFixedRowColSize();
    // Body and head are scaled and truncated separately, so the sum matches a head placed by
    // GetFixedRowColSize with the body after it.
    return CSize(PagerTrunc(cells.Width() * t.GetScaleX()) + head.cx,
                 PagerTrunc(cells.Height() * t.GetScaleY()) + head.cy);
}

// Drops the breaks of the previous paging but keeps the head counts, which SetTableHead owns.
void CTablePager::Begin(CTable* table)
{
    m_pTable = table;
    m_colBreaks.clear();
    m_rowBreaks.clear();
}

bool CTablePager::EndsPage(int row) const
{
    if (!m_pTable->IsRowSplitPage(row))
        return false;
    // A split mark on this row loses to a join mark on the next one. The count is tested first, so
    // no row past the end is queried.
    return row + 1 >= m_pTable->GetRowCount() || !m_pTable->IsRowJoinPage(row + 1);
}

// Fills each page column greedily with whole columns. With widths 400, 500 and 300 and 1000 units
// available, the first two make 900 and the third would make 1200, so the breaks are 1 and 2.
void CTablePager::BreakColumnsByWidth(long long available)
{
    const int count = m_pTable->GetColumnCount();
    int col = m_nHeadCols;
    while (col < count) {
        long long sum = m_pTable->GetColWidth(col, 0);
        int last = col;
        while (last + 1 < count && sum + m_pTable->GetColWidth(last + 1, 0) <= available) {
            ++last;
            sum += m_pTable->GetColWidth(last, 0);
        }
        // A first column wider than the page stands alone; otherwise the
        // run holds whole columns only.
        m_colBreaks.push_back(last);
        col = last + 1;
    }
    // No column is left after the head. One break is still stored, so the page count stays at 1.
    if (m_colBreaks.empty())
        m_colBreaks.push_back(count - 1);
}

// Works like the column version, but a row for which EndsPage holds closes its page. With rows of
// 100 units, 250 available and a forced end at row 2, the page takes rows 0 to 2 although they
// need 300. A first row that ends its page stands alone.
void CTablePager::BreakRowsByHeight(long long available)
{
    const int count = m_pTable->GetRowCount();
    int row = m_nHeadRows;
    while (row < count) {
        int last = row;
        if (!EndsPage(row)) {
            long long sum = m_pTable->GetRowHeight(row, 0);
            while (last + 1 < count) {
                const int next = last + 1;
                if (EndsPage(next)) {
                    // The forced break's row closes the page whatever its height.
                    last = next;
                    break;
                }
                if (sum + m_pTable->GetRowHeight(next, 0) > available)
                    break;
                sum += m_pTable->GetRowHeight(next, 0);
                last = next;
            }
        }
        m_rowBreaks.push_back(last);
        row = last + 1;
    }
    if (m_rowBreaks.empty())
        m_rowBreaks.push_back(count - 1);
}

void CTablePager::PageByScale(CTable* table, const CSize& page, double xZoom, double yZoom)
{
    Begin(table);
    m_dXZoom = xZoom;
    m_dYZoom = yZoom;
    if (!table)
        return;
    // The head is repeated on each page, so its size comes off the room for body columns. The
    // result may be negative; each page column still takes one column, so the loop advances.
    BreakColumnsByWidth(PagerAvailable(page.cx, xZoom) - HeadWidth());
    BreakRowsByHeight(PagerAvailable(page.cy, yZoom) - HeadHeight());
}

// Searches for the largest zooms it can find that give at most the wanted pages, paging the whole
// table anew on each pass. Each direction starts at 0.2, jumps once to an estimate, then goes down
// in steps of 0.0005 until it fits. With a total width of 10000, no head, 500 points and two pages
// across, the estimate is 500 * 2 / 10000 = 0.1, then 0.0995 and so on.
void CTablePager::PageByPageCount(CTable* table, const CSize& page, int across, int down)
{
    across = std::max(across, 1);
    down = std::max(down, 1);
    double x = kPagerBase;
    double y = kPagerBase;
    bool xEstimated = false;
    bool yEstimated = false;
    if (!table) {
        Begin(table);
        m_dXZoom = x;
        m_dYZoom = y;
        return;
    }
    const CRect data = table->GetDataAreaRect();
    auto shrink = [](double zoom, bool& estimated, double estimate) {
        double next;
        if (zoom >= kPagerBase && !estimated) {
            estimated = true;
            // A larger zoom only makes more pages: an estimate above the
            // zoom that already has too many would cost passes for nothing.
            next = std::min(estimate, zoom);
        } else {
            next = zoom - 0.0005;
        }
        // A zoom that is no number, or below the floor, settles at the floor.
        if (!(next >= kMinZoom))
            next = kMinZoom;
        return next;
    };
    for (;;) {
        PageByScale(table, page, x, y);
        // Reaching the floor counts as fitting, which is what ends the loop for a table that can
        // never meet the wanted count.
        const bool xFits = GetPageCountX() <= across || x <= kMinZoom;
        const bool yFits = GetPageCountY() <= down || y <= kMinZoom;
        if (xFits && yFits)
            break;
        if (!xFits) {
            int w = 0;
            if (data.left > 0)
                w = table->GetHDisOfCol(data.left - 1) + table->GetColWidth(data.left - 1, 0);
            // The total width already holds the head once; each further page across repeats it.
            // The estimate ignores the room lost where whole columns do not fill a page, hence the
            // small steps after it.
            const double total = table->GetTotalWidth() + static_cast<double>(w) * (across - 1);
            x = shrink(x, xEstimated, total > 0 ? static_cast<double>(page.cx) * across / total : kMinZoom);
        }
        if (!yFits) {
            int h = 0;
            if (data.top > 0)
                h = table->GetVDisOfRow(data.top - 1) + table->GetRowHeight(data.top - 1, 0);
            const double total = table->GetTotalHeight() + static_cast<double>(h) * (down - 1);
            y = shrink(y, yEstimated, total > 0 ? static_cast<double>(page.cy) * down / total : kMinZoom);
        }
    }
}

// Cuts pages by a count of columns and rows, then lowers each zoom until the largest page fits.
// Hidden columns are not counted unless the table shows them: with three per page and column 1
// hidden, the first page runs from 0 to 3.
void CTablePager::PageByRowColNum(CTable* table, const CSize& page, int colsPerPage, int rowsPerPage)
{
    Begin(table);
    m_dXZoom = 1;
    m_dYZoom = 1;
    if (!table)
        return;
    colsPerPage = std::max(colsPerPage, 1);
    rowsPerPage = std::max(rowsPerPage, 1);
    const bool showHidden = table->IsShowHiddenRowCol();

    const int colCount = table->GetColumnCount();
    const int headW = HeadWidth();
    for (int col = m_nHeadCols; col < colCount;) {
        int counted = 0;
        long long sum = 0;
        int last = col;
        for (; last < colCount; ++last) {
            sum += table->GetColWidth(last, 0);
            if (showHidden || !table->IsColHidden(last))
                ++counted;
            if (counted >= colsPerPage)
                break;
        }
        // The loop leaves last at the column count when the table runs out before the page is
        // full.
        last = std::min(last, colCount - 1);
        m_colBreaks.push_back(last);
        const long long total = sum + headW;
        // The smallest ratio over the pages wins, since one zoom serves them all. A page of 500
        // points against 2000 units plus a head of 500 gives 0.2.
        if (total > 0)
            m_dXZoom = std::min(m_dXZoom, page.cx / static_cast<double>(total));
        col = last + 1;
    }
    if (m_colBreaks.empty())
        m_colBreaks.push_back(colCount - 1);

    const int rowCount = table->GetRowCount();
    const int headH = HeadHeight();
    for (int row = m_nHeadRows; row < rowCount;) {
        int counted = 0;
        long long sum = 0;
        int last = row;
        for (; last < rowCount; ++last) {
            sum += table->GetRowHeight(last, 0);
            if (showHidden || !table->IsRowHidden(last))
                ++counted;
            if (counted >= rowsPerPage)
                break;
        }
        last = std::min(last, rowCount - 1);
        m_rowBreaks.push_back(last);
        const long long total = sum + headH;
        if (total > 0)
            m_dYZoom = std::min(m_dYZoom, page.cy / static_cast<double>(total));
        row = last + 1;
    }
    if (m_rowBreaks.empty())
        m_rowBreaks.push_back(rowCount - 1);
    // The limit the layout dialogs have always used, as this exact double.
    m_dYZoom = std::min(m_dYZoom, 0.24000000953674316);
}

void CTablePager::PageByPageLine(CTable* table, const CSize& page, const std::vector<int>& colLines,
                                 const std::vector<int>& rowLines)
{
    Begin(table);
    m_dXZoom = 1;
    m_dYZoom = 1;
    if (!table)
        return;
    auto breaks = [](const std::vector<int>& lines, int count, std::vector<int>& out) {
        for (int v : lines) {
            if (v - 1 >= 0 && v - 1 < count)
                out.push_back(v - 1);
        }
        if (out.empty() || out.back() < count - 1)
            out.push_back(count - 1);
    };
    breaks(colLines, table->GetColumnCount(), m_colBreaks);
    breaks(rowLines, table->GetRowCount(), m_rowBreaks);

    const int headW = HeadWidth();
    int first = m_nHeadCols;
    for (int last : m_colBreaks) {
        long long sum = 0;
        for (int col = std::max(first, 0); col <= last; ++col)
            sum += table->GetColWidth(col, 0);
        // The zoom starts at 1 and is only lowered, so the widest page column decides it. An empty
        // sum is skipped to avoid dividing by zero.
        if (sum + headW > 0)
            m_dXZoom = std::min(m_dXZoom, page.cx / static_cast<double>(sum + headW));
        first = last + 1;
    }
    const int headH = HeadHeight();
    first = m_nHeadRows;
    for (int last : m_rowBreaks) {
        long long sum = 0;
        for (int row = std::max(first, 0); row <= last; ++row)
            sum += table->GetRowHeight(row, 0);
        if (sum + headH > 0)
            m_dYZoom = std::min(m_dYZoom, page.cy / static_cast<double>(sum + headH));
        first = last + 1;
    }
}

// The breaks here just number the pages and are not table indexes: a count of 3 gives one page
// across and three down. The table is not measured, so null is accepted.
void CTablePager::PageByUserDefine(CTable* table, int pageCount, CRect)
{
    Begin(table);
    m_colBreaks.push_back(0);
    for (int i = 0; i < pageCount; ++i)
        m_rowBreaks.push_back(i);
    m_dXZoom = kPagerBase;
    m_dYZoom = kPagerBase;
}

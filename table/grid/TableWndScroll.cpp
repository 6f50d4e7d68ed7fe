// Scrolling of the grid window: the scroll commands move the left column and
// the top row within the scroll ranges; the focus cell and the wheel scroll
// through them as the scroll bars would.

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "table/Table.h"
#include "table/grid/TableWnd.h"
#include "table/grid/VirtualKeys.h"

namespace {

// The new first column (row) of a scroll command; the range's minimum for
// "to the start".
int GridScrollTarget(int code, int now, int line, int page, int track, int minimum)
{
    // The line and page codes have the same values for both directions, so one switch serves
    // columns and rows. The result is not bounded: from 3, a page of 10 back gives -7, which the
    // callers clamp to their range.
    switch (code) {
    case SB_LINELEFT: return now - line;
    case SB_LINERIGHT: return now + line;
    case SB_PAGELEFT: return now - page;
    case SB_PAGERIGHT: return now + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return track;
    default: return minimum;
    }
}

} // namespace

// The window takes the keyboard focus even when the command then scrolls nothing. An accepted move
// updates the origin, its distance, the page and the bar position together.
void CTableWnd::OnHScroll(int code, int pos)
{
    if (QWidget* window = GetWindow())
        window->setFocus(Qt::OtherFocusReason);
    if (!m_pTable || code < 0 || code > SB_LEFT)
        return;
    const int now = m_pTable->m_ScrollOrigin.x;
    const int next = std::clamp(GridScrollTarget(code, now, m_Info.lineX, m_Info.pageWidth, pos, m_HScroll.min),
                                m_HScroll.min, m_HScroll.max);
    // EnsureVisibleByScroll relies on the origin staying put here to notice the end of the range.
    if (next == now)
        return;
    Repaint();
    m_pTable->m_ScrollOrigin.x = next;
    m_Info.originX = m_pTable->GetHDisOfCol(next);
    // The page depends on the columns in view, so it is worked out after the origin has moved.
    CalcHPage();
    m_HScroll.pos = next;
}

void CTableWnd::OnVScroll(int code, int pos)
{
    if (QWidget* window = GetWindow())
        window->setFocus(Qt::OtherFocusReason);
    if (!m_pTable || code < 0 || code > SB_TOP)
        return;
    const int now = m_pTable->m_ScrollOrigin.y;
    const int next = std::clamp(GridScrollTarget(code, now, m_Info.lineY, m_Info.pageHeight, pos, m_VScroll.min),
                                m_VScroll.min, m_VScroll.max);
    if (next == now)
        return;
    Repaint();
    m_pTable->m_ScrollOrigin.y = next;
    m_Info.originY = m_pTable->GetVDisOfRow(next);
    CalcVPage();
    m_VScroll.pos = next;
}

// Each step reads m_Info afresh, so a page step uses the page width the previous one left. A count
// of 0 or less does nothing.
void CTableWnd::ScrollH(int code, int times)
{
    for (int i = 0; i < times; ++i)
        OnHScroll(code);
}

void CTableWnd::ScrollV(int code, int times)
{
    for (int i = 0; i < times; ++i)
        OnVScroll(code);
}

void CTableWnd::EnsureVisibleByScroll()
{
    if (!HasCells())
        return;
    const CPoint& focus = m_pTable->m_FocusCell;
    // A reference, so the loops below see the origin each scroll command leaves.
    CPoint& origin = m_pTable->m_ScrollOrigin;

    // At least 1, because the page counts below divide by it.
    const int w = std::max(m_Info.pageWidth, 1);
    const int dx = focus.x - origin.x;
    if (dx < 0) {
        // Whole pages are rounded up so that they reach or pass the focus: 10 columns back with a
        // page of 4 takes (10 + 3) / 4 = 3 pages.
        if (-dx < w)
            ScrollH(SB_LINELEFT, -dx);
        else
            ScrollH(SB_PAGELEFT, (-dx + w - 1) / w);
    } else if (dx >= w) {
        if (dx < 2 * w) {
            // The page shrinks or grows with the widths of the columns
            // scrolled in; the end of the range stops the scroll.
            while (focus.x - origin.x >= std::max(m_Info.pageWidth, 1)) {
                const int before = origin.x;
                OnHScroll(SB_LINERIGHT);
                if (origin.x == before)
                    break;
            }
        } else {
            // Rounded down, as the focus may lie anywhere in the page: 12 columns on with a page
            // of 5 takes 2 pages and leaves it 2 columns in, if the page keeps its width.
            ScrollH(SB_PAGERIGHT, dx / w);
        }
    }

    const int h = std::max(m_Info.pageHeight, 1);
    const int dy = focus.y - origin.y;
    if (dy < 0) {
        if (-dy < h)
            ScrollV(SB_LINEUP, -dy);
        else
            ScrollV(SB_PAGEUP, (-dy + h - 1) / h);
    } else if (dy >= h) {
        // Less than two pages away, the rows go by line steps and stop as soon as the focus row is
        // inside the page.
        if (dy < 2 * h) {
            while (focus.y - origin.y >= std::max(m_Info.pageHeight, 1)) {
                const int before = origin.y;
                OnVScroll(SB_LINEDOWN);
                if (origin.y == before)
                    break;
            }
        } else {
            ScrollV(SB_PAGEDOWN, dy / h);
        }
    }
}

bool CTableWnd::OnMouseWheel(unsigned, int delta, CPoint)
{
    const int lines = QApplication::wheelScrollLines();
    // A negative count stands for "a page per notch".
    if (lines < 0) {
        // The size of delta does not count here; each event turns one page.
        OnVScroll(delta < 0 ? SB_PAGEDOWN : SB_PAGEUP);
        return true;
    }
    // A wheel notch is 120 units, so delta -240 at 3 lines a notch scrolls 6 lines down. The
    // product is formed in long long and capped at 1 << 20 before it becomes an int.
    const long long times = static_cast<long long>(std::abs(delta)) * lines / 120;
    ScrollV(delta < 0 ? SB_LINEDOWN : SB_LINEUP, static_cast<int>(std::min<long long>(times, 1 << 20)));
    return true;
}

// The corner of the frozen panes splits the window into quadrants. A pointer that crosses the
// split on an axis sends that axis back to its start; the result is true if the origin moved, so
// false when it was there already.
bool CTableWnd::ScrollWhenNotInSameQuadrant(CPoint last, CPoint now)
{
    if (!m_pTable)
        return false;
    // Taken once before either scroll, so both axes are tested against the same corner.
    const CPoint b = PtToLogic(CPoint(m_Info.freezedX, m_Info.freezedY));
    const CPoint before = m_pTable->m_ScrollOrigin;
    if ((last.x < b.x) != (now.x < b.x))
        OnHScroll(SB_LEFT);
    if ((last.y < b.y) != (now.y < b.y))
        OnVScroll(SB_TOP);
    return m_pTable->m_ScrollOrigin != before;
}

/*
 * Breaks lines of text into pages on a device context, drawing them or only measuring. NextPage
 * does one page per call and remembers the next line, so pages come strictly in order and Restart
 * is the way back to the first. Tab-separated lines are grouped into runs whose column stops are
 * measured once and kept while the run lasts, across page breaks too. Counting runs the same code
 * with drawing switched off.
 */
#include "client/analysis/printing/StrArrayLayout.h"

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/text/Format.h"

namespace Quarne {

// A line with n tabs gives n + 1 fields, empty ones included: "a\t\tb" becomes "a", "" and "b". An
// empty line gives one empty field.
std::vector<std::string> SplitTabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', from)) {
        fields.push_back(line.substr(from, at - from));
        from = at + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}

namespace {

// 0.1 mm per logical unit, y growing downwards, the printable area's origin
// at the logical origin; the page's size in those units.
CSize SetTextMetricMapping(CDC& dc)
{
    // At least 1, since the resolution is a divisor below.
    const int dpiX = std::max(dc.GetDeviceCaps(LOGPIXELSX), 1);
    const int dpiY = std::max(dc.GetDeviceCaps(LOGPIXELSY), 1);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    // 254 units cover one inch, that is dpi pixels, which makes a unit 0.1 mm. At 600 dpi a width
    // of 4800 pixels becomes 4800 * 254 / 600 = 2032 units; the product is formed in 64 bits so
    // that it cannot overflow.
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dpiX, dpiY);
    return CSize(static_cast<int>(dc.GetDeviceCaps(HORZRES) * 254LL / dpiX),
                 static_cast<int>(dc.GetDeviceCaps(VERTRES) * 254LL / dpiY));
}

LogFont TextPrintFont()
{
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = CStrArrayLayout::kFontHeight;
    font.lfWeight = 400;
    font.lfCharSet = 134;
    return font;
}

bool TextLineHasTab(const std::string& line)
{
    return line.find('\t') != std::string::npos;
}

}  // namespace

void CStrArrayLayout::Restart()
{
    m_nLine = 0;
    m_nPage = 0;
    m_stops.clear();
    // Without this the first run would count as already measured, and its lines would be drawn
    // with no stops.
    m_nRunEnd = 0;
}

// Called for a line that has a tab, so the run holds at least that line and m_nRunEnd ends up
// beyond it.
void CStrArrayLayout::StartRun(CDC& dc, std::size_t line)
{
    // The lines from here that carry tabs and split into as many fields.
    const std::size_t count = SplitTabFields(m_lines[line]).size();
    std::size_t end = line;
    while (end < m_lines.size() && TextLineHasTab(m_lines[end]) && SplitTabFields(m_lines[end]).size() == count)
        ++end;
    m_nRunEnd = end;
    m_stops.clear();
    const std::size_t columns = std::min<std::size_t>(count, kMaxTabColumns);
    std::vector<int> widest(columns, 0);
    for (std::size_t l = line; l < end; ++l) {
        const std::vector<std::string> fields = SplitTabFields(m_lines[l]);
        for (std::size_t j = 0; j < columns; ++j)
            widest[j] = std::max(widest[j], dc.GetTextExtent(fields[j]).cx);
    }
    // Each stop is where the next column starts: widest fields of 300 and 150 units give stops at
    // 500 and 850.
    int stop = 0;
    for (std::size_t j = 0; j < columns; ++j) {
        stop += widest[j] + kColumnGap;
        m_stops.push_back(stop);
    }
}

bool CStrArrayLayout::NextPage(CDC& dc, bool draw)
{
    // The test on m_nPage gives an empty text one page, with its footer, instead of none.
    if (m_nPage > 0 && m_nLine >= m_lines.size())
        return false;
    ++m_nPage;
    // The mapping, font and background mode hold for this page only; RestoreDC undoes them, and
    // the next call sets them again.
    const int state = dc.SaveDC();
    const CSize page = SetTextMetricMapping(dc);
    const CRect area(8 * kMargin, 12 * kMargin, page.cx - 5 * kMargin, page.cy - 8 * kMargin);
    dc.SelectObject(CFont(TextPrintFont()));
    dc.SetBkMode(TRANSPARENT);
    int y = area.top;

    if (m_nPage == 1 && !m_strTitle.empty()) {
        CRect title(area.left, y, area.right, y);
        dc.DrawText(m_strTitle, title, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        // Measuring may narrow the rectangle to the text, so the full width is put back for the
        // title to be centred on the page.
        title.left = area.left;
        title.right = area.right;
        if (draw)
            dc.DrawText(m_strTitle, title, DT_CENTER | DT_WORDBREAK);
        y = title.bottom + 40;
    }

    // The footer is measured before any line is placed, because its top sets the limit for the
    // text.
    const std::string footer = Format("第 %d 页", m_nPage);
    const int footerHeight = dc.GetTextExtent(footer).cy;
    CRect foot(area.left, area.bottom - footerHeight, area.right, area.bottom);
    if (draw)
        dc.DrawText(footer, foot, DT_CENTER | DT_SINGLELINE);
    const int limit = foot.top - kLineGap;

    const int left = area.left + (m_bNumberLines ? kNumberIndent : 0);
    bool placed = false;
    while (m_nLine < m_lines.size()) {
        const std::string& line = m_lines[m_nLine];
        const bool tabbed = m_bTabColumns && TextLineHasTab(line);
        if (tabbed && m_nLine >= m_nRunEnd)
            StartRun(dc, m_nLine);
        CRect box(left, y, area.right, y);
        // An empty line is measured as a space so that it still takes up a line's height.
        if (tabbed)
            box.bottom = y + dc.GetTextExtent(line.empty() ? std::string(" ") : line).cy;
        else
            dc.DrawText(line.empty() ? std::string(" ") : line, box, DT_WORDBREAK | DT_CALCRECT);
        box.right = area.right;
        // Taken before the box may be cut below, so an oversized line moves y past the limit and
        // the next line starts a new page.
        const int height = box.Height();
        if (y + height > limit) {
            if (placed)
                break;
            // Taller than any page: alone on this one, cut at the footer.
            box.bottom = limit;
        }
        if (draw) {
            if (m_bNumberLines)
                (void)dc.TextOut(area.left, y, Format("%3d.", static_cast<int>(m_nLine + 1)));
            if (tabbed) {
                const std::vector<std::string> fields = SplitTabFields(line);
                // Field 0 starts at the left edge and field j at m_stops[j - 1]; the check before
                // the step keeps the index inside m_stops.
                int x = left;
                for (std::size_t j = 0; j < fields.size(); ++j) {
                    (void)dc.TextOut(x, y, fields[j]);
                    if (j >= m_stops.size())
                        break;
                    x = left + m_stops[j];
                }
            } else {
                dc.DrawText(line, box, DT_WORDBREAK);
            }
        }
        y += height + kLineGap;
        placed = true;
        ++m_nLine;
    }
    dc.RestoreDC(state);
    return true;
}

// Measures every page without drawing. The call that returns false does not advance m_nPage, so it
// holds the count; the second Restart leaves the layout ready to print from page 1.
int CStrArrayLayout::CountPages(CDC& dc)
{
    Restart();
    while (NextPage(dc, false)) {
    }
    const int pages = m_nPage;
    Restart();
    return pages;
}

}  // namespace Quarne

/*
 * Paints one table cell on a device context: background first, then borders or a raised box, then
 * the text. Draw takes the cell and its display value from the table, selects font, brush and pen,
 * and passes the work to the edge and split-text helpers, which rely on what Draw has selected.
 * The text goes one of three ways: parts divided by slanted lines, a formatted number on one line,
 * or free text that may wrap or shrink. Print output shares this path but uses its own pens and
 * background rule.
 */
#include "table/CellRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/NumericText.h"
#include "table/Table.h"

namespace ZelkorTable {

namespace {
// Selects the cell's font scaled by fit / measured (width and height), so
// that text of the measured width fits, but never below the least readable
// size; returns the font selected before.
CFont RendererSelectNarrowed(CDC* dc, const CCell* cell, int fit, int measured)
{
    LogFont font = cell->GetFont();
    // An empty measurement counts as fitting. For example, a fit of 80 against a measured 100
    // gives 0.8, and a height of 12 then becomes 9.6, cut to 9 below.
    const double ratio = std::max(measured > 0 ? static_cast<double>(fit) / measured : 1.0,
                                  DefaultCellRenderer::kLeastTextScale);
    font.lfWidth = static_cast<int>(std::clamp(font.lfWidth * ratio, 0.0, 1000000.0));
    // Whole points, as the narrowed font always took them, unless that
    // would fall below the least size.
    const double points = std::trunc(font.lfHeight * ratio);
    const double least = font.lfHeight * DefaultCellRenderer::kLeastTextScale;
    // Compared by absolute value because a font height may be negative; truncation could otherwise
    // push the size under the limit that FitsShrunk tests for.
    font.lfHeight = CCell::FontHeightUnits(std::abs(points) >= std::abs(least) ? points : least);
    return dc->SelectObject(CFont(font));
}
} // namespace

// Says whether narrowing down to the least scale is enough. Callers need this answer separately
// because RendererSelectNarrowed stops at that scale and still returns a font when the text
// remains too wide.
bool DefaultCellRenderer::FitsShrunk(int fit, int measured)
{
    return fit >= measured * kLeastTextScale;
}

// Both early exits come before anything is selected into the context, so they have nothing to
// restore. Past them, every path must run on to the restoring calls at the end.
void DefaultCellRenderer::Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing)
{
    if (!table || !dc)
        return;
    const CCell* cell = table->GetCellPtr(row, col);
    if (!cell || !cell->IsEffective() || rect.Width() == 0 || rect.Height() == 0)
        return;
    const std::string text = table->GetCellDisplayValue(row, col);

    LogFont logFont = cell->GetFont();
    logFont.lfHeight = CCell::FontHeightUnits(logFont.lfHeight);
    const CFont oldFont = dc->SelectObject(CFont(logFont));
    CBrush brush;
    CreateBkBrush(table, row, col, &brush, dc, cell, printing);
    const CBrush oldBrush = dc->SelectObject(brush);
    // This thin black pen draws the slanted lines of a split cell; the edge helpers select their
    // own pens and put this one back.
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 1, 0));
    const COLORREF oldColor = dc->SetTextColor(cell->GetForeColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);

    const int left = cell->GetPenSize(0), right = cell->GetPenSize(1);
    const int top = cell->GetPenSize(2), bottom = cell->GetPenSize(3);
    // Fills with the brush just selected, from one unit inside the left and top pens up to the
    // right and bottom pens. With a width of 100 and pens of 1 the fill starts at 2 and is 97
    // wide.
    dc->PatBlt(rect.left + left + 1, rect.top + top + 1, rect.Width() - left - 1 - right,
               rect.Height() - top - 1 - bottom);

    // Borders must follow the fill, and the text must follow both: Draw3D fills the whole
    // rectangle again and would cover anything drawn earlier.
    if (printing || cell->IsStore() || (CCell::m_nDrawMode == 0 && CCell::m_nDispContent == 0))
        DrawCellEdge(cell, rect, dc, printing);
    else
        Draw3D(rect, dc);

    CRect textRect = rect;
    // A cell 100 wide leaves 70 for text. One under 30 leaves a negative width, which the number
    // branch treats as too narrow and DrawSplitCell tests before drawing its lines.
    textRect.DeflateRect(15, 15);
    const unsigned hori = cell->GetHoriAlign();
    const unsigned vert = cell->GetVertAlign();

    const auto split = text.find("//");
    // Text that begins with the separator is not split and goes on to the branches below.
    if (split != std::string::npos && split > 0 && !cell->IsVarText()) {
        DrawSplitCell(dc, cell, text, textRect);
    } else if (cell->GetDataType() == 1 && IsNumericText(text) && CCell::m_nDispContent == 0) {
        const std::string s = FormatDoubleString(cell, text);
        // The test reads the formatted text, so a number whose formatted form reads as zero is
        // left blank too, unless the cell shows zeros.
        if (std::atof(s.c_str()) != 0 || cell->IsShowZero()) {
            CRect measured(0, 0, 0, 0);
            dc->DrawText(s, measured, DT_CALCRECT | DT_SINGLELINE | vert | hori);
            if (textRect.Width() >= measured.Width()) {
                dc->DrawText(s, textRect, DT_SINGLELINE | DT_NOCLIP | vert | hori);
            } else if ((cell->IsShrinkToFit() || printing) && FitsShrunk(textRect.Width(), measured.Width())) {
                const CFont before = RendererSelectNarrowed(dc, cell, textRect.Width(), measured.Width());
                dc->DrawText(s, textRect, DT_SINGLELINE | vert | hori);
                dc->SelectObject(before);
            } else {
                // Without DT_NOCLIP the long run is cut at the text rectangle, so it fills any
                // usual width. A number that cannot fit is replaced as a whole, since cut digits
                // would read as another value.
                dc->DrawText(std::string(255, '#'), textRect, DT_SINGLELINE | vert | hori);
            }
        }
    } else {
        unsigned flags = DT_CALCRECT | hori;
        // A shrinking cell is measured unwrapped, because wrapping would hide the excess width
        // that decides whether to narrow.
        if (cell->IsWordBreak() && !cell->IsShrinkToFit())
            flags |= DT_WORDBREAK;
        CRect measured = textRect;
        dc->DrawText(text, measured, flags);
        bool narrowed = false;
        bool wrap = cell->IsWordBreak();
        CFont before;
        if (cell->IsShrinkToFit() && textRect.Width() < measured.Width()) {
            const bool fits = FitsShrunk(textRect.Width(), measured.Width());
            // Selected before the lines are measured again, so that the wrapped height is that of
            // the reduced font.
            before = RendererSelectNarrowed(dc, cell, textRect.Width(), measured.Width());
            narrowed = true;
            if (!fits) {
                // At its least size the text goes on over more lines where
                // the cell has room for them, else it is cut at the edge.
                CRect lines = textRect;
                dc->DrawText(text, lines, DT_CALCRECT | DT_WORDBREAK | hori);
                if (lines.Height() <= textRect.Height()) {
                    wrap = true;
                    measured = lines;
                }
            }
        }
        const int h = measured.Height();
        // GDI honours vertical centring and bottom alignment only for single-line text, so the top
        // is moved by hand. Room of 100 and text of 40 leave 60: centred text moves down 30,
        // bottom text 60. Text taller than the room stays at the top, keeping its first line in
        // view.
        const int extra = std::max(textRect.Height() - h, 0);
        if (vert == DT_VCENTER)
            textRect.top += extra / 2;
        else if (vert == DT_BOTTOM)
            textRect.top += extra;
        dc->DrawText(text, textRect, hori | (wrap ? DT_WORDBREAK : 0));
        if (narrowed)
            dc->SelectObject(before);
    }

    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DefaultCellRenderer::CreateBkBrush(const CTable* table, int row, int col, CBrush* brush, CDC* dc,
                                        const CCell* cell, bool printing)
{
    brush->CreateSolidBrush(GetBackgroundColor(table, row, col, dc, cell, printing));
}

// The first matching rule wins. Printing ignores every marking, level rows come before the drawing
// modes, and mode 1 always returns within its own block, so audit errors do not show there. An
// audit error outranks a reason audit error, and both outrank the no-edit colour of mode 2.
COLORREF DefaultCellRenderer::GetBackgroundColor(const CTable* table, int row, int, CDC*, const CCell* cell,
                                                 bool printing)
{
    const int mode = CCell::m_nDrawMode;
    if (printing)
        return mode == 2 ? cell->GetBackColor() : RGB(255, 255, 255);
    if (table->GetRowProperty(row, "isLKX") == "true") {
        switch (std::atoi(table->GetRowProperty(row, "lks.level").c_str())) {
        case 1: return RGB(240, 220, 200);
        case 2: return RGB(200, 220, 220);
        case 3: return RGB(200, 220, 200);
        default: return RGB(200, 190, 190);
        }
    }
    if (mode == 1) {
        if (!cell->IsStore())
            return RGB(255, 255, 255);
        const int type = cell->GetDataType();
        const int input = cell->GetInputType();
        if (type == 0 && input == 0) return RGB(250, 130, 126);
        if (type == 3) return RGB(255, 255, 150);
        if (type == 0 && input == 2) return RGB(202, 255, 228);
        if (type == 1 && input == 0) return RGB(255, 120, 255);
        return RGB(255, 255, 255);
    }
    if (table->IsFloatTemplRow(row))
        return RGB(255, 255, 128);
    if (cell->IsAuditError())
        return RGB(255, 0, 0);
    if (cell->IsReasonAuditError())
        return RGB(255, 128, 128);
    if (mode == 2 && (cell->IsNoEdit() || cell->GetRunAttribute(8)))
        return RGB(255, 255, 128);
    return cell->GetBackColor();
}

std::string DefaultCellRenderer::FormatDoubleString(const CCell* cell, const std::string& text)
{
    return FormatNumericText(text, cell->IsThousand(), cell->GetDecimal());
}

void DefaultCellRenderer::Draw3D(CRect rect, CDC* dc)
{
    dc->FillSolidRect(rect, COLOR_BTNFACE_RGB);
    const CPen old = dc->SelectObject(CPen(PS_SOLID, 1, COLOR_BTNSHADOW_RGB));
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    dc->LineTo(rect.left, rect.bottom);
    dc->SelectObject(old);
}

void DefaultCellRenderer::DrawOneEdge(const CCell* cell, CPoint& from, CPoint& to, int edge, CDC* dc, bool printing)
{
    const int w = cell->GetPenSize(edge);
    CPen pen;
    // Printing takes a shared pen indexed by width less one, so width 1 uses entry 0; the screen
    // builds a pen in the cell's line colour.
    if (printing)
        pen = CCell::m_FixedPen[w - 1];
    else
        pen.CreatePen(PS_SOLID, w, cell->GetLineColor());
    const CPen old = dc->SelectObject(pen);
    dc->MoveTo(from);
    dc->LineTo(to);
    dc->SelectObject(old);
}

void DefaultCellRenderer::DrawCellEdge(const CCell* cell, CRect rect, CDC* dc, bool printing)
{
    const CellStyle* style = cell->GetStyle();
    if (!style)
        return;
    CPoint from, to;
    // The edges run round the cell, each starting where the one before ends. LineTo leaves out its
    // end point, so the next edge supplies that corner when it is displayed.
    if (style->GetLeftBorder().Display) {
        from = CPoint(rect.left, rect.top);
        to = CPoint(rect.left, rect.bottom);
        DrawOneEdge(cell, from, to, 0, dc, printing);
    }
    if (style->GetBottomBorder().Display) {
        from = CPoint(rect.left, rect.bottom);
        to = CPoint(rect.right, rect.bottom);
        DrawOneEdge(cell, from, to, 3, dc, printing);
    }
    if (style->GetRightBorder().Display) {
        from = CPoint(rect.right, rect.bottom);
        to = CPoint(rect.right, rect.top);
        DrawOneEdge(cell, from, to, 1, dc, printing);
    }
    if (style->GetTopBorder().Display) {
        from = CPoint(rect.right, rect.top);
        to = CPoint(rect.left, rect.top);
        DrawOneEdge(cell, from, to, 2, dc, printing);
    }
}

void DefaultCellRenderer::DrawSplitCell(CDC* dc, const CCell* cell, const std::string& text, const CRect& rect)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto at = text.find("//", start);
        // Empty parts are kept and counted: "a////b" gives three parts, the middle one empty.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 2;
    }
    const int n = static_cast<int>(parts.size());
    if (n < 2)
        return;
    const int width = rect.Width();
    const int height = rect.Height();
    const int step = (width / 3) / n;
    const unsigned flags = DT_SINGLELINE | DT_NOCLIP | cell->GetVertAlign() | cell->GetHoriAlign();
    for (int i = 0; i < n; ++i) {
        // Parts step down and to the left in equal bands. With width 90, height 60 and three
        // parts, step is 10: the first spans left+20 to right in the top 20, the last left to
        // right-20 in the bottom 20.
        CRect part(rect.left + (n - i - 1) * step, static_cast<int>(rect.top + (static_cast<long long>(height) * i) / n),
                   rect.right - i * step, static_cast<int>(rect.top + (static_cast<long long>(i + 1) * height) / n));
        dc->DrawText(parts[static_cast<std::size_t>(i)], part, flags);
    }
    if (width <= 0 || height <= 0)
        return;
    // The lines fan out from the top left corner and cut the cell into equal areas; p measures the
    // far end's way down the right side, then leftwards along the bottom. For 90 by 60 and three
    // parts the area is 1800: p is first 40, on the right side, then 80, which passes the corner
    // and is recomputed as 90, ending 30 left of it.
    const float area = static_cast<float>(width) * static_cast<float>(height) / static_cast<float>(n);
    float p = 0;
    for (int i = 0; i < n - 1; ++i) {
        const float previous = p;
        if (previous < height) {
            p = previous + 2 * area / width;
            if (p > height)
                p = height + 2 * (area - width * (height - previous) / 2) / height;
        } else {
            p = previous + 2 * area / height;
        }
        const int q = static_cast<int>(p);
        CPoint far = q <= height ? CPoint(rect.right, rect.top + q) : CPoint(rect.right - (q - height), rect.bottom);
        dc->MoveTo(far);
        dc->LineTo(rect.left, rect.top);
    }
}

} // namespace ZelkorTable

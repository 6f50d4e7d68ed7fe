// The table's screen drawing: cells, page lines, the selection frame and the
// row and column headers, in table coordinates less an offset.

#include <algorithm>
#include <vector>

#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/CellRenderer.h"
#include "table/Table.h"
#include "table/TableModel.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/print/TablePrintSetup.h"

namespace {

constexpr COLORREF kTableRuleFill = RGB(211, 226, 243);
constexpr COLORREF kTableHiddenLabel = RGB(0, 255, 0);
constexpr COLORREF kTableFloatLabel = RGB(0, 0, 255);
constexpr const char* kTableHiddenText = "(隐)";

// Subtracting the offset moves a rectangle without resizing it: with offset.cx 270, a box from 540
// to 810 lands at 270 to 540.
CRect TableMinus(CRect r, CSize offset)
{
    r.left -= offset.cx;
    r.right -= offset.cx;
    r.top -= offset.cy;
    r.bottom -= offset.cy;
    return r;
}

} // namespace

// The range is inclusive at both ends and must lie wholly inside the table: one that is reversed
// or reaches past an edge draws nothing instead of being cut down. Cells come first and the dashed
// page lines after them, so that the lines stay on top; when printing, the page lines are left
// out.
void CTable::DrawGrid(CSize offset, CRect range, CDC* dc) const
{
    if (!dc || range.left < 0 || range.top < 0 || range.right >= GetColumnCount() || range.bottom >= GetRowCount()
        || range.left > range.right || range.top > range.bottom)
        return;
    const bool printing = dc->IsPrinting();
    if (ZelkorTable::CellRendererFactory* factory = GetCellRendererFactory()) {
        for (int row = range.top; row <= range.bottom; ++row) {
            if (GetRowHeight(row, 0) <= 0)
                continue;
            for (int col = range.left; col <= range.right; ++col) {
                if (GetColWidth(col, 0) <= 0)
                    continue;
                const CCell* cell = GetCellPtr(row, col);
                if (!cell)
                    continue;
                // The cell gives its distance back to the owner of its merged box, in columns (cx)
                // and rows (cy): from row 5, column 3, a distance of 1 column and 2 rows leads to
                // row 3, column 2. Drawing the owner's whole box from a covered cell shows a
                // merged box even when its owner lies outside the range.
                const CSize back = cell->GetMappingBox();
                const int r = row - back.cy;
                const int c = col - back.cx;
                const CRect box = TableMinus(GetRectOnBox(CPoint(c, r)), offset);
                if (ZelkorTable::CellRenderer* renderer = factory->GetCellRenderer(this, r, c))
                    renderer->Draw(this, r, c, box, dc, printing);
            }
        }
    }
    const CTablePrintSetup* setup = GetPrintSetup();
    if (printing || !setup)
        return;
    std::vector<int> colLines;
    std::vector<int> rowLines;
    setup->GetPageLines(colLines, rowLines);
    if (colLines.empty() && rowLines.empty())
        return;
    const CRect area = TableMinus(GetRectOnCells(range), offset);
    const int save = dc->SaveDC();
    dc->SelectObject(CPen(PS_DASH, 1, RGB(255, 0, 0)));
    dc->SetBkMode(OPAQUE);
    for (int row : rowLines) {
        if (row < range.top || row > range.bottom)
            continue;
        const int y = GetVDisOfRow(row) - offset.cy;
        dc->MoveTo(area.left, y);
        dc->LineTo(area.right, y);
    }
    for (int col : colLines) {
        if (col <= range.left || col > range.right)
            continue;
        const int x = GetHDisOfCol(col) - offset.cx;
        dc->MoveTo(x, area.top);
        dc->LineTo(x, area.bottom);
    }
    dc->RestoreDC(save);
}

void CTable::DrawFrameOfFocusCell(CSize offset, CDC* dc) const
{
    if (!dc || GetRowCount() <= 0 || GetColumnCount() <= 0)
        return;
    const CRect selection = TableMinus(GetRectOnCells(m_SelectedRange), offset);
    CRect clip;
    dc->GetClipBox(&clip);
    // Cutting the frame to 10 units beyond the clip bounds the coordinates of a large selection
    // without showing a false edge: with clip.left 100 a cut edge lies at 90, and the 10-unit pen
    // centred on it reaches only to 95.
    CRect frame = selection;
    frame.left = std::max(frame.left, clip.left - 10);
    frame.top = std::max(frame.top, clip.top - 10);
    frame.right = std::min(frame.right, clip.right + 10);
    frame.bottom = std::min(frame.bottom, clip.bottom + 10);
    if (frame.left > frame.right || frame.top > frame.bottom)
        return;
    const int save = dc->SaveDC();
    dc->SelectObject(CPen(PS_SOLID, 10, RGB(0, 0, 0)));
    dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(frame);
    // The corner square is placed from the uncut selection, so it keeps to the true corner when
    // the frame was cut.
    dc->FillSolidRect(CRect(selection.right - 5, selection.bottom - 5, selection.right + 5, selection.bottom + 5),
                      RGB(0, 0, 0));
    CRect inner(selection.left + 11, selection.top + 11, selection.right - 11, selection.bottom - 11);
    if (inner.left < inner.right && inner.top < inner.bottom) {
        // Inverting twice restores the pixels: the selection is inverted first, then the focus
        // cell is inverted back to its normal colours. The focus rectangle gives way by 11 only on
        // sides it shares with the selection, because the strip outside inner was not inverted: a
        // focus cell from 0 to 270 in a selection from 0 to 810 is inverted from 11 to 270.
        dc->InvertRect(inner);
        CRect focus = TableMinus(GetRectOnBox(m_FocusCell), offset);
        if (focus.left == selection.left)
            focus.left += 11;
        if (focus.top == selection.top)
            focus.top += 11;
        if (focus.right == selection.right)
            focus.right -= 11;
        if (focus.bottom == selection.bottom)
            focus.bottom -= 11;
        if (focus.left < focus.right && focus.top < focus.bottom)
            dc->InvertRect(focus);
    }
    dc->RestoreDC(save);
}

// Headers occupy negative coordinates, left of x 0 and above y 0, so the signs of rect.left and
// rect.top decide which strips are painted; the corner needs both. Unlike DrawGrid, this cuts the
// range to the table.
void CTable::DrawRule(CSize offset, CRect range, CRect rect, CDC* dc) const
{
    if (!dc)
        return;
    const int save = dc->SaveDC();
    LOGFONTA font;
    CCell::GetLogFont(&font);
    font.lfHeight *= 5;
    dc->SelectObject(CFont(font));
    dc->SelectObject(CPen(PS_SOLID, 1, COLOR_BTNSHADOW_RGB));
    dc->SelectObject(CBrush(kTableRuleFill));
    dc->SetBkMode(TRANSPARENT);
    const int width = m_nRowHeaderWidth;
    const int height = m_nColHeaderHeight;
    const bool showHidden = IsShowHiddenRowCol();
    auto label = [&](CRect box, const std::string& text, COLORREF colour) {
        dc->Rectangle(box);
        dc->SetTextColor(colour);
        dc->DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    if (rect.left < 0) {
        if (rect.top < 0)
            dc->Rectangle(CRect(-width, -height, 1, 1));
        for (int row = std::max(range.top, 0); row <= range.bottom && row < GetRowCount(); ++row) {
            int phy = row;
            int floatIndex = 0;
            // Descriptors exist per design row, so a displayed row of a bound table is first
            // mapped to its design row phy, whose label and hidden flag are used. In an unbound
            // table the two numbers are the same.
            if (IsBound())
                GetTableModel()->FloatRowToPhyRow(row, phy, floatIndex);
            if (phy < 0 || phy >= GetRowArray().GetSize())
                continue;
            const ZmRC& rc = GetRowArray()[phy];
            if (rc.IsHide() && !showHidden)
                continue;
            const int y = GetVDisOfRow(row) - offset.cy;
            const CRect box(-width, y, 0, y + GetRowHeight(row, 1));
            // Float rows are tested first, so they show their index even when their template row
            // is hidden and hidden lines are being shown.
            if (IsFloatRow(row)) {
                label(box, std::to_string(floatIndex), kTableFloatLabel);
            } else if (rc.IsHide()) {
                std::string text = rc.GetLabel(0, false);
                label(box, text.empty() ? kTableHiddenText : text, kTableHiddenLabel);
            } else {
                label(box, rc.GetLabel(0, false), RGB(0, 0, 0));
            }
        }
    }
    if (rect.top < 0) {
        for (int col = std::max(range.left, 0); col <= range.right && col < GetColumnCount(); ++col) {
            const ZmRC& rc = GetColArray()[col];
            if (rc.IsHide() && !showHidden)
                continue;
            const int x = GetHDisOfCol(col) - offset.cx;
            const CRect box(x, -height, x + GetColWidth(col, 1), 0);
            const std::string text = rc.GetLabel(1, false);
            if (rc.IsHide())
                label(box, text.empty() ? kTableHiddenText : text, kTableHiddenLabel);
            else
                label(box, text, RGB(0, 0, 0));
        }
    }
    dc->RestoreDC(save);
}

/*
 * Paints asset grid cells: check boxes, unit names and, through the base class, the rest. Both
 * Draw methods first hand cells of other kinds to the base, then fill the background, draw the
 * borders and put the content on top. Positions are in the logical units of the device context,
 * and the pen, brush, font, colour and mode changed on the way are put back before returning.
 */
#include "asset/commonlib/grid/QuellixCellRenderer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/UnitValueId.h"
#include "platform/gdi/Dc.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

namespace {

// The style's check box in device pixels: the size of the menu check mark
// of the original.
QSize RendererCheckBoxSize(const QStyle* style)
{
    if (!style)
        return QSize(13, 13);
    return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
}

const QStyle* RendererStyle()
{
    // QApplication::style() needs a QApplication; with a plain QCoreApplication or none the result
    // is null, and Draw falls back to its own box.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Points to screen pixels (rounded), then to the 5 units per point of the
// table's mapping at 96 dots per inch.
int RendererFontUnits(int points)
{
    // 10 points are 13.33, rounded to 13 pixels; 13 * 0.75 * 5 = 48.75 gives 48 units.
    const long pixels = std::lround(points * 96.0 / 72.0);
    return static_cast<int>(pixels * 0.75 * 5);
}

}  // namespace

bool QuellixCellRenderer::IsCheckedValue(const std::string& value)
{
    // Anything else counts as checked, "00" and "no" included.
    return !(value.empty() || value == "0" || ::strcasecmp(value.c_str(), "false") == 0);
}

void QuellixCellRenderer::DrawCell(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing)
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    if (!cell || !dc || !cell->IsEffective() || rect.Width() == 0 || rect.Height() == 0)
        return;
    CBrush brush;
    CreateBkBrush(table, row, col, &brush, dc, cell, printing);
    const CBrush oldBrush = dc->SelectObject(brush);
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 1, 0));
    const COLORREF oldColor = dc->SetTextColor(cell->GetForeColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const CFont oldFont = dc->GetCurrentFont();
    const int left = cell->GetPenSize(0), right = cell->GetPenSize(1);
    const int top = cell->GetPenSize(2), bottom = cell->GetPenSize(3);
    // The fill starts one unit inside the left and top borders and ends at the right and bottom
    // ones: with a cell from 0 to 100 and borders of 2, x is 3 and the width 100 - 2 - 3 = 95.
    const int x = rect.left + left + 1, y = rect.top + top + 1;
    dc->PatBlt(x, y, rect.right - right - x, rect.bottom - bottom - y);
    DrawCellEdge(cell, rect, dc, printing);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void QuellixCellRenderer::Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing)
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    // Getting past this test also proves `table` non-null, since a cell only comes from a table;
    // the code below relies on that.
    if (!cell || !dc || cell->GetInputType() != 1 || table->IsFloatTemplRow(row) || !table->IsFloatRow(row)) {
        DefaultCellRenderer::Draw(table, row, col, rect, dc, printing);
        return;
    }
    const std::string value = table->GetCellValue(row, col);
    DrawCell(table, row, col, rect, dc, printing);
    // DrawCell returns without painting in these cases, and the box must be left out too.
    if (!cell->IsEffective() || rect.Width() == 0 || rect.Height() == 0)
        return;
    const bool checked = IsCheckedValue(value);

    const QStyle* style = RendererStyle();
    const QSize device = RendererCheckBoxSize(style);
    CRect size(0, 0, device.width(), device.height());
    dc->DPtoLP(&size);
    // The conversion can turn a side negative when the mapping flips an axis, hence the absolute
    // values.
    const int width = std::abs(size.Width()), height = std::abs(size.Height());
    const CRect box(rect.left + (rect.Width() - width) / 2, rect.top + (rect.Height() - height) / 2,
                    rect.left + (rect.Width() - width) / 2 + width, rect.top + (rect.Height() - height) / 2 + height);

    QPainter* painter = dc->GetPainter();
    if (style && painter) {
        // The style paints in device pixels, so the box corner is converted back and the size
        // taken as the style gave it, free of rounding. The painter's transform is reset for the
        // call, or it would be applied on top of pixel positions.
        CRect pixels = box;
        dc->LPtoDP(&pixels);
        QStyleOptionButton option;
        option.rect = QRect(pixels.left, pixels.top, device.width(), device.height());
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        painter->save();
        painter->setWorldTransform(QTransform());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter);
        painter->restore();
        return;
    }
    // Without a style (no application): a plain box and a cross.
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 1, 0));
    const CBrush oldBrush = dc->SelectObject(CBrush(RGB(255, 255, 255)));
    dc->Rectangle(box);
    if (checked) {
        // In a box 20 wide and 20 high at the origin the line runs from (5, 10) through (10, 15)
        // to (16, 4), a tick.
        dc->MoveTo(box.left + width / 4, box.top + height / 2);
        dc->LineTo(box.left + width / 2, box.bottom - height / 4);
        dc->LineTo(box.right - width / 5, box.top + height / 5);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void UnitCellRender::Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool printing)
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    if (!cell || !dc || cell->GetInputType() != 7) {
        DefaultCellRenderer::Draw(table, row, col, rect, dc, printing);
        return;
    }
    if (!cell->IsEffective() || rect.Width() == 0 || rect.Height() == 0)
        return;
    std::string text = table->GetCellValue(row, col);
    if (m_pUnits && !text.empty()) {
        const std::string name = m_pUnits->GetUnitName(UnitValueId(text));
        if (!name.empty())
            text = name;
    }

    LogFont logFont = cell->GetFont();
    // Kept in points: shrinking below starts again from this size and not from the scaled one.
    const LogFont pointFont = logFont;
    logFont.lfHeight = RendererFontUnits(logFont.lfHeight);
    const CFont oldFont = dc->SelectObject(CFont(logFont));
    CBrush brush;
    CreateBkBrush(table, row, col, &brush, dc, cell, printing);
    const CBrush oldBrush = dc->SelectObject(brush);
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 1, 0));
    const COLORREF oldColor = dc->SetTextColor(cell->GetForeColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int left = cell->GetPenSize(0), right = cell->GetPenSize(1);
    const int top = cell->GetPenSize(2), bottom = cell->GetPenSize(3);
    const int x = rect.left + left + 1, y = rect.top + top + 1;
    dc->PatBlt(x, y, rect.right - right - x, rect.bottom - bottom - y);
    DrawCellEdge(cell, rect, dc, printing);

    CRect textRect = rect;
    // 15 units are 3 points at 5 units per point, kept free on each side.
    textRect.DeflateRect(15, 15);
    const unsigned hori = cell->GetHoriAlign();
    const unsigned vert = cell->GetVertAlign();
    const std::size_t split = text.find("//");
    if (split != std::string::npos && split > 0 && !cell->IsVarText()) {
        DrawSplitCell(dc, cell, text, textRect);
    } else {
        unsigned flags = DT_CALCRECT | hori;
        // Text to be shrunk is measured unwrapped, for its full line width is what the scale is
        // worked out from.
        if (cell->IsWordBreak() && !cell->IsShrinkToFit())
            flags |= DT_WORDBREAK;
        CRect measured = textRect;
        dc->DrawText(text, measured, flags);
        // Text taller than the cell gives 0 and starts at the top. With 100 units of room and 40
        // of text, extra is 60: centred text moves down 30, bottom text 60.
        const int extra = std::max(textRect.Height() - measured.Height(), 0);
        if (vert == DT_VCENTER)
            textRect.top += extra / 2;
        else if (vert == DT_BOTTOM)
            textRect.top += extra;
        bool wrap = cell->IsWordBreak();
        // In a cell narrower than its margins the room is negative, and a measured width of 0
        // would pass the comparison; the last test keeps the code below from dividing by 0.
        if (cell->IsShrinkToFit() && measured.Width() > textRect.Width() && measured.Width() > 0) {
            // Shrunk no further than the least readable size; past it the
            // text wraps where the cell has room for its lines, else it is
            // cut at the edge (the table library's rule).
            LogFont narrow = pointFont;
            const bool fits = FitsShrunk(textRect.Width(), measured.Width());
            if (fits) {
                // Multiplied before divided, as whole numbers: 12 * 80 / 100 gives 9, while 80 /
                // 100 first would give 0.
                narrow.lfHeight = narrow.lfHeight * textRect.Width() / measured.Width();
                narrow.lfWidth = narrow.lfWidth * textRect.Width() / measured.Width();
            } else {
                narrow.lfHeight = static_cast<int>(narrow.lfHeight * kLeastTextScale);
                narrow.lfWidth = static_cast<int>(narrow.lfWidth * kLeastTextScale);
            }
            narrow.lfHeight = static_cast<int>(narrow.lfHeight * 0.75 * 5);
            // The font returned here is the scaled one from above, so it is dropped; oldFont
            // remains the one to restore.
            dc->SelectObject(CFont(narrow));
            if (!fits) {
                CRect lines = textRect;
                dc->DrawText(text, lines, DT_CALCRECT | DT_WORDBREAK | hori);
                wrap = wrap || lines.Height() <= textRect.Height();
            }
        }
        dc->DrawText(text, textRect, hori | (wrap ? DT_WORDBREAK : 0));
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

}  // namespace Tessilon

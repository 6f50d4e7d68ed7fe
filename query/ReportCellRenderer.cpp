/*
 * Paints the cells of query templates with a renderer picked from the cell's attribute bits.
 * Dimension and measure cells share one routine that measures the value, widens the column when
 * needed, then draws the face, the raised edges and the text, and for a dimension cell the arrow.
 * Other cells keep the default drawing with a different background brush for fill cells. Sizes are
 * in the context's logical units except for the arrow, which the Qt style draws in device pixels.
 * Since painting can change a column's width, it is not a read-only pass over the table.
 */
#include "query/ReportCellRenderer.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include "platform/gdi/Dc.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// The toolkit's look when there is an application; the classic colours of
// the original otherwise (tools without a window).
struct ButtonLook {
    COLORREF face = COLOR_BTNFACE_RGB;
    COLORREF highlight = RGB(255, 255, 255);
    COLORREF darkShadow = RGB(105, 105, 105);
    int scrollExtent = 16;  // device pixels
    // Stays null without a QApplication; DrawDownArrow then draws nothing.
    QStyle* style = nullptr;
};

COLORREF RendererColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

ButtonLook CurrentButtonLook()
{
    ButtonLook look;
    // A QCoreApplication alone has neither palette nor style, so the instance is tested for the
    // widget class and not just for null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return look;
    const QPalette palette = QApplication::palette();
    look.face = RendererColor(palette.color(QPalette::Button));
    look.highlight = RendererColor(palette.color(QPalette::Light));
    look.darkShadow = RendererColor(palette.color(QPalette::Shadow));
    look.style = QApplication::style();
    look.scrollExtent = look.style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return look;
}

// A size of device pixels in the context's logical units.
CSize DeviceToLogical(CDC* dc, int cx, int cy)
{
    // Taking the difference of two converted points drops the context's origin, and the absolute
    // value copes with an axis that runs the other way.
    CPoint points[2] = {CPoint(0, 0), CPoint(cx, cy)};
    dc->DPtoLP(points, 2);
    return CSize(std::abs(points[1].x - points[0].x), std::abs(points[1].y - points[0].y));
}

void DrawDownArrow(CDC* dc, const ButtonLook& look, CRect arrow)
{
    QPainter* painter = dc->GetPainter();
    if (!painter || !look.style)
        return;
    // The rectangle is converted here because the painter's own transform is switched off below;
    // leaving either step out would scale the arrow twice or not at all.
    dc->LPtoDP(&arrow);
    QStyleOption option;
    // QRect takes its second corner as inclusive while CRect's right and bottom lie outside, hence
    // the minus 1. A mapping with a flipped axis can swap the corners, which normalized puts
    // right.
    option.rect = QRect(QPoint(arrow.left, arrow.top), QPoint(arrow.right - 1, arrow.bottom - 1)).normalized();
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    painter->save();
    painter->setWorldTransform(QTransform());
    look.style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, painter);
    painter->restore();
}

// The measure button, and with dimension the drop-down button of a
// dimension cell.
void DrawButtonCell(const CTable* constTable, int row, int col, CRect rect, CDC* dc, bool dimension)
{
    if (!constTable || !dc || !constTable->GetCellPtr(row, col))
        return;
    // Painting widens the column to what the value needs, as the designers
    // of analysis templates expect: the table the factory serves is ours.
    auto* table = const_cast<CTable*>(constTable);
    const ButtonLook look = CurrentButtonLook();
    const std::string value = table->GetCellValue(row, col);
    CCell& cell = table->GetCell(row, col);

    // Zero for a measure cell, so the width sum below serves both kinds of button.
    const CSize scroll = dimension ? DeviceToLogical(dc, look.scrollExtent, look.scrollExtent) : CSize(0, 0);
    const std::string ownText = cell.GetText();
    // The value shown can differ from the cell's own text, so it is put into the cell just for the
    // measuring and the own text is set back right after.
    cell.SetText(value);
    const int fit = table->GetFitWidth(col, dc);
    cell.SetText(ownText);
    // The 20 covers the 10 units taken off each side below. With a fit of 80 and an arrow of 16
    // the cell needs 116: a column of 100 grows to 116, one of 120 stays.
    const int width = fit + scroll.cx + 20;
    if (width > table->GetColWidth(col, 1)) {
        table->SetColWidth(col, width);
        // The rectangle was passed in with the old width; widening it too lets this same paint use
        // the new one.
        rect.right = rect.left + width;
    }

    rect.left += 10;
    rect.right -= 10;
    if (dimension) {
        rect.top += 1;
        rect.bottom -= 1;
    }
    dc->FillSolidRect(rect, look.face);

    // One device pixel in logical units, held at 1 or more because the conversion can round down
    // to 0.
    const int penWidth = std::max(1, static_cast<int>(DeviceToLogical(dc, 1, 0).cx));
    // Light left and top edges with dark bottom and right ones make the button look raised. Both
    // strokes start at the bottom left corner and end at the top right one.
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, penWidth, look.highlight));
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    dc->SelectObject(CPen(PS_SOLID, penWidth, look.darkShadow));
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.right, rect.bottom);
    dc->LineTo(rect.right, rect.top);
    dc->SelectObject(oldPen);

    const COLORREF oldBk = dc->SetBkColor(look.face);
    // Keeps the arrow's strip out of the text area, so the value is centred in what is left.
    if (dimension)
        rect.right -= scroll.cx;
    LogFont font = cell.GetFont();
    // The cast cuts toward zero: a height of 10 gives 37.5 and so 37.
    font.lfHeight = static_cast<int>(font.lfHeight * 0.75 * 5.0);
    const CFont oldFont = dc->SelectObject(CFont(font));
    CRect textRect = rect;
    dc->DrawText(value, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkColor(oldBk);
    dc->SelectObject(oldFont);

    if (dimension) {
        // The right edge was moved in by the arrow's width for the text and is moved back here,
        // less 4. With a button ending at 200 and a width of 16 the text ends at 184 and the arrow
        // runs from 180 to 196.
        CRect arrow(0, rect.top, rect.right + scroll.cx - 4, rect.bottom);
        arrow.left = arrow.right - scroll.cx;
        const int height = arrow.Height();
        // Centres the arrow in a tall cell: a height of 40 and an arrow of 16 take 12 off the top
        // and the bottom. A lower cell gives the arrow its whole height.
        if (height > scroll.cy) {
            arrow.top += (height - scroll.cy) / 2;
            arrow.bottom -= (height - scroll.cy) / 2;
        }
        DrawDownArrow(dc, look, arrow);
    }
}

}  // namespace

namespace ZelkorTable {

void ReportCellRenderer::CreateBkBrush(const CTable* table, int row, int col, CBrush* brush, CDC* dc,
                                       const CCell* cell, bool printing)
{
    const int fill = ReportEngine::GetCellFill(cell);
    if (fill == 1 || fill == 2) {
        // Set before the brush is made, since a hatch brush paints just its lines and leaves the
        // gaps to the background colour.
        dc->SetBkColor(GetBackgroundColor(table, row, col, dc, cell, printing));
        brush->CreateHatchBrush(fill == 1 ? HS_VERTICAL : HS_HORIZONTAL, RGB(0, 0, 255));
        return;
    }
    DefaultCellRenderer::CreateBkBrush(table, row, col, brush, dc, cell, printing);
}

void MeasureCellRenderer::Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool)
{
    DrawButtonCell(table, row, col, rect, dc, false);
}

void DimensionCellRenderer::Draw(const CTable* table, int row, int col, CRect rect, CDC* dc, bool)
{
    DrawButtonCell(table, row, col, rect, dc, true);
}

ReportCellRendererFactory::ReportCellRendererFactory()
{
    m_renderers[KIND_REPORT] = std::make_unique<ReportCellRenderer>();
    m_renderers[KIND_DIMENSION] = std::make_unique<DimensionCellRenderer>();
    m_renderers[KIND_MEASURE] = std::make_unique<MeasureCellRenderer>();
}

ReportCellRendererFactory::~ReportCellRendererFactory() = default;

CellRenderer* ReportCellRendererFactory::GetCellRenderer(const CTable* table, int row, int col)
{
    const CCell* cell = table ? table->GetCellPtr(row, col) : nullptr;
    const unsigned attributes = cell ? cell->GetAttributes() : 0;
    // Tested before the measure bit, so a cell with both bits is drawn as a drop-down button. A
    // missing table or cell counts as having no attributes and gets the report renderer.
    if (attributes & ATTR_DIMENSION)
        return m_renderers[KIND_DIMENSION].get();
    if (attributes & ATTR_MEASURE)
        return m_renderers[KIND_MEASURE].get();
    return m_renderers[KIND_REPORT].get();
}

}  // namespace ZelkorTable

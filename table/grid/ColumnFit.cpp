/*
 * Goes through the chosen columns of a table, measures their texts with the window's own drawing
 * setup, and widens those whose texts the cell renderer could not shrink enough to fit.
 */
#include "table/grid/ColumnFit.h"

#include "platform/gdi/Dc.h"
#include "table/CellRenderer.h"
#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/grid/TableWnd.h"

void WidenNarrowColumns(CTable& table, CTableWnd& window, ZelkorTable::TextWidthMemo* memo,
                        const std::vector<int>* columns)
{
    // An empty list means no columns, while a null one means all of them.
    if (columns && columns->empty())
        return;
    // One pixel is enough, as the context only measures; its resolution must match the window's
    // for the widths to agree.
    CImageDC measure(1, 1, window.GetDrawInfo().ppiX);
    window.OnPrepareDC(&measure);
    // The renderer's margins: 15 a side of the text, 40 in the fit.
    constexpr int kTextMargins = 30, kFitMargins = 40;
    auto widen = [&](int col) {
        const int width = table.GetColWidth(col, 1);
        // A column without width stays that way.
        if (width <= 0)
            return;
        const int fit = memo ? table.GetFitWidth(col, &measure, *memo) : table.GetFitWidth(col, &measure);
        // Each side loses its own margins first: a width of 130 and a fit of 240 compare 100 of
        // room with 200 of text.
        if (!ZelkorTable::DefaultCellRenderer::FitsShrunk(width - kTextMargins, fit - kFitMargins))
            table.SetColWidth(col, fit);
    };
    if (columns) {
        for (int col : *columns)
            if (col >= 0 && col < table.GetColumnCount())
                widen(col);
        return;
    }
    for (int col = 0; col < table.GetColumnCount(); ++col)
        widen(col);
}

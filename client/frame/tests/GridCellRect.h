#pragma once

// Where a cell of a table view lies in the view's grid window, for the
// screen tests that look at the pixels of one cell.

#include <QPoint>
#include <QRect>

#include "client/tableviews/BaseView.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

// The cell's pixels in the grid window's coordinates, its lines included.
inline QRect GridCellRect(Quarne::CBaseView& view, int row, int col)
{
    CTable& table = *view.GetTable();
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        x += table.GetColWidth(c, 0);
    for (int r = 0; r < row; ++r)
        y += table.GetRowHeight(r, 0);
    CRect cell(x, y, x + table.GetColWidth(col, 0), y + table.GetRowHeight(row, 0));
    view.GetEditWnd()->RectToScreen(&cell);
    return QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1)).normalized();
}

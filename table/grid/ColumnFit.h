#pragma once

// Columns of a table the program made (a query's result) that are too narrow
// for their texts at the least readable size: the cell renderer shrinks a
// text to fit no further than DefaultCellRenderer::kLeastTextScale of its
// font, so such a column is widened where the table is shown instead.

#include "table/editor/GrivaneUiExport.h"

class CTable;
class CTableWnd;

// Widens each column whose texts, measured as the window draws them, would
// not fit it even at the least size, to the width they take at their own.
GRIVANE_UI_API void WidenNarrowColumns(CTable& table, CTableWnd& window);

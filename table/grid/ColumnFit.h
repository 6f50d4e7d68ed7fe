#pragma once

// Columns of a table the program made (a query's result) that are too narrow
// for their texts at the least readable size: the cell renderer shrinks a
// text to fit no further than DefaultCellRenderer::kLeastTextScale of its
// font, so such a column is widened where the table is shown instead.

#include <vector>

#include "table/editor/GrivaneUiExport.h"

class CTable;
class CTableWnd;

namespace ZelkorTable {
class TextWidthMemo;
}

// Widens each column whose texts, measured as the window draws them, would
// not fit it even at the least size, to the width they take at their own.
// With a memo, the texts it measured before (the last run's results, which a
// query run again mostly shows again) are not measured again. With
// `columns`, only those (a caller that fitted the others itself).
GRIVANE_UI_API void WidenNarrowColumns(CTable& table, CTableWnd& window, ZelkorTable::TextWidthMemo* memo = nullptr,
                                       const std::vector<int>* columns = nullptr);

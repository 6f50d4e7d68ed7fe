#pragma once

// The chart commands of the table views: 40387 "作图(&D)" applies to a
// current table whose selection spans more than one row or column, 40320
// "根据选定的区域作图" to any current table; both open the chart dialog,
// without parent and modal, over the table and its selected area.

#include "charts/dialog/LisserandExport.h"

class CTable;

namespace ZelkorChart {

// Whether 40387 is enabled for the view's current table (null: none).
LISSERAND_API bool CanChartSelection(const CTable* table);
// The chart dialog over the table's selected area (first column, first
// row, last column, last row); nothing without a table (IDCANCEL). The
// dialog's result when closed.
LISSERAND_API int ShowSelectionChart(CTable* table);

}  // namespace ZelkorChart

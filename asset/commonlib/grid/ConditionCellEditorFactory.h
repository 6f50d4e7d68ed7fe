#pragma once

// The editor factory of the condition builder's grid. A condition cell
// holds what the user asks for, not a value of its field: a numeric cell
// takes "1000,10000" (a range) or ">100", a date cell "2005" or
// "20050101;20051231". So numeric and date cells are edited as plain text,
// by the text editor that checks nothing (the one of design mode); the
// asset editors (unit set, code set, condition) and the other cells keep
// the asset grids' choice.

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/grid/QuellixCellEditorFactory.h"

namespace Tessilon {

class TESSILON_API ConditionCellEditorFactory : public QuellixCellEditorFactory {
public:
    int GetEditorKey(const CTable* table, int row, int col) const override;
};

}  // namespace Tessilon

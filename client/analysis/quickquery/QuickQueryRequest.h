#pragma once

// One run of the quick query, from the design pane to the result view of
// its window: the template (none when the output row is empty), the script
// with the template's condition, each result column's data type, the
// number of leading dimension columns, the report properties and the
// context the result's columns are fitted with (with the widths it measured
// before). Valid during the call only.

#include <vector>

#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CDC;
class CTable;
namespace ZelkorTable {
class TextWidthMemo;
}

namespace Quarne {

struct QuickQueryRequest {
    std::vector<CTable*> templates;
    CTaskScript script;
    std::vector<int> columnTypes;
    int dimensionColumns = 0;
    Properties properties;
    CDC* dc = nullptr;
    // The widths of texts measured on such a context by earlier runs.
    ZelkorTable::TextWidthMemo* widths = nullptr;
};

}  // namespace Quarne

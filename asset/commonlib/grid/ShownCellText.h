#pragma once

// The text a cell shows in an asset grid, which is what a file of the grid
// carries: the display value, and for a unit cell (input type 7) its
// unit's name, as the unit renderer draws it, where the value is a known
// unit's id.

#include <string>

#include "asset/commonlib/TessilonExport.h"

class CTable;
class IUnit;

namespace Tessilon {

// Without a unit manager a unit cell gives its value.
TESSILON_API std::string ShownCellText(const CTable& table, int row, int col, IUnit* units);

}  // namespace Tessilon

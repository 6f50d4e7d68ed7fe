/*
 * Gives the text of a cell as shown, with a unit's name in place of its id.
 */
#include "asset/commonlib/grid/ShownCellText.h"

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/UnitValueId.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

std::string ShownCellText(const CTable& table, int row, int col, IUnit* units)
{
    std::string text = table.GetCellDisplayValue(row, col);
    const CCell* cell = table.GetCellPtr(row, col);
    if (units && cell && cell->GetInputType() == 7 && !text.empty()) {
        // The id is read from the stored value, not from the display text tested above.
        std::string name = units->GetUnitName(UnitValueId(table.GetCellValue(row, col)));
        if (!name.empty())
            return name;
    }
    return text;
}

}  // namespace Tessilon

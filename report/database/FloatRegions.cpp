/*
 * Walks the design's physical rows and names each float template row's DBF set by its logical row.
 */
#include "report/database/FloatRegions.h"

#include "report/database/FhDBFDatabase.h"
#include "table/Table.h"

std::vector<FloatRegion> FloatRegions(CTable* table)
{
    std::vector<FloatRegion> regions;
    if (!table || !table->IsFloatTable())
        return regions;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        const int row = table->OriPhyRowToFloatRow(r);
        // row counts from 0 but PhyRowToLogicRow from 1, hence row + 1.
        if (table->IsFloatTemplRow(row))
            regions.push_back(
                FloatRegion{r, row, CFhDBFDatabase::GetFloatRowDBTableName(table, table->PhyRowToLogicRow(row + 1))});
    }
    return regions;
}

#pragma once

// The DBF set of a float table's first float region, by the name the task
// database gives it.

#include <string>

#include "report/database/FhDBFDatabase.h"
#include "table/Table.h"

inline std::string BenchFloatSet(CTable* table)
{
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        const int row = table->OriPhyRowToFloatRow(r);
        if (table->IsFloatTemplRow(row))
            return CFhDBFDatabase::GetFloatRowDBTableName(table, table->PhyRowToLogicRow(row + 1));
    }
    return {};
}

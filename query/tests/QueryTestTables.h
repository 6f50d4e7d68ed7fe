#pragma once

// Small design tables shaped like the demo task's: the numeric table T01 and
// a table T1 whose float template row (logical row 5) holds JE and SL.

#include <memory>
#include <string>

#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace QueryTest {

inline std::unique_ptr<CTable> MakeTable(const char* id, int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, "表");
    table->OnNewTable(rows, cols, 0, 0);
    table->CreateRefTable();
    return table;
}

// T1: six rows of three columns; physical row 4 (logical 5) is the float
// template row, JE in logical column 2 and SL in column 3.
inline std::unique_ptr<CTable> MakeFloatTable(const char* id = "T1", int templateRow = 4)
{
    auto table = MakeTable(id, 6, 3);
    table->GetCell(templateRow, 1).SetName("JE");
    table->GetCell(templateRow, 2).SetName("SL");
    table->SetFloatTemplateRow(templateRow, true);
    table->CreateRefTable();
    return table;
}

// FM, the cover table: the unit code DWDM (text 5), the kind BBLX (text 1)
// and the unit name DWMC.
inline std::unique_ptr<CTable> MakeCoverTable()
{
    auto table = MakeTable("FM", 2, 3);
    const char* names[] = {"DWDM", "BBLX", "DWMC"};
    for (int c = 0; c < 3; ++c) {
        table->GetCell(1, c).SetName(names[c]);
        table->GetCell(0, c).SetText(names[c]);
    }
    table->CreateRefTable();
    return table;
}

} // namespace QueryTest

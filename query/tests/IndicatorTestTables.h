#pragma once

// Task tables for the indicator operations: T01 with the numeric cell F12
// (length 14, 2 decimals, right-aligned, "资产合计") and the text cell F13
// ("单位名称"), T02 with the text cell F3, and the float table T05 whose
// template row (physical 4) holds the numeric F12 ("工资").

#include <memory>
#include <vector>

#include "query/tests/QueryTestTables.h"
#include "table/CellPropertyKeys.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"

namespace QueryTest {

inline void FormatCell(CTable* table, int row, int col, const char* name, const char* type, int length,
                       int decimals, const char* align, const char* description)
{
    using Keys = ZelkorTable::CommandCellsPropertyKeys;
    Properties values;
    values.SetString(Keys::PROP_dataType, type);
    values.SetInt(Keys::PROP_length, length);
    values.SetInt(Keys::PROP_floatCount, decimals);
    values.SetString(Keys::PROP_halign, align);
    table->Execute(new ZelkorTable::CommandCellsProperty(table, CRect(col, row, col, row), values, nullptr));
    table->ClearCommandQueue();
    table->GetCell(row, col).SetName(name);
    table->GetCell(row, col).SetDescription(description);
}

struct IndicatorTasks {
    IndicatorTasks()
    {
        FormatCell(t01.get(), 1, 1, "F12", "numeric", 14, 2, "right", "资产合计");
        FormatCell(t01.get(), 2, 2, "F13", "text", 20, 0, "left", "单位名称");
        FormatCell(t02.get(), 0, 0, "F3", "text", 8, 0, "center", "编号");
        FormatCell(t05.get(), 4, 0, "F12", "numeric", 12, 2, "right", "工资");
        t05->CreateRefTable();
        list = {t01.get(), t02.get(), t05.get()};
    }
    std::unique_ptr<CTable> t01 = MakeTable("T01", 3, 3);
    std::unique_ptr<CTable> t02 = MakeTable("T02", 2, 2);
    std::unique_ptr<CTable> t05 = MakeFloatTable("T05", 4);
    std::vector<CTable*> list;
};

} // namespace QueryTest

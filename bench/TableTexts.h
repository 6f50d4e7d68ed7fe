#pragma once

// Every cell's value of a table, a tab after each cell and a line end after
// each row: what result checks compare when ours and a reference must leave
// the same cells.

#include <string>

#include "table/Table.h"

inline std::string TableTexts(const CTable& table)
{
    std::string texts;
    for (int row = 0; row < table.GetRowCount(); ++row) {
        for (int column = 0; column < table.GetColumnCount(); ++column) {
            texts += table.GetCellValue(row, column);
            texts += '\t';
        }
        texts += '\n';
    }
    return texts;
}

#pragma once

// Every cell of a workbook's first sheet as "row,column:text" lines, numbers
// by value, for the result checks of the workbook benchmarks; a column that
// keep refuses is left out. Stops the program when the file cannot be read.

#include <string>

#include "bench/BenchStats.h"
#include "common/xlsx/WorkbookReader.h"

inline std::string SheetCells(const char* program, const std::string& path, bool (*keep)(int column) = nullptr)
{
    Xlsx::Workbook book;
    std::string error;
    if (!Xlsx::ReadWorkbook(path, book, error) || book.sheets.empty())
        BenchStats::Stop(program, path + " cannot be read: " + error);
    std::string cells;
    for (const Xlsx::SheetCell& cell : book.sheets[0].cells) {
        if (keep && !keep(cell.column))
            continue;
        cells += std::to_string(cell.row) + "," + std::to_string(cell.column) + ":";
        cells += cell.kind == Xlsx::SheetCell::Number ? std::to_string(cell.number) : book.TextOf(cell);
        cells += '\n';
    }
    return cells;
}

#pragma once

// Static helpers over report tables: key widths and key values, number
// texts, the design check of cells and tables. Rows and columns are
// physical and 0-based.

#include <string>

#include "report/ReportExport.h"

#include "platform/types/Geometry.h"

class CCell;
class CTable;

namespace ZelkorTable {
class StyleManager;
}

class REPORT_API CTableUtil {
public:
    CTableUtil() = delete;

    // The sum of the text widths of the effective, stored key cells.
    static int GetKeyWidth(const CTable* table);
    // The values of the key cells joined in key order (a later cell of the
    // same order replaces an earlier one); "" without key cells.
    static std::string GetKeyValue(const CTable* table);
    // The number the text holds (commas dropped, read as decimal text; no
    // number reads as 0) rounded half away from zero to the decimals,
    // printed with them, and with "," between groups of three integer digits
    // when thousands is nonzero.
    static std::string GetDoubleString(const std::string& text, int thousands, int decimals);
    // The number GetDoubleString(text, 0, decimals) shows, as ReadNumber
    // reads it: the value a model stores for the text of a numeric cell.
    static double ReadRoundedNumber(const std::string& text, int decimals);
    // The value rounded half away from zero to the decimals as
    // GetDoubleString rounds the number its text holds.
    static double RoundDecimals(double value, int decimals);
    // The decimal number at the start of the text as strtod reads it, but
    // never "inf", "nan" or hexadecimal (those read as 0), nor anything that
    // depends on the C locale.
    static double ReadNumber(const std::string& text);
    static int IsInteger(const char* text, int leadingZeros);
    static int IsDigit(const std::string& text);

    // Numbers the rows (not marked empty) of every empty column that a data
    // column follows, with one running count, as one undoable step.
    static void GenRowNumber(CTable* table);
    // The frozen pane in table coordinates; empty without one.
    static CRect GetFrozenLeftTop(const CTable* table);
    // The column heading of a cell: the texts of the head cells above it.
    static void GetCellTopDesc(const CTable* table, int col, std::string& text);
    // The row heading of a cell: the texts of the heading columns left of its
    // column area.
    static void GetCellLeftDesc(const CTable* table, int col, int row, std::string& text);
    // The cell's description, else its headings (and with withName, or when
    // they are empty, its name or label), without closing colons.
    static void GetCellDesc(const CTable* table, int col, int row, std::string& text, int withName);
    // The target becomes a copy of the source, with the source's style found
    // in or added to the target's manager.
    static void CopyCell(CCell* target, ZelkorTable::StyleManager*& targetManager, const CCell* source,
                         const ZelkorTable::StyleManager* sourceManager);
    // Copies the source's format, name, description, dictionary and text
    // onto the cell, as one undoable step; nothing for a cell without style.
    static void CopyCell(CTable* table, int row, int col, const CCell* source);
    // Merges the rectangle (left/right columns, top/bottom rows, inclusive)
    // into one area, splitting the areas it touches first. Gives 1.
    static int MergeCells(CTable* table, CRect cells);

    // Appends its findings to `message`; TRUE when the cell passes. May
    // correct the cell's width and flags.
    static int CellDesignCheck(CTable* table, int row, int col, std::string& message);
    // Checks every cell and the key; shows the errors in one box. TRUE when
    // the table passes.
    static int TableDesignCheck(CTable* table);
};

#pragma once

// Static helpers over report tables: key widths and key values, number
// texts, the design check of cells and tables. Rows and columns are
// physical and 0-based.

#include <string>

#include "report/ReportExport.h"

class CTable;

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
    // The decimal number at the start of the text as strtod reads it, but
    // never "inf", "nan" or hexadecimal (those read as 0), nor anything that
    // depends on the C locale.
    static double ReadNumber(const std::string& text);
    static int IsInteger(const char* text, int leadingZeros);
    static int IsDigit(const std::string& text);

    // Appends its findings to `message`; TRUE when the cell passes. May
    // correct the cell's width and flags.
    static int CellDesignCheck(CTable* table, int row, int col, std::string& message);
    // Checks every cell and the key; shows the errors in one box. TRUE when
    // the table passes.
    static int TableDesignCheck(CTable* table);
};

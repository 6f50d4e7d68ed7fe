#pragma once

// A worksheet read into a table: the table takes the sheet's used range,
// each cell's format (font, colours, borders, alignment, the data type and
// decimals of its number format), its value, the merged areas and the row
// heights and column widths.

#include <functional>
#include <string>

class CTable;
class Properties;
struct LogFont;

namespace Xlsx {

class ExchangeProgress;
struct Sheet;
struct Workbook;
struct CellFormat;

struct ImportOptions {
    // Points and characters of the file in table units.
    std::function<int(double points)> rowHeight;
    std::function<int(double chars)> columnWidth;
    std::function<std::string(int row)> rowStatus;
};

// Fills the table from the sheet; false when the user cancelled (the table
// is then half filled and the caller drops it).
bool TableFromSheet(CTable& table, const Workbook& workbook, const Sheet& sheet, const ImportOptions& options,
                    ExchangeProgress& progress);

// The cell property keys and font a cell format gives, over the cell's
// current font; isString tells whether the cell holds a string.
void CellFormatKeys(const CellFormat& format, bool isString, Properties& keys, LogFont& font);

}  // namespace Xlsx

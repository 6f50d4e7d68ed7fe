#pragma once

// Reads an .xlsx workbook into plain sheet data: the cells with their
// values and styles, merged areas, row heights and column widths, as the
// spreadsheet program reported them. The workbook is a zip package of XML
// parts; the reader refuses anything it cannot trust (not a zip, a damaged
// entry, a missing part, an index or a reference out of range, cells out of
// order, a text longer than a cell holds, a used range past the bounds of a
// table, more unpacked bytes than its limit) with the reason. Parts are
// parsed as they are unpacked, never held whole, and a text cell refers to
// its shared string instead of copying it, so what a small file can make
// the reader allocate stays within the limit.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/types/Color.h"

namespace Xlsx {

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed };
enum class VAlign { Top, Center, Bottom, Justify, Distributed };

struct BorderEdge {
    bool shown = false;
    bool heavy = false;  // thick or double: weighs above 2
};

// One cell format of the workbook, resolved.
struct CellFormat {
    std::string fontName;
    double fontSize = 11;
    bool bold = false, italic = false, underline = false, strike = false;
    COLORREF fontColor = 0;
    COLORREF fill = 16777215;
    COLORREF borderColor = 0;  // of the first shown edge: top, left, bottom, right
    BorderEdge top, left, bottom, right;
    HAlign halign = HAlign::General;
    VAlign valign = VAlign::Bottom;
    std::string numFormat = "G/通用格式";
};

struct SheetCell {
    enum Kind { Empty, String, Number, Boolean, Error };
    int row = 0, column = 0;  // in the sheet, 0-based
    Kind kind = Empty;
    std::string text;  // of a string cell without sharedString, or an error
    double number = 0;
    int style = 0;
    int sharedString = -1;  // a string cell's entry of Workbook::strings
};

struct SheetMerge {
    int top, left, bottom, right;  // inclusive, in the sheet
};

struct Sheet {
    std::string name;
    std::string part;  // the package part that holds the sheet
    // The used range: its top-left cell and size (1 x 1 at A1 when empty).
    int top = 0, left = 0, rows = 1, columns = 1;
    std::vector<SheetCell> cells;
    std::vector<SheetMerge> merges;
    // A reason when this sheet cannot be read; the sheet is then empty.
    std::string error;

    // Row height in points and column width in characters, as the program
    // shows them (0 when hidden).
    double RowPoints(int row) const;
    double ColumnChars(int column) const;

    struct Column {
        int min, max;  // 0-based, inclusive
        double width;  // the file's width, padding included; < 0: none
        bool hidden;
    };
    std::map<int, double> rowHeights;  // rows with their own height (hidden: 0)
    std::vector<Column> columnWidths;
    double defaultRowHeight = 15;
    double defaultColumnChars = 8.43;
};

struct Workbook {
    std::vector<Sheet> sheets;
    std::vector<CellFormat> formats;  // by style index; never empty
    std::vector<std::string> strings;  // the shared strings
    bool date1904 = false;
    std::string stylesPart;  // empty when the package has none

    const CellFormat& FormatOf(const SheetCell& cell) const;
    // A cell's text: its shared string or its own text.
    const std::string& TextOf(const SheetCell& cell) const;
};

struct ReadLimits {
    // The bytes all parts read may unpack to; a part whose declared size
    // goes past it is refused before it is unpacked.
    std::uint64_t maxUnpackedBytes = std::uint64_t{256} << 20;
};

// Reads the workbook; false with the reason when the package or its shared
// parts cannot be read. A sheet that cannot be read keeps its reason in its
// error and the others are still read.
bool ReadWorkbook(const std::string& path, Workbook& workbook, std::string& error, const ReadLimits& limits = {});

// The characters a file column width shows (the program's rounding).
double ColumnWidthChars(double fileWidth);

}  // namespace Xlsx

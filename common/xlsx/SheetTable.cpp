/*
 * Fills a table from one sheet of a workbook. TableFromSheet sizes the table, indexes the sheet's
 * cells and merged areas by position, then walks row by row: a cell gets its style first, then its
 * value, then its merge if it is the corner of one. CellFormatKeys turns a workbook format into
 * the property keys and font from which the style manager makes a style. The other helpers read
 * number formats and write dates and numbers as text.
 */
#include "common/xlsx/SheetTable.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "common/xlsx/WorkbookReader.h"
#include "common/xlsx/XlsxParts.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/types/DateTime.h"
#include "platform/types/Variant.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/NumericText.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace Xlsx {

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

// The data type a number format gives, with its decimals: "@" text,
// "yyyy-m-d" date, "0." or "0_" numeric, "￥" numeric; nothing for others.
void NumberFormatKeys(const std::string& code, Properties& keys)
{
    // Quotes, escapes and a locale prefix ("[$-804]") do not change what
    // the format shows.
    std::string format;
    std::size_t i = 0;
    if (code.compare(0, 2, "[$") == 0 && code.find(']') != std::string::npos)
        i = code.find(']') + 1;
    // For "[$-804]yyyy\-m\-d" the copy starts at index 7 and leaves "yyyy-m-d".
    for (; i < code.size(); ++i)
        if (code[i] != '\\' && code[i] != '"')
            format += code[i];
    std::string lower = format;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (format == "@") {
        keys.SetString(Keys::PROP_dataType, "text");
    } else if (lower == "yyyy-m-d") {
        keys.SetString(Keys::PROP_dataType, "date");
    } else if (format.size() >= 2 && (format.compare(0, 2, "0.") == 0 || format.compare(0, 2, "0_") == 0) &&
               format.back() != '%') {
        // Decimals are the characters between "0." and the first underscore or the end: "0.00_ "
        // has p 4 and gives 2, while "0_ " has p 1 and gives 0.
        const std::size_t underscore = format.find('_', 1);
        const std::size_t p = underscore == std::string::npos ? format.size() : underscore;
        keys.SetString(Keys::PROP_dataType, "numeric");
        keys.SetString(Keys::PROP_floatCount, std::to_string(p < 2 ? 0 : p - 2).c_str());
    } else if (format.compare(0, 3, "￥") == 0) {
        keys.SetString(Keys::PROP_dataType, "numeric");
    }
}

// What printf's "%0<width>d" writes: the sign, then the digits with zeros
// in front up to the width.
void AppendZeroPadded(std::string& text, long long value, int width)
{
    // The sign counts towards the width: -5 in width 4 becomes "-005".
    if (value < 0) {
        text += '-';
        --width;
    }
    char digits[24];
    // The magnitude is taken in unsigned arithmetic, as negating the smallest long long would
    // overflow.
    const auto end = std::to_chars(digits, digits + sizeof digits, value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                                             : static_cast<unsigned long long>(value))
                         .ptr;
    if (end - digits < width)
        text.append(static_cast<std::size_t>(width - (end - digits)), '0');
    text.append(digits, end);
}

// The "%04d-%02d-%02d" text of a date cell (one for each date of a sheet).
std::string DateText(double serial, bool date1904)
{
    // The limit keeps the cast to an integer well within range; NaN and infinities give an empty
    // text too.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
        return {};
    // Serials count days from 1899-12-30, and 1904-01-01 is serial 1462 there, hence the shift for
    // the 1904 system. floor drops the time of day: 45292.75 gives "2024-01-01".
    const std::int64_t days = static_cast<std::int64_t>(std::floor(serial)) + (date1904 ? 1462 : 0) +
                              COleDateTime::DaysFromCivil(1899, 12, 30);
    int year = 0, month = 0, day = 0;
    COleDateTime::CivilFromDays(days, year, month, day);
    std::string text;
    AppendZeroPadded(text, year, 4);
    text += '-';
    AppendZeroPadded(text, month, 2);
    text += '-';
    AppendZeroPadded(text, day, 2);
    return text;
}

// What a plain table's SetCellValue makes of a number (the "%f" text cut
// to the cell's decimals), without the printf machinery: the caller makes
// sure that printf would write a decimal point.
void SetNumberText(CCell& cell, double number)
{
    std::string text;
    // A cell that is not numeric ends up with an empty text.
    if (cell.IsNumeric()) {
        char digits[400];  // the longest "%f" of a double has 317 characters
        const auto [end, code] = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 6);
        if (code == std::errc())
            text = FormatNumericText(std::string(digits, end), false, cell.GetDecimal());
    }
    cell.SetText(std::move(text));
}

}  // namespace

// The caller passes the cell's present font in font; it is changed in place, and its face name
// stays when the format names none.
void CellFormatKeys(const CellFormat& format, bool isString, Properties& keys, LogFont& font)
{
    font.lfStrikeOut = format.strike ? 1 : 0;
    font.lfUnderline = format.underline ? 1 : 0;
    if (!format.fontName.empty())
        font.lfFaceName = format.fontName;  // kept whole, however long
    // Fractions are cut, so a size of 10.5 gives 10.
    font.lfHeight = static_cast<std::int32_t>(std::trunc(std::fabs(format.fontSize)));
    font.lfItalic = format.italic ? 1 : 0;
    font.lfWeight = format.bold ? 700 : 400;
    keys.SetString(Keys::PROP_fgcolor, std::to_string(format.fontColor).c_str());
    // Set ahead of NumberFormatKeys, which writes the same key for a format it knows.
    if (isString)
        keys.SetString(Keys::PROP_dataType, "text");
    NumberFormatKeys(format.numFormat, keys);
    switch (format.halign) {
    case HAlign::General: case HAlign::Fill: case HAlign::Left:
        keys.SetString(Keys::PROP_halign, "left");
        break;
    case HAlign::CenterContinuous: case HAlign::Justify: case HAlign::Center:
        keys.SetString(Keys::PROP_halign, "center");
        break;
    case HAlign::Right:
        keys.SetString(Keys::PROP_halign, "right");
        break;
    case HAlign::Distributed:
        break;
    }
    switch (format.valign) {
    case VAlign::Top: case VAlign::Justify:
        keys.SetString(Keys::PROP_valign, "top");
        break;
    case VAlign::Center:
        keys.SetString(Keys::PROP_valign, "center");
        break;
    case VAlign::Bottom:
        keys.SetString(Keys::PROP_valign, "bottom");
        break;
    case VAlign::Distributed:
        break;
    }
    keys.SetString(Keys::PROP_borderColor, std::to_string(format.borderColor).c_str());
    const std::pair<const BorderEdge*, std::pair<const char*, const char*>> edges[] = {
        {&format.top, {Keys::PROP_topBorder, Keys::PROP_topBorderWidth}},
        {&format.left, {Keys::PROP_leftBorder, Keys::PROP_leftBorderWidth}},
        {&format.bottom, {Keys::PROP_bottomBorder, Keys::PROP_bottomBorderWidth}},
        {&format.right, {Keys::PROP_rightBorder, Keys::PROP_rightBorderWidth}}};
    for (const auto& [edge, names] : edges) {
        // The flag is written for hidden edges as well; a width goes only with a shown one.
        keys.SetString(names.first, edge->shown ? "true" : "false");
        if (edge->shown)
            keys.SetString(names.second, edge->heavy ? "2" : "1");
    }
    keys.SetString(Keys::PROP_bgcolor, std::to_string(format.fill).c_str());
}

// Sheet positions are the workbook's, table positions start at 0: with sheet.top 2, a cell of row
// 5 goes to table row 3. The sheet's cells must lie inside its rows x columns area, from which
// their index is computed. Returns false only when cancelled.
bool TableFromSheet(CTable& table, const Workbook& workbook, const Sheet& sheet, const ImportOptions& options,
                    ExchangeProgress& progress)
{
    const int rows = sheet.rows, columns = sheet.columns;
    table.OnNewTable(rows, columns, false);
    table.CreateRefTable();

    // The sheet's cells by position, and the merged areas by their corner.
    std::vector<const SheetCell*> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nullptr);
    for (const SheetCell& cell : sheet.cells)
        cells[static_cast<std::size_t>(cell.row - sheet.top) * static_cast<std::size_t>(columns) +
              static_cast<std::size_t>(cell.column - sheet.left)] = &cell;
    std::map<std::pair<int, int>, const SheetMerge*> merges;
    // emplace keeps the first merge where two share a corner.
    for (const SheetMerge& merge : sheet.merges)
        merges.emplace(std::make_pair(merge.top - sheet.top, merge.left - sheet.left), &merge);

    // Every cell with the same start style and format gets the same new
    // style, as a property command per cell would give it.
    ZelkorTable::StyleManager* manager = table.GetStyleManager();
    std::map<std::tuple<const ZelkorTable::CellStyle*, int, bool>, const ZelkorTable::CellStyle*> styles;
    const SheetCell empty{};
    const bool date1904 = workbook.date1904;
    // Numbers go straight into the cells of a plain table (one that is no
    // other class's and shows no model), as its SetCellValue would put them.
    const bool plainNumbers = typeid(table) == typeid(CTable) && table.GetTableModel() == nullptr && DecimalPointIsDot();
    for (int row = 0; row < rows; ++row) {
        progress.SetStatus(options.rowStatus ? options.rowStatus(row) : std::string());
        for (int column = 0; column < columns; ++column) {
            // Null where the sheet stores no cell; the empty cell then stands in, so that position
            // is styled too.
            const SheetCell* found = cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                           static_cast<std::size_t>(column)];
            const SheetCell& source = found ? *found : empty;
            const bool isString = source.kind == SheetCell::String;
            CCell& cell = table.GetCell(row, column);
            if (manager) {
                // The key holds the style the cell had before, so it must be built ahead of
                // SetStyle. isString belongs to it because CellFormatKeys gives strings the text
                // type. NewStyle then runs once for each distinct key.
                const auto key = std::make_tuple(cell.GetStyle(), source.style, isString);
                auto style = styles.find(key);
                if (style == styles.end()) {
                    Properties keys;
                    LogFont font = cell.GetFont();
                    CellFormatKeys(workbook.FormatOf(source), isString, keys, font);
                    style = styles.emplace(key, manager->NewStyle(cell.GetStyle(), keys, &font)).first;
                }
                cell.SetStyle(style->second);
            }
            // The style must be in place by now: the branches ask the cell for its data type, and
            // SetNumberText asks for its decimals.
            if (isString) {
                (void)table.SetCellValue(row, column, workbook.TextOf(source).c_str());
            } else if (source.kind == SheetCell::Number && cell.GetDataType() == 3) {
                (void)table.SetCellValue(row, column, DateText(source.number, date1904).c_str());
            } else if (source.kind == SheetCell::Number && plainNumbers) {
                SetNumberText(cell, source.number);
            } else {
                // Numbers come here when plainNumbers is false; a source that is neither String
                // nor Number sets an empty Variant.
                Variant value = source.kind == SheetCell::Number ? Variant(source.number) : Variant();
                (void)table.SetCellValue(row, column, value);
            }
            // On a cancel the cells done so far keep their values, while heights, widths, names
            // and the clearing of the queue are left undone.
            if (progress.CheckCancel())
                return false;
            progress.Step();
            const auto merge = merges.find({row, column});
            // The walk meets a merge's corner before its other cells. A corner that an earlier
            // merge has covered is no longer effective, so the overlapping merge is skipped.
            if (merge != merges.end() && cell.IsEffective()) {
                // Bounds are inclusive: B2:C4 gives r 3 and c 2.
                const int r = merge->second->bottom - merge->second->top + 1;
                const int c = merge->second->right - merge->second->left + 1;
                for (int dr = 0; dr < r; ++dr) {
                    for (int dc = 0; dc < c; ++dc) {
                        CCell& covered = table.GetCell(row + dr, column + dc);
                        covered.SetAttribute(CCell::ATTR_EFFECTIVE, false);
                        // The offset from the corner, columns first. The loop marks the corner
                        // itself as covered too, which is why it is made effective again below.
                        covered.SetMappingBox(CSize(dc, dr));
                    }
                }
                cell.SetAttribute(CCell::ATTR_EFFECTIVE, true);
                cell.SetCoveredScale(CSize(c, r));
            }
        }
    }
    // Without a callback the loop does not run and no height is set. RowPoints takes the
    // workbook's row, SetRowHeight the table's.
    for (int row = 0; row < rows && options.rowHeight; ++row)
        table.SetRowHeight(row, options.rowHeight(sheet.RowPoints(sheet.top + row)));
    for (int column = 0; column < columns && options.columnWidth; ++column)
        table.SetColWidth(column, options.columnWidth(sheet.ColumnChars(sheet.left + column)));
    table.SetTableID(sheet.name.c_str());
    table.SetTableName(sheet.name.c_str());
    // Comes last, so that commands the calls above may have queued are dropped too.
    table.ClearCommandQueue();
    return true;
}

}  // namespace Xlsx

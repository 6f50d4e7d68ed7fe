/*
 * Turns tables into the sheets of one libxlsxwriter workbook. WriteTable goes over a table in two
 * passes, merged areas first and then the cells, and sets row heights and column widths last. For
 * each cell it gathers the look into a FormatKey, has State::Format turn that key into a workbook
 * format, and lets WriteValue choose between blank, string, date and number. The format map and
 * the sheet names live in State and are shared by the tables of the workbook. The first library
 * error is kept in m_error and makes later WriteTable calls return at once. Close ends the
 * workbook, so tables must be written before it.
 */
#include "common/xlsx/TableSheetWriter.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include <xlsxwriter.h>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/XlsxProgress.h"
#include "platform/types/Color.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Table.h"

namespace Xlsx {

// Everything a cell's format carries; equal keys share one workbook format.
struct FormatKey {
    std::string fontName;
    int fontSize = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    lxw_color_t fontColor = 0, fill = 0, borderColor = 0;
    std::uint8_t borderStyle = LXW_BORDER_THIN;
    bool left = false, top = false, right = false, bottom = false;
    // -1 means the alignment is not set; 0 to 2 index the tables in State::Format.
    int halign = -1, valign = -1;
    std::string numFormat;

    // Both the ordering and the sharing of formats rest on this list: a field left out of it would
    // let two cells that differ only there get the same format. The tuple holds references, so it
    // must not outlive the key.
    auto Tie() const
    {
        return std::tie(fontName, fontSize, bold, italic, underline, strike, fontColor, fill, borderColor,
                        borderStyle, left, top, right, bottom, halign, valign, numFormat);
    }
    bool operator<(const FormatKey& other) const { return Tie() < other.Tie(); }
};

namespace {

// The most characters an .xlsx cell may hold; libxlsxwriter returns an error for a longer string,
// which would end the table.
constexpr std::size_t kMaxCellCharacters = 32767;

// COLORREF keeps red in the low byte, the library wants it in the high one, so red and blue change
// places: 0x112233 becomes 0x332211.
lxw_color_t ToRgb(COLORREF colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// A cell without a style gets a default one. It is static because a reference is returned.
const ZelkorTable::CellStyle& StyleOf(const CCell& cell)
{
    static const ZelkorTable::CellStyle plain;
    return cell.GetStyle() ? *cell.GetStyle() : plain;
}

// The text cut to the characters a cell holds, at a character boundary.
std::string CellCharacters(const std::string& text)
{
    // A character takes at least one byte, so a text this short in bytes fits without counting.
    if (text.size() <= kMaxCellCharacters)
        return text;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes look like 10xxxxxx and are not counted. The cut falls before
        // the first byte of character 32768, so no character is split and a text of exactly 32767
        // characters comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == kMaxCellCharacters)
            return text.substr(0, i);
    }
    return text;
}

// The number format by data type: two decimals give "0.00_ ", none gives "0_ ", where "_ " leaves
// a gap as wide as a blank. An empty result leaves the library's default format in place.
std::string NumberFormat(const CCell& cell)
{
    // Tested before the numeric and date types, so a cell that is not stored is text whatever its
    // type. WriteValue compares with this same "@" to write a string.
    if (cell.IsText() || !cell.IsStore())
        return "@";
    if (cell.IsNumeric()) {
        const int decimals = cell.GetDecimal();
        return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') + "_ " : "0_ ";
    }
    if (cell.IsDate())
        return "yyyy-m-d";
    return {};
}

}  // namespace

bool ReadDecimalNumber(const std::string& text, double& value)
{
    // Digits with an optional sign, point and exponent: no blanks, no hex,
    // no "inf" or "nan", which strtod alone would take.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++exponent;
        }
        // An exponent mark needs digits after it: "1e" and "1e+" stay text.
        if (exponent == 0)
            return false;
    }
    if (i != text.size())
        return false;
    value = std::strtod(text.c_str(), nullptr);
    // A text can be well formed and still too large: "1e999" overflows to infinity and is refused.
    // The value has been set by then, so callers use it only on true.
    return std::isfinite(value);
}

bool ReadDateText(const std::string& text, int& year, int& month, int& day)
{
    // The fixed length and dash places come first, so the indexes and substrings below stay within
    // the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    year = std::atoi(text.substr(0, 4).c_str());
    month = std::atoi(text.substr(5, 2).c_str());
    day = std::atoi(text.substr(8, 2).c_str());
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table of days. The three outputs are already set
    // even when the date is refused.
    if (year < 1900 || month < 1 || month > 12 || day < 1)
        return false;
    // Century years are leap only when divisible by 400: 2000-02-29 passes, 1900-02-29 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

struct WorkbookWriter::State {
    lxw_workbook* workbook = nullptr;
    // The formats belong to the workbook and are freed with it; the map only points at them.
    std::map<FormatKey, lxw_format*> formats;
    SheetNamer names;

    // Gives the format of a key, making it on first use. Cells that look alike thus share one
    // format instead of adding one each to the workbook.
    lxw_format* Format(const FormatKey& key)
    {
        auto found = formats.find(key);
        if (found != formats.end())
            return found->second;
        lxw_format* format = workbook_add_format(workbook);
        if (!key.fontName.empty())
            format_set_font_name(format, key.fontName.c_str());
        if (key.fontSize > 0)
            format_set_font_size(format, key.fontSize);
        if (key.bold)
            format_set_bold(format);
        if (key.italic)
            format_set_italic(format);
        if (key.underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (key.strike)
            format_set_font_strikeout(format);
        format_set_font_color(format, key.fontColor);
        // The background colour shows as the cell's fill only with a pattern set; in a solid one
        // it covers the whole cell.
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, key.fill);
        const std::uint8_t none = LXW_BORDER_NONE;
        format_set_left(format, key.left ? key.borderStyle : none);
        format_set_top(format, key.top ? key.borderStyle : none);
        format_set_right(format, key.right ? key.borderStyle : none);
        format_set_bottom(format, key.bottom ? key.borderStyle : none);
        format_set_border_color(format, key.borderColor);
        static const std::uint8_t horizontal[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        if (key.halign >= 0)
            format_set_align(format, horizontal[key.halign]);
        static const std::uint8_t vertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                                LXW_ALIGN_VERTICAL_BOTTOM};
        if (key.valign >= 0)
            format_set_align(format, vertical[key.valign]);
        if (!key.numFormat.empty())
            format_set_num_format(format, key.numFormat.c_str());
        formats.emplace(key, format);
        return format;
    }
};

WorkbookWriter::WorkbookWriter(const std::string& path) : m_state(std::make_unique<State>())
{
    m_state->workbook = workbook_new(path.c_str());
}

WorkbookWriter::~WorkbookWriter()
{
    // Reached with a workbook only when Close was not called: its memory is released and no file
    // is written.
    if (m_state->workbook)
        lxw_workbook_free(m_state->workbook);
}

bool WorkbookWriter::IsOpen() const
{
    return m_state->workbook != nullptr;
}

namespace {

// The cell's format; the left and top edges also show when the neighbour
// there draws its right or bottom edge.
FormatKey CellFormatKey(CTable& table, int row, int column)
{
    const CCell& cell = table.GetCell(row, column);
    const ZelkorTable::CellStyle& style = StyleOf(cell);
    FormatKey key;
    const LOGFONTA font = cell.GetFont();
    key.fontName = font.lfFaceName;
    // A LOGFONT height may be negative, which selects by character height; only its size matters
    // here.
    key.fontSize = std::abs(font.lfHeight);
    key.bold = font.lfWeight > 400;
    key.italic = font.lfItalic != 0;
    key.underline = font.lfUnderline != 0;
    key.strike = font.lfStrikeOut != 0;
    key.fontColor = ToRgb(cell.GetForeColor());
    key.fill = ToRgb(cell.GetBackColor());
    key.borderColor = ToRgb(cell.GetLineColor());
    const int pen = cell.GetPenSize(0);
    // Widths up to 1 are thin, 2 and 3 medium, 4 and more thick. The one style serves all four
    // edges.
    key.borderStyle = static_cast<std::uint8_t>(pen > 3 ? LXW_BORDER_THICK : pen > 1 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    // The first column has no left neighbour and asks its own border instead, which keeps column -
    // 1 from becoming negative. The first row does the same below.
    const bool leftNeighbour = column == 0 ? style.GetLeftBorder().Display
                                           : StyleOf(table.GetCell(row, column - 1)).GetRightBorder().Display;
    const bool topNeighbour = row == 0 ? style.GetTopBorder().Display
                                       : StyleOf(table.GetCell(row - 1, column)).GetBottomBorder().Display;
    key.left = style.GetLeftBorder().Display || leftNeighbour;
    key.top = style.GetTopBorder().Display || topNeighbour;
    key.right = style.GetRightBorder().Display;
    key.bottom = style.GetBottomBorder().Display;
    switch (cell.GetHoriAlign()) {
    case 0: key.halign = 0; break;
    case 1: key.halign = 1; break;
    case 2: key.halign = 2; break;
    default: break;
    }
    // The table's vertical codes are 0, 4 and 8 for top, centre and bottom; other codes leave the
    // alignment unset.
    switch (cell.GetVertAlign()) {
    case 0: key.valign = 0; break;
    case 4: key.valign = 1; break;
    case 8: key.valign = 2; break;
    default: break;
    }
    key.numFormat = NumberFormat(cell);
    return key;
}

// The order of the tests decides the type: the "@" test precedes the number test, so "007" in a
// text cell keeps its zeros. A date cell whose text is no valid date falls through to number or
// string.
lxw_error WriteValue(lxw_worksheet* sheet, int row, int column, const CCell& cell, const std::string& text,
                     const FormatKey& key, lxw_format* format)
{
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    if (text.empty())
        return worksheet_write_blank(sheet, r, c, format);
    if (key.numFormat == "@")
        return worksheet_write_string(sheet, r, c, CellCharacters(text).c_str(), format);
    int year = 0, month = 0, day = 0;
    if (cell.IsStore() && cell.IsDate() && ReadDateText(text, year, month, day)) {
        lxw_datetime date{year, month, day, 0, 0, 0.0};
        return worksheet_write_datetime(sheet, r, c, &date, format);
    }
    double number = 0;
    if (ReadDecimalNumber(text, number))
        return worksheet_write_number(sheet, r, c, number, format);
    return worksheet_write_string(sheet, r, c, CellCharacters(text).c_str(), format);
}

}  // namespace

bool WorkbookWriter::WriteTable(CTable& table, const ExportOptions& options, ExchangeProgress& progress)
{
    if (!IsOpen() || Failed())
        return false;
    const std::string name = m_state->names.Add(table.GetTableName());
    lxw_worksheet* sheet = workbook_add_worksheet(m_state->workbook, name.c_str());
    if (sheet == nullptr) {
        m_error = "worksheet " + name;
        return false;
    }
    const int rows = table.GetRowCount();
    const int columns = table.GetColumnCount();
    // Keeps only the first error, the one that stopped the writing, and tells whether the call
    // succeeded.
    auto check = [this](lxw_error result) {
        if (result != LXW_NO_ERROR && m_error.empty())
            m_error = lxw_strerror(result);
        return result == LXW_NO_ERROR;
    };

    // Asked once per column here, as the answer is needed for every row in both passes. With
    // skipColumn unset the entries stay 0.
    std::vector<char> skippedColumns(static_cast<std::size_t>(columns), 0);
    for (int column = 0; column < columns && options.skipColumn; ++column)
        skippedColumns[static_cast<std::size_t>(column)] = options.skipColumn(table, column) ? 1 : 0;
    auto skipped = [&](bool rowSkipped, int row, int column) {
        // The cheap answers come first, so skipCell is not called for cells of a skipped row or
        // column.
        return rowSkipped || skippedColumns[static_cast<std::size_t>(column)] != 0 ||
               (options.skipCell && options.skipCell(table, row, column));
    };

    // Merged areas first, so that their covered cells carry the format.
    for (int row = 0; row < rows; ++row) {
        const bool rowSkipped = options.skipRow && options.skipRow(table, row);
        for (int column = 0; column < columns; ++column) {
            if (skipped(rowSkipped, row, column))
                continue;
            const CCell& cell = table.GetCell(row, column);
            const CSize span = cell.GetCoveredScale();
            if (!cell.IsEffective() || (span.cx <= 1 && span.cy <= 1))
                continue;
            // A span reaching past the table is cut at its edge: row 8 with a span of 5 in a table
            // of 10 rows ends at row 9.
            const int lastRow = std::min(rows, row + static_cast<int>(span.cy)) - 1;
            const int lastColumn = std::min(columns, column + static_cast<int>(span.cx)) - 1;
            // After the cut a single cell may remain, which the library refuses to merge.
            if (lastRow == row && lastColumn == column)
                continue;
            lxw_format* format = m_state->Format(CellFormatKey(table, row, column));
            if (!check(worksheet_merge_range(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                             static_cast<lxw_row_t>(lastRow), static_cast<lxw_col_t>(lastColumn),
                                             "", format)))
                return false;
        }
    }

    for (int row = 0; row < rows; ++row) {
        progress.SetStatus(options.rowStatus ? options.rowStatus(table, row) : std::string());
        const bool rowSkipped = options.skipRow && options.skipRow(table, row);
        for (int column = 0; column < columns; ++column) {
            if (skipped(rowSkipped, row, column))
                continue;
            // Counted before the test for effective cells, so covered cells advance the progress
            // too; skipped ones do not.
            progress.Step();
            const CCell& cell = table.GetCell(row, column);
            if (!cell.IsEffective())
                continue;
            const FormatKey key = CellFormatKey(table, row, column);
            const std::string text = options.cellText ? options.cellText(table, row, column)
                                                      : table.GetCellValue(row, column);
            // For a merged area this writes over the empty text put in its first cell by the pass
            // above, with the same format.
            if (!check(WriteValue(sheet, row, column, cell, text, key, m_state->Format(key))))
                return false;
            // Cancelling leaves at once, before any row height or column width is set.
            if (progress.CheckCancel())
                return true;
        }
    }
    for (int row = 0; row < rows && options.rowPoints; ++row)
        if (!check(worksheet_set_row(sheet, static_cast<lxw_row_t>(row), options.rowPoints(table, row), nullptr)))
            return false;
    for (int column = 0; column < columns && options.columnChars; ++column)
        if (!check(worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                        options.columnChars(table, column), nullptr)))
            return false;
    return false;
}

bool WorkbookWriter::Close(std::string& error)
{
    if (!IsOpen()) {
        error = "workbook";
        return false;
    }
    const lxw_error result = workbook_close(m_state->workbook);
    // workbook_close frees the workbook even when it fails. Clearing the pointer keeps the
    // destructor from freeing it again and makes IsOpen false, so a second Close reports an error.
    m_state->workbook = nullptr;
    if (result != LXW_NO_ERROR) {
        error = lxw_strerror(result);
        return false;
    }
    return true;
}

}  // namespace Xlsx

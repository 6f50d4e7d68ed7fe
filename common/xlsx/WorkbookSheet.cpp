// One worksheet part: its cells, merged areas, rows and columns. Cells are
// kept as the file lists them; the used range is their bounding box with the
// merges, checked against the bounds of a table before anyone makes a grid
// of it.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/XlsxParts.h"

namespace Xlsx {

namespace {

// The bounds of a table (the XML book refuses the same).
constexpr long long kMaxTableRows = 16777215;
constexpr long long kMaxTableColumns = 65535;
constexpr long long kMaxTableCells = 16777216;

bool ReadRange(std::string_view ref, SheetMerge& merge)
{
    const std::size_t colon = ref.find(':');
    if (colon == std::string_view::npos)
        return ParseCellReference(ref, merge.top, merge.left) &&
               ((merge.bottom = merge.top), (merge.right = merge.left), true);
    return ParseCellReference(ref.substr(0, colon), merge.top, merge.left) &&
           ParseCellReference(ref.substr(colon + 1), merge.bottom, merge.right) && merge.top <= merge.bottom &&
           merge.left <= merge.right;
}

bool IsOn(std::string_view flag)
{
    return flag == "1" || flag == "true";
}

bool RangeFitsATable(long long rows, long long columns)
{
    return rows <= kMaxTableRows && columns <= kMaxTableColumns && rows * columns <= kMaxTableCells;
}

std::string RangeBeyondATable(long long rows, long long columns)
{
    return "工作表的范围(" + std::to_string(rows) + "行" + std::to_string(columns) + "列)超出表格的限度";
}

std::string TooLongText(const SheetCell& cell)
{
    return "单元格" + ColumnLetters(cell.column) + std::to_string(cell.row + 1) + "的文本超过32767个字符";
}

}  // namespace

double ColumnWidthChars(double fileWidth)
{
    // The file's width holds 5 pixels of padding at a digit width of 7.
    const double pixels = std::trunc((256.0 * fileWidth + 18.0) / 256.0 * 7.0);
    const double chars = std::trunc((pixels - 5.0) / 7.0 * 100.0 + 0.5) / 100.0;
    return chars < 0 ? 0 : chars;
}

double Sheet::RowPoints(int row) const
{
    const auto found = rowHeights.find(row);
    return found != rowHeights.end() ? found->second : defaultRowHeight;
}

double Sheet::ColumnChars(int column) const
{
    for (const Column& range : columnWidths) {
        if (column < range.min || column > range.max)
            continue;
        if (range.hidden)
            return 0;
        if (range.width >= 0)
            return ColumnWidthChars(range.width);
    }
    return defaultColumnChars;
}

bool ReadSheet(XmlPart& part, const std::vector<std::string>& sharedStrings, std::size_t formatCount, Sheet& sheet)
{
    auto fail = [&](const std::string& reason) {
        sheet.cells.clear();
        sheet.merges.clear();
        sheet.error = reason;
        return false;
    };
    int row = -1, column = -1;
    // The cells' bounding box so far: the sheet is refused at the first cell
    // that takes it past what a table holds, not after reading them all.
    int cellsLeft = 1 << 30, cellsRight = -1;
    SheetCell* cell = nullptr;
    std::string cellType;
    std::string value;
    // Attribute values that the parse does not hold as they are.
    std::string scratch, cellScratch[3];
    bool inValue = false, inInline = false, inPhonetic = false;
    double baseWidth = -1, defaultWidth = -1;
    while (part.Next()) {
        if (part.IsText()) {
            if (inValue || (inInline && !inPhonetic))
                value += part.Value();
            continue;
        }
        const bool start = part.IsStart();
        if (!start && !part.IsEnd())
            continue;
        const std::string_view name = part.Name();
        if (start) {
            // The names in the order of how often a sheet has them.
            if (name == "c") {
                static const char* const kCellAttributes[] = {"r", "s", "t"};
                std::string_view attributes[3];
                part.AttributeViews(kCellAttributes, attributes, cellScratch, 3);
                const std::string_view ref = attributes[0], s = attributes[1];
                int r = row, c = column + 1;
                if (!ref.empty() && !ParseCellReference(ref, r, c))
                    return fail("单元格引用" + std::string(ref) + "无效");
                if (r < 0 || c > 16383)
                    return fail("单元格位置无效");
                // The program writes a sheet's cells row by row, left to
                // right, each once; a cell at or before the one read last is
                // the mark of a damaged part (or of one made to be read
                // forever).
                if (!sheet.cells.empty() && (r < sheet.cells.back().row ||
                                             (r == sheet.cells.back().row && c <= sheet.cells.back().column)))
                    return fail("单元格" + ColumnLetters(c) + std::to_string(r + 1) + "的位置在前一单元格之前");
                cellsLeft = std::min(cellsLeft, c);
                cellsRight = std::max(cellsRight, c);
                const int cellsTop = sheet.cells.empty() ? r : sheet.cells.front().row;
                const long long cellsRows = static_cast<long long>(r) - cellsTop + 1;
                const long long cellsColumns = static_cast<long long>(cellsRight) - cellsLeft + 1;
                if (!RangeFitsATable(cellsRows, cellsColumns))
                    return fail(RangeBeyondATable(cellsRows, cellsColumns));
                row = r;
                column = c;
                sheet.cells.push_back(SheetCell{r, c, SheetCell::Empty, {}, 0, 0, -1});
                cell = &sheet.cells.back();
                long long style = 0;
                if (!s.empty() && (!ReadInt(s, style) || style < 0 || static_cast<std::size_t>(style) >= formatCount))
                    return fail("样式索引" + std::string(s) + "超出范围");
                cell->style = static_cast<int>(style);
                cellType = attributes[2];
                value.clear();
                if (part.IsEmptyElement())
                    cell = nullptr;
            } else if (name == "v") {
                if (cell)
                    inValue = !part.IsEmptyElement();
            } else if (name == "row") {
                long long r = 0;
                const std::string_view ref = part.AttributeView("r", scratch);
                if (ref.empty())
                    r = row + 2;
                else if (!ReadInt(ref, r) || r < 1 || r > 1048576)
                    return fail("行号" + std::string(ref) + "无效");
                row = static_cast<int>(r - 1);
                column = -1;
                double height = 0;
                if (IsOn(part.AttributeView("hidden", scratch)))
                    sheet.rowHeights[row] = 0;
                else if (ReadDouble(part.AttributeView("ht", scratch), height))
                    sheet.rowHeights[row] = height;
            } else if (name == "sheetFormatPr") {
                (void)ReadDouble(part.AttributeView("defaultRowHeight", scratch), sheet.defaultRowHeight);
                (void)ReadDouble(part.AttributeView("defaultColWidth", scratch), defaultWidth);
                (void)ReadDouble(part.AttributeView("baseColWidth", scratch), baseWidth);
            } else if (name == "col") {
                long long min = 0, max = 0;
                if (!ReadInt(part.AttributeView("min", scratch), min) || !ReadInt(part.AttributeView("max", scratch), max) ||
                    min < 1 || max < min || max > 16384)
                    return fail("列定义无效");
                Sheet::Column range{static_cast<int>(min - 1), static_cast<int>(max - 1), -1, false};
                (void)ReadDouble(part.AttributeView("width", scratch), range.width);
                range.hidden = IsOn(part.AttributeView("hidden", scratch));
                sheet.columnWidths.push_back(range);
            } else if (name == "is") {
                if (cell)
                    inInline = !part.IsEmptyElement();
            } else if (name == "rPh") {
                if (inInline)
                    inPhonetic = !part.IsEmptyElement();
            } else if (name == "mergeCell") {
                SheetMerge merge{};
                const std::string_view ref = part.AttributeView("ref", scratch);
                if (!ReadRange(ref, merge))
                    return fail("合并区域" + std::string(ref) + "无效");
                sheet.merges.push_back(merge);
            } else if (name == "dimension") {
                // Room for the cells the sheet says it uses, as far as its
                // part can hold them; only before the first cell, which
                // moving the cells would leave behind.
                // The part's declared size is not yet borne out by its bytes,
                // so the room is kept small; the cells grow it as they come.
                SheetMerge used{};
                if (sheet.cells.empty() && ReadRange(part.AttributeView("ref", scratch), used)) {
                    constexpr std::size_t kMostReserved = 1 << 16;
                    const auto area = static_cast<std::size_t>(used.bottom - used.top + 1) *
                                      static_cast<std::size_t>(used.right - used.left + 1);
                    const auto cellsHeld = static_cast<std::size_t>(part.PartSize() / sizeof(SheetCell));
                    sheet.cells.reserve(std::min({area, cellsHeld, kMostReserved}));
                }
            }
            if (!part.IsEmptyElement())
                continue;
        }
        if (name == "c") {
            if (!cell)
                continue;
            if (cellType == "s") {
                long long index = -1;
                if (!ReadInt(value, index) || index < 0 || static_cast<std::size_t>(index) >= sharedStrings.size())
                    return fail("共享字符串索引" + value + "超出范围");
                const auto at = static_cast<std::size_t>(index);
                if (!FitsInACell(sharedStrings[at]))
                    return fail(TooLongText(*cell));
                cell->kind = SheetCell::String;
                cell->sharedString = static_cast<int>(at);
            } else if (cellType == "inlineStr" || cellType == "str") {
                if (!FitsInACell(value))
                    return fail(TooLongText(*cell));
                cell->kind = SheetCell::String;
                cell->text = value;
            } else if (cellType == "e") {
                cell->kind = SheetCell::Error;
                cell->text = value;
            } else if (!value.empty()) {
                if (!ReadDouble(value, cell->number))
                    return fail("数值" + value + "无效");
                cell->kind = cellType == "b" ? SheetCell::Boolean : SheetCell::Number;
            }
            cell = nullptr;
        } else if (name == "v") {
            inValue = false;
        } else if (name == "rPh") {
            inPhonetic = false;
        } else if (name == "is") {
            inInline = false;
        }
    }
    if (!part.Error().empty())
        return fail(part.Error());

    if (defaultWidth >= 0)
        sheet.defaultColumnChars = ColumnWidthChars(defaultWidth);
    else if (baseWidth >= 0) {
        // The program rounds a default width up to whole 8 pixels.
        const double pixels = std::ceil((baseWidth * 7 + 5) / 8) * 8;
        sheet.defaultColumnChars = std::trunc((pixels - 5) / 7 * 100 + 0.5) / 100;
    }

    if (sheet.cells.empty() && sheet.merges.empty())
        return true;
    int top = 1 << 30, left = 1 << 30, bottom = -1, right = -1;
    for (const SheetCell& c : sheet.cells) {
        top = std::min(top, c.row);
        left = std::min(left, c.column);
        bottom = std::max(bottom, c.row);
        right = std::max(right, c.column);
    }
    for (const SheetMerge& m : sheet.merges) {
        top = std::min(top, m.top);
        left = std::min(left, m.left);
        bottom = std::max(bottom, m.bottom);
        right = std::max(right, m.right);
    }
    const long long rows = static_cast<long long>(bottom) - top + 1;
    const long long columns = static_cast<long long>(right) - left + 1;
    if (!RangeFitsATable(rows, columns))
        return fail(RangeBeyondATable(rows, columns));
    sheet.top = top;
    sheet.left = left;
    sheet.rows = static_cast<int>(rows);
    sheet.columns = static_cast<int>(columns);
    return true;
}

}  // namespace Xlsx

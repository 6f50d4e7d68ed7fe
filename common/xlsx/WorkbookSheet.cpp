// One worksheet part: its cells, merged areas, rows and columns. Cells are
// kept as the file lists them; the used range is their bounding box with the
// merges, checked against the bounds of a table before anyone makes a grid
// of it.

#include <algorithm>
#include <cmath>

#include "common/xlsx/SheetNames.h"
#include "common/xlsx/XlsxParts.h"

namespace Xlsx {

namespace {

// The bounds of a table (the XML book refuses the same).
constexpr long long kMaxTableRows = 16777215;
constexpr long long kMaxTableColumns = 65535;
constexpr long long kMaxTableCells = 16777216;

bool ReadRange(const std::string& ref, SheetMerge& merge)
{
    const std::size_t colon = ref.find(':');
    if (colon == std::string::npos)
        return ParseCellReference(ref, merge.top, merge.left) &&
               ((merge.bottom = merge.top), (merge.right = merge.left), true);
    return ParseCellReference(ref.substr(0, colon), merge.top, merge.left) &&
           ParseCellReference(ref.substr(colon + 1), merge.bottom, merge.right) && merge.top <= merge.bottom &&
           merge.left <= merge.right;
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

bool ReadSheet(const std::string& bytes, const std::vector<std::string>& sharedStrings, std::size_t formatCount,
               Sheet& sheet)
{
    XmlPart part(bytes, "worksheet");
    auto fail = [&](const std::string& reason) {
        sheet.cells.clear();
        sheet.merges.clear();
        sheet.error = reason;
        return false;
    };
    int row = -1, column = -1;
    SheetCell* cell = nullptr;
    std::string cellType;
    std::string value;
    bool inValue = false, inInline = false, inPhonetic = false;
    double baseWidth = -1, defaultWidth = -1;
    while (part.Next()) {
        const std::string name = part.IsStart() || part.IsEnd() ? part.Name() : std::string();
        if (part.IsText()) {
            if (inValue || (inInline && !inPhonetic))
                value += part.Value();
            continue;
        }
        if (part.IsStart()) {
            if (name == "sheetFormatPr") {
                (void)ReadDouble(part.Attribute("defaultRowHeight"), sheet.defaultRowHeight);
                (void)ReadDouble(part.Attribute("defaultColWidth"), defaultWidth);
                (void)ReadDouble(part.Attribute("baseColWidth"), baseWidth);
            } else if (name == "col") {
                long long min = 0, max = 0;
                if (!ReadInt(part.Attribute("min"), min) || !ReadInt(part.Attribute("max"), max) || min < 1 ||
                    max < min || max > 16384)
                    return fail("列定义无效");
                Sheet::Column range{static_cast<int>(min - 1), static_cast<int>(max - 1), -1, false};
                (void)ReadDouble(part.Attribute("width"), range.width);
                const std::string hidden = part.Attribute("hidden");
                range.hidden = hidden == "1" || hidden == "true";
                sheet.columnWidths.push_back(range);
            } else if (name == "row") {
                long long r = 0;
                const std::string ref = part.Attribute("r");
                if (ref.empty())
                    r = row + 2;
                else if (!ReadInt(ref, r) || r < 1 || r > 1048576)
                    return fail("行号" + ref + "无效");
                row = static_cast<int>(r - 1);
                column = -1;
                const std::string hidden = part.Attribute("hidden");
                double height = 0;
                if (hidden == "1" || hidden == "true")
                    sheet.rowHeights[row] = 0;
                else if (ReadDouble(part.Attribute("ht"), height))
                    sheet.rowHeights[row] = height;
            } else if (name == "c") {
                const std::string ref = part.Attribute("r");
                int r = row, c = column + 1;
                if (!ref.empty() && !ParseCellReference(ref, r, c))
                    return fail("单元格引用" + ref + "无效");
                if (r < 0 || c > 16383)
                    return fail("单元格位置无效");
                row = r;
                column = c;
                sheet.cells.push_back(SheetCell{r, c, SheetCell::Empty, {}, 0, 0});
                cell = &sheet.cells.back();
                long long style = 0;
                const std::string s = part.Attribute("s");
                if (!s.empty() && (!ReadInt(s, style) || style < 0 || static_cast<std::size_t>(style) >= formatCount))
                    return fail("样式索引" + s + "超出范围");
                cell->style = static_cast<int>(style);
                cellType = part.Attribute("t");
                value.clear();
                if (part.IsEmptyElement())
                    cell = nullptr;
            } else if (name == "v" && cell) {
                inValue = !part.IsEmptyElement();
            } else if (name == "is" && cell) {
                inInline = !part.IsEmptyElement();
            } else if (name == "rPh" && inInline) {
                inPhonetic = !part.IsEmptyElement();
            } else if (name == "mergeCell") {
                SheetMerge merge{};
                const std::string ref = part.Attribute("ref");
                if (!ReadRange(ref, merge))
                    return fail("合并区域" + ref + "无效");
                sheet.merges.push_back(merge);
            }
            if (!part.IsEmptyElement())
                continue;
        }
        if (!part.IsEnd())
            continue;
        if (name == "v")
            inValue = false;
        else if (name == "rPh")
            inPhonetic = false;
        else if (name == "is")
            inInline = false;
        else if (name == "c" && cell) {
            if (cellType == "s") {
                long long index = -1;
                if (!ReadInt(value, index) || index < 0 || static_cast<std::size_t>(index) >= sharedStrings.size())
                    return fail("共享字符串索引" + value + "超出范围");
                cell->kind = SheetCell::String;
                cell->text = sharedStrings[static_cast<std::size_t>(index)];
            } else if (cellType == "inlineStr" || cellType == "str") {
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
    if (rows > kMaxTableRows || columns > kMaxTableColumns || rows * columns > kMaxTableCells)
        return fail("工作表的范围(" + std::to_string(rows) + "行" + std::to_string(columns) + "列)超出表格的限度");
    sheet.top = top;
    sheet.left = left;
    sheet.rows = static_cast<int>(rows);
    sheet.columns = static_cast<int>(columns);
    return true;
}

}  // namespace Xlsx

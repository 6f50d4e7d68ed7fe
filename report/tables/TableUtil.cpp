/*
 * Static helpers that read, check and change a table passed in by the caller; they keep no state
 * between calls. The number helpers build on each other: text is read, rounded in decimal steps,
 * printed, and either grouped for display or read back. The design check runs cell by cell,
 * correcting some settings itself and gathering its messages for one box at the end. The
 * description helpers join the heading texts left of and above a cell, and the last group copies
 * and merges cells.
 */
#include "report/tables/TableUtil.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandMacro.h"
#include "table/CommandSetCellValue.h"
#include "table/StyleManager.h"
#include "table/ZmRCArray.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

// The key's width and its value both use this test, so they cover the same cells.
bool IsKeyCell(const CCell& cell)
{
    return cell.IsEffective() && cell.IsStore() && cell.GetAttribute(CCell::ATTR_KEY);
}

bool IsNumberLead(char c)
{
    return c == '.' || c == '+' || c == '-' || Text::IsAsciiDigit(c);
}

// The head of a design-check line: kind, quoted table name, "中单元格",
// label. Names and labels are copied as they are, never read as a format.
std::string DesignLine(const char* kind, const CTable& table, const std::string& label)
{
    return std::string(kind) + "\"" + table.GetTableName() + "\"中单元格" + label;
}

} // namespace

int CTableUtil::GetKeyWidth(const CTable* table)
{
    int width = 0;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (cell && IsKeyCell(*cell))
                width += cell->GetTextWidth();
        }
    }
    return width;
}

std::string CTableUtil::GetKeyValue(const CTable* table)
{
    // The map puts the parts in key order, whatever their place in the table: order 2 "B" found
    // before order 1 "A" gives "AB". Of two cells with the same order, the one found later
    // replaces the other.
    std::map<int, std::string> parts;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (cell && IsKeyCell(*cell))
                parts[cell->GetKeyOrder()] = table->GetCellValue(r, c);
        }
    }
    std::string key;
    for (const auto& [order, value] : parts)
        key += value;
    return key;
}

// Reads the number at the start of the text and ignores what follows: "12abc" gives 12, "-.5"
// gives -0.5, "1,234" gives 1. Text that does not start with a number gives 0. The result does not
// depend on the locale.
double CTableUtil::ReadNumber(const std::string& text)
{
    std::string_view rest(text);
    const std::size_t start = rest.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return 0.0;
    rest.remove_prefix(start);
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus. Only
    // one is taken, so "+-5" fails the next test and gives 0.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Digits or a point must follow: "inf" and "nan" are no numbers here.
    if (rest.empty() || !(Text::IsAsciiDigit(rest.front()) || rest.front() == '.'))
        return 0.0;
    double value = 0.0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    (void)end;
    // std::from_chars leaves the value untouched here, so without this 1e999 would read as 0
    // instead of infinity.
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

namespace {

// The number the text holds, commas dropped, rounded half away from zero to
// the decimals. The shift by repeated multiplication comes before the
// rounding, as the stored values were always rounded (2.675 gives 2.68).
double TableRoundedValue(const std::string& text, int decimals)
{
    double value = 0;
    if (text.find(',') == std::string::npos) {
        value = CTableUtil::ReadNumber(text);
    } else {
        // ReadNumber would stop at the first comma: "1,234.5" must become "1234.5" first.
        std::string plain;
        for (char c : text)
            if (c != ',')
                plain += c;
        value = CTableUtil::ReadNumber(plain);
    }
    return CTableUtil::RoundDecimals(value, decimals);
}

}  // namespace

double CTableUtil::RoundDecimals(double value, int decimals)
{
    for (int i = 0; i < decimals; ++i)
        value *= 10;
    value = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    for (int i = 0; i < decimals; ++i)
        value *= 0.1;
    return value;
}

namespace {

// The rounded value printed with the decimals ("0" when it cannot be).
std::string TablePrintedValue(double value, int decimals)
{
    // Room for the 309 integer digits of the largest double.
    constexpr int kInline = 100;
    // The 400 extra bytes hold the integer digits, sign and point, so up to 100 decimals need no
    // heap memory.
    char small[kInline + 400];
    std::vector<char> large;
    char* buffer = small;
    std::size_t size = sizeof small;
    if (decimals > kInline) {
        large.resize(static_cast<std::size_t>(decimals) + 400);
        buffer = large.data();
        size = large.size();
    }
    auto [end, ec] = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::string CTableUtil::GetDoubleString(const std::string& text, int thousands, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    const std::string printed = TablePrintedValue(TableRoundedValue(text, decimals), decimals);
    if (!thousands)
        return printed;

    // The sign is copied ahead of the loop; counted as a digit, "-123456" would come out as
    // "-,123,456".
    const std::size_t sign = !printed.empty() && printed.front() == '-' ? 1 : 0;
    const std::size_t point = printed.find('.');
    const std::size_t intEnd = point == std::string::npos ? printed.size() : point;
    std::string out(printed, 0, sign);
    for (std::size_t i = sign; i < intEnd; ++i) {
        out += printed[i];
        // The digits still to come before the point. For 1234567.89 it is 6 after the "1" and 3
        // after the "4", which gives 1,234,567.89; the decimals are never grouped.
        const std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    out.append(printed, intEnd, std::string::npos);
    return out;
}

// Prints the rounded value and reads it back, so the result is the number that GetDoubleString
// shows for the same text, without the error left by the shifting.
double CTableUtil::ReadRoundedNumber(const std::string& text, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    return ReadNumber(TablePrintedValue(TableRoundedValue(text, decimals), decimals));
}

// Tests for digits after an optional minus. Null, an empty text and a lone "-" pass; a plus sign
// does not.
int CTableUtil::IsInteger(const char* text, int leadingZeros)
{
    if (!text)
        return 1;
    const char* p = text;
    if (*p == '-')
        ++p;
    // With leadingZeros "007" passes. Without it, a text starting with 0 passes only if it is all
    // zeros, so "0" and "000" do and "007" does not.
    if (leadingZeros) {
        while (*p == '0')
            ++p;
    } else if (*p == '0') {
        for (; *p; ++p)
            if (*p != '0')
                return 0;
        return 1;
    }
    for (; *p; ++p)
        if (!Text::IsAsciiDigit(*p))
            return 0;
    return 1;
}

// Tests for a plain decimal number: an optional sign, digits and at most one point, with no
// exponent or commas. It also passes an empty text and a lone sign or point.
int CTableUtil::IsDigit(const std::string& text)
{
    const std::size_t n = text.size();
    if (n == 0)
        return 1;
    if (!IsNumberLead(text[0]))
        return 0;
    if (n == 1)
        return 1;
    // A pair must end in a digit: "-5" and ".5" pass, "5." does not.
    if (n == 2)
        return Text::IsAsciiDigit(text[1]) ? 1 : 0;
    if (!Text::IsAsciiDigit(text[n - 1]))
        return 0;
    // A leading point counts toward the one allowed, so ".5.1" fails. The loop skips the first and
    // last characters, which were tested above.
    int points = text[0] == '.';
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (text[i] == '.')
            ++points;
        else if (!Text::IsAsciiDigit(text[i]))
            return 0;
    }
    return points <= 1 ? 1 : 0;
}

// Checks one cell, appends its messages and returns 0 if it fails. It also changes the cell: unfit
// flags are cleared and unfit lengths corrected, and neither makes the check fail.
int CTableUtil::CellDesignCheck(CTable* table, int row, int col, std::string& message)
{
    CCell& cell = table->GetCell(row, col);
    std::string label = table->GetCellLabel(row, col);
    if (label.empty())
        label = cell.GetName();

    // A cell that is not effective can only draw a warning; it loses its store flag and passes.
    if (!cell.IsEffective()) {
        if (cell.IsStore()) {
            message += DesignLine("警告:", *table, label) + "无效，但被设为存储单元格" + label + "\n";
            cell.SetAttribute(CCell::ATTR_STORE, false);
        }
        return 1;
    }
    bool failed = false;
    // The rules for name, type and width below matter only for stored cells, so the check ends
    // here for others; being a key is the one error they can have.
    if (!cell.IsStore()) {
        if (cell.GetAttribute(CCell::ATTR_KEY)) {
            message += DesignLine("错误:", *table, label) + "不存储就不能为设为关键字格\n";
            failed = true;
        }
        return failed ? 0 : 1;
    }

    const std::string name = cell.GetName();
    if (Text::GbkLength(name) > 10) {
        message += DesignLine("错误:", *table, label) + "名称" + name + "长度大于10\n";
        failed = true;
    }
    // A key cell must be text of fixed length.
    if (cell.GetAttribute(CCell::ATTR_KEY)) {
        if (cell.IsText() && cell.IsVarText()) {
            message += DesignLine("错误:", *table, label) + "为关键字,数据类型不能设为变长文本型\n";
            failed = true;
        } else if (!cell.IsText()) {
            message += DesignLine("错误:", *table, label) + "为关键字,数据类型应为文本型\n";
            failed = true;
        }
    }

    using Keys = ZelkorTable::CommandCellsPropertyKeys;
    Properties corrections;
    bool corrected = false;
    const int width = cell.GetTextWidth();
    switch (cell.GetDataType()) {
    case 0:
        if (width >= 255) {
            corrections.SetString(Keys::PROP_length, "254");
            corrected = true;
        }
        break;
    case 1: {
        if (width > 20) {
            corrections.SetString(Keys::PROP_length, "20");
            corrected = true;
        }
        const int decimals = cell.GetDecimal();
        // The decimals may take at most the width less 2: width 6 with 5 decimals is cut to 4, and
        // width 2 with 1 decimal to 0.
        if (decimals > 0 && decimals > width - 2) {
            corrections.SetString(Keys::PROP_floatCount, Format("%d", width > 2 ? width - 2 : 0).c_str());
            corrected = true;
        }
        break;
    }
    case 3:
        if (width != 8) {
            corrections.SetString(Keys::PROP_length, "8");
            corrected = true;
        }
        break;
    case 4:
        if (width != 80) {
            corrections.SetString(Keys::PROP_length, "80");
            corrected = true;
        }
        break;
    case 6:
        // This type fails without adding a message, so the caller must go by the return value and
        // not by the text.
        return 0;
    default:
        break;
    }
    // A correction of the check is no edit of the user's: it takes no undo
    // step and leaves the user's own steps in place.
    if (corrected)
        table->SetCellsProperties(CRect(col, row, col, row), corrections);
    // Fetched again because the properties may have been changed since the first reference was
    // taken.
    CCell& after = table->GetCell(row, col);
    if (!after.IsNumeric())
        after.SetAttribute(CCell::ATTR_SUM, false);
    return failed ? 0 : 1;
}

// Checks the whole table without stopping at the first error, so that one box can list them all.
// Returns 1 if the table passes.
int CTableUtil::TableDesignCheck(CTable* table)
{
    table->CreateRefTable();
    std::string message;
    bool failed = false;
    int keyLength = 0;
    for (int r = 0; r < table->GetInnerRowCount(); ++r) {
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            if (!CellDesignCheck(table, r, c, message))
                failed = true;
            // Read after the cell's check, which may have corrected its width.
            const CCell* cell = table->GetCellPtr(r, c);
            if (cell && cell->GetAttribute(CCell::ATTR_KEY))
                keyLength += cell->GetTextWidth();
        }
    }
    if (table->GetInnerRowCount() > 0 && keyLength > 240) {
        message += Format("错误:关键字长度(%d)不能大于240个字符\n", keyLength);
        failed = true;
    }
    // A cover table must have a key and must not be floating.
    if (table->IsFaceTable()) {
        if (keyLength == 0) {
            message += "错误:封面表必须指定关键字";
            failed = true;
        }
        if (table->IsFloatTable()) {
            message += "错误:封面表不能为浮动表";
            failed = true;
        }
    }
    // Warnings alone open no box. A failure can also come without any text, from a cell type that
    // is refused silently, and then nothing is shown either.
    if (failed && !message.empty())
        MessageBox(message, {}, MB_OK | MB_ICONINFORMATION);
    return failed ? 0 : 1;
}

// --- Row numbers, headings and descriptions --------------------------------------

void CTableUtil::GenRowNumber(CTable* table)
{
    auto* macro = new ZelkorTable::CommandMacro("设置行号");
    // Runs on from one numbered column to the next and does not restart.
    int counter = 1;
    for (int c = 0; c + 1 < table->GetColumnCount(); ++c) {
        // A column is numbered when it is empty and its right neighbour is not: of two empty
        // columns before a filled one, only the second gets numbers. The last column has no
        // neighbour and is never numbered.
        if (!table->IsEmptyCol(c) || table->IsEmptyCol(c + 1))
            continue;
        for (int r = 0; r < table->GetRowCount(); ++r) {
            if (table->IsEmptyRow(r))
                continue;
            macro->Add(new ZelkorTable::CommandSetCellValue(table, r, c, Format("%d", counter++).c_str()));
        }
    }
    table->Execute(macro);
}

// Turns the freeze pane from column and row numbers into a rectangle of summed widths and heights.
// With widths 10, 20 and 30 and a pane over columns 1 to 2, left is 10 and right is 60. An
// inverted or negative pane gives an empty rectangle, and columns or rows beyond the grid add
// nothing.
CRect CTableUtil::GetFrozenLeftTop(const CTable* table)
{
    const CRect pane = table->GetFreezePane();
    if (pane.left < 0 || pane.top < 0 || pane.right < pane.left || pane.bottom < pane.top)
        return CRect(0, 0, 0, 0);
    int left = 0;
    for (int c = 0; c < pane.left && c < table->GetColumnCount(); ++c)
        left += table->GetColWidth(c, 0);
    int top = 0;
    for (int r = 0; r < pane.top && r < table->GetRowCount(); ++r)
        top += table->GetRowHeight(r, 0);
    int right = left;
    for (int c = pane.left; c <= pane.right && c < table->GetColumnCount(); ++c)
        right += table->GetColWidth(c, 0);
    int bottom = top;
    for (int r = pane.top; r <= pane.bottom && r < table->GetRowCount(); ++r)
        bottom += table->GetRowHeight(r, 0);
    return CRect(left, top, right, bottom);
}

// Joins the trimmed texts of the heading cells above the data area, from the top down.
void CTableUtil::GetCellTopDesc(const CTable* table, int col, std::string& text)
{
    text.clear();
    const int dataTop = table->GetDataAreaRect().top;
    for (int row = 0; row < dataTop;) {
        const CCell* cell = table->GetCellPtr(row, col);
        if (!cell || !cell->IsEffective())
            break;
        text += Text::Trim(table->GetCellValue(row, col));
        // The step is the number of rows the cell covers. With the data starting at row 3, a cell
        // over rows 0 and 1 leads on to row 2. A cell of a single row is the last one read.
        const int rows = cell->GetCoveredScale().cy;
        if (rows <= 1)
            break;
        row += rows;
    }
}

void CTableUtil::GetCellLeftDesc(const CTable* table, int col, int row, std::string& text)
{
    text.clear();
    const ZmRCArray& columns = table->GetColArray();
    const int area = columns.GetAreaIndex(col);
    if (area < 0)
        return;
    // Walk the areas up to the cell's; the heading columns lie between the
    // previous area and the first column of this one.
    int headingStart = 0;
    int areaFirst = -1;
    CRect range;
    int from = 0;
    // With areas over columns 2 to 3 and 6 to 7, a cell in column 6 has area index 1: the first
    // round sets headingStart to 4, the second areaFirst to 6, so columns 4 and 5 are read. For
    // the first area the headings start at column 0.
    for (int k = 0; k <= area; ++k) {
        columns.GetArea(from, range);
        if (range.left < 0)
            return;
        if (k < area) {
            headingStart = range.right + 1;
            from = range.right + 1;
        } else {
            areaFirst = range.left;
        }
    }
    for (int c = headingStart; c < areaFirst;) {
        const CCell* cell = table->GetCellPtr(row, c);
        if (!cell || !cell->IsEffective())
            break;
        text += Text::Trim(table->GetCellValue(row, c));
        // The same rule as for the top headings, across columns: a cell of a single column ends
        // the walk.
        const int cols = cell->GetCoveredScale().cx;
        if (cols <= 1)
            break;
        c += cols;
    }
}

void CTableUtil::GetCellDesc(const CTable* table, int col, int row, std::string& text, int withName)
{
    // A description set on the cell itself wins and is returned as it is, without the name even if
    // withName is set.
    const CCell* cell = table->GetCellPtr(row, col);
    text = cell ? cell->GetDescription() : std::string();
    if (!text.empty())
        return;
    std::string left;
    std::string top;
    GetCellLeftDesc(table, col, row, left);
    GetCellTopDesc(table, col, top);
    text = left + " " + top;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The name is added on request, or stands in when the headings give nothing; a cell without a
    // name uses its label.
    if (text.empty() || withName) {
        std::string name = cell ? cell->GetName() : std::string();
        if (name.empty())
            name = table->GetCellLabel(row, col);
        text = withName ? text + " " + name : " " + name;
    }
    // Trimming comes before the colons, since a space after a colon would hide it from the test.
    text = std::string(Text::Trim(text));
    while (!text.empty() && text.back() == ':')
        text.pop_back();
    // The full-width colon takes several bytes, so it is compared as a string; only one is
    // removed, after any ASCII colons.
    const std::string wideColon = "：";
    if (text.size() >= wideColon.size() && text.compare(text.size() - wideColon.size(), wideColon.size(), wideColon) == 0)
        text.erase(text.size() - wideColon.size());
}

// --- Copying and merging -----------------------------------------------------------

void CTableUtil::CopyCell(CCell* target, ZelkorTable::StyleManager*& targetManager, const CCell* source,
                          const ZelkorTable::StyleManager* sourceManager)
{
    if (!target || !source)
        return;
    *target = *source;
    // The plain copy brought along a style of the source's manager. A table with another manager
    // needs a style of its own; with the same manager, or none for the target, the copied one
    // stays.
    if (targetManager == sourceManager || !targetManager || !source->GetStyle())
        return;
    // An equal style is reused before a new one is made.
    const ZelkorTable::CellStyle* style = targetManager->Find(source->GetStyle());
    if (!style)
        style = targetManager->NewStyle(source->GetStyle(), -1);
    target->SetStyle(style);
}

// Copies through table commands instead of assigning the cell: the format and binding go first,
// then the text, both in one macro. A source without a style copies nothing.
void CTableUtil::CopyCell(CTable* table, int row, int col, const CCell* source)
{
    if (!table || !source || !source->GetStyle())
        return;
    using Keys = ZelkorTable::CommandCellsPropertyKeys;
    const ZelkorTable::CellStyle& style = *source->GetStyle();
    Properties keys;
    const unsigned type = style.GetDataType();
    // Type 3 is passed on as a date, 0 as text and all others as numeric.
    keys.SetString(Keys::PROP_dataType, type == 3 ? "date" : (type != 0 ? "numeric" : "text"));
    if (source->GetInputType() == 2) {
        keys.SetString(Keys::PROP_inputControl, "2");
        keys.SetString(Keys::PROP_dictItem, Format("%d", source->GetDisplayType()).c_str());
    }
    // The cell's binding to a dictionary, its name and description go with
    // the format, as the callers that copy cells between tables expect.
    keys.SetString(Keys::PROP_dictionary, source->GetDictName().c_str());
    keys.SetString(Keys::PROP_fieldName, source->GetName().c_str());
    keys.SetString(Keys::PROP_description, source->GetDescription().c_str());
    keys.SetInt(Keys::PROP_length, static_cast<int>(style.GetTextLength()));
    keys.SetInt(Keys::PROP_floatCount, static_cast<int>(style.GetDecimal()));
    keys.SetString(Keys::PROP_thousandMark, style.IsThousandMark() ? "true" : "false");
    auto* macro = new ZelkorTable::CommandMacro("复制单元格");
    macro->Add(new ZelkorTable::CommandCellsProperty(table, CRect(col, row, col, row), keys, nullptr));
    macro->Add(new ZelkorTable::CommandSetCellValue(table, row, col, source->GetText().c_str()));
    table->Execute(macro);
}

// Makes the rectangle one cell owned by its top left corner. Returns 1 whether or not anything was
// merged.
int CTableUtil::MergeCells(CTable* table, CRect cells)
{
    // A rectangle that is inverted or reaches outside the grid merges nothing.
    if (cells.left < 0 || cells.top < 0 || cells.right < cells.left || cells.bottom < cells.top
        || cells.right >= table->GetColumnCount() || cells.bottom >= table->GetInnerRowCount())
        return 1;
    // Merged cells that the rectangle touches are split first, so that no older merge still refers
    // to cells taken over here.
    std::vector<CPoint> boxes;
    table->GetInvolvedBoxes(cells, boxes);
    table->SplitInvolvedBoxes(boxes);
    for (int r = cells.top; r <= cells.bottom; ++r) {
        for (int c = cells.left; c <= cells.right; ++c) {
            CCell& cell = table->GetCell(r, c);
            cell.SetAttribute(CCell::ATTR_EFFECTIVE, false);
            // Each cell keeps its distance from the owner: for columns 2 to 4 and rows 1 to 2, the
            // cell in row 2, column 4 stores (2, 1), and the owner below covers 3 by 2.
            cell.SetMappingBox(CSize(c - cells.left, r - cells.top));
        }
    }
    // Set after the loop, which has switched off the owner along with the rest.
    CCell& owner = table->GetCell(cells.top, cells.left);
    owner.SetAttribute(CCell::ATTR_EFFECTIVE, true);
    owner.SetCoveredScale(CSize(cells.right - cells.left + 1, cells.bottom - cells.top + 1));
    return 1;
}

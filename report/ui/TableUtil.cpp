/*
 * Collects a table's key cells, converts number texts and checks table designs, correcting some
 * cell properties on the way. TableDesignCheck builds the reference table, runs CellDesignCheck
 * over the inner rows with one shared message string, then applies the rules for the table as a
 * whole. ReadNumber underlies GetDoubleString, while IsInteger and IsDigit only look at the
 * characters and convert nothing. The checks return 1 for a pass and 0 for a failure.
 */
#include "report/ui/TableUtil.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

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
    // Keyed by key order, so the parts join in that order and not by position: "A" with order 2
    // and "B" with order 1 give "BA". Of two cells with the same order the one scanned later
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

double CTableUtil::ReadNumber(const std::string& text)
{
    std::string_view rest(text);
    const std::size_t start = rest.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return 0.0;
    rest.remove_prefix(start);
    bool negative = false;
    // from_chars takes no leading "+", so the sign is read by hand; the test below then refuses a
    // second sign.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Digits or a point must follow: "inf" and "nan" are no numbers here.
    if (rest.empty() || !(Text::IsAsciiDigit(rest.front()) || rest.front() == '.'))
        return 0.0;
    double value = 0.0;
    // Parsing stops at the first character that does not fit: "12abc" gives 12, and "1,234" gives
    // 1, which is why GetDoubleString drops commas first.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::string CTableUtil::GetDoubleString(const std::string& text, int thousands, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    std::string plain;
    for (char c : text)
        if (c != ',')
            plain += c;
    double value = ReadNumber(plain);
    // The shift by repeated multiplication comes before the rounding, as the
    // stored values were always rounded (2.675 gives 2.68).
    for (int i = 0; i < decimals; ++i)
        value *= 10;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    value = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    for (int i = 0; i < decimals; ++i)
        value *= 0.1;
    // The largest double has 309 digits before the point, so 400 more than the decimals holds
    // sign, digits and point.
    std::vector<char> buffer(static_cast<std::size_t>(decimals) + 400);
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                   decimals);
    const std::string printed = ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    if (!thousands)
        return printed;

    // Sign and fraction are kept out of the grouping. In "1234567.50" 6 digits are left after the
    // "1" and 3 after the "4", giving "1,234,567.50".
    const std::size_t sign = !printed.empty() && printed.front() == '-' ? 1 : 0;
    const std::size_t point = printed.find('.');
    const std::size_t intEnd = point == std::string::npos ? printed.size() : point;
    std::string out(printed, 0, sign);
    for (std::size_t i = sign; i < intEnd; ++i) {
        out += printed[i];
        const std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    out.append(printed, intEnd, std::string::npos);
    return out;
}

int CTableUtil::IsInteger(const char* text, int leadingZeros)
{
    // Null and empty text pass, so a caller that needs a value must test for that itself.
    if (!text)
        return 1;
    const char* p = text;
    if (*p == '-')
        ++p;
    if (leadingZeros) {
        while (*p == '0')
            ++p;
    } else if (*p == '0') {
        // Without leadingZeros a text that begins with 0 may hold nothing but zeros: "0" and "00"
        // pass, "012" does not.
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

// Empty text passes, and so does a single digit, sign or point. Longer text must end in a digit
// and have at most one point: "-.5" passes, "5." and "1.2.3" do not.
int CTableUtil::IsDigit(const std::string& text)
{
    const std::size_t n = text.size();
    if (n == 0)
        return 1;
    if (!IsNumberLead(text[0]))
        return 0;
    if (n == 1)
        return 1;
    if (n == 2)
        return Text::IsAsciiDigit(text[1]) ? 1 : 0;
    if (!Text::IsAsciiDigit(text[n - 1]))
        return 0;
    int points = text[0] == '.';
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (text[i] == '.')
            ++points;
        else if (!Text::IsAsciiDigit(text[i]))
            return 0;
    }
    return points <= 1 ? 1 : 0;
}

// Errors give 0 and add a line to message; length and decimal corrections are made in the cell
// without a line and do not fail it. The message is only appended to, so one string can collect
// the lines of a whole table.
int CTableUtil::CellDesignCheck(CTable* table, int row, int col, std::string& message)
{
    CCell& cell = table->GetCell(row, col);
    std::string label = table->GetCellLabel(row, col);
    if (label.empty())
        label = cell.GetName();

    if (!cell.IsEffective()) {
        if (cell.IsStore()) {
            message += DesignLine("警告:", *table, label) + "无效，但被设为存储单元格" + label + "\n";
            cell.SetAttribute(CCell::ATTR_STORE, false);
        }
        return 1;
    }
    bool failed = false;
    if (!cell.IsStore()) {
        if (cell.GetAttribute(CCell::ATTR_KEY)) {
            message += DesignLine("错误:", *table, label) + "不存储就不能为设为关键字格\n";
            failed = true;
        }
        return failed ? 0 : 1;
    }

    const std::string name = cell.GetName();
    // Measured in GBK, not in UTF-8 bytes, of which a common Chinese character takes three.
    if (Text::GbkLength(name) > 10) {
        message += DesignLine("错误:", *table, label) + "名称" + name + "长度大于10\n";
        failed = true;
    }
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
        // Two places of the width are kept back from the decimals: width 6 with 5 decimals is
        // corrected to 4 decimals, and a width of 2 or less to 0.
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
        return 0;
    default:
        break;
    }
    if (corrected) {
        // The rectangle takes column before row and names this one cell. The queue is cleared at
        // once, so the correction does not stay in it.
        table->Execute(new ZelkorTable::CommandCellsProperty(table, CRect(col, row, col, row), corrections, nullptr));
        table->ClearCommandQueue();
    }
    // Fetched again so that the test sees the cell as the command left it.
    CCell& after = table->GetCell(row, col);
    if (!after.IsNumeric())
        after.SetAttribute(CCell::ATTR_SUM, false);
    return failed ? 0 : 1;
}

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
            // Read after CellDesignCheck, which may have corrected the width, so the sum uses the
            // final lengths.
            const CCell* cell = table->GetCellPtr(r, c);
            if (cell && cell->GetAttribute(CCell::ATTR_KEY))
                keyLength += cell->GetTextWidth();
        }
    }
    if (table->GetInnerRowCount() > 0 && keyLength > 240) {
        message += Format("错误:关键字长度(%d)不能大于240个字符\n", keyLength);
        failed = true;
    }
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
    // Warnings alone do not open the box, though the store flags they report have been cleared by
    // then.
    if (failed && !message.empty())
        MessageBox(message, {}, MB_OK | MB_ICONINFORMATION);
    return failed ? 0 : 1;
}

#include "script/internal/ScriptTableUtil.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "script/ScriptObject.h"
#include "script/ScriptProxy.h"
#include "script/ScriptSlot.h"
#include "script/internal/ScriptRealm.h"
#include "platform/types/VarRound.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace ScriptTable {

bool IndexOf(const ScriptId& id, long long& index)
{
    if (id.IsIndex()) {
        index = id.GetIndex();
        return true;
    }
    const std::string& name = id.GetName();
    std::string_view digits = name;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative)))
        return false;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        if (value < LLONG_MAX / 10)
            value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    index = value < INT_MIN ? INT_MIN - 1LL : value > INT_MAX ? INT_MAX + 1LL : value;
    return true;
}

bool IntegerOf(const ScriptSlot& value, int& out)
{
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    return value.IsNumber() && IntegerOfNumber(value.GetNumber(), out);
}

bool IntegerOfNumber(double number, int& out)
{
    if (!(number >= INT_MIN && number <= INT_MAX) || std::trunc(number) != number)
        return false;
    out = static_cast<int>(number);
    return true;
}

double NumberOf(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos)
        return 0;
    text.remove_prefix(start);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (ec != std::errc())
        return 0;
    return negative ? -value : value;
}

std::string FixedText(double value)
{
    // 309 integer digits, a sign, the point and six decimals at most.
    char text[330];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsDataCell(const CCell* cell)
{
    return cell && cell->IsEffective() && cell->IsStore();
}

bool CellPosition(const CTable* table, int logicRow, int logicCol, int& row, int& col)
{
    const int phyRow = table->LogicRowToPhyRow(logicRow);
    const int phyCol = table->LogicColToPhyCol(logicCol);
    if (phyRow < 1 || phyCol < 1)
        return false;
    row = phyRow - 1;
    // Unbound, the float mapping is the identity; the test for a float
    // table walks every row, so it is left to bound tables.
    if (table->GetTableModel() && !table->IsDesignMode() && table->IsFloatTable())
        row = table->OriPhyRowToFloatRow(row);
    col = phyCol - 1;
    return true;
}

bool ReadCellValue(const CTable* table, int row, int col, bool rounded, ScriptSlot& vp)
{
    const CCell* cell = table->GetCellPtr(row, col);
    if (!IsDataCell(cell)) {
        vp.SetInt(0);
        return true;
    }
    if (!cell->IsNumeric())
        return vp.SetString(table->GetCellValue(row, col));
    double number = NumberOf(table->GetCellValue(row, col));
    if (rounded)
        VarR8Round(number, cell->GetDecimal(), &number);
    vp.SetNumber(number);
    return true;
}

bool WriteCellValue(CTable* table, int row, int col, const ScriptSlot& value)
{
    if (row < 0 || col < 0 || row >= table->GetRowCount() || col >= table->GetColumnCount())
        return true;
    const CCell* cell = table->GetCellPtr(row, col);
    if (!cell)
        return true;
    if (!table->IsFloatRow(row) && !table->IsFloatTemplRow(row))
        table->GetCell(row, col).SetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2, true);
    if (cell->IsNumeric()) {
        double number = 0;
        if (!value.ToNumber(number))
            return false;
        // "nan" or "inf" would be no number text for the cell's field.
        if (std::isfinite(number))
            table->SetCellValue(row, col, FixedText(number).c_str());
        return true;
    }
    table->SetCellValue(row, col, value.ToString().c_str());
    return true;
}

JSObject* LiveObject(JSObject* anchor, const CScriptObject* native)
{
    if (!native)
        return nullptr;
    ScriptRealm* realm = ScriptRealm::OfObject(anchor);
    return realm && realm->Owns(native) ? native->GetJSObject() : nullptr;
}

JSObject* MakeOnDemand(JSContext* cx, JSObject* parent, CScriptObject* native)
{
    JSObject* made = native->newJSObject(cx, parent, nullptr);
    if (!made || !ScriptRealm::OfObject(made)) {
        delete native;
        return nullptr;
    }
    CScriptProxy::pushObject(cx, made, native);
    return native->GetJSObject();
}

}  // namespace ScriptTable

#include "script/internal/ScriptTableUtil.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "script/ScriptObject.h"
#include "script/ScriptProxy.h"
#include "script/ScriptSlot.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptRealm.h"
#include "platform/types/VarRound.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"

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
    // The logical numbering straight from its index vectors: this runs for
    // every cell a script reads or writes through a row.
    const std::vector<int>& rows = table->GetRowArray().GetLogicIndexes();
    const std::vector<int>& cols = table->GetColArray().GetLogicIndexes();
    if (logicRow < 1 || logicCol < 1 || static_cast<size_t>(logicRow) > rows.size() ||
        static_cast<size_t>(logicCol) > cols.size())
        return false;
    const int phyRow = rows[static_cast<size_t>(logicRow) - 1] + 1;
    const int phyCol = cols[static_cast<size_t>(logicCol) - 1] + 1;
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

namespace {

// A data cell of a plain table that shows and stores its own text: a
// subclass may show other values, a model holds its own, and the other
// display modes show names, zeros or definitions.
bool ShowsOwnText(const CTable* table, const CCell* cell)
{
    return IsDataCell(cell) && CCell::m_nDispContent == 0 &&
           (table->IsDesignMode() || !table->GetTableModel()) && typeid(*table) == typeid(CTable);
}

}  // namespace

std::string CellValueText(const CTable* table, int row, int col, const CCell* cell)
{
    return ShowsOwnText(table, cell) ? cell->GetText() : table->GetCellValue(row, col);
}

bool ReadCellValue(const CTable* table, int row, int col, bool rounded, ScriptSlot& vp)
{
    return ReadCellValue(table, row, col, table->GetCellPtr(row, col), rounded, vp);
}

bool ReadCellValue(const CTable* table, int row, int col, const CCell* cell, bool rounded, ScriptSlot& vp)
{
    if (!IsDataCell(cell)) {
        vp.SetInt(0);
        return true;
    }
    const bool ownText = ShowsOwnText(table, cell);
    if (!cell->IsNumeric())
        return vp.SetString(ownText ? cell->GetTextRef() : table->GetCellValue(row, col));
    // The cell keeps the number of its text: a loop over the cells reads it
    // without reading the text again.
    double number = ownText ? cell->GetTextNumber() : NumberOf(table->GetCellValue(row, col));
    if (rounded)
        VarR8Round(number, cell->GetDecimal(), &number);
    ScriptSlotAccess::SetNumber(vp, number);
    return true;
}

bool WriteCellValue(CTable* table, int row, int col, const ScriptSlot& value)
{
    const CCell* cell = table->GetCellPtr(row, col);
    return !cell || WriteCellValue(table, row, col, cell, value);
}

bool WriteCellValue(CTable* table, int row, int col, const CCell* cell, const ScriptSlot& value)
{
    if (row < 0 || col < 0 || row >= table->GetRowCount() || col >= table->GetColumnCount())
        return true;
    // A cell that has both marks keeps them: the float-row tests decide
    // nothing then.
    const bool marked = cell->GetRunAttribute(CCell::RUN_FORMULA) && cell->GetRunAttribute(CCell::RUN_FORMULA2);
    if (!marked && !table->IsFloatRow(row) && !table->IsFloatTemplRow(row))
        table->GetCell(row, col).SetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2, true);
    if (cell->IsNumeric()) {
        double number = 0;
        if (!value.ToNumber(number))
            return false;
        // "nan" or "inf" would be no number text for the cell's field.
        if (!std::isfinite(number))
            return true;
        // Storing the text the cell already holds would change nothing: a
        // text that is the "%f" text of this very number is that text.
        const bool ownText = ShowsOwnText(table, cell);
        if (ownText && cell->IsFixedNumberText() &&
            std::bit_cast<std::uint64_t>(cell->GetTextNumber()) == std::bit_cast<std::uint64_t>(number))
            return true;
        char text[kFixedTextSize];
        const size_t length = FixedTextTo(number, text);
        if (length == 0 || !ownText || cell->GetTextRef() != std::string_view(text, length))
            table->SetCellValue(row, col, text);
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

JSObject* LiveObject(JSObject* anchor, ScriptObjectCacheSlot& slot)
{
    if (!slot.native)
        return nullptr;
    ScriptRealm* realm = ScriptRealm::OfObject(anchor);
    if (!realm)
        return nullptr;
    if (slot.epoch != realm->Epoch()) {
        if (!realm->Owns(slot.native))
            return nullptr;
        slot.epoch = realm->Epoch();
    }
    return slot.native->GetJSObject();
}

JSObject* MakeOnDemand(JSContext* cx, JSObject* parent, CScriptObject* native,
                       ScriptObjectCacheSlot& slot)
{
    slot = ScriptObjectCacheSlot();
    JSObject* made = MakeOnDemand(cx, parent, native);
    if (made) {
        slot.native = native;
        slot.epoch = ScriptRealm::OfObject(made)->Epoch();
    }
    return made;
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

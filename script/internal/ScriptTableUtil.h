#pragma once

// Helpers shared by the table, row, cell, float-row and audit objects:
// reading property ids and argument values as integers, reading and
// writing the number texts of cells, and finding the script objects that a
// native object made on demand.

#include <cstddef>
#include <string>
#include <string_view>

class CCell;
class CScriptObject;
class CTable;
class JSObject;
class ScriptId;
class ScriptSlot;
struct JSContext;
struct ScriptObjectCacheSlot;

namespace ScriptTable {

// The id as an integer: an index, or a name that is an integer in its
// canonical decimal form ("-1", "3000000000"; not "01" or "1.5"). Values
// beyond the range of int are clamped, so that they stay out of range.
bool IndexOf(const ScriptId& id, long long& index);

// An argument that is a number with an integral value inside int's range.
bool IntegerOf(const ScriptSlot& value, int& out);
bool IntegerOfNumber(double number, int& out);

// A cell's text read as a decimal number: leading blanks, one sign, digits
// with one "."; an exponent is read too. Anything else, the empty text
// included, reads as 0 (so do "nan" and "inf").
double NumberOf(std::string_view text);

// The number as "%f" would write it in the C locale (six decimals), in
// every locale.
std::string FixedText(double value);
// The same into the buffer, null-terminated (a sign, 309 integer digits,
// the point and six decimals at most); the length, 0 only when the number
// has no such text.
constexpr size_t kFixedTextSize = 330;
size_t FixedTextTo(double value, char (&text)[kFixedTextSize]);

std::string AsciiLower(std::string text);

// Effective and stored.
bool IsDataCell(const CCell* cell);

// The grid position of a logical row and column: the row through the float
// mapping of a float table. False when either number names nothing.
bool CellPosition(const CTable* table, int logicRow, int logicCol, int& row, int& col);

// What table->GetCellValue(row, col) gives, for the cell that GetCellPtr
// gave there. A data cell of a table of exactly the class CTable, unbound
// and showing values, owns its area and shows its text: that text is taken
// from the cell without the lookups of the general call.
std::string CellValueText(const CTable* table, int row, int col, const CCell* cell);

// The value of the cell at the grid position into the slot: a data cell's
// number (rounded to the cell's decimals when asked) or text, the number 0
// for anything else. False only when the engine ran out of memory.
bool ReadCellValue(const CTable* table, int row, int col, bool rounded, ScriptSlot& vp);
// The same for the cell that GetCellPtr gave there (null or not).
bool ReadCellValue(const CTable* table, int row, int col, const CCell* cell, bool rounded, ScriptSlot& vp);

// CScriptTable::setCellValue for any holder of the table.
bool WriteCellValue(CTable* table, int row, int col, const ScriptSlot& value);
// The same for the cell, not null, that GetCellPtr gave there.
bool WriteCellValue(CTable* table, int row, int col, const CCell* cell, const ScriptSlot& value);

// The script object of a native object made on demand, while it is still
// registered in the engine of the anchor object; null otherwise.
JSObject* LiveObject(JSObject* anchor, const CScriptObject* native);
// The same for a cached object: the registry is searched only when a
// registration has ended since the slot's last check, which it remembers.
JSObject* LiveObject(JSObject* anchor, ScriptObjectCacheSlot& slot);

// Makes the unnamed script object of a native object made on demand (in
// the parent's engine) and registers it; the native object belongs to the
// engine from then on. Null, with the native object deleted, on failure.
// The parent must not be used afterwards without a root: making an object
// may move it.
JSObject* MakeOnDemand(JSContext* cx, JSObject* parent, CScriptObject* native);
// The same, and the slot holds the native object afterwards, or nothing
// on failure.
JSObject* MakeOnDemand(JSContext* cx, JSObject* parent, CScriptObject* native,
                       ScriptObjectCacheSlot& slot);

}  // namespace ScriptTable

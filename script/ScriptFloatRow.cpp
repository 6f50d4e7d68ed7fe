/*
 * Translates script property access into reads and writes of table cells in the row a cursor
 * selects below a float template. Each access first tells a column number from a name, resolves it
 * to a grid column, then adds the cursor to the template's current row. That row is looked up
 * afresh each time, because float rows added above move it. declareScriptObject has to run before
 * cell names work, since it fills the map that LabelColumn consults. The cursor is shared by all
 * accesses, and a column read can change it.
 */
#include "script/ScriptFloatRow.h"

#include <climits>
#include <cmath>

#include "script/ScriptUtil.h"
#include "script/internal/JsApi.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"

CScriptFloatRow::CScriptFloatRow(CTable* table, int logicRow)
    : m_pTable(table), m_nLogicRow(logicRow)
{
}

// The table's logical lookup counts physical rows from 1, while the grid counts from 0: a result
// of 5 becomes 4, and anything below 1 becomes -1. This is the designed row, used for the model;
// grid access needs GetPhyRow.
int CScriptFloatRow::TemplateRow() const
{
    const int phyRow = m_pTable->LogicRowToPhyRow(m_nLogicRow);
    return phyRow < 1 ? -1 : phyRow - 1;
}

int CScriptFloatRow::GetPhyRow() const
{
    const int design = TemplateRow();
    return design < 0 ? -1 : m_pTable->OriPhyRowToFloatRow(design);
}

// With the template at row 4 in a table of 7 rows, cursors 1 and 2 give rows 5 and 6, while 3
// gives 7, which is past the end, so -1. The limit is the table's end, not the template's number
// of float rows.
int CScriptFloatRow::CursorRow(int templateRow) const
{
    if (m_nCursor <= 0 || templateRow < 0)
        return -1;
    // The cursor can be as large as INT_MAX, so the sum is formed in a wider type to avoid
    // overflow.
    const long long row = static_cast<long long>(templateRow) + m_nCursor;
    return row < m_pTable->GetRowCount() ? static_cast<int>(row) : -1;
}

// The name map is asked first, so a cell name wins over a label spelled the same. Only the column
// of the label matters: its row must be at least 1 but is otherwise ignored. The map's keys are
// lower case and are matched exactly.
int CScriptFloatRow::LabelColumn(const std::string& name) const
{
    auto named = m_names.find(name);
    const std::string& label = named == m_names.end() ? name : named->second;
    int logicRow = -1;
    int logicCol = -1;
    if (!CTable::ConvertLabelToRowCol(label.c_str(), &logicRow, &logicCol) || logicRow < 1 ||
        logicCol < 1)
        return -1;
    const int phyCol = m_pTable->LogicColToPhyCol(logicCol);
    return phyCol < 1 ? -1 : phyCol - 1;
}

// The outputs are set only when both column and row are valid. The logical column counts from 1,
// the returned col and row from 0.
bool CScriptFloatRow::GetCursorCell(int logicCol, int& col, int& row) const
{
    const int phyCol = m_pTable->LogicColToPhyCol(logicCol);
    if (phyCol < 1 || phyCol > m_pTable->GetColumnCount())
        return false;
    const int cursorRow = CursorRow(GetPhyRow());
    if (cursorRow < 0)
        return false;
    col = phyCol - 1;
    row = cursorRow;
    return true;
}

// The columns offered are those of the template row at the time of this call; cells that hold no
// data or have no label are skipped. Without a template row only the fixed properties and the
// handler arrays are defined.
JSObject* CScriptFloatRow::declareScriptObject(JSContext* cx, JSObject* parent)
{
    JS::RootedObject obj(cx, newJSObject(cx, parent, nullptr));
    if (!obj)
        return nullptr;
    JSAutoRealm inRealm(cx, obj);
    const int templateRow = GetPhyRow();
    for (int col = 0; templateRow >= 0 && col < m_pTable->GetColumnCount(); ++col) {
        const CCell* cell = m_pTable->GetCellPtr(templateRow, col);
        if (!ScriptTable::IsDataCell(cell))
            continue;
        const std::string label = ScriptTable::AsciiLower(m_pTable->GetCellLabel(templateRow, col));
        if (label.empty())
            continue;
        if (!DefineNativeProperty(cx, obj, label.c_str()))
            return nullptr;
        const std::string name = ScriptTable::AsciiLower(cell->GetName());
        if (!name.empty()) {
            // If two cells share a name, the one further right replaces the earlier entry.
            m_names[name] = label;
            if (!DefineNativeProperty(cx, obj, name.c_str()))
                return nullptr;
        }
    }
    for (const char* name : {"row", "rowcount", "islkx", "phyRow", "phyrow"}) {
        if (!DefineNativeProperty(cx, obj, name))
            return nullptr;
    }
    // These are ordinary properties holding real arrays, which is why getProperty and setProperty
    // pass both names on to the base class.
    for (const char* name : {"oncellvaluechanged", "ondelrow"}) {
        JS::RootedObject handlers(cx, JS::NewArrayObject(cx, 0));
        if (!handlers || !JS_DefineProperty(cx, obj, name, handlers, JSPROP_ENUMERATE))
            return nullptr;
    }
    return obj;
}

// Returning 1 lets the script go on, even after an out-of-range column was reported; 0 means a
// value could not be stored. A name that matches no column leaves vp as it was passed in.
int CScriptFloatRow::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    const bool isIndex = ScriptTable::IndexOf(id, index);
    int col = -1;
    if (isIndex) {
        if (index < 1 || index > m_pTable->GetMaxDataCol()) {
            CScriptUtil::ReportMessage(cx, "列数越界。");
            return 1;
        }
        // A column without a physical position ends up negative here and is caught by the template
        // cell check below.
        col = m_pTable->LogicColToPhyCol(static_cast<int>(index)) - 1;
    } else {
        const std::string& name = id.GetName();
        if (name == "row") {
            vp.SetInt(m_nCursor);
            return 1;
        }
        if (name == "rowcount") {
            ZelkorTable::TableModel* model = m_pTable->GetTableModel();
            // The model is asked by designed row, so TemplateRow is needed here, not the shifted
            // GetPhyRow.
            const int design = TemplateRow();
            vp.SetInt(model && design >= 0 ? model->GetFloatRowCount(design) : 0);
            return 1;
        }
        if (name == "islkx") {
            const int row = CursorRow(GetPhyRow());
            vp.SetBool(row >= 0 && m_pTable->GetRowProperty(row, "isLKX") == "true");
            return 1;
        }
        if (name == "phyrow" || name == "phyRow") {
            int phyRow = TemplateRow();
            ZelkorTable::TableModel* model = m_pTable->GetTableModel();
            if (model && phyRow >= 1) {
                // The bound is fixed before the loop because phyRow grows inside it; looping to
                // phyRow would count templates at or below this one. Example: designed row 4 with
                // templates at rows 1 and 3 holding 2 and 3 float rows gives 4 + 2 + 3 = 9.
                const int above = phyRow;
                for (int i = 0; i < above; ++i) {
                    if (m_pTable->IsFloatRow(i))
                        phyRow += model->GetFloatRowCount(i);
                }
            }
            vp.SetInt(phyRow);
            return 1;
        }
        if (name == "oncellvaluechanged" || name == "ondelrow")
            return CScriptObject::getProperty(cx, obj, id, vp);
        col = LabelColumn(name);
    }
    const int templateRow = GetPhyRow();
    const CCell* templ = col >= 0 && templateRow >= 0 ? m_pTable->GetCellPtr(templateRow, col)
                                                      : nullptr;
    if (!templ)
        return 1;
    // This ends a script loop that steps the cursor and reads a column: with the template at 4 and
    // 7 rows, reading at cursor 3 resets it to 0. Only the exact first row past the end does so;
    // cursor 4 stays as it is. The reset must precede CursorRow, which would merely answer -1.
    if (static_cast<long long>(templateRow) + m_nCursor == m_pTable->GetRowCount())
        m_nCursor = 0;
    const int row = CursorRow(templateRow);
    if (row < 0) {
        // The template's cell decides the type, so the default fits the column even when no row is
        // selected.
        if (templ->IsNumeric())
            vp.SetInt(0);
        else if (!vp.SetString({}))
            return 0;
        return 1;
    }
    const std::string text = m_pTable->GetCellValue(row, col);
    if (templ->IsNumeric()) {
        vp.SetNumber(ScriptTable::NumberOf(text));
        return 1;
    }
    return vp.SetString(text) ? 1 : 0;
}

int CScriptFloatRow::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    const bool isIndex = ScriptTable::IndexOf(id, index);
    int col = -1;
    if (isIndex) {
        if (index < 1 || index > m_pTable->GetColumnCount()) {
            CScriptUtil::ReportMessage(cx, "列数越界。");
            return 1;
        }
        col = m_pTable->LogicColToPhyCol(static_cast<int>(index)) - 1;
    } else {
        const std::string& name = id.GetName();
        if (name == "row") {
            double cursor = 0;
            if (!vp.ToNumber(cursor))
                return 0;
            // NaN becomes 0, which selects no row, and 2.9 becomes 2. Clamping comes before the
            // cast because converting an out-of-range double to int is undefined; infinity ends up
            // as INT_MAX.
            cursor = std::isnan(cursor) ? 0 : std::trunc(cursor);
            m_nCursor = cursor < INT_MIN ? INT_MIN
                        : cursor > INT_MAX ? INT_MAX
                                           : static_cast<int>(cursor);
            return 1;
        }
        // These are read-only: an assignment is ignored without an error.
        if (name == "rowcount" || name == "islkx" || name == "phyrow" || name == "phyRow")
            return 1;
        if (name == "oncellvaluechanged" || name == "ondelrow")
            return CScriptObject::setProperty(cx, obj, id, vp);
        col = LabelColumn(name);
        if (col < 0)
            return 1;
        const int templateRow = GetPhyRow();
        // A write by name marks the template's cell as well, even if the cursor selects no row; a
        // write by column number marks only the target cell.
        if (templateRow >= 0 && m_pTable->GetCellPtr(templateRow, col))
            m_pTable->GetCell(templateRow, col).SetRunAttribute(CCell::RUN_FORMULA, true);
    }
    if (col < 0 || col >= m_pTable->GetColumnCount())
        return 1;
    const int row = CursorRow(GetPhyRow());
    const CCell* target = row >= 0 ? m_pTable->GetCellPtr(row, col) : nullptr;
    if (!target)
        return 1;
    if (target->IsNumeric()) {
        double number = 0;
        if (!vp.ToNumber(number))
            return 0;
        // Infinity and NaN are ignored, so the cell keeps its old value.
        if (!std::isfinite(number))
            return 1;
        m_pTable->SetCellValue(row, col, ScriptTable::FixedText(number).c_str());
    } else {
        m_pTable->SetCellValue(row, col, vp.ToString().c_str());
    }
    // The cell is looked up again by position, so nothing depends on the target pointer surviving
    // SetCellValue.
    if (m_pTable->GetCellPtr(row, col))
        m_pTable->GetCell(row, col).SetRunAttribute(CCell::RUN_FORMULA, true);
    return 1;
}

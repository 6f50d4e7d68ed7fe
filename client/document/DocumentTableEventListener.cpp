/*
 * Turns table events into work on the task document: design changes mark it modified, while value
 * changes and float-row deletions go to the script engine first and to Recalculate if not handled.
 * SetDocument must come first, since without a document the events have no effect. TableObjectName
 * and CellArgument prepare what both script paths pass to the engine.
 */
#include "client/document/DocumentTableEventListener.h"

#include <cstdlib>
#include <vector>

#include "client/document/QuorbinDoc.h"
#include "report/script/ScriptFhEngine.h"
#include "script/ScriptCallArg.h"
#include "script/ScriptValue.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableEvent.h"

namespace {

// The table's object in the engine: its ID in lower case (ASCII letters).
std::string TableObjectName(const CTable* table)
{
    std::string name = table->GetTableID();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// A numeric cell passes the atof of its text (empty gives 0), others the text.
CScriptCallArg CellArgument(const CCell* cell, const std::string& text)
{
    // The cell decides only the type; the value comes from the text, which may be an older one.
    // For a numeric cell "12.5" becomes 12.5 and text without a leading number becomes 0; a null
    // cell gives text.
    if (cell != nullptr && cell->IsNumeric())
        return CScriptCallArg::Number(std::atof(text.c_str()));
    return CScriptCallArg::Text(text);
}

}  // namespace

bool DocumentTableEventListener::IsAboveFloatLimit(CTable* table, int limit)
{
    if (!table->IsFloatTable())
        return false;
    const CRect area = table->GetDataAreaRect();
    // The bottom row belongs to the area, hence the + 1: rows 5 to 104 are 100 rows, which a limit
    // of 100 still lets through.
    return area.bottom - area.top + 1 > limit;
}

void DocumentTableEventListener::MarkModified()
{
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}

void DocumentTableEventListener::OnEventDeleteRow(ZelkorTable::EventDeleteRow* event)
{
    // Outside design mode a removed row does not mark the document here, whereas the column events
    // below mark it in either mode.
    if (m_pDocument != nullptr && event->GetTable()->IsDesignMode())
        MarkModified();
}

void DocumentTableEventListener::OnEventInsertRow(ZelkorTable::EventInsertRow* event)
{
    if (m_pDocument != nullptr && event->GetTable()->IsDesignMode())
        MarkModified();
}

void DocumentTableEventListener::OnEventDeleteCol(ZelkorTable::EventDeleteCol* /*event*/) { MarkModified(); }
void DocumentTableEventListener::OnEventInsertCol(ZelkorTable::EventInsertCol* /*event*/) { MarkModified(); }

void DocumentTableEventListener::OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* /*event*/)
{
    MarkModified();
}

void DocumentTableEventListener::Recalculate(CTable* table)
{
    // Uses m_pDocument unchecked, so callers must have ruled out null, as both event handlers do.
    if (IsAboveFloatLimit(table, m_pDocument->GetFloatRows()))
        return;
    m_pDocument->CalculateTable(table->GetTableID().c_str());
}

void DocumentTableEventListener::OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event)
{
    // Writing the same text again ends here, before any script or calculation runs.
    if (event->GetCellOldValue() == event->GetCellNewValue())
        return;
    if (m_pDocument == nullptr || !CQuorbinDoc::s_bAutoCalculate)
        return;
    CTable* table = event->GetTable();
    if (table->IsDesignMode()) {
        MarkModified();
        return;
    }
    // Stays false without an engine, so the table is then calculated directly.
    bool handled = false;
    if (CScriptFhEngine* engine = m_pDocument->GetScriptEngine()) {
        const CPoint cell = event->GetCellPosition();
        // The event's position counts from 0 and the logical conversion takes a physical number
        // from 1: cell.y 4 is passed as 5. GetCellPtr and IsFloatRow take cell.y as it is.
        const int row = table->PhyRowToLogicRow(cell.y + 1);
        const int col = table->PhyColToLogicCol(cell.x + 1);
        const std::string object = TableObjectName(table);
        // The type follows the cell in the table, the value is the text before the change. As a
        // lambda it costs nothing until an argument list is really built.
        const auto old = [&] { return CellArgument(table->GetCellPtr(cell.y, cell.x), event->GetCellOldValue()); };
        if (table->IsFloatRow(cell.y)) {
            int templateRow = 0, position = 0;
            table->FloatRowToPhyRow(cell.y, templateRow, position);
            // The script receives the position that FloatRowToPhyRow filled in, while the logical
            // row goes to the engine call itself.
            const std::vector<CScriptCallArg> args{CScriptCallArg::Number(position), CScriptCallArg::Number(col), old()};
            CScriptValue result;
            // For a float row the function must both be called and return a true value to hold
            // back the calculation.
            handled = engine->CallFloatRowFunction(object.c_str(), row, "floatrow_oncellvaluechanged", args,
                                                   &result) != 0 &&
                      result.IsTrue();
        } else {
            // Most tasks define no handler: its arguments are made only for one.
            const auto args = [&] {
                return std::vector<CScriptCallArg>{CScriptCallArg::Number(row), CScriptCallArg::Number(col), old()};
            };
            // For a fixed row a nonzero return of the call is enough; no result is requested, so
            // what the handler returns plays no part.
            handled = engine->CallFunctionWithArgs(object.c_str(), "oncellvaluechanged", args, nullptr) != 0;
        }
    }
    if (!handled)
        Recalculate(table);
}

void DocumentTableEventListener::OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* event)
{
    if (m_pDocument == nullptr)
        return;
    CTable* table = event->GetTable();
    bool handled = false;
    if (CScriptFhEngine* engine = m_pDocument->GetScriptEngine()) {
        // Number or text follows the template row's cell of each column.
        const int templateRow = event->GetFloatTemplateRow();
        // Back to counting from 0. If the template row has no physical row and the conversion
        // gives 0, designRow is -1, shownRow becomes -1 and the values all go out as text.
        const int designRow = table->LogicRowToPhyRow(templateRow) - 1;
        const int shownRow = designRow >= 0 ? table->OriPhyRowToFloatRow(designRow) : -1;
        const std::vector<std::string>& values = event->GetValues();
        std::vector<CScriptCallArg> items;
        // Stops at the shorter of columns and values, so 5 columns with 3 values read only the
        // first 3.
        for (int c = 0; c < table->GetColumnCount() && c < static_cast<int>(values.size()); ++c) {
            // Skipped columns leave no gap: if column 1 is empty, the value of column 2 becomes
            // item 1, so an item's index is not its column.
            if (table->IsEmptyCol(c))
                continue;
            const CCell* cell = shownRow >= 0 ? table->GetCellPtr(shownRow, c) : nullptr;
            items.push_back(CellArgument(cell, values[static_cast<std::size_t>(c)]));
        }
        // The row's values travel as one single argument, not as one argument per column.
        const std::vector<CScriptCallArg> args{CScriptCallArg::Values(std::move(items))};
        CScriptValue result;
        handled = engine->CallFloatRowFunction(TableObjectName(table).c_str(), templateRow, "floatrow_ondelrow",
                                               args, &result) != 0 &&
                  result.IsTrue();
    }
    if (!handled)
        Recalculate(table);
}

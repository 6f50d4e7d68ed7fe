/*
 * Answers a script's reads and writes of one table cell. The object keeps only logical coordinates
 * and works out the grid position afresh for each "value" or "type" access, so it follows the cell
 * when float rows shift the grid. Other names go to CScriptObject.
 */
#include "script/ScriptCell.h"

#include "script/ScriptUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

bool CScriptCell::getPhyPos(int& col, int& row) const
{
    // CellPosition takes row before column, the reverse of this method; all are ints, so the
    // compiler would not notice a swap.
    return ScriptTable::CellPosition(m_pTable, m_nLogicRow, m_nLogicCol, row, col);
}

int CScriptCell::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    const std::string& name = id.GetName();
    if (name == "row") {
        vp.SetInt(m_nLogicRow);
        return 1;
    }
    if (name == "col") {
        vp.SetInt(m_nLogicCol);
        return 1;
    }
    if (name != "value" && name != "type")
        return CScriptObject::getProperty(cx, obj, id, vp);
    int row = 0;
    int col = 0;
    const bool placed = getPhyPos(col, row);
    if (name == "type") {
        const CCell* cell = placed ? m_pTable->GetCellPtr(row, col) : nullptr;
        // For a missing or non-data cell, vp is left untouched and the read still succeeds.
        if (!ScriptTable::IsDataCell(cell))
            return 1;
        return vp.SetString(cell->IsText() ? "1" : "0") ? 1 : 0;
    }
    if (!placed) {
        vp.SetInt(0);
        return 1;
    }
    return ScriptTable::ReadCellValue(m_pTable, row, col, true, vp) ? 1 : 0;
}

int CScriptCell::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    const std::string& name = id.GetName();
    if (name == "row" || name == "col" || name == "type") {
        CScriptUtil::ReportMessage(cx, "%s是只读属性。", name.c_str());
        return 1;
    }
    if (name != "value")
        return CScriptObject::setProperty(cx, obj, id, vp);
    int row = 0;
    int col = 0;
    // A write to a vanished or non-data cell is dropped silently and the script goes on.
    if (!getPhyPos(col, row) || !ScriptTable::IsDataCell(m_pTable->GetCellPtr(row, col)))
        return 1;
    return ScriptTable::WriteCellValue(m_pTable, row, col, vp) ? 1 : 0;
}

#include "script/ScriptRow.h"

#include "script/ScriptCell.h"
#include "script/ScriptUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"

int CScriptRow::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    if (!ScriptTable::IndexOf(id, index))
        return CScriptObject::getProperty(cx, obj, id, vp);
    return GetColumn(cx, obj, index, vp);
}

int CScriptRow::getIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp)
{
    return GetColumn(cx, obj, index, vp);
}

int CScriptRow::GetColumn(JSContext* cx, JSObject* obj, long long index, ScriptSlot& vp)
{
    // The logical column count straight from the index vector: this runs
    // for every cell a script reads through a row.
    if (index < 1 || index > m_pTable->GetColArray().GetLogicCount()) {
        CScriptUtil::ReportError(cx, "列数越界。");
        return 0;
    }
    const int logicCol = static_cast<int>(index);
    if (m_nMode == 1) {
        const size_t slot = static_cast<size_t>(logicCol);
        if (slot >= m_cells.size())
            m_cells.resize(slot + 1);
        JSObject* cellObject = ScriptTable::LiveObject(obj, m_cells[slot]);
        if (!cellObject) {
            auto* native = new CScriptCell(m_pTable, m_nLogicRow, logicCol);
            cellObject = ScriptTable::MakeOnDemand(cx, obj, native, m_cells[slot]);
            if (!cellObject)
                return 0;
        }
        vp.SetObject(cellObject);
        return 1;
    }
    int row = 0;
    int col = 0;
    if (!ScriptTable::CellPosition(m_pTable, m_nLogicRow, logicCol, row, col)) {
        vp.SetInt(0);
        return 1;
    }
    return ScriptTable::ReadCellValue(m_pTable, row, col, false, vp) ? 1 : 0;
}

int CScriptRow::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    if (!ScriptTable::IndexOf(id, index))
        return CScriptObject::setProperty(cx, obj, id, vp);
    return SetColumn(cx, index, vp);
}

int CScriptRow::setIndex(JSContext* cx, JSObject*, int index, ScriptSlot& vp)
{
    return SetColumn(cx, index, vp);
}

int CScriptRow::SetColumn(JSContext* cx, long long index, ScriptSlot& vp)
{
    // Writes are checked against all columns; a number between the logical
    // and the physical column count names no cell and is ignored below.
    if (index < 1 || index > m_pTable->GetColumnCount()) {
        CScriptUtil::ReportError(cx, "列数越界。");
        return 0;
    }
    if (m_nMode == 1) {
        CScriptUtil::ReportError(cx, "只读属性。");
        return 0;
    }
    int row = 0;
    int col = 0;
    if (!ScriptTable::CellPosition(m_pTable, m_nLogicRow, static_cast<int>(index), row, col))
        return 1;
    // A data cell is one GetCellPtr gives, inside the grid.
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!ScriptTable::IsDataCell(cell))
        return 1;
    return ScriptTable::WriteCellValue(m_pTable, row, col, cell, vp) ? 1 : 0;
}

#pragma once

// One logical row of a table as scripts index it: row[c] for the logical
// columns 1 to the number of logical columns. In mode 0 (cells[r]) a read
// gives the cell's value (numbers unrounded, 0 for a cell that is no data
// cell) and a write stores into a data cell; in mode 1 (_cells[r]) a read
// gives the cell object (CScriptCell) and a write stops the script with
// "只读属性。". A column out of range stops the script with "列数越界。".

#include <vector>

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

class CTable;
class CScriptCell;

class AMBRELITH_API CScriptRow : public CScriptObject {
public:
    CScriptRow(CTable* table, int logicRow, int mode)
        : m_pTable(table), m_nLogicRow(logicRow), m_nMode(mode) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    bool ServesIndexes() const override { return true; }
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    int getIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp) override;
    int setIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp) override;

    int GetLogicRow() const { return m_nLogicRow; }

private:
    int GetColumn(JSContext* cx, JSObject* obj, long long index, ScriptSlot& vp);
    int SetColumn(JSContext* cx, long long index, ScriptSlot& vp);

    CTable* m_pTable;
    int m_nLogicRow;
    int m_nMode;
    // Index: the logical column (mode 1); the objects belong to the engine.
    std::vector<ScriptObjectCacheSlot> m_cells;
};

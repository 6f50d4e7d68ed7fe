#pragma once

// One cell of a table as a script object (_cells[r][c], or "_" and a label
// or name): "value" reads the cell's value (numbers rounded to the cell's
// decimals, 0 for a cell that is no data cell) and writes a data cell;
// "row" and "col" give its logical row and column; "type" gives "1" for a
// text cell and "0" for any other data cell. Writing "row", "col" or "type"
// reports "row是只读属性。" (and so on) and the script goes on.
//
// Audit calls name cells through these objects (CScriptAudit).

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

class CTable;

class AMBRELITH_API CScriptCell : public CScriptObject {
public:
    CScriptCell(CTable* table, int logicRow, int logicCol)
        : m_pTable(table), m_nLogicRow(logicRow), m_nLogicCol(logicCol) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

    CTable* getTable() const { return m_pTable; }
    int GetLogicRow() const { return m_nLogicRow; }
    int GetLogicCol() const { return m_nLogicCol; }

    // The cell's grid position now (float rows counted); false when its
    // logical row or column no longer exists.
    bool getPhyPos(int& col, int& row) const;

private:
    CTable* m_pTable;
    int m_nLogicRow;
    int m_nLogicCol;
};

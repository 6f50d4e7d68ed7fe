#pragma once

// The rows of a table as scripts index them: cells[r] and _cells[r] give the
// row object (CScriptRow) of logical row r, made on first use and the same
// object afterwards. A row number below 1 or above the number of logical
// rows stops the script with "行数越界。"; names that are no integer read
// and write as ordinary properties.

#include <vector>

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

class CTable;
class CScriptRow;

class AMBRELITH_API CScriptRows : public CScriptObject {
public:
    // mode 0: rows of values (cells), 1: rows of cell objects (_cells).
    CScriptRows(CTable* table, int mode) : m_pTable(table), m_nMode(mode) {}

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    bool ServesIndexes() const override { return true; }
    int getIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp) override;

    int GetMode() const { return m_nMode; }

private:
    int GetRow(JSContext* cx, JSObject* obj, long long index, ScriptSlot& vp);

    CTable* m_pTable;
    int m_nMode;
    // Index: the logical row; the objects belong to the engine.
    std::vector<ScriptObjectCacheSlot> m_rows;
};

#pragma once

// The property handlers of a table object (CScriptTable): its attributes,
// "cells" and "_cells", cell values by label or name, and cell objects by
// "_" and a label or name. The table object owns them.

#include <map>

#include "script/ScriptObject.h"

class CScriptCell;
class CScriptRows;
class CScriptTable;
class CTable;

// "tableid", "tablename", "rowcount", "colcount"; read-only.
class CScriptPropTableAtts : public CScriptProp {
public:
    explicit CScriptPropTableAtts(CTable* table) : m_pTable(table) {}
    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    CTable* m_pTable;
};

// "cells" (mode 0: values) and "_cells" (mode 1: cell objects); read-only.
class CScriptPropTableCells : public CScriptProp {
public:
    CScriptPropTableCells(CScriptTable* table, int mode) : m_pScriptTable(table), m_nMode(mode) {}
    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    CScriptTable* m_pScriptTable;
    int m_nMode;
    ScriptObjectCacheSlot m_rows;  // the CScriptRows; belongs to the engine
};

// Every label and name of a data cell: the cell's value, read and write.
class CScriptPropTableCell : public CScriptProp {
public:
    explicit CScriptPropTableCell(CScriptTable* table) : m_pScriptTable(table) {}
    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    CScriptTable* m_pScriptTable;
};

// "_" and a label or name: the cell's object; read-only.
class CScriptPropTableObjectCell : public CScriptProp {
public:
    explicit CScriptPropTableObjectCell(CScriptTable* table) : m_pScriptTable(table) {}
    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    CScriptTable* m_pScriptTable;
    // By logical row and column; the objects belong to the engine.
    std::map<std::pair<int, int>, CScriptCell*> m_cells;
};

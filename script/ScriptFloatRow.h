#pragma once

// The float rows of one float template as a script object (the table
// method getfloatrow(n)). A cursor picks one float row below the template,
// 1 for the first; scripts read and write that row's cells by the template
// cells' labels and names or by logical column numbers:
//
//   row                 the cursor; an assigned non-integer is truncated
//   rowcount            the number of float rows of the template (0 for a
//                       table without a model)
//   islkx               the row under the cursor has the row property
//                       "isLKX" set to "true"
//   phyrow, phyRow      the template's physical row plus the float rows of
//                       the rows above it (both spellings: script text is
//                       lower-cased before it runs)
//   a label or name     that column's value in the row under the cursor
//   an integer c        logical column c's value likewise; a column out of
//                       range reports "列数越界。" and the script goes on
//   oncellvaluechanged, ondelrow
//                       arrays for the script's handler functions
//
// A cursor of 0 or less, or one that points outside the table, selects no
// row: columns read 0 (numeric) or the empty text and writes are ignored.
// Reading a column with the cursor just past the table's last row sets the
// cursor to 0. The cursor is kept between scripts of one engine.

#include <map>
#include <string>

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

class CTable;

class AMBRELITH_API CScriptFloatRow : public CScriptObject {
public:
    // The table is not owned; logicRow is the template's logical row.
    CScriptFloatRow(CTable* table, int logicRow);

    // Makes and decorates the script object (parent: the table's object);
    // the caller registers it. Null on failure.
    JSObject* declareScriptObject(JSContext* cx, JSObject* parent);

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

    // The template's row as the table now shows it.
    int GetPhyRow() const;
    int GetFloatRow() const { return m_nCursor; }
    int GetLogicRow() const { return m_nLogicRow; }
    CTable* GetTable() const { return m_pTable; }

    // The grid position of logical column logicCol in the row under the
    // cursor; false when the cursor selects no row of the table or the
    // column does not exist.
    bool GetCursorCell(int logicCol, int& col, int& row) const;

private:
    // The template's physical row as designed (from 0), or -1.
    int TemplateRow() const;
    // The physical column of a label or name; -1 when it names none.
    int LabelColumn(const std::string& name) const;
    // The row under the cursor, or -1 when it selects none of the table.
    int CursorRow(int templateRow) const;

    CTable* m_pTable;
    int m_nLogicRow;
    // Cell name (lower case) to the cell's label (lower case).
    std::map<std::string, std::string> m_names;
    int m_nCursor = 1;
};

#pragma once

// A table as a script object. The caller creates it over a CTable, makes
// its script object under getID() in the global object (newJSObject, then
// CScriptProxy::pushObject) and usually runs the table's scripts inside
// "with(" + getID() + "){" ... "}". Scripts then see:
//
//   tableid, tablename      the table's identifier (as stored) and name
//   rowcount, colcount      the numbers of logical rows and columns
//   cells[r][c]             cell values by logical row and column
//   _cells[r][c]            cell objects (CScriptCell) likewise
//   a label or name         a data cell's value, read and write ("a1")
//   "_" + label or name     the data cell's object ("_a1")
//   getfloatrow(n)          the float-row object of the template at logical
//                           row n (CScriptFloatRow)
//   logicrowsum(t, ...)     writes the signed sum of logical rows into row t
//   logicrowsumeq(t, ...)   checks row t against such a sum, through the
//                           global "audit" object (CScriptAudit)
//
// Labels and names are those of the data cells (effective and stored) of
// the first 100 physical rows when the object is made; cells further down,
// or that become data cells later, are reached through cells[r][c] only.
// Values are always read afresh from the table.
//
// The rows, row, cell and float-row objects are made on first use,
// registered in the same engine and handed out again on every later use.
// They keep the CTable, not this object, so they stay sound whatever
// becomes of this one; the table itself is the caller's and must outlive
// the engine's script objects.

#include <map>
#include <string>
#include <vector>

#include "platform/types/Geometry.h"
#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

class CTable;
class CScriptAudit;
class CScriptFloatRow;

class AMBRELITH_API CScriptTable : public CScriptObject {
public:
    // The table is not owned.
    explicit CScriptTable(CTable* table);
    ~CScriptTable() override;

    // The table's identifier, lower-cased.
    std::string getID() const;
    CTable* getTable() const { return m_pTable; }

    // The grid position (x column, y row, float rows counted) of the data
    // cell of that label or name; (-1, -1) when the name gives no logical
    // row and column.
    CPoint getCell(const char* name) const;

    // Writes a script value into the cell at the grid position: a number,
    // written as "%f" text, into a numeric cell (NaN and infinities are not
    // written), the value's text into any other cell. A position outside
    // the table does nothing. Cells outside float rows get the run flags 4
    // and 8. False only when converting the value raised a script error.
    bool setCellValue(int row, int col, JSContext* cx, const ScriptSlot& value);

    bool declareMethods(JSContext* cx, JSObject* obj) override;

    virtual int getFloatRow(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int logicRowSum(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int logicRowSumEq(JSContext* cx, JSObject* obj, ScriptArgs& args);

    static int stub_getFloatRow(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_logicRowSum(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_logicRowSumEq(JSContext* cx, JSObject* obj, ScriptArgs& args);

protected:
    // The native object of the global property "audit" of the object's
    // engine, or null.
    CScriptAudit* getAuditObject(JSContext* cx, JSObject* obj) const;

    // Reads the target row and the source rows of the logical-row methods
    // from the first argc arguments: the target's area, then each source
    // row's area and sign. 1 on success; 0 after reporting the argument
    // error under the function name (the script goes on); -1 when reading
    // an argument raised a script error.
    int splitLogicRowArgs(const char* function, JSContext* cx, unsigned argc,
                          const ScriptArgs& args, CRect& target, std::vector<CRect>& sources,
                          std::vector<int>& signs);

private:
    friend class CScriptPropTableCell;

    // The logical row and column of a label or name; false when it has none.
    bool LogicPosition(const std::string& name, int& logicRow, int& logicCol) const;

    CTable* m_pTable;
    // Cell name (lower case) to the cell's label (lower case).
    std::map<std::string, std::string> m_names;
    // By logical template row; the objects belong to the engine.
    std::map<int, CScriptFloatRow*> m_floatRows;
};

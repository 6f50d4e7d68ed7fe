/*
 * Serves the property reads and writes that scripts make on a table's script object. Scalars and
 * cell values are fetched from the CTable on each access, so scripts see its current state. The
 * objects for rows and cells are built on first use and cached; a cached pointer is handed out
 * again only while the engine realm of the accessed object still owns it.
 */
#include "script/internal/ScriptTableProps.h"

#include "platform/types/VarRound.h"
#include "script/ScriptCell.h"
#include "script/ScriptRows.h"
#include "script/ScriptTable.h"
#include "script/ScriptUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

int CScriptPropTableAtts::getProperty(JSContext*, JSObject*, const ScriptId& id, ScriptSlot vp)
{
    const std::string& name = id.GetName();
    if (name == "tableid")
        return vp.SetString(m_pTable->GetTableID()) ? 1 : 0;
    if (name == "tablename")
        return vp.SetString(m_pTable->GetTableName()) ? 1 : 0;
    if (name == "rowcount")
        vp.SetInt(m_pTable->GetMaxDataRow());
    else if (name == "colcount")
        vp.SetInt(m_pTable->GetMaxDataCol());
    // A name that matches none of the four leaves vp untouched and still counts as success.
    return 1;
}

int CScriptPropTableCells::getProperty(JSContext* cx, JSObject* obj, const ScriptId&, ScriptSlot vp)
{
    JSObject* rows = ScriptTable::LiveObject(obj, m_rows);
    if (!rows) {
        auto* native = new CScriptRows(m_pScriptTable->getTable(), m_nMode);
        // On failure MakeOnDemand deletes the native object and leaves the cache slot empty, so
        // nothing needs freeing here and a later read tries again.
        rows = ScriptTable::MakeOnDemand(cx, obj, native, m_rows);
        if (!rows)
            return 0;
    }
    vp.SetObject(rows);
    return 1;
}

int CScriptPropTableCell::getProperty(JSContext*, JSObject*, const ScriptId& id, ScriptSlot vp)
{
    const std::string& name = id.GetName();
    int logicRow = 0;
    int logicCol = 0;
    // A name whose label is no column-and-row label (a cell outside the
    // logical rows or columns) has no position: it reads as undefined.
    if (!m_pScriptTable->LogicPosition(name, logicRow, logicCol))
        return 1;
    const CPoint pos = m_pScriptTable->getCell(name.c_str());
    CTable* table = m_pScriptTable->getTable();
    const CCell* cell = table->GetCellPtr(pos.y, pos.x);
    if (!cell)
        return 0;
    const std::string text = ScriptTable::CellValueText(table, pos.y, pos.x, cell);
    if (!cell->IsNumeric())
        return vp.SetString(text) ? 1 : 0;
    // The script gets the number rounded to the cell's own decimals: with two decimals, the text
    // 1.239 reads as 1.24.
    double number = ScriptTable::NumberOf(text);
    VarR8Round(number, cell->GetDecimal(), &number);
    vp.SetNumber(number);
    return 1;
}

int CScriptPropTableCell::setProperty(JSContext* cx, JSObject*, const ScriptId& id, ScriptSlot vp)
{
    // A name without a logical position gives (-1, -1), which setCellValue ignores, so that
    // assignment succeeds without effect.
    const CPoint pos = m_pScriptTable->getCell(id.GetName().c_str());
    return m_pScriptTable->setCellValue(pos.y, pos.x, cx, vp) ? 1 : 0;
}

int CScriptPropTableObjectCell::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id,
                                            ScriptSlot vp)
{
    const std::string& name = id.GetName();
    if (name.empty() || name[0] != '_') {
        CScriptUtil::ReportError(cx, "无效属性 %s 。", name.c_str());
        return 0;
    }
    CTable* table = m_pScriptTable->getTable();
    const CPoint pos = m_pScriptTable->getCell(name.c_str() + 1);
    if (!table->GetCellPtr(pos.y, pos.x))
        return 1;
    // Grid positions count from 0 and the physical numbers passed here from 1. Keying by logical
    // position lets a cell's label and its name share one object.
    const std::pair<int, int> key(table->PhyRowToLogicRow(pos.y + 1),
                                  table->PhyColToLogicCol(pos.x + 1));
    CScriptCell*& cached = m_cells[key];
    JSObject* cellObject = ScriptTable::LiveObject(obj, cached);
    if (!cellObject) {
        cached = new CScriptCell(table, key.first, key.second);
        cellObject = ScriptTable::MakeOnDemand(cx, obj, cached);
        if (!cellObject) {
            // The native object is already deleted by now, so the entry must go or it would keep a
            // dangling pointer.
            m_cells.erase(key);
            return 0;
        }
    }
    vp.SetObject(cellObject);
    return 1;
}

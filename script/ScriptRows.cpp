/*
 * Serves the rows of a table by number. Reads by id and by index both end in GetRow, which checks
 * the number and hands out the cached row object or makes a new one.
 */
#include "script/ScriptRows.h"

#include "script/ScriptRow.h"
#include "script/ScriptUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Table.h"
#include "table/ZmRCArray.h"

int CScriptRows::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    if (!ScriptTable::IndexOf(id, index))
        return CScriptObject::getProperty(cx, obj, id, vp);
    return GetRow(cx, obj, index, vp);
}

int CScriptRows::getIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp)
{
    return GetRow(cx, obj, index, vp);
}

int CScriptRows::GetRow(JSContext* cx, JSObject* obj, long long index, ScriptSlot& vp)
{
    if (index < 1 || index > m_pTable->GetRowArray().GetLogicCount()) {
        CScriptUtil::ReportError(cx, "行数越界。");
        return 0;
    }
    // The cache is indexed by the row number itself, so slot 0 stays unused: asking for row 5
    // first makes six slots.
    const size_t row = static_cast<size_t>(index);
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    JSObject* rowObject = ScriptTable::LiveObject(obj, m_rows[row]);
    if (!rowObject) {
        auto* native = new CScriptRow(m_pTable, static_cast<int>(row), m_nMode);
        rowObject = ScriptTable::MakeOnDemand(cx, obj, native, m_rows[row]);
        if (!rowObject)
            return 0;
    }
    vp.SetObject(rowObject);
    return 1;
}

#include "script/ScriptRows.h"

#include "script/ScriptRow.h"
#include "script/ScriptUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Table.h"

int CScriptRows::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    long long index = 0;
    if (!ScriptTable::IndexOf(id, index))
        return CScriptObject::getProperty(cx, obj, id, vp);
    if (index < 1 || index > m_pTable->GetMaxDataRow()) {
        CScriptUtil::ReportError(cx, "行数越界。");
        return 0;
    }
    const int row = static_cast<int>(index);
    CScriptRow*& cached = m_rows[row];
    JSObject* rowObject = ScriptTable::LiveObject(obj, cached);
    if (!rowObject) {
        cached = new CScriptRow(m_pTable, row, m_nMode);
        rowObject = ScriptTable::MakeOnDemand(cx, obj, cached);
        if (!rowObject) {
            m_rows.erase(row);
            return 0;
        }
    }
    vp.SetObject(rowObject);
    return 1;
}

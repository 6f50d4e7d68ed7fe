#pragma once

// The property handler behind every field of an ADO row object: reads the
// current record's value of the field by its ADO data type. Floating types
// as floating numbers and integer types as integers (a value outside 32
// bits as a floating number of the same value), NULL as 0; character types
// as their text; dates and times as one Date object per field, reused from
// record to record, NULL as ""; every other type (adNumeric, adVarChar, ...)
// as the value's text, NULL as "". A failing read of the value or the type
// shows "获取字段值和字段类型出错" and gives no value. Writing is refused.

#include <map>
#include <string>

#include "script/ScriptDateCache.h"
#include "script/ScriptObject.h"

class CADOReportDatasource;

class CPropADORow : public CScriptProp {
public:
    explicit CPropADORow(CADOReportDatasource* source);
    ~CPropADORow() override;

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    CADOReportDatasource* m_pSource;
    CScriptDateCache m_dates;
    // Lower-cased field name to its index; of two names that differ only in
    // case, the later field.
    std::map<std::string, int> m_fields;
};

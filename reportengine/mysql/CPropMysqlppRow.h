#pragma once

// The property handler behind every column of a MySQL row object: reads the
// current row's value of the column by the value type mysql++ gives the
// column's SQL type. Numbers: floating types as floating numbers, integer
// types as integers (a value outside 32 bits as a floating number of the
// same value), NULL as 0. Texts and other types: their text, NULL as "".
// Dates, times and date-times: one Date object per column, reused from row
// to row; NULL as 1 January 1900, 00:00:00. A read before the first row, or
// of a value the library cannot convert, gives no value. Writing is refused
// (the columns are read-only). The value type of a column is taken once, on
// its first read; numbers are read from the value's bytes.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script/ScriptDateCache.h"
#include "script/ScriptObject.h"

class MysqlppReportDatasource;
enum class MysqlValueKind : unsigned char;

class CPropMysqlppRow : public CScriptProp {
public:
    explicit CPropMysqlppRow(MysqlppReportDatasource* source);
    ~CPropMysqlppRow() override;

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;

private:
    MysqlppReportDatasource* m_pSource;
    CScriptDateCache m_dates;
    // Lower-cased column name to its index; of two names that differ only in
    // case, the later column.
    std::map<std::string, std::size_t> m_columns;
    // Columns found lately, by the engine's key of the name (a fill reads
    // the same names record after record); a hit is checked against the
    // name, as a key may come to name another text.
    struct ColumnCacheEntry {
        std::uintptr_t key = 0;
        const std::string* name = nullptr;
        std::size_t index = 0;
    };
    std::array<ColumnCacheEntry, 64> m_columnCache{};
    // How each column's values are read, by the column's index; learnt on
    // the column's first read.
    std::vector<MysqlValueKind> m_kinds;
};

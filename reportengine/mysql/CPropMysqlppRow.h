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
// its first read; numbers are read from the value's bytes. Every read is
// told to the source (NoteColumnRead), which learns from it whether a cell
// script that names a column reads that column (MysqlDirectField.h).
//
// A fill reads every column of every record, millions of reads: a name is
// found by the engine's key of it in a table that holds every column once
// read, and the row object (CScriptMysqlppRow) asks for its columns here
// directly rather than through its property table.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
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

    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
    // The index of the column the id names (its name in lower case), or
    // kNoColumn.
    std::size_t FindColumn(const ScriptId& id);
    // What getProperty gives for the column of that index.
    int ReadColumn(JSContext* cx, std::size_t index, ScriptSlot vp);

private:
    int ReadOtherColumn(JSContext* cx, std::size_t index, MysqlValueKind kind, std::string_view bytes, bool null,
                        ScriptSlot vp);

    MysqlppReportDatasource* m_pSource;
    CScriptDateCache m_dates;
    // Lower-cased column name to its index; of two names that differ only in
    // case, the later column.
    std::map<std::string, std::size_t, std::less<>> m_columns;
    // Columns found by the engine's key of the name: open addressing over a
    // few neighbouring entries from the key's slot, the home entry replaced
    // when all are taken. A hit is checked against the name, as a key may
    // come to name another text.
    struct ColumnCacheEntry {
        std::uintptr_t key = 0;
        const std::string* name = nullptr;
        std::size_t index = 0;
    };
    std::vector<ColumnCacheEntry> m_columnCache;
    // How each column's values are read, by the column's index; learnt on
    // the column's first read.
    std::vector<MysqlValueKind> m_kinds;
};

#pragma once

// One qualified database field name of an asset table cell ("EQUIP_MAIN_MC"
// or, in input scripts, "T1.F2"): split at its last separator into the
// table part and the column part. The column part and the whole name are
// upper-cased; the table part keeps the characters as written, since the
// server compares table names with their letter case.
//
// SqlValue turns a cell value into an SQL literal that can never change the
// shape of the statement it enters: a plain decimal number enters as the
// number, anything else as an escaped string literal.

#include <string>
#include <string_view>

#include "asset/common/CorvasseExport.h"

namespace COMMON {

class CORVASSE_API CField {
public:
    explicit CField(char separator = '_');
    CField(const char* name, char separator);
    // Both parts upper-cased.
    CField(const char* table, const char* column, char separator);

    void Parse(const char* name);

    std::string FieldName() const { return m_column; }
    const char* FieldNameStr() const { return m_column.c_str(); }
    std::string Name() const { return m_name; }
    const char* NameStr() const { return m_name.c_str(); }
    const char* TableNameStr() const { return m_table.c_str(); }

    // The column part equals `s`, ASCII case ignored.
    bool operator==(const char* s) const;
    // The table part equals `s`, ASCII case ignored.
    bool belong(const char* s) const;

    // The literal of a value: for a numeric cell the number when the text
    // is a plain decimal number (blanks trimmed, grouping commas dropped),
    // "0" when empty; otherwise, and for text cells, the text escaped by the
    // connection in single quotes.
    static std::string SqlValue(const char* value, bool numeric);
    // Table, separator and column, no case change.
    static std::string Combine(const char* table, const char* column, char separator);

    // A table or column part as it enters a statement: bare when it is a
    // plain identifier (ASCII letters, digits, "_" and "$", not all
    // digits), else in backquotes with a backquote inside doubled.
    static std::string SqlName(std::string_view part);
    // The ASCII letters upper-cased, every other byte kept.
    static std::string Upper(std::string_view text);

private:
    char m_cSeparator;
    std::string m_table;
    std::string m_column;
    std::string m_name;
};

}  // namespace COMMON

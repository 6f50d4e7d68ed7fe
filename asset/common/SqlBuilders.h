#pragma once

// Text builders that turn the stored cells of a designed table (or single
// values) into the pieces of SELECT, INSERT and UPDATE statements, one
// piece per MySQL table named in the cells' field names. They build text
// only and never talk to the database.
//
// Entries are keyed by the upper-cased table name, so every getter finds
// "equip_main" and "EQUIP_MAIN" alike; each entry remembers the table name
// as its first cell or push_back wrote it, which beginType/nextType give
// back and GetBatchInsertSQL writes. Column names enter the lists through
// CField::SqlName: plain identifiers bare, anything else in backquotes.
// Values given to push_back and the elements of a batch list are literals
// placed as given; callers form outside text with CField::SqlValue.

#include <map>
#include <string>

#include "asset/common/CorvasseExport.h"

class CTable;

namespace COMMON {

// What every builder keeps per MySQL table.
struct SqlTableEntry {
    std::string name;     // as first written
    std::string columns;  // comma list, quoted where needed
    std::string values;   // comma list of literals (insert and update only)
};

class CORVASSE_API CSQLSelectHelper {
public:
    CSQLSelectHelper() = default;
    CSQLSelectHelper(const CSQLSelectHelper& other) : m_entries(other.m_entries) {}
    CSQLSelectHelper& operator=(const CSQLSelectHelper& other);

    // Clears and collects every stored effective cell of the design rows.
    void CreateSQL(CTable* table);
    void push_back(const char* table, const char* column);

    const char* GetFieldsStr(const char* table) const;
    std::string GetFieldsString(const char* table) const;

    // The remembered table names in the order of their keys; null after
    // the last. A copy starts without a cursor.
    const char* beginType();
    const char* nextType();
    const char* endType() const { return nullptr; }

private:
    void Add(const std::string& table, const std::string& column);

    std::map<std::string, SqlTableEntry> m_entries;
    std::map<std::string, SqlTableEntry>::const_iterator m_cursor{};
    bool m_bCursor = false;
};

class CORVASSE_API CSQLInsertHelper {
public:
    // Clears and collects every stored effective cell outside float rows
    // (and outside float template rows when "MultiRowFloat" is set).
    void CreateSQl(CTable* table);
    // An empty value does nothing.
    void push_back(const char* table, const char* column, const char* value);

    const char* GetFieldsStr(const char* table) const;
    std::string GetFieldsString(const char* table) const;
    const char* GetValuesStr(const char* table) const;
    std::string GetValuesString(const char* table) const;

    // "INSERT <table> (<columns>,<column>) VALUES (<values>,<e1>),…" with
    // one row per comma-separated element of the list; empty for an empty
    // list or a table without collected columns.
    std::string GetBatchInsertSQL(const char* table, const char* column, const char* list) const;

    // Every entry, keyed by the upper-cased table name.
    const std::map<std::string, SqlTableEntry>& Entries() const { return m_entries; }

private:
    void Add(const std::string& table, const std::string& column, const std::string& value);

    std::map<std::string, SqlTableEntry> m_entries;
};

class CORVASSE_API CSQLUpdateHelper {
public:
    void CreateSQl(CTable* table);
    // An empty value does nothing.
    void push_back(const char* table, const char* column, const char* value);

    // "COLUMN=literal,…" of one table.
    const char* GetStr(const char* table) const;
    std::string GetString(const char* table) const;

    const std::map<std::string, SqlTableEntry>& Entries() const { return m_entries; }

private:
    void Add(const std::string& table, const std::string& column, const std::string& value);

    std::map<std::string, SqlTableEntry> m_entries;
};

}  // namespace COMMON

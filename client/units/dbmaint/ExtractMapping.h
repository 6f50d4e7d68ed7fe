#pragma once

// The mapping model of the data extraction from another task: which source
// table feeds each target table (the correspondence) and which source
// expression each target field (the mapping store), from an extraction
// scheme's mapping file or by equal names. No window is involved.
//
// Field codes are keys without ASCII case: the scheme's ZV, the grid's codes
// and the store are compared upper-cased, and the extraction gets each
// target field as the table itself names it.

#include <map>
#include <string>
#include <utility>
#include <vector>

class CTable;

class FieldMappingStore {
public:
    void Set(const std::string& table, const std::string& field, const std::string& expression);
    bool Contains(const std::string& table, const std::string& field) const;
    std::string Get(const std::string& table, const std::string& field) const;
    // The entry at position index in key order (table ID, then field code,
    // both upper-cased, byte-wise); false past the end. field is the code as
    // it was last set.
    bool GetAt(int index, std::string& table, std::string& field, std::string& expression) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    // Every (field, expression) of one table, in key order.
    std::map<std::string, std::string> TableFields(const std::string& table) const;

private:
    struct Entry {
        std::string table;
        std::string field;
        std::string expression;
    };
    std::map<std::pair<std::string, std::string>, Entry> m_entries;
};

// An extraction scheme's mapping file ("<scheme>.dbf" in the task folder):
// the source table of each target table and the field maps.
struct ExtractScheme {
    std::map<std::string, std::string> tables;                         // target ID -> source ID
    std::map<std::string, std::map<std::string, std::string>> fields;  // target ID -> field -> expression
};

// Reads the rows of fields HY, ZV and ZM in record order with the section
// rules of the file; false (the scheme left empty) when it does not open.
// A file without those fields maps nothing.
bool ReadExtractScheme(const std::string& path, ExtractScheme& scheme);

// A list setting split at commas, a run of commas one separator, each part
// trimmed of blanks.
std::vector<std::string> SplitExtractList(const std::string& text);

// The fields of a table: its stored cells of rows that are no float rows or
// are float template rows, row by row; code = the cell's name or else its
// cell label, description = the cell's description. A code met again counts
// once, at its first place.
std::vector<std::pair<std::string, std::string>> CollectExtractFields(CTable& table);

// For each target table: the scheme's source table, else a source table of
// the same ID; then the store gets the scheme's field map of the table, or
// else every target field that the source table has by DBF field name.
void BuildExtractMappings(const std::vector<CTable*>& targets, const std::vector<CTable*>& sources,
                          const ExtractScheme& scheme, std::map<std::string, std::string>& correspondence,
                          FieldMappingStore& store);

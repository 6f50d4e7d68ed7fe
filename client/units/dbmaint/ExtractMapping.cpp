/*
 * Works out which source table and which source expression feed each field of the target tables.
 * ReadExtractScheme loads a mapping scheme from a DBF file, and BuildExtractMappings combines it
 * with a match by equal names and puts the result into a FieldMappingStore. The store ignores
 * letter case when it looks up tables and fields but keeps the spelling it was given. Table IDs in
 * a scheme and in the source list, by contrast, are compared exactly.
 */
#include "client/units/dbmaint/ExtractMapping.h"

#include <set>

#include "dbf/DbaseFile.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// Folds the ASCII letters alone, so "dwmc" and "DWMC" give one key and all other bytes stay as
// they are.
std::string ExtractKey(const std::string& text)
{
    std::string key = text;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::string ExtractTrim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // For "  AB " the first kept position is 2 and the last is 3, which gives a length of 3 - 2 +
    // 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

const CTable* FindSourceTable(const std::vector<CTable*>& sources, const std::string& id)
{
    for (const CTable* table : sources)
        if (table && table->GetTableID() == id)
            return table;
    return nullptr;
}

}  // namespace

void FieldMappingStore::Set(const std::string& table, const std::string& field, const std::string& expression)
{
    // Setting a field again in another letter case replaces the entry, and with it the spelling
    // that GetAt and TableFields hand out.
    m_entries[{ExtractKey(table), ExtractKey(field)}] = Entry{table, field, expression};
}

bool FieldMappingStore::Contains(const std::string& table, const std::string& field) const
{
    return m_entries.count({ExtractKey(table), ExtractKey(field)}) != 0;
}

std::string FieldMappingStore::Get(const std::string& table, const std::string& field) const
{
    const auto it = m_entries.find({ExtractKey(table), ExtractKey(field)});
    // An unknown field and a field with an empty expression both give ""; Contains tells them
    // apart.
    return it == m_entries.end() ? std::string() : it->second.expression;
}

bool FieldMappingStore::GetAt(int index, std::string& table, std::string& field, std::string& expression) const
{
    // An index out of range leaves the three output strings as they were. The index follows the
    // order of the folded keys, not that of the Set calls, so a new entry can shift those behind
    // it.
    if (index < 0 || index >= GetCount())
        return false;
    auto it = m_entries.begin();
    std::advance(it, index);
    table = it->second.table;
    field = it->second.field;
    expression = it->second.expression;
    return true;
}

std::map<std::string, std::string> FieldMappingStore::TableFields(const std::string& table) const
{
    std::map<std::string, std::string> fields;
    const std::string key = ExtractKey(table);
    // The keys sort by table first and an empty field sorts before any other, so the search lands
    // on the table's first entry and the loop ends at the next table.
    for (auto it = m_entries.lower_bound({key, std::string()}); it != m_entries.end() && it->first.first == key; ++it)
        fields[it->second.field] = it->second.expression;
    return fields;
}

bool ReadExtractScheme(const std::string& path, ExtractScheme& scheme)
{
    // The scheme is emptied before the open, so after a false the caller does not hold entries of
    // an earlier scheme.
    scheme = {};
    DfDbaseFile file;
    if (file.OpenDBF(path) != 1)
        return false;
    // The records form nested blocks. A record SYS_TABLE_BEGIN with ZV "T1" and ZM "S1" maps
    // target T1 to source S1; a following SYS_FIELD_BEGIN with "A" and "B" maps field A of T1 to
    // B.
    enum { Outside, InTable, InFields } state = Outside;
    std::string current;
    const unsigned long count = file.GetRecordCount();
    for (unsigned long n = 1; n <= count; ++n) {
        if (file.GotoRecord(n) != 1)
            continue;
        const std::string hy = ExtractTrim(file.GetFieldValueByFieldName("HY"));
        const std::string zv = ExtractTrim(file.GetFieldValueByFieldName("ZV"));
        const std::string zm = ExtractTrim(file.GetFieldValueByFieldName("ZM"));
        if (state == Outside) {
            if (hy == "SYS_TABLE_BEGIN") {
                scheme.tables[zv] = zm;
                // This creates an entry even if no field follows. BuildExtractMappings then treats
                // the table as covered by the scheme and does not match its fields by name. A
                // second block for the same table starts again from nothing.
                scheme.fields[zv].clear();
                current = zv;
                state = InTable;
            }
        } else if (state == InTable) {
            if (hy == "SYS_FIELD_BEGIN") {
                scheme.fields[current][zv] = zm;
                state = InFields;
            } else if (hy == "SYS_TABLE_END") {
                state = Outside;
            }
        } else {
            // The closing SYS_FIELD_END record carries a mapping too, so it is stored before the
            // state changes.
            scheme.fields[current][zv] = zm;
            if (hy == "SYS_FIELD_END")
                state = InTable;
        }
    }
    file.CloseDBF();
    return true;
}

std::vector<std::string> SplitExtractList(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    bool pending = false;
    // The added comma lets the last part be stored by the same branch as the others.
    for (const char c : text + ",") {
        if (c == ',') {
            // Parts without a character are dropped, while a part of blanks is kept as "": "a,,b"
            // gives "a" and "b", and " ,a" gives "" and "a".
            if (pending)
                parts.push_back(ExtractTrim(part));
            part.clear();
            pending = false;
        } else {
            part += c;
            pending = true;
        }
    }
    // Callers can rely on at least one element; an empty text gives a single "".
    if (parts.empty())
        parts.emplace_back();
    return parts;
}

std::vector<std::pair<std::string, std::string>> CollectExtractFields(CTable& table)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::set<std::string> seen;
    for (int r = 0; r < table.GetInnerRowCount(); ++r) {
        // Of the floating rows the template row alone counts, as it stands for the fields of them
        // all.
        if (table.IsFloatRow(r) && !table.IsFloatTemplRow(r))
            continue;
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            CCell& cell = table.GetCell(r, c);
            if (!cell.IsStore())
                continue;
            std::string code = cell.GetName();
            if (code.empty())
                code = table.GetCellLabel(r, c);
            // The first cell with a code wins, going row by row from left to right, and codes that
            // differ only in letter case count as one.
            if (code.empty() || !seen.insert(ExtractKey(code)).second)
                continue;
            fields.emplace_back(code, cell.GetDescription());
        }
    }
    return fields;
}

void BuildExtractMappings(const std::vector<CTable*>& targets, const std::vector<CTable*>& sources,
                          const ExtractScheme& scheme, std::map<std::string, std::string>& correspondence,
                          FieldMappingStore& store)
{
    // The store starts empty, but correspondence does not: a target found neither in the scheme
    // nor among the sources keeps the entry the caller passed in.
    store.Clear();
    for (const CTable* target : targets) {
        const std::string& t = target->GetTableID();
        // The scheme goes before a source table of the same ID. Its source is taken over without a
        // check here; if no such table exists, the second loop skips the target.
        if (const auto it = scheme.tables.find(t); it != scheme.tables.end())
            correspondence[t] = it->second;
        else if (FindSourceTable(sources, t))
            correspondence[t] = t;
    }
    for (CTable* target : targets) {
        const std::string& t = target->GetTableID();
        const auto found = correspondence.find(t);
        if (found == correspondence.end())
            continue;
        const CTable* source = FindSourceTable(sources, found->second);
        if (!source)
            continue;
        // For a table in the scheme the scheme's fields are the whole mapping, and fields it
        // leaves out are not filled in by name.
        if (const auto map = scheme.fields.find(t); map != scheme.fields.end()) {
            // A scheme names target fields in any letter case: each is
            // stored under the field as the table names it.
            const auto targetFields = CollectExtractFields(*target);
            for (const auto& [field, expression] : map->second) {
                // A field that the target table does not have is stored under the scheme's own
                // spelling.
                std::string name = field;
                for (const auto& [code, description] : targetFields)
                    if (ExtractKey(code) == ExtractKey(field))
                        name = code;
                store.Set(t, name, expression);
            }
            continue;
        }
        for (const auto& [code, description] : CollectExtractFields(*target)) {
            int row = 0, col = 0;
            // The position found is not needed, only the fact that the source has a field of this
            // name; the field's code then serves as its own expression.
            if (source->GetCellByFieldName(code.c_str(), row, col))
                store.Set(t, code, code);
        }
    }
}

#pragma once

// What arrived against what left: the DBF tables of two database folders
// (the cover in the root, every table of each period folder, float regions
// included), record by record under their keys, field by field; and the
// files of the attachment folders byte by byte. Every difference is one line
// naming the table, the unit, the record, the field and both values, so a
// failing trip says what it lost.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbf/Database.h"

namespace RoundTrip {

// A record's fields by name, under the record's key (unit, then the float
// row number where the table has one).
using Records = std::map<std::string, std::map<std::string, std::string>>;

// How the trip carries records, where its format says so.
struct TripRules {
    // The unit-data XML holds a float region's rows in the order the sender
    // shows them, without their numbers; the receiver numbers them anew.
    // Float rows are then matched by their values, not by their numbers.
    bool floatRowsRenumbered = false;
    // The unit-data XML holds every table of a unit, so a table of which
    // the sender held no record for the unit arrives as a blank record.
    bool blankRecordsForMissingTables = false;
    // The units' attachments travel with their tables (an extraction copies
    // the tables only).
    bool attachments = true;
};

// Whether every field but the keys is blank or zero.
inline bool IsBlankRecord(const std::map<std::string, std::string>& fields)
{
    for (const auto& [name, value] : fields) {
        if (name == "P_DATE" || name == "P_MAINCODE" || name == "P_FLOAT")
            continue;
        if (value.find_first_not_of(" 0.") != std::string::npos)
            return false;
    }
    return true;
}

inline std::string Unit(const std::string& key)
{
    const std::size_t bar = key.find('|');
    return bar == std::string::npos ? key : key.substr(0, bar);
}

// The table's records of the units (all units when the set is empty);
// false when the table does not open.
inline bool ReadRecords(const std::filesystem::path& folder, const std::string& table,
                        const std::set<std::string>& units, const TripRules& rules, Records& records)
{
    MnDatabase dbf;
    if (!dbf.Open(folder.string().c_str(), table.c_str()))
        return false;
    const int floatField = dbf.GetFieldOrderFromName("P_FLOAT");
    for (bool more = dbf.MoveFirst(); more && !dbf.IsEOF(); more = dbf.MoveNext()) {
        std::string unit, row;
        (void)dbf.GetFieldValue(1, unit);
        if (!units.empty() && !units.count(unit))
            continue;
        std::map<std::string, std::string> fields;
        std::string values;
        for (int i = 0; i < dbf.GetFieldCount(); ++i) {
            DBASE_FIELD field;
            std::string value;
            if (!dbf.GetFieldInfo(i, field) || !dbf.GetFieldValue(i, value))
                continue;
            const std::string name(field.Name());
            if (rules.floatRowsRenumbered && i == floatField)
                continue;
            fields[name] = value;
            if (i >= 2)
                values += value + "|";
        }
        if (floatField >= 0) {
            (void)dbf.GetFieldValue(floatField, row);
            // Rows of equal values are told apart by their count.
            std::string key = unit + "|" + (rules.floatRowsRenumbered ? values : row);
            for (int n = 2; records.count(key); ++n)
                key = unit + "|" + (rules.floatRowsRenumbered ? values : row) + "#" + std::to_string(n);
            records[key] = std::move(fields);
        } else {
            records[unit] = std::move(fields);
        }
    }
    (void)dbf.Close();
    return true;
}

// The names of the tables in a folder, as their first record part names
// them ("T03_Float2_0.dbf" is the table "T03_Float2").
inline std::vector<std::string> TablesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 6 && name.ends_with("_0.dbf"))
            names.push_back(name.substr(0, name.size() - 6));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One line per difference between the records of a table.
inline void CompareRecords(const std::string& table, const Records& sent, const Records& arrived,
                           const TripRules& rules, std::vector<std::string>& differences)
{
    for (const auto& [key, fields] : sent) {
        const auto got = arrived.find(key);
        if (got == arrived.end()) {
            differences.push_back(table + " unit " + Unit(key) + " record " + key + ": missing");
            continue;
        }
        for (const auto& [name, value] : fields) {
            const auto field = got->second.find(name);
            const std::string other = field == got->second.end() ? "<no field>" : field->second;
            if (other != value)
                differences.push_back(table + " unit " + Unit(key) + " record " + key + " field " + name + ": sent \"" +
                                      value + "\", arrived \"" + other + "\"");
        }
    }
    for (const auto& [key, fields] : arrived)
        if (!sent.count(key) && !(rules.blankRecordsForMissingTables && IsBlankRecord(fields)))
            differences.push_back(table + " unit " + Unit(key) + " record " + key + ": not sent");
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `from` against the file of the same name below `to`.
inline void CompareFiles(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& what,
                         std::vector<std::string>& differences)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(from, ec))
        return;
    for (std::filesystem::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::filesystem::path relative = it->path().lexically_relative(from);
        const std::filesystem::path other = to / relative;
        if (!std::filesystem::is_regular_file(other))
            differences.push_back(what + " " + relative.string() + ": missing");
        else if (FileBytes(it->path()) != FileBytes(other))
            differences.push_back(what + " " + relative.string() + ": bytes differ");
    }
}

// The units' records of the cover (root) and of every table of the
// periods, and their attachments; the periods are the sender's folders
// that the receiver must hold.
inline std::vector<std::string> CompareDatabases(const std::filesystem::path& sender,
                                                 const std::filesystem::path& receiver, const std::string& cover,
                                                 const std::vector<std::string>& periods,
                                                 const std::set<std::string>& units,
                                                 const TripRules& rules = {})
{
    std::vector<std::string> differences;
    const auto compare = [&](const std::filesystem::path& from, const std::filesystem::path& to,
                             const std::string& table, const std::string& shown) {
        Records sent, arrived;
        if (!ReadRecords(from, table, units, rules, sent)) {
            differences.push_back(shown + ": the sender's table does not open");
            return;
        }
        if (!ReadRecords(to, table, units, rules, arrived)) {
            differences.push_back(shown + ": not received");
            return;
        }
        CompareRecords(shown, sent, arrived, rules, differences);
    };
    compare(sender, receiver, cover, cover);
    for (const std::string& period : periods) {
        const std::vector<std::string> tables = TablesIn(sender / period);
        if (tables.empty())
            differences.push_back("period " + period + ": the sender has no tables");
        for (const std::string& table : tables)
            compare(sender / period, receiver / period, table, period + "/" + table);
        for (const std::string& unit : units)
            if (rules.attachments)
                CompareFiles(sender / period / "附件" / unit, receiver / period / "附件" / unit,
                             period + " attachment of " + unit, differences);
    }
    return differences;
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

}  // namespace RoundTrip

#pragma once

// What arrived against what left: the DBF tables of two database folders
// (the cover in the root, every table of each period folder, float regions
// included), record by record under their keys, field by field; and the
// files of the attachment folders byte by byte. Every difference is one line
// naming the table, the unit, the record, the field and both values, so a
// failing trip says what it lost.
//
// Each field is read by its type: 'B', 'N' and 'F' as numbers, 'D' as a
// date, 'C' and 'M' as texts, 'L' as a truth value. A field that cannot be
// read so (a type of no other kind, a number or date whose stored text is
// none) is a difference of its own on either side, never left out: a
// comparer that skips what it cannot read compares nothing of a table of
// figures.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace RoundTrip {

// One field of a record as its type reads.
struct FieldValue {
    char type = 0;
    bool readable = false;
    double number = 0;  // 'B', 'N', 'F'
    std::string text;   // 'C', 'M', 'L'; a date as YYYYMMDD, blank when empty
    std::string bytes;  // the stored bytes, shown when the field cannot be read

    bool IsNumber() const { return type == 'B' || type == 'N' || type == 'F'; }
    // The value as a difference shows it.
    std::string Shown() const;
};

// A record's fields by name, under the record's key (unit, then the float
// row number where the table has one).
using Fields = std::map<std::string, FieldValue>;
using Records = std::map<std::string, Fields>;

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
bool IsBlankRecord(const Fields& fields);

// The table's records of the units (all units when the set is empty); an
// empty text when the table opened and was read to its end, else what went
// wrong.
std::string ReadRecords(const std::filesystem::path& folder, const std::string& table,
                        const std::set<std::string>& units, const TripRules& rules, Records& records);

// The names of the tables in a folder, as their first record part names
// them ("T03_Float2_0.dbf" is the table "T03_Float2").
std::vector<std::string> TablesIn(const std::filesystem::path& folder);

// One line per difference between the records of a table.
void CompareRecords(const std::string& table, const Records& sent, const Records& arrived, const TripRules& rules,
                    std::vector<std::string>& differences);

// Every file below `from` against the file of the same name below `to`;
// with nothingElse also every file below `to` that `from` lacks.
void CompareFiles(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& what,
                  std::vector<std::string>& differences, bool nothingElse = false);

// The units' records of the cover (root) and of every table of the
// periods, and their attachments; the periods are the sender's folders
// that the receiver must hold.
std::vector<std::string> CompareDatabases(const std::filesystem::path& sender, const std::filesystem::path& receiver,
                                          const std::string& cover, const std::vector<std::string>& periods,
                                          const std::set<std::string>& units, const TripRules& rules = {});

std::string Lines(const std::vector<std::string>& lines);

}  // namespace RoundTrip

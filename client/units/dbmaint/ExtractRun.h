#pragma once

// The copy of the data extraction from another task ("提取"): for each
// target table the chosen units' records of its source table, through
// CDBFCombine::ReflectCombine with the table's field map; the cover table
// from the source database folder, the other tables from the source period
// into the target's current period, float tables region by region. The
// caller has closed the task's database and chosen the units.

#include <map>
#include <set>
#include <string>
#include <vector>

class CTable;
class FieldMappingStore;
namespace ZelkorTable {
class DictionFactory;
}

struct ExtractRunInput {
    std::string sourceFolder;    // the folder of the source task file
    std::string sourceDatabase;  // its chosen database folder's name
    std::string sourcePeriod;    // the chosen period folder's name
    std::string targetFolder;    // the target task folder, "/" and the database's name
    std::string targetPeriod;    // the target period's text
    std::vector<CTable*> targets;
    std::vector<CTable*> sources;
    std::vector<std::string> tabTables;  // the tables of the scheme
    std::map<std::string, std::string> correspondence;
    const FieldMappingStore* store = nullptr;
    bool overwrite = false;
    std::set<std::string> units;
    ZelkorTable::DictionFactory* dictionaries = nullptr;  // the task's, for the float rows' codes
};

// Copies every table and region; the names of those that were not copied
// (table IDs, region names), in run order. A table that has no
// correspondence counts as not copied; a target table or region that does
// not open is passed over.
std::vector<std::string> RunExtraction(const ExtractRunInput& input);

#pragma once

// What a database merge does with the units and tables of one source that
// the target already holds. The duplicate-code dialog fills the records,
// the receive and merge pages hand them to DBFMergeJob.

#include <map>
#include <string>
#include <vector>

// One unit of one source database: its name there, the choice (0 not taken
// in, 1 taken in under its own code, 2 under the temporary key) and the
// temporary key, which has the unit key length.
struct LoadUnitRecord {
    std::string strUnitName;
    int nLoadMethod = 0;
    std::string strNewCode;
};
using SameUnitCodeEntry = LoadUnitRecord;

// Table load methods, by table key (name "[" ID "]").
enum TableLoadMethod { kLoadOverride = 0, kLoadIgnore = 1, kLoadMerge = 2 };

struct UnitMergeChoices {
    // Units of the source that already exist in the target; a unit without
    // a record is new there.
    std::map<std::string, LoadUnitRecord> m_mapUnits;
    std::map<std::string, int> m_mapTableLoadMethod;
    // Kept for the callers; the merge does not read it.
    std::vector<std::string> m_vecUnits;

    const LoadUnitRecord* FindUnit(const std::string& unit) const
    {
        const auto it = m_mapUnits.find(unit);
        return it == m_mapUnits.end() ? nullptr : &it->second;
    }
    // Override when the table has no method.
    int TableMethod(const std::string& tableKey) const
    {
        const auto it = m_mapTableLoadMethod.find(tableKey);
        return it == m_mapTableLoadMethod.end() ? kLoadOverride : it->second;
    }
    void Clear()
    {
        m_mapUnits.clear();
        m_mapTableLoadMethod.clear();
        m_vecUnits.clear();
    }
};

// The key of a table in the table load methods.
inline std::string MakeTableKey(const std::string& name, const std::string& id)
{
    return name + "[" + id + "]";
}

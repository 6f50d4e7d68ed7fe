/*
 * Remembers the answer of the last lookup, a miss included, so repeated requests for one key skip
 * the map.
 */
#include "report/database/TableDBFDatabase.h"

TableDBFDatabase::~TableDBFDatabase() = default;

MnDatabase* TableDBFDatabase::LookUp(int key) const
{
    auto it = m_databases.find(key);
    m_pLast = it == m_databases.end() ? nullptr : it->second.get();
    m_nLastKey = key;
    m_bLastKnown = true;
    return m_pLast;
}

std::map<int, MnDatabase*> TableDBFDatabase::GetAllDatabases() const
{
    std::map<int, MnDatabase*> all;
    for (const auto& [key, database] : m_databases)
        all[key] = database.get();
    return all;
}

void TableDBFDatabase::SetDatabase(int key, std::unique_ptr<MnDatabase> database)
{
    // The remembered pointer may be the table closed below, so it is forgotten first.
    m_bLastKnown = false;
    m_databases[key] = std::move(database);
}

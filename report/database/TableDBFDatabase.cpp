#include "report/database/TableDBFDatabase.h"

TableDBFDatabase::~TableDBFDatabase() = default;

MnDatabase* TableDBFDatabase::GetDatabase(int key) const
{
    auto it = m_databases.find(key);
    return it == m_databases.end() ? nullptr : it->second.get();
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
    m_databases[key] = std::move(database);
}

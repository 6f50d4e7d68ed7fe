/*
 * Keeps one factory per number in a map that owns them, created on the first getInstance call.
 */
#include "asset/commonlib/database/TableFactoryManager.h"

#include "asset/commonlib/database/TableFactory.h"

std::unique_ptr<TableFactoryManager> TableFactoryManager::_instance;

TableFactoryManager::TableFactoryManager() = default;
// Defined here because unique_ptr needs the complete TableFactory to delete it.
TableFactoryManager::~TableFactoryManager() = default;

TableFactoryManager* TableFactoryManager::getInstance()
{
    if (!_instance)
        _instance.reset(new TableFactoryManager());
    return _instance.get();
}

bool TableFactoryManager::registerTableFactory(int number, TableFactory* factory)
{
    // Checked before the pointer is wrapped, so a refused factory is not deleted.
    if (!factory || m_factories.count(number))
        return false;
    m_factories.emplace(number, std::unique_ptr<TableFactory>(factory));
    return true;
}

TableFactory* TableFactoryManager::getTableFactory(int number)
{
    // Looking up with find adds no null entry, which SaveModifiedTables would dereference.
    auto found = m_factories.find(number);
    return found == m_factories.end() ? nullptr : found->second.get();
}

void TableFactoryManager::releaseTableFactory(int number)
{
    m_factories.erase(number);
}

void TableFactoryManager::SaveModifiedTables()
{
    for (auto& [number, factory] : m_factories)
        factory->SaveModifiedTables();
}

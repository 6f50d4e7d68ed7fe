#pragma once

// The process-wide registry of table-form factories by number (0 the table
// forms, 3 the query forms). It owns what it registers.

#include <map>
#include <memory>

#include "asset/commonlib/TessilonExport.h"

class TableFactory;

class TESSILON_API TableFactoryManager {
public:
    virtual ~TableFactoryManager();
    TableFactoryManager(const TableFactoryManager&) = delete;
    TableFactoryManager& operator=(const TableFactoryManager&) = delete;

    static TableFactoryManager* getInstance();

    // False, the factory staying the caller's, when the number is taken.
    bool registerTableFactory(int number, TableFactory* factory);
    TableFactory* getTableFactory(int number);
    // Deletes the factory of the number and the forms it holds; nothing
    // when none is registered. A program's end releases its factories, so
    // that a new start in the same process reads its forms again.
    void releaseTableFactory(int number);
    // Every factory's SaveModifiedTables, in ascending number order.
    void SaveModifiedTables();

private:
    TableFactoryManager();

    static std::unique_ptr<TableFactoryManager> _instance;
    std::map<int, std::unique_ptr<TableFactory>> m_factories;
};

#pragma once

// The process-wide registry of ready table models by name. It owns what it
// registers.

#include <map>
#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

namespace ZelkorTable {
class TableModel;
}

class TESSILON_API MySqlTableModelFactory {
public:
    ~MySqlTableModelFactory();
    MySqlTableModelFactory(const MySqlTableModelFactory&) = delete;
    MySqlTableModelFactory& operator=(const MySqlTableModelFactory&) = delete;

    static MySqlTableModelFactory* getInstance();

    // False, the model staying the caller's, when the name is taken.
    bool registerTableModel(const std::string& name, ZelkorTable::TableModel* model);
    ZelkorTable::TableModel* getTableModel(const std::string& name);

private:
    MySqlTableModelFactory();

    static std::unique_ptr<MySqlTableModelFactory> _instance;
    std::map<std::string, std::unique_ptr<ZelkorTable::TableModel>> m_models;
};

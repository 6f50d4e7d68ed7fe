#pragma once

// The condition forms of `producefomula` (name, template): each row holds a
// book as Base64 of the book XML, whose first table is the form. A form is
// read once and kept for the rest of the process; the manager owns the
// tables. Forms are decoded and parsed in memory, so a form name never
// reaches a file path. Database errors and forms that do not decode into a
// book with a table give no form and no message.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

class CTable;

namespace mysqlpp {
class Connection;
}

class TESSILON_API CProduceFormulaManager {
public:
    ~CProduceFormulaManager();
    CProduceFormulaManager(const CProduceFormulaManager&) = delete;
    CProduceFormulaManager& operator=(const CProduceFormulaManager&) = delete;

    static CProduceFormulaManager* GetInstance();

    // The kept form, or the form read on `connection` (null: the shared
    // connection of MysqlppConnectionManager); null when there is none.
    CTable* GetTable(const std::string& name, mysqlpp::Connection* connection = nullptr);
    // Empties `names`, then appends every form name in the database's order;
    // an error leaves the list as far as it got.
    void GetAllTableName(std::vector<std::string>& names, mysqlpp::Connection* connection = nullptr);

    // Forgets the kept forms, so the next GetTable reads them again (a new
    // database in the same process). Tables handed out before are freed.
    void ClearCache();

private:
    CProduceFormulaManager();

    static std::unique_ptr<CProduceFormulaManager> m_instance;
    std::map<std::string, std::unique_ptr<CTable>> m_tables;
};

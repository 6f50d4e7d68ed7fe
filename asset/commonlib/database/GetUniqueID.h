#pragma once

// The allocator of ID blocks over the table `db_count`. So far it only
// keeps the connection its blocks will be taken on: the core engine points
// it at the module's one connection when it opens.

#include <memory>

#include "asset/commonlib/TessilonExport.h"

namespace mysqlpp {
class Connection;
}

class TESSILON_API CGetUniqueID {
public:
    ~CGetUniqueID();
    CGetUniqueID(const CGetUniqueID&) = delete;
    CGetUniqueID& operator=(const CGetUniqueID&) = delete;

    static CGetUniqueID* GetInstance();

    // Kept, not owned; null forgets the connection.
    void SwitchConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }
    mysqlpp::Connection* GetConnection() const { return m_pConnection; }

private:
    CGetUniqueID();
    static std::unique_ptr<CGetUniqueID> _instance;
    mysqlpp::Connection* m_pConnection = nullptr;
};

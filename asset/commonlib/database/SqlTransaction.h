#pragma once

// A transaction on a connection that rolls back unless committed: a block
// that leaves by an exception or an early return sends "ROLLBACK", and a
// rollback that fails does not hide the error that caused it. Start and
// Commit throw what the statements throw (mysqlpp::BadQuery).

#include "asset/commonlib/TessilonExport.h"

namespace mysqlpp {
class Connection;
}

namespace Tessilon {

class TESSILON_API SqlTransaction {
public:
    // Sends "START TRANSACTION".
    explicit SqlTransaction(mysqlpp::Connection* connection);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Sends "COMMIT"; afterwards the destructor sends nothing.
    void Commit();

private:
    mysqlpp::Connection* m_pConnection;
    bool m_bOpen = true;
};

}  // namespace Tessilon

#pragma once

// The asset modules' guard around one MySQL transaction: begin, issue the
// statements, commit; a transaction neither committed nor rolled back when
// the guard goes is rolled back. Every operation answers 1 on success and
// 0 on failure: a statement the server refuses gives 0, and an exception
// of the driver is shown with its own text and gives 0 as well.

#include "asset/common/CorvasseExport.h"

namespace mysqlpp {
class Connection;
}

namespace COMMON {

class CORVASSE_API CTransaction {
public:
    // The connection is not owned.
    explicit CTransaction(mysqlpp::Connection* connection);
    ~CTransaction();
    // The copy believes the transaction active as well; keep one guard per
    // transaction.
    CTransaction(const CTransaction&) = default;
    CTransaction& operator=(const CTransaction&) = default;

    // "START TRANSACTION", unless active already (no nesting).
    int Transaction();
    // "COMMIT" when active; a failed commit leaves the guard active, so
    // that its destructor rolls back.
    int Commit();
    // "ROLLBACK" when active; the guard is inactive afterwards whatever the
    // server answers.
    int RollBack();

    bool IsActive() const { return m_bActive; }

private:
    bool Send(const char* statement);

    mysqlpp::Connection* m_pConnection;
    bool m_bActive = false;
};

}  // namespace COMMON

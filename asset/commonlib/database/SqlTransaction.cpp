/*
 * Ties a database transaction to the lifetime of an object.
 */
#include "asset/commonlib/database/SqlTransaction.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"

namespace Tessilon {

SqlTransaction::SqlTransaction(mysqlpp::Connection* connection) : m_pConnection(connection)
{
    SqlExec(m_pConnection, "START TRANSACTION");
}

SqlTransaction::~SqlTransaction()
{
    if (!m_bOpen)
        return;
    // An exception leaving a destructor would end the program.
    try {
        SqlExec(m_pConnection, "ROLLBACK");
    } catch (...) {
    }
}

void SqlTransaction::Commit()
{
    SqlExec(m_pConnection, "COMMIT");
    // Skipped when COMMIT throws, so the destructor then still rolls back.
    m_bOpen = false;
}

}  // namespace Tessilon

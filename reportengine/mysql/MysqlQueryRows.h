#pragma once

// The rows of a fill's statement and the record source over them. The rows
// stay where the client library stores them (MysqlStoredResult): a stored
// result of mysql++ would copy every value of every row first. A failure
// behaves as mysqlpp::Query::store's: with a connection that throws, the
// server's message as mysqlpp::BadQuery; otherwise, like a statement that
// gives no rows, a source without rows. A connection that is not connected
// is left to mysql++ itself.

#include <memory>
#include <string>

#include <mysql++/connection.h>
#include <mysql++/result.h>

#include "reportengine/mysql/MysqlStoredResult.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"
#include "reportengine/mysql/VelquardExport.h"

class VELQUARD_API MysqlQueryRows {
public:
    MysqlQueryRows(mysqlpp::Connection& connection, const std::string& sql);
    MysqlQueryRows(const MysqlQueryRows&) = delete;
    MysqlQueryRows& operator=(const MysqlQueryRows&) = delete;

    // Lives as long as this object.
    MysqlppReportDatasource& Source() { return *m_source; }

private:
    std::unique_ptr<MysqlStoredResult> m_stored;
    mysqlpp::StoreQueryResult m_plain;
    std::unique_ptr<MysqlppReportDatasource> m_source;
};

/*
 * Runs the statement by the route the connection allows and builds the source over a raw pointer
 * to the result held here.
 */
#include "reportengine/mysql/MysqlQueryRows.h"

#include <mysql++/exceptions.h>
#include <mysql++/query.h>

MysqlQueryRows::MysqlQueryRows(mysqlpp::Connection& connection, const std::string& sql)
{
    if (connection.connected()) {
        std::string error;
        m_stored = MysqlStoredResult::Store(connection, sql, error);
        // An error number of 0 means a statement without rows: the source is then built over the
        // empty m_plain.
        if (!m_stored && connection.errnum() != 0 && connection.throw_exceptions())
            throw mysqlpp::BadQuery(error.c_str(), static_cast<int>(connection.errnum()));
    } else {
        mysqlpp::Query statement = connection.query(sql);
        m_plain = statement.store();
    }
    m_source = m_stored ? std::make_unique<MysqlppReportDatasource>(m_stored.get())
                        : std::make_unique<MysqlppReportDatasource>(&m_plain);
}

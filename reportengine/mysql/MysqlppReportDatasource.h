#pragma once

// A record source over a stored MySQL query result: Next makes the next row
// current, forwards only. The current row is the result's own (no copy is
// made), so the result is the caller's and must outlive the source and every
// engine that reads through it.

#include <cstddef>

#include <mysql++/result.h>
#include <mysql++/row.h>

#include "reportengine/ReportDataSource.h"
#include "reportengine/mysql/VelquardExport.h"

class VELQUARD_API MysqlppReportDatasource : public ReportDataSource {
public:
    explicit MysqlppReportDatasource(mysqlpp::StoreQueryResult* result);
    ~MysqlppReportDatasource() override;

    // The number of rows of the result (0 without one).
    int GetRecordCount() override;
    // 1 and the next row current, or 0 past the last row (the last row
    // stays current).
    int Next() override;

    mysqlpp::StoreQueryResult* GetResultSet() const { return m_pResult; }
    // The current row; an empty row before the first Next.
    const mysqlpp::Row* GetRow() const { return m_nNext ? &(*m_pResult)[m_nNext - 1] : &m_empty; }

private:
    mysqlpp::StoreQueryResult* m_pResult;
    std::size_t m_nNext = 0;
    mysqlpp::Row m_empty;
};

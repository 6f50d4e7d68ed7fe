#pragma once

// A record source over a stored MySQL query result: Next makes the next row
// current (a copy of it), forwards only. The result is the caller's and must
// outlive the source and every engine that reads through it.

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
    // 1 and the next row current, or 0 past the last row.
    int Next() override;

    mysqlpp::StoreQueryResult* GetResultSet() const { return m_pResult; }
    // The current row; an empty row before the first Next.
    const mysqlpp::Row* GetRow() const { return &m_row; }

private:
    mysqlpp::StoreQueryResult* m_pResult;
    std::size_t m_nNext = 0;
    mysqlpp::Row m_row;
};

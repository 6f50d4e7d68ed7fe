#include "reportengine/mysql/MysqlppReportDatasource.h"

#include <climits>

MysqlppReportDatasource::MysqlppReportDatasource(mysqlpp::StoreQueryResult* result) : m_pResult(result) {}

MysqlppReportDatasource::~MysqlppReportDatasource() = default;

int MysqlppReportDatasource::GetRecordCount()
{
    if (!m_pResult)
        return 0;
    const std::size_t rows = m_pResult->num_rows();
    return rows > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(rows);
}

int MysqlppReportDatasource::Next()
{
    if (!m_pResult || m_nNext >= m_pResult->num_rows())
        return 0;
    ++m_nNext;
    return 1;
}

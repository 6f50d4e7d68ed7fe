#pragma once

// A query's whole result kept by the client library (mysql_store_result),
// its rows read in place. mysqlpp::StoreQueryResult copies every value of
// every row into an object of its own as it stores; this keeps the client
// library's single block and reads each row where it lies, which is what a
// fill over many rows needs. Rows are read forwards only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <mysql++/connection.h>
#include <mysql++/type_info.h>

#include "reportengine/mysql/VelquardExport.h"

class VELQUARD_API MysqlStoredResult {
public:
    // Runs the statement on the connection and keeps its rows; null, with
    // the server's message, when the statement fails or gives no rows.
    static std::unique_ptr<MysqlStoredResult> Store(mysqlpp::Connection& connection, const std::string& sql,
                                                    std::string& error);
    ~MysqlStoredResult();
    MysqlStoredResult(const MysqlStoredResult&) = delete;
    MysqlStoredResult& operator=(const MysqlStoredResult&) = delete;

    std::size_t GetRowCount() const;
    std::size_t GetFieldCount() const { return m_nFields; }
    std::string GetFieldName(std::size_t index) const;
    // The column's type as mysql++ names it (the type a stored result of
    // mysql++ gives the column's values).
    mysqlpp::mysql_type_info GetFieldType(std::size_t index) const;

    // Makes the next row current; false past the last (no row is current
    // then).
    bool FetchNext();
    bool HasRow() const { return m_row != nullptr; }
    // The current row's value of the column: false before the first row,
    // past the last, or for a column the result lacks. A NULL gives null
    // true and no bytes. The bytes end with a NUL the text does not hold.
    bool GetValue(std::size_t index, std::string_view& bytes, bool& null) const
    {
        if (!m_row || !m_lengths || index >= m_nFields)
            return false;
        null = m_row[index] == nullptr;
        bytes = null ? std::string_view() : std::string_view(m_row[index], m_lengths[index]);
        return true;
    }

private:
    explicit MysqlStoredResult(void* result);

    void* m_pResult;  // MYSQL_RES
    std::size_t m_nFields = 0;
    char** m_row = nullptr;
    const unsigned long* m_lengths = nullptr;
};

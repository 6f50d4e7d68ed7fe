/*
 * Executes a statement through the mysql++ driver, then works on the C client library's result
 * directly. Store creates an object only around a non-null result, so the other methods use the
 * pointer unchecked. FetchNext replaces the row and its lengths together; both point into memory
 * that the destructor's mysql_free_result releases, so no view of a value may outlive the object.
 */
#include "reportengine/mysql/MysqlStoredResult.h"

#include <mysql.h>
#include <mysql++/dbdriver.h>

namespace {

MYSQL_RES* StoredResultOf(void* result) { return static_cast<MYSQL_RES*>(result); }

}  // namespace

std::unique_ptr<MysqlStoredResult> MysqlStoredResult::Store(mysqlpp::Connection& connection, const std::string& sql,
                                                            std::string& error)
{
    error.clear();
    mysqlpp::DBDriver* driver = connection.driver();
    if (!driver || !connection.connected()) {
        error = "not connected";
        return nullptr;
    }
    if (!driver->execute(sql.data(), sql.size())) {
        error = driver->error();
        return nullptr;
    }
    MYSQL_RES* result = driver->store_result();
    if (!result) {
        // A statement without rows (or a store that failed): its message,
        // which is empty for the former.
        error = driver->error();
        // Nothing failed here, yet the message is filled in too; a caller tells the two cases
        // apart by the connection's error number.
        if (error.empty())
            error = "the statement gives no rows";
        return nullptr;
    }
    return std::unique_ptr<MysqlStoredResult>(new MysqlStoredResult(result));
}

MysqlStoredResult::MysqlStoredResult(void* result) : m_pResult(result)
{
    m_nFields = mysql_num_fields(StoredResultOf(m_pResult));
}

MysqlStoredResult::~MysqlStoredResult() { mysql_free_result(StoredResultOf(m_pResult)); }

std::size_t MysqlStoredResult::GetRowCount() const
{
    return static_cast<std::size_t>(mysql_num_rows(StoredResultOf(m_pResult)));
}

std::string MysqlStoredResult::GetFieldName(std::size_t index) const
{
    if (index >= m_nFields)
        return {};
    const MYSQL_FIELD* field = mysql_fetch_field_direct(StoredResultOf(m_pResult), static_cast<unsigned>(index));
    return field && field->name ? std::string(field->name, field->name_length) : std::string();
}

mysqlpp::mysql_type_info MysqlStoredResult::GetFieldType(std::size_t index) const
{
    // An index past the last column is answered as a string type, without asking the library for a
    // field.
    if (index >= m_nFields)
        return mysqlpp::mysql_type_info(MYSQL_TYPE_STRING);
    const MYSQL_FIELD* field = mysql_fetch_field_direct(StoredResultOf(m_pResult), static_cast<unsigned>(index));
    // As mysqlpp::Field makes it from the same description.
    return mysqlpp::mysql_type_info(field->type, (field->flags & UNSIGNED_FLAG) != 0,
                                    (field->flags & NOT_NULL_FLAG) == 0);
}

bool MysqlStoredResult::FetchNext()
{
    MYSQL_RES* result = StoredResultOf(m_pResult);
    m_row = mysql_fetch_row(result);
    // The lengths describe only the row just fetched, so they are taken again after each fetch.
    // GetValue needs them because a value may itself contain NUL bytes.
    m_lengths = m_row ? mysql_fetch_lengths(result) : nullptr;
    return m_row != nullptr;
}

/*
 * Reads the result set of an ODBC statement forwards, giving each value as text or null. The
 * constructor describes the columns and fetches once, so a new object already stands on the first
 * row or at the end. Fetch only moves the cursor and marks the row unread; the first GetFieldValue
 * on a row makes ReadRow read all its columns into m_values and m_errors, and later calls are
 * answered from there. Failed ODBC calls surface as RecordsetError carrying the driver's
 * diagnostics.
 */
#include "reportengine/ado/COdbcRecordset.h"

#include <sqlext.h>

#include <algorithm>

#include "reportengine/ado/RecordsetError.h"

namespace {

// The diagnostics of the handle, "[state] message" one after another.
std::string OdbcDiagnostic(SQLSMALLINT type, SQLHANDLE handle, const char* call)
{
    // Without any diagnostic record the result is just the call's name; with two it reads like
    // "SQLFetch: [HY000] first; [01000] second".
    std::string text = call;
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // A message too long for the buffer comes back cut with SQL_SUCCESS_WITH_INFO, which still
        // counts as success, so its beginning is kept.
        const SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        text += record == 1 ? ": [" : "; [";
        text += reinterpret_cast<const char*>(state);
        text += "] ";
        text += reinterpret_cast<const char*>(message);
    }
    return text;
}

[[noreturn]] void ThrowOdbc(SQLHSTMT statement, const char* call)
{
    throw RecordsetError(OdbcDiagnostic(SQL_HANDLE_STMT, statement, call));
}

}  // namespace

COdbcRecordset::COdbcRecordset(SQLHSTMT statement) : m_hStatement(statement)
{
    if (!statement)
        throw RecordsetError("SQLNumResultCols: no statement");
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
        ThrowOdbc(statement, "SQLNumResultCols");
    // ODBC numbers columns from 1, while the vectors and the index parameters count from 0.
    for (SQLSMALLINT i = 1; i <= columns; ++i) {
        std::vector<SQLCHAR> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeCol(statement, i, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                      &sqlType, &size, &decimals, &nullable);
        // The driver reports the full length even when it cuts the name. A name of 255 bytes fits
        // with its terminating zero; one of 300 is described again with 301 bytes.
        if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            rc = SQLDescribeCol(statement, i, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                &sqlType, &size, &decimals, &nullable);
        }
        if (!SQL_SUCCEEDED(rc))
            ThrowOdbc(statement, "SQLDescribeCol");
        m_names.emplace_back(reinterpret_cast<const char*>(name.data()));
        m_types.push_back(AdoTypeOf(sqlType));
    }
    m_values.resize(m_names.size());
    m_errors.resize(m_names.size());
    Fetch();
}

COdbcRecordset::~COdbcRecordset() = default;

// The type describes the column only: GetFieldValue gives text for numbers and dates too. Types
// not listed, such as SQL_BIT, become adVariant.
int COdbcRecordset::AdoTypeOf(SQLSMALLINT sqlType)
{
    using namespace AdoDataType;
    switch (sqlType) {
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_TINYINT: return adTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_CHAR: return adChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_TYPE_DATE: return adDBDate;
    case SQL_TYPE_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP: return adDBTimeStamp;
    default: return adVariant;
    }
}

void COdbcRecordset::Fetch()
{
    // Cleared first, so that the previous row's values are not given out for the new one.
    m_bRead = false;
    const SQLRETURN rc = SQLFetch(m_hStatement);
    if (rc == SQL_NO_DATA) {
        m_bEOF = true;
        return;
    }
    if (!SQL_SUCCEEDED(rc))
        ThrowOdbc(m_hStatement, "SQLFetch");
    m_bEOF = false;
}

void COdbcRecordset::MoveNext()
{
    if (m_bEOF)
        throw RecordsetError("MoveNext: the recordset is at its end");
    Fetch();
}

long COdbcRecordset::GetRecordCount()
{
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(m_hStatement, &rows)))
        ThrowOdbc(m_hStatement, "SQLRowCount");
    // A count of 0 is treated as unknown too, as drivers need not know the row count of a query;
    // an empty result therefore gives -1, not 0.
    return rows > 0 ? static_cast<long>(rows) : -1;
}

void COdbcRecordset::CheckIndex(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_names.size())
        throw RecordsetError("no field " + std::to_string(index));
}

std::string COdbcRecordset::GetFieldName(int index)
{
    CheckIndex(index);
    return m_names[static_cast<std::size_t>(index)];
}

int COdbcRecordset::GetFieldType(int index)
{
    CheckIndex(index);
    return m_types[static_cast<std::size_t>(index)];
}

// Fields may be asked for in any order and repeatedly: asking for field 2 first reads the whole
// row, and field 0 is then answered from m_values.
Variant COdbcRecordset::GetFieldValue(int index)
{
    CheckIndex(index);
    if (m_bEOF)
        throw RecordsetError("GetFieldValue: no current record");
    if (!m_bRead)
        ReadRow();
    const std::size_t i = static_cast<std::size_t>(index);
    // A column that failed throws on each read of it, while the row's other columns stay readable.
    if (m_errors[i])
        throw RecordsetError(*m_errors[i]);
    return m_values[i];
}

void COdbcRecordset::ReadRow()
{
    // Every value of the row in column order, the only order every driver
    // allows; a value that fails keeps its error for its own reads.
    m_bRead = true;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        m_errors[i].reset();
        std::string text;
        bool null = false;
        char buffer[4096];
        // Each SQLGetData call continues where the last one stopped. For a value of 5000 bytes the
        // first call delivers 4095 and reports 5000, so the loop goes on; the second reports the
        // remaining 905 and ends it.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_hStatement, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, buffer,
                                            sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                m_errors[i] = OdbcDiagnostic(SQL_HANDLE_STMT, m_hStatement, "SQLGetData");
                break;
            }
            // Tested before the indicator is used as a length, because SQL_NULL_DATA is negative
            // and would turn into a huge size.
            if (indicator == SQL_NULL_DATA) {
                null = true;
                break;
            }
            // A full buffer with more to come holds its size less the
            // terminating zero.
            const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                              (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
            if (more) {
                text.append(buffer, sizeof buffer - 1);
                continue;
            }
            // The last piece: at most 4095 bytes, since the buffer's final byte holds the
            // terminating zero.
            text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(indicator), sizeof buffer - 1));
            break;
        }
        // After an error this may store a partial text, but GetFieldValue checks m_errors first
        // and never returns it.
        m_values[i] = null ? Variant::MakeNull() : Variant(std::move(text));
    }
}

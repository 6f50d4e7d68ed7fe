#include "asset/commonlib/database/AssetSqlText.h"

#include <cctype>
#include <climits>

#include <mysql++/dbdriver.h>
#include <mysql++/mysql++.h>

#include "reportengine/ReportUtil.h"
#include "table/Properties.h"

namespace Tessilon {

namespace {

// Writes the escaped text at out, which has room for twice its length and
// one byte more, and gives the escaped length. Always with the length
// given, so that an empty view into a longer text stays empty; by the
// driver directly, as a query would do it, without making a query (a
// stream and its locale) for every value.
std::size_t SqlEscapeInto(mysqlpp::Connection* connection, char* out, std::string_view text)
{
    if (connection && connection->connected())
        return connection->driver()->escape_string(out, text.data(), text.size());
    // The client library's own function without a connection needs a
    // character set the connector only sets up with one.
    char* p = out;
    for (const char c : text) {
        char escape = 0;
        switch (c) {
        case '\0': escape = '0'; break;
        case '\n': escape = 'n'; break;
        case '\r': escape = 'r'; break;
        case '\032': escape = 'Z'; break;
        case '\\':
        case '\'':
        case '"': escape = c; break;
        default: break;
        }
        if (escape) {
            *p++ = '\\';
            *p++ = escape;
        } else {
            *p++ = c;
        }
    }
    *p = '\0';
    return static_cast<std::size_t>(p - out);
}

}  // namespace

std::string SqlEscape(mysqlpp::Connection* connection, std::string_view text)
{
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(SqlEscapeInto(connection, escaped.data(), text));
    return escaped;
}

std::string SqlTextLiteral(mysqlpp::Connection* connection, std::string_view text)
{
    std::string literal(text.size() * 2 + 3, '\'');
    const std::size_t length = SqlEscapeInto(connection, literal.data() + 1, text);
    literal[length + 1] = '\'';
    literal.resize(length + 2);
    return literal;
}

std::string FillStatement(mysqlpp::Connection* connection, const std::string& text, IProperties* bag)
{
    if (!bag)
        return text;
    return ReportUtil::ReplaceParam(text.c_str(), bag,
                                    [connection](std::string_view value) { return SqlEscape(connection, value); });
}

std::string SqlKeyList(mysqlpp::Connection* connection, const std::set<std::string>& keys)
{
    std::string list;
    for (const std::string& key : keys) {
        if (!list.empty())
            list += ',';
        list += SqlEscape(connection, key);
    }
    return list;
}

std::string FillStatementWithKeys(mysqlpp::Connection* connection, const std::string& text, const IProperties* bag,
                                  const std::string& keyList)
{
    // The keys stand in the filling as this text, which no escaping changes
    // and no designer's statement holds; the list replaces it afterwards.
    static const std::string mark = "\x01\x02" "chosen-ids" "\x02\x01";
    Properties values;
    if (bag)
        bag->CopyTo(&values);
    values.SetString("id", mark.c_str());
    std::string filled = FillStatement(connection, text, &values);
    for (std::size_t at = filled.find(mark); at != std::string::npos; at = filled.find(mark, at + keyList.size()))
        filled.replace(at, mark.size(), keyList);
    return filled;
}

std::string SqlIdentifier(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '`';
    for (char c : name) {
        if (c == '`')
            quoted += '`';
        quoted += c;
    }
    quoted += '`';
    return quoted;
}

namespace {

// The statement goes to the driver directly, as Query::store hands it on,
// without making a query (a stream and its locale) for each: a tree opened
// level by level runs thousands of them.
mysqlpp::StoreQueryResult SqlStoreResult(mysqlpp::Connection* connection, const std::string& sql, bool describeEmpty)
{
    mysqlpp::DBDriver* driver = connection->driver();
    MYSQL_RES* result = driver->execute(sql.data(), sql.size()) ? driver->store_result() : nullptr;
    if (result) {
        if (!describeEmpty && mysql_num_rows(result) == 0) {
            driver->free_result(result);
            return {};
        }
        return mysqlpp::StoreQueryResult(result, driver, true);
    }
    // No result set and no error: a statement that returns no rows.
    if (connection->errnum() == 0)
        return {};
    throw mysqlpp::BadQuery(connection->error(), connection->errnum());
}

}  // namespace

mysqlpp::StoreQueryResult SqlStore(mysqlpp::Connection* connection, const std::string& sql)
{
    return SqlStoreResult(connection, sql, true);
}

mysqlpp::StoreQueryResult SqlStoreRows(mysqlpp::Connection* connection, const std::string& sql)
{
    return SqlStoreResult(connection, sql, false);
}

void SqlExec(mysqlpp::Connection* connection, const std::string& sql)
{
    if (!connection->driver()->execute(sql.data(), sql.size()))
        throw mysqlpp::BadQuery(connection->error(), connection->errnum());
}

std::string SqlFieldText(const mysqlpp::String& field)
{
    if (field.is_null())
        return {};
    return std::string(field.data(), field.length());
}

int SqlLeadingInt(const mysqlpp::String& field)
{
    if (field.is_null())
        return 0;
    return SqlLeadingInt(field.data(), field.length());
}

std::string SqlFieldText(const char* data, std::size_t length)
{
    return data ? std::string(data, length) : std::string();
}

int SqlLeadingInt(const char* data, std::size_t length)
{
    if (!data)
        return 0;
    const char* p = data;
    const char* end = p + length;
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

SqlRawRows::SqlRawRows(mysqlpp::Connection* connection, const std::string& sql) : m_pConnection(connection)
{
    mysqlpp::DBDriver* driver = connection->driver();
    m_pResult = driver->execute(sql.data(), sql.size()) ? driver->store_result() : nullptr;
    if (!m_pResult && connection->errnum() != 0)
        throw mysqlpp::BadQuery(connection->error(), connection->errnum());
}

SqlRawRows::~SqlRawRows()
{
    if (m_pResult)
        m_pConnection->driver()->free_result(m_pResult);
}

std::size_t SqlRawRows::Rows() const
{
    return m_pResult ? std::size_t(mysql_num_rows(m_pResult)) : 0;
}

std::size_t SqlRawRows::Fields() const
{
    return m_pResult ? std::size_t(mysql_num_fields(m_pResult)) : 0;
}

bool SqlRawRows::Next()
{
    m_row = m_pResult ? mysql_fetch_row(m_pResult) : nullptr;
    m_lengths = m_row ? mysql_fetch_lengths(m_pResult) : nullptr;
    return m_row != nullptr;
}

mysqlpp::StoreQueryResult SqlRawRows::TakeStoreResult()
{
    if (!m_pResult)
        return {};
    st_mysql_res* result = m_pResult;
    m_pResult = nullptr;
    return mysqlpp::StoreQueryResult(result, m_pConnection->driver(), true);
}

st_mysql_res* SqlRawRows::ReleaseResult()
{
    st_mysql_res* result = m_pResult;
    m_pResult = nullptr;
    m_row = nullptr;
    m_lengths = nullptr;
    return result;
}

}  // namespace Tessilon

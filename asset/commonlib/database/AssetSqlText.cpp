#include "asset/commonlib/database/AssetSqlText.h"

#include <cctype>
#include <climits>

#include <mysql++/mysql++.h>

namespace Tessilon {

std::string SqlTextLiteral(mysqlpp::Connection* connection, std::string_view text)
{
    std::string escaped;
    mysqlpp::Query query = connection->query();
    query.escape_string(&escaped, text.data(), text.size());
    std::string literal;
    literal.reserve(escaped.size() + 2);
    literal += '\'';
    literal += escaped;
    literal += '\'';
    return literal;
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

mysqlpp::StoreQueryResult SqlStore(mysqlpp::Connection* connection, const std::string& sql)
{
    mysqlpp::Query query = connection->query();
    query.enable_exceptions();
    return query.store(sql.data(), sql.size());
}

void SqlExec(mysqlpp::Connection* connection, const std::string& sql)
{
    mysqlpp::Query query = connection->query();
    query.enable_exceptions();
    query.exec(sql);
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
    const char* p = field.data();
    const char* end = p + field.length();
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

}  // namespace Tessilon

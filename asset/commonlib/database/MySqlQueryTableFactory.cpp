/*
 * Fits the base factory to numeric keys by checking and normalising each name before it enters the
 * SQL.
 */
#include "asset/commonlib/database/MySqlQueryTableFactory.h"

#include <charconv>

MySqlQueryTableFactory::MySqlQueryTableFactory(mysqlpp::Connection* connection)
    : MySqlTableFactory(connection, "QUERY_TEMPLATE", "ID", "TEMPLATE")
{
}

MySqlQueryTableFactory::~MySqlQueryTableFactory() = default;

bool MySqlQueryTableFactory::KeyLiteral(const std::string& name, std::string& literal)
{
    long long id = 0;
    const char* begin = name.data();
    const char* end = begin + name.size();
    // from_chars takes a minus but no plus, so the plus is skipped here: "+007" becomes 7, while
    // "12a" is refused.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, id);
    if (begin == end || error != std::errc() || stop != end)
        return false;
    literal = std::to_string(id);
    return true;
}

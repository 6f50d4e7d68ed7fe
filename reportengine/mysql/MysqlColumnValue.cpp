/*
 * Sorts mysql++ column types into the value kinds scripts see, and turns the bytes of numeric
 * values into numbers. The kind picked from a column's type decides which reader parses its bytes,
 * and column names are folded to lower case to serve as look-up keys.
 */
#include "reportengine/mysql/MysqlColumnValue.h"

#include <typeinfo>

#include <mysql++/datetime.h>
#include <mysql++/sql_types.h>

#include "reportengine/mysql/MysqlNumberText.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"

MysqlValueKind MysqlKindOf(const mysqlpp::mysql_type_info& type)
{
    // base_type() drops the Null wrapper, so a nullable INT column compares equal to sql_int just
    // as a NOT NULL one does.
    const std::type_info& c = type.base_type().c_type();
    if (c == typeid(mysqlpp::sql_double) || c == typeid(mysqlpp::sql_float))
        return MysqlValueKind::Floating;
    if (c == typeid(mysqlpp::sql_tinyint) || c == typeid(mysqlpp::sql_smallint) || c == typeid(mysqlpp::sql_int) ||
        c == typeid(mysqlpp::sql_bigint) || c == typeid(long) || c == typeid(char) || c == typeid(signed char) ||
        c == typeid(bool))
        return MysqlValueKind::Signed;
    if (c == typeid(mysqlpp::sql_tinyint_unsigned) || c == typeid(mysqlpp::sql_smallint_unsigned) ||
        c == typeid(mysqlpp::sql_int_unsigned) || c == typeid(mysqlpp::sql_bigint_unsigned) ||
        c == typeid(unsigned long) || c == typeid(unsigned char))
        return MysqlValueKind::Unsigned;
    if (c == typeid(std::string))
        return MysqlValueKind::Text;
    if (c == typeid(mysqlpp::Date))
        return MysqlValueKind::Date;
    if (c == typeid(mysqlpp::Time))
        return MysqlValueKind::Time;
    if (c == typeid(mysqlpp::DateTime))
        return MysqlValueKind::DateTime;
    // A type matched by no test above becomes Other; Unknown is never returned.
    return MysqlValueKind::Other;
}

bool MysqlReadNumber(MysqlValueKind kind, std::string_view bytes, bool null, long double& out)
{
    if (null) {
        out = 0;
        return true;
    }
    switch (kind) {
    case MysqlValueKind::Floating: {
        double number = 0;
        // On a refused text out keeps its old value, since only a complete read is assigned to it.
        if (!MysqlReadDouble(bytes, number))
            return false;
        out = number;
        return true;
    }
    case MysqlValueKind::Signed: {
        long long number = 0;
        if (!MysqlReadSigned(bytes, number))
            return false;
        out = static_cast<long double>(number);
        return true;
    }
    case MysqlValueKind::Unsigned: {
        unsigned long long number = 0;
        if (!MysqlReadUnsigned(bytes, number))
            return false;
        out = static_cast<long double>(number);
        return true;
    }
    default:
        return false;
    }
}

std::string MysqlLowerName(std::string name)
{
    // Only the bytes A to Z change, so the bytes of multi-byte UTF-8 characters pass through:
    // "OrderNo" becomes "orderno".
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::map<std::string, std::size_t, std::less<>> MysqlColumnsByName(const MysqlppReportDatasource& source)
{
    std::map<std::string, std::size_t, std::less<>> columns;
    // Assignment through [] overwrites an earlier entry: with "ID" at 0 and "id" at 2, the key
    // "id" ends up at 2.
    for (std::size_t i = 0; i < source.GetColumnCount(); ++i)
        columns[MysqlLowerName(source.GetColumnName(i))] = i;
    return columns;
}

#pragma once

// How the values of a MySQL column reach scripts, shared by the row object
// (CPropMysqlppRow), which gives them to the engine, and by the record
// source's plain reads of a fill (MysqlDirectField), which must give the
// very text a script's reading would make. Internal to the library.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <mysql++/type_info.h>

class MysqlppReportDatasource;

// The value type mysql++ gives a column's SQL type, as the row object reads
// it. Unknown: not classified yet.
enum class MysqlValueKind : unsigned char { Unknown, Floating, Signed, Unsigned, Text, Date, Time, DateTime, Other };

MysqlValueKind MysqlKindOf(const mysqlpp::mysql_type_info& type);

inline bool MysqlIsNumberKind(MysqlValueKind kind)
{
    return kind == MysqlValueKind::Floating || kind == MysqlValueKind::Signed || kind == MysqlValueKind::Unsigned;
}

// The number of a value of a numeric column read from its bytes (NULL is 0),
// or false when only mysqlpp's conv can decide the text (it throws for
// some). An integer comes as the long double of its 64-bit value.
bool MysqlReadNumber(MysqlValueKind kind, std::string_view bytes, bool null, long double& out);

// The columns by their lower-cased names (ASCII letters only, as scripts
// are lower-cased); of two names that differ only in case, the later column.
std::map<std::string, std::size_t, std::less<>> MysqlColumnsByName(const MysqlppReportDatasource& source);
std::string MysqlLowerName(std::string name);

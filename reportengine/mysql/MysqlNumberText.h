#pragma once

// Numbers read straight from the bytes of a MySQL value, for the plain
// decimal texts the server sends for numeric columns. Each gives the value
// mysqlpp's String::conv gives for such a text, without the string stream
// conv makes for every value, and false for every other text (spaces, a
// '+', "inf", a value out of the type's range, text after the number): the
// caller then asks conv, which decides those as it always has.

#include <string_view>

bool MysqlReadDouble(std::string_view text, double& out);
bool MysqlReadSigned(std::string_view text, long long& out);
bool MysqlReadUnsigned(std::string_view text, unsigned long long& out);

#pragma once

// Numbers read straight from the bytes of a MySQL value, for the plain
// decimal texts the server sends for numeric columns. Each gives the value
// mysqlpp's String::conv gives for such a text, without the string stream
// conv makes for every value, and false for every other text (spaces, a
// '+', "inf", a value out of the type's range, text after the number): the
// caller then asks conv, which decides those as it always has.

#include <string>
#include <string_view>

bool MysqlReadDouble(std::string_view text, double& out);
bool MysqlReadSigned(std::string_view text, long long& out);
bool MysqlReadUnsigned(std::string_view text, unsigned long long& out);

// The text a fill writes for the number of a plain whole-number text of at
// most nine digits ("12", "-7", a decimal's "6000.00"): the digits as they
// stand, the sign before them, as "%d" writes the integer; `text` views
// them where they lie, the start of `bytes`. The text is neither read as a
// number nor written again, which a fill would do for every such cell of
// every record. False, and `text` untouched, for any other text (a leading
// zero, a minus zero, a fraction, more digits, a sign where `negative` is
// false): the caller reads those as numbers. `value` takes the integer.
bool MysqlWholeNumberText(std::string_view bytes, bool negative, std::string_view& text, long& value);

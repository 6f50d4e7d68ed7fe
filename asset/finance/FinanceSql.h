#pragma once

// How the finance module puts values into the statements kept in the asset
// database: every value escaped as MySQL string content by the connection
// (which knows its character set), the statement text supplying the quotes
// around its ${name} placeholders.

#include <set>
#include <string>
#include <string_view>

#include "asset/finance/FinanceExport.h"

class IProperties;

namespace mysqlpp {
class Connection;
}

namespace Finance {

// The value as string content; without a connection by the client
// library's escaping, sound for the UTF-8 text the asset line sends.
FINANCE_API std::string EscapeValue(mysqlpp::Connection* connection, std::string_view value);
// The decimal number at the start of a text, 0 when there is none.
FINANCE_API double LeadingNumber(const std::string& text);
// The statement with its placeholders filled from the bag, every value
// escaped.
FINANCE_API std::string FillStatement(mysqlpp::Connection* connection, const std::string& statement, IProperties* values);
// The chosen ids joined by "," for a statement's "in (${id})", where they
// stand bare. They are the integer keys of the asset tables, so anything
// else (a key that could close the bracket and add to the statement) is
// refused: "资产编号不合法：%s" is shown and the result is false.
FINANCE_API bool JoinChosenIds(const std::set<std::string>& ids, std::string& joined);
// The "stmt" of the catalogue's first row of that subtype in statement_zj;
// a missing row throws mysqlpp::BadQuery, as the server's own errors do.
FINANCE_API std::string ReadStatement(mysqlpp::Connection* connection, int catalogue, int subtype);

}  // namespace Finance

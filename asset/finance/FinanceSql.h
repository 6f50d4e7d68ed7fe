#pragma once

// What the finance module shares about the statements kept in the asset
// database (values enter them through Tessilon::FillStatement): the
// chosen ids of "in (${id})", numbers read from results, and the run's
// statements of `statement_zj`.

#include <set>
#include <string>

#include "asset/finance/FinanceExport.h"

namespace mysqlpp {
class Connection;
}

namespace Finance {

// The decimal number at the start of a text, 0 when there is none.
FINANCE_API double LeadingNumber(const std::string& text);
// The chosen ids joined by "," for a statement's "in (${id})", where they
// stand bare. They are the integer keys of the asset tables, so anything
// else (a key that could close the bracket and add to the statement) is
// refused: "资产编号不合法：%s" is shown and the result is false.
FINANCE_API bool JoinChosenIds(const std::set<std::string>& ids, std::string& joined);
// The "stmt" of the catalogue's first row of that subtype in statement_zj;
// a missing row throws mysqlpp::BadQuery, as the server's own errors do.
FINANCE_API std::string ReadStatement(mysqlpp::Connection* connection, int catalogue, int subtype);

}  // namespace Finance

#pragma once

// The query of the fixed and float print models: the table's property
// "print" with the bag's values escaped into it, and the caller's
// condition (a WHERE-clause text of the calling module, placed as given)
// appended as WHERE clause when there is one. Null without a connection,
// and after the message when the query fails.

#include <memory>
#include <string>

class CTable;
class IProperties;

namespace mysqlpp {
class StoreQueryResult;
class String;
}

namespace Pelandro {

std::unique_ptr<mysqlpp::StoreQueryResult> RunPrintQuery(const CTable& table, IProperties* params,
                                                         const char* condition);

// A record's value as a print cell shows it: the zero date "0000-00-00" as
// an empty text, NULL (also the texts "NULL" and "null") as the cell's own
// text.
std::string PrintValue(const mysqlpp::String& value, const std::string& ownText);

}  // namespace Pelandro

#pragma once

// The query forms of `QUERY_TEMPLATE`, keyed by the number `ID`; the name
// given to GetTables is that number in decimal.

#include "asset/commonlib/database/MySqlTableFactory.h"

class TESSILON_API MySqlQueryTableFactory : public MySqlTableFactory {
public:
    explicit MySqlQueryTableFactory(mysqlpp::Connection* connection);
    ~MySqlQueryTableFactory() override;

protected:
    // Only a decimal integer (a sign allowed) is a key; it enters as a number.
    bool KeyLiteral(const std::string& name, std::string& literal) override;
};

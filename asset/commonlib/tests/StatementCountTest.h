#pragma once

// What the tests of the lazy caches (units, dictionaries) share: a database
// test that counts the SELECT statements its connection has run, so a test
// can tell that nothing was read before first use.

#include <string>

#include "DatabaseTestSupport.h"

namespace TessilonDbTest {

class StatementCountTest : public DatabaseTest {
protected:
    mysqlpp::Connection* Connection() { return Manager()->GetConnection(); }

    // The session's count of SELECT statements, less those this helper ran
    // itself (SHOW STATUS may count as one, depending on the server); tests
    // compare two counts.
    long Selects()
    {
        const long first = ReadSelects();
        const long perRead = ReadSelects() - first;
        const long count = first - m_nOwnSelects - perRead;
        m_nOwnSelects += 2 * perRead;
        return count;
    }

private:
    long ReadSelects()
    {
        mysqlpp::StoreQueryResult rows = Store("SHOW SESSION STATUS LIKE 'Com_select'");
        return rows.num_rows() ? std::stol(std::string(rows[0][1].data(), rows[0][1].length())) : -1;
    }

    long m_nOwnSelects = 0;
};

}  // namespace TessilonDbTest

#pragma once

// The financial months of a catalogue in the MySQL table `closeaccount`
// (id, START, TYPE, STATUS, CATALOG, in this order): the row with the
// highest id is the current month; STATUS 1 open, 0 closed, 2 open again
// after an undo. A month ends the day before the same day of the next
// month: start 2005-01-15 ends 2005-02-14, month "2005-02".
//
// Database errors are not caught: the mysql++ exception reaches the caller,
// after any open transaction was rolled back.

#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/ICloseAccountDate.h"

namespace mysqlpp {
class Connection;
}

class TESSILON_API MysqlCloseAccountDate : public ICloseAccountDate {
public:
    MysqlCloseAccountDate();
    ~MysqlCloseAccountDate() override;

    // Loads the last month of the catalogue; false when it has none (the
    // object keeps what it held). Keeps the connection and the number in
    // either case.
    bool Init(mysqlpp::Connection* connection, int catalog);

    int GetType() override { return m_nType; }
    bool CanUndo() override;
    int GetStatus() override { return m_nStatus; }
    std::string GetAccountMonth() override;
    std::string GetStartDate() override { return m_strStartDate; }
    std::string GetEndDate() override { return m_strEndDate; }
    // Closes the current month and opens the next in one transaction, after
    // the user's yes; false when no month with a valid start is loaded or
    // the user says no.
    bool CloseAccount() override;
    // Opens a month at `date` when none is open, else moves the open month
    // (asking first unless the start stays). False for an invalid date.
    bool SetAccountDate(const COleDateTime& date, int type) override;
    bool CanSetAccountDate() override;
    bool Undo() override;

    // The end of the month starting at `start` ("YYYY-MM-DD"), and the start
    // of the next; "" when `start` is no valid date.
    static std::string EndDateOf(const std::string& start);
    static std::string NextStartOf(const std::string& start);

private:
    int m_nCatalog = 0;
    bool m_bLoaded = false;
    int m_nType = 0;
    int m_nId = 0;
    int m_nStatus = 0;
    mysqlpp::Connection* m_pConnection = nullptr;
    std::string m_strStartDate;
    std::string m_strEndDate;
};

/*
 * Reads and moves a catalogue's current financial month. Init has to run first: it supplies the
 * connection and catalogue number that the queries use, and fills the members from the last row.
 * Closing, setting and undoing each write inside a transaction and then call Init again, so that
 * the members follow the table. Dates travel as text and become day numbers just for the
 * arithmetic.
 */
#include "asset/commonlib/database/MysqlCloseAccountDate.h"

#include <cstdio>
#include <string>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/SqlTransaction.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"

namespace {

// Days since 1899-12-30 of a "YYYY-MM-DD" text; false when it is no date.
bool CloseAccountParseDate(const std::string& text, std::int64_t& days, int& daysInMonth)
{
    int year = 0, month = 0, day = 0;
    char tail = 0;
    // The trailing %c catches anything after the day: "2005-01-15" converts three fields and
    // passes, "2005-01-15x" converts four and is refused.
    if (std::sscanf(text.c_str(), "%d-%d-%d%c", &year, &month, &day, &tail) != 3)
        return false;
    if (!COleDateTime::IsValidDate(year, month, day))
        return false;
    // The outputs are written only once the date is known to be valid; callers must not use them
    // after false.
    days = COleDateTime::DaysFromCivil(year, month, day);
    daysInMonth = COleDateTime::DaysInMonth(year, month);
    return true;
}

// The zero padding matters: GetAccountMonth cuts the first seven characters as year and month.
std::string CloseAccountFormatDays(std::int64_t days)
{
    int year = 0, month = 0, day = 0;
    COleDateTime::CivilFromDays(days, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool CloseAccountAsk(const char* question)
{
    return MessageBox(question, {}, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

MysqlCloseAccountDate::MysqlCloseAccountDate() = default;
MysqlCloseAccountDate::~MysqlCloseAccountDate() = default;

// Adds the length of the start's own month, less one day: 2005-02-10 has 28 days, so 27 are added
// and the end is 2005-03-09.
std::string MysqlCloseAccountDate::EndDateOf(const std::string& start)
{
    std::int64_t days = 0;
    int length = 0;
    if (!CloseAccountParseDate(start, days, length))
        return {};
    return CloseAccountFormatDays(days + length - 1);
}

// One day more than EndDateOf, so consecutive months leave no gap: 2005-02-10 gives 2005-03-10.
std::string MysqlCloseAccountDate::NextStartOf(const std::string& start)
{
    std::int64_t days = 0;
    int length = 0;
    if (!CloseAccountParseDate(start, days, length))
        return {};
    return CloseAccountFormatDays(days + length);
}

bool MysqlCloseAccountDate::Init(mysqlpp::Connection* connection, int catalog)
{
    m_pConnection = connection;
    m_nCatalog = catalog;
    mysqlpp::Query query = m_pConnection->query("Select * from closeaccount where catalog = %0 order by ID");
    // parse() finds the %0 placeholder and so must come before store() passes its value.
    query.parse();
    mysqlpp::StoreQueryResult rows = query.store(catalog);
    if (rows.num_rows() == 0)
        return false;
    // Rows come in ascending ID, so the last is the current month. Its fields are read by
    // position, which ties this code to the column order of the table.
    const mysqlpp::Row& last = rows[rows.num_rows() - 1];
    // ID, TYPE and STATUS are INT columns: read as digits, not through a
    // stream each.
    m_nId = Tessilon::SqlLeadingInt(last[0]);
    m_strStartDate = Tessilon::SqlFieldText(last[1]);
    m_nType = Tessilon::SqlLeadingInt(last[2]);
    m_nStatus = Tessilon::SqlLeadingInt(last[3]);
    m_strEndDate = EndDateOf(m_strStartDate);
    m_bLoaded = true;
    return true;
}

// The month is named after its end, not its start: 2005-03-01 to 2005-03-31 is "2005-03". An empty
// end date gives an empty text.
std::string MysqlCloseAccountDate::GetAccountMonth()
{
    return m_strEndDate.substr(0, 7);
}

// Needs an earlier row to return to and a current STATUS of exactly 1. Undo leaves 2 behind, so a
// second undo in a row is refused until the month has been closed again.
bool MysqlCloseAccountDate::CanUndo()
{
    if (!m_bLoaded)
        return false;
    mysqlpp::Query query = m_pConnection->query("select count(*) from closeaccount where catalog = %0");
    query.parse();
    mysqlpp::StoreQueryResult rows = query.store(m_nCatalog);
    const long count = rows.num_rows() ? long(rows[0][0]) : 0;
    return m_nStatus == 1 && count > 1;
}

// True while the catalogue has no month or just its first one. Needs the connection from Init, but
// no loaded month.
bool MysqlCloseAccountDate::CanSetAccountDate()
{
    mysqlpp::Query query = m_pConnection->query("select count(*) from closeaccount where catalog = %0");
    query.parse();
    mysqlpp::StoreQueryResult rows = query.store(m_nCatalog);
    const long count = rows.num_rows() ? long(rows[0][0]) : 0;
    return count == 0 || count == 1;
}

bool MysqlCloseAccountDate::CloseAccount()
{
    // A month whose start is no date has no end to close at.
    if (!m_bLoaded || m_strEndDate.empty())
        return false;
    if (!CloseAccountAsk("请问您确定进行财务转帐吗?"))
        return false;
    // The closing and the next open month are stored together or not at
    // all, so a failure never leaves the catalogue without an open month.
    {
        Tessilon::SqlTransaction transaction(m_pConnection);
        mysqlpp::Query close =
            m_pConnection->query("update closeaccount set STATUS = %0 where id = %1 and catalog = %2");
        close.parse();
        close.execute(0, m_nId, m_nCatalog);
        mysqlpp::Query open = m_pConnection->query(
            "insert into closeaccount (START, TYPE, STATUS, CATALOG) VALUES(%0q, %1, 1, %2) ");
        open.parse();
        // The insert names no ID, so it relies on the table giving a higher one; otherwise the
        // reload below would not pick this row as current.
        open.execute(NextStartOf(m_strStartDate), m_nType, m_nCatalog);
        transaction.Commit();
    }
    Init(m_pConnection, m_nCatalog);
    MessageBox("转帐成功", {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool MysqlCloseAccountDate::SetAccountDate(const COleDateTime& date, int type)
{
    if (date.GetStatus() != COleDateTime::valid)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    const std::string start = text;
    {
        Tessilon::SqlTransaction transaction(m_pConnection);
        // Status 0 covers two cases: nothing was loaded, or the last month is closed. Either way a
        // new row is added; for 1 and 2 the current row is changed.
        if (m_nStatus == 0) {
            mysqlpp::Query insert = m_pConnection->query(
                "insert into closeaccount (START, TYPE, STATUS, CATALOG) VALUES(%0q, %1, 1, %2) ");
            insert.parse();
            insert.execute(start, type, m_nCatalog);
        } else {
            // This return and the next leave before any statement has run, so true does not mean
            // that something was written.
            if (m_strStartDate == start)
                return true;
            if (!CloseAccountAsk("您在重设起始财务月之前, 应首先撤销已结帐资产. 您确定设置信息的财务月吗?"))
                return true;
            mysqlpp::Query update = m_pConnection->query(
                "update closeaccount set START = %0q, type = %1 where id = %2 and catalog=%3 ");
            update.parse();
            update.execute(start, type, m_nId, m_nCatalog);
        }
        transaction.Commit();
    }
    Init(m_pConnection, m_nCatalog);
    return true;
}

bool MysqlCloseAccountDate::Undo()
{
    if (!CanUndo())
        return false;
    mysqlpp::Query select = m_pConnection->query("Select id from closeaccount where catalog = %0 order by ID");
    select.parse();
    mysqlpp::StoreQueryResult rows = select.store(m_nCatalog);
    // Checked again although CanUndo counted, because this is a separate query and the index below
    // needs two rows.
    if (rows.num_rows() < 2)
        return false;
    // With IDs 4, 7 and 9, row 9 is deleted and row 7 becomes current again.
    const int previous = int(rows[rows.num_rows() - 2][0]);
    {
        Tessilon::SqlTransaction transaction(m_pConnection);
        mysqlpp::Query remove = m_pConnection->query("delete from closeaccount where id = %0 and catalog = %1 ");
        remove.parse();
        remove.execute(m_nId, m_nCatalog);
        mysqlpp::Query reopen =
            m_pConnection->query("update closeaccount set status = %0 where id = %1 and catalog = %2 ");
        reopen.parse();
        reopen.execute(2, previous, m_nCatalog);
        transaction.Commit();
    }
    Init(m_pConnection, m_nCatalog);
    MessageBox("撤销成功", {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

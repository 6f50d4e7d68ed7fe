/*
 * Sends the three transaction statements through Send and tracks in m_bActive whether a rollback
 * is still owed.
 */
#include "asset/common/Transaction.h"

#include <mysql++/mysql++.h>

#include "platform/ui/MessageSink.h"

namespace COMMON {

CTransaction::CTransaction(mysqlpp::Connection* connection) : m_pConnection(connection) {}

CTransaction::~CTransaction()
{
    // Does nothing after a commit or rollback; a destructor has nobody to give the result to.
    static_cast<void>(RollBack());
}

bool CTransaction::Send(const char* statement)
{
    if (!m_pConnection)
        return false;
    try {
        mysqlpp::Query query = m_pConnection->query(statement);
        return query.exec();
    } catch (const mysqlpp::BadQuery& error) {
        ::MessageBox(error.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (const mysqlpp::BadConversion& error) {
        ::MessageBox(error.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (...) {
        ::MessageBox("未知错误.", {}, MB_OK | MB_ICONSTOP);
    }
    return false;
}

int CTransaction::Transaction()
{
    if (m_bActive)
        return 1;
    if (!Send("START TRANSACTION"))
        return 0;
    // Set only after the server has accepted, so a failed start owes no rollback.
    m_bActive = true;
    return 1;
}

int CTransaction::Commit()
{
    if (!m_bActive)
        return 1;
    if (!Send("COMMIT"))
        return 0;
    m_bActive = false;
    return 1;
}

int CTransaction::RollBack()
{
    if (!m_bActive)
        return 1;
    // Cleared first, so the destructor does not send a failed rollback again.
    m_bActive = false;
    return Send("ROLLBACK") ? 1 : 0;
}

}  // namespace COMMON

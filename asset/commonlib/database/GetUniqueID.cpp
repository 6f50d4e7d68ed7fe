#include "asset/commonlib/database/GetUniqueID.h"

#include <climits>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/ui/DlgBeginNum.h"
#include "platform/ui/MessageSink.h"

namespace {

// ER_DUP_ENTRY: another program inserted the counter first.
constexpr int kUniqueIdDuplicateKey = 1062;
// What a counter row without a value holds: the first number of a series.
constexpr long long kUniqueIdStart = 1;

bool UniqueIdFits(long long value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

// A block of count numbers from `first` whose numbers, and the counter
// left after it, are all ints.
bool UniqueIdBlockFits(long long first, int count)
{
    return UniqueIdFits(first) && first <= static_cast<long long>(INT_MAX) - count;
}

// A counter whose value an int cannot hold hands out nothing.
int RefuseUniqueId()
{
    MessageBox("设置的起始流水号不正确，请重新设置。", {}, MB_OK | MB_ICONWARNING);
    return 0;
}

}  // namespace

std::unique_ptr<CGetUniqueID> CGetUniqueID::_instance;

CGetUniqueID::CGetUniqueID() = default;
CGetUniqueID::~CGetUniqueID() = default;

CGetUniqueID* CGetUniqueID::GetInstance()
{
    if (!_instance)
        _instance.reset(new CGetUniqueID());
    return _instance.get();
}

void CGetUniqueID::SetStartNumberPrompt(StartNumberPrompt prompt)
{
    m_prompt = std::move(prompt);
}

bool CGetUniqueID::AskStartNumber(unsigned& number)
{
    if (m_prompt)
        return m_prompt(1, number);
    Tessilon::CDlgBeginNum dialog;
    dialog.m_nMinNum = 1;
    if (dialog.DoModal() != IDOK)
        return false;
    number = dialog.m_nBeginNum;
    return true;
}

std::string CGetUniqueID::KeyCondition(const std::string& type, const std::string& subKey) const
{
    return " where `type` = " + Tessilon::SqlTextLiteral(m_pConnection, type) +
           " and `subKey` = " + Tessilon::SqlTextLiteral(m_pConnection, subKey);
}

bool CGetUniqueID::Lookup(const std::string& type, const std::string& subKey, long long& value, bool locking)
{
    const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
        m_pConnection, "select `ID` from `db_count`" + KeyCondition(type, subKey) + (locking ? " for update" : ""));
    if (rows.num_rows() == 0 || rows[0].size() == 0)
        return false;
    value = rows[0][0].is_null() ? kUniqueIdStart : static_cast<long long>(rows[0][0]);
    return true;
}

CGetUniqueID::Allocation CGetUniqueID::Allocate(const std::string& type, const std::string& subKey, int count,
                                                long long& value)
{
    // One statement moves the counter, so no other program comes between
    // the read and the write; LAST_INSERT_ID(expr) keeps the new value for
    // this session, and the client library hands it back with the result.
    // A counter whose block would leave the int range is not matched.
    const std::string update = "update `db_count` set `ID` = LAST_INSERT_ID(coalesce(`ID`, " +
        std::to_string(kUniqueIdStart) + ") + " + std::to_string(count) + ")" + KeyCondition(type, subKey) +
        " and coalesce(`ID`, " + std::to_string(kUniqueIdStart) + ") between " + std::to_string(INT_MIN) + " and " +
        std::to_string(static_cast<long long>(INT_MAX) - count);
    for (int attempt = 0; attempt < 2; ++attempt) {
        mysqlpp::Query query = m_pConnection->query();
        query.enable_exceptions();
        query.exec(update);
        if (query.affected_rows() != 0) {
            value = static_cast<long long>(query.insert_id());
            return Allocation::Done;
        }
        // Changed rows are counted, not matched ones: whether the row is
        // there is read apart, under the lock the update would have taken.
        long long found = 0;
        if (!Lookup(type, subKey, found, true))
            return Allocation::Missing;
        if (!UniqueIdBlockFits(found, count))
            return Allocation::OutOfRange;
        // Another program brought the counter into range meanwhile.
    }
    return Allocation::OutOfRange;
}

bool CGetUniqueID::InsertData(const std::string& type, const std::string& subKey, long long value, bool* duplicate)
{
    if (duplicate)
        *duplicate = false;
    try {
        Tessilon::SqlExec(m_pConnection, "insert into `db_count` (`type`, `subKey`, `ID`) values (" +
                                             Tessilon::SqlTextLiteral(m_pConnection, type) + ", " +
                                             Tessilon::SqlTextLiteral(m_pConnection, subKey) + ", " +
                                             std::to_string(value) + ")");
        return true;
    } catch (const mysqlpp::BadQuery& e) {
        if (duplicate)
            *duplicate = e.errnum() == kUniqueIdDuplicateKey;
    } catch (const mysqlpp::Exception&) {
    }
    return false;
}

bool CGetUniqueID::UpdateData(const std::string& type, const std::string& subKey, long long value)
{
    try {
        Tessilon::SqlExec(m_pConnection,
                          "update `db_count` set `ID` = " + std::to_string(value) + KeyCondition(type, subKey));
        return true;
    } catch (const mysqlpp::Exception&) {
    }
    return false;
}

bool CGetUniqueID::SetData(const std::string& type, const std::string& subKey, long long value)
{
    try {
        // Another program may have made the counter since it was found
        // missing: the key then turns the insert into the update.
        Tessilon::SqlExec(m_pConnection, "insert into `db_count` (`type`, `subKey`, `ID`) values (" +
                                             Tessilon::SqlTextLiteral(m_pConnection, type) + ", " +
                                             Tessilon::SqlTextLiteral(m_pConnection, subKey) + ", " +
                                             std::to_string(value) + ") on duplicate key update `ID` = values(`ID`)");
        return true;
    } catch (const mysqlpp::Exception&) {
    }
    return false;
}

int CGetUniqueID::GetUniqueIDs(const std::string& type, const std::string& subKey, int& number, int count)
{
    if (!m_pConnection)
        return 0;
    if (count < -2)
        return 1;
    long long value = 0;
    bool exists = false;
    try {
        if (count > 0) {
            switch (Allocate(type, subKey, count, value)) {
            case Allocation::Done:
                number = static_cast<int>(value - count);
                return 1;
            case Allocation::OutOfRange:
                return RefuseUniqueId();
            case Allocation::Missing:
                break;
            }
        } else {
            exists = Lookup(type, subKey, value);
        }
    } catch (const mysqlpp::BadQuery& e) {
        MessageBox(e.what());
        return 0;
    } catch (const mysqlpp::BadConversion& e) {
        MessageBox(e.what());
        return 0;
    }

    switch (count) {
    case 0:
        if (!exists) {
            number = static_cast<int>(kUniqueIdStart);
            return 1;
        }
        if (!UniqueIdFits(value))
            return RefuseUniqueId();
        number = static_cast<int>(value);
        return 1;
    case -1:
        if (exists)
            return UpdateData(type, subKey, number) ? 1 : 0;
        return SetData(type, subKey, number) ? 1 : 0;
    case -2:
        if (exists) {
            if (!UniqueIdFits(value))
                return RefuseUniqueId();
            number = static_cast<int>(value);
            return 1;
        }
        break;
    default: break;
    }

    // No counter row at all (a row without a value counts as the start): the
    // user's start number, asked with no statement open.
    unsigned start = 0;
    if (!AskStartNumber(start))
        return 0;
    const long long first = start;
    if (count > 0 ? !UniqueIdBlockFits(first, count) : !UniqueIdFits(first))
        return RefuseUniqueId();
    bool duplicate = false;
    if (InsertData(type, subKey, count > 0 ? first + count : first, &duplicate)) {
        number = static_cast<int>(first);
        return 1;
    }
    if (!duplicate)
        return 0;
    // Made meanwhile by another program: its series holds, the start
    // number is dropped.
    try {
        if (count > 0) {
            switch (Allocate(type, subKey, count, value)) {
            case Allocation::Done:
                number = static_cast<int>(value - count);
                return 1;
            case Allocation::OutOfRange:
                return RefuseUniqueId();
            case Allocation::Missing:
                return 0;
            }
            return 0;
        }
        if (!Lookup(type, subKey, value))
            return 0;
        if (!UniqueIdFits(value))
            return RefuseUniqueId();
        number = static_cast<int>(value);
        return 1;
    } catch (const mysqlpp::BadQuery& e) {
        MessageBox(e.what());
    } catch (const mysqlpp::BadConversion& e) {
        MessageBox(e.what());
    }
    return 0;
}

/*
 * Answers whether new assets may still be entered or changed, given that depreciation may already
 * have run. IsHaveZJEquip queries the named table for its latest depreciated month, and the two
 * date checks build on it: both allow everything until it finds something. The month object
 * supplies the bounds they compare with.
 */
#include "asset/finance/GetZheJiuStatusHelper.h"

#include <QDate>
#include <QString>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"

namespace {

QDate IsoDate(const std::string& text)
{
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

}  // namespace

bool CGetZheJiuStatusHelper::IsHaveZJEquip(ICloseAccountDate* month, std::string table, bool& currentMonth)
{
    if (!month)
        return false;
    bool found = false;
    // Copied out of the guarded block so that the comparison with the month happens after the
    // query has ended.
    std::string latest;
    Authority::Guarded([&] {
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        // Only the latest month is read: the first row of the ordered result.
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            connection, "select ZjYF,YJTYF from " + Tessilon::SqlIdentifier(table) +
                            " where yjtyf > 0 and FDZJFS > '0' and FDSYNX >0 order by zjyf desc limit 1");
        if (rows.num_rows() == 0)
            return;
        latest = Tessilon::SqlFieldText(rows[0][0]);
        found = true;
    });
    // The flag is written only on a find, so a caller must set its own starting value. Both sides
    // are compared as text and must be written alike to match.
    if (found)
        currentMonth = latest == month->GetStartDate();
    return found;
}

bool CGetZheJiuStatusHelper::IsAllowInputNewEquip(ICloseAccountDate* month, std::string table, std::string date)
{
    bool current = false;
    // A null month also returns here, since IsHaveZJEquip reports false for it; the month is
    // therefore never dereferenced below when null.
    if (!IsHaveZJEquip(month, std::move(table), current))
        return true;
    // The last day is still allowed: with an end of 2024-05-31, 2024-05-31 passes and 2024-06-01
    // does not.
    return !(date > month->GetEndDate());
}

bool CGetZheJiuStatusHelper::IsCurMonthEquip(ICloseAccountDate* month, std::string table, std::string date)
{
    bool current = false;
    if (!IsHaveZJEquip(month, std::move(table), current))
        return true;
    const QDate start = IsoDate(month->GetStartDate());
    const QDate end = IsoDate(month->GetEndDate());
    const QDate day = IsoDate(date);
    // An invalid date compares false either way: inside the month.
    if (!start.isValid() || !end.isValid() || !day.isValid())
        return true;
    // Both ends belong to the month.
    return !(start > day || day > end);
}

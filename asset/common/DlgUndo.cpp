/*
 * Revokes an operation for the ticked records after asking the user. OnOK replaces the chooser's
 * own handler: it takes the keys from the model, works out a date one month back, fills the form's
 * statement and runs it in a transaction. The caller's set is written only after the commit, or
 * directly when the form has no statement.
 */
#include "asset/common/DlgUndo.h"

#include <cstdio>

#include <mysql++/mysql++.h>

#include "asset/common/Transaction.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// 2024 and 2000 are leap years, 1900 is not.
bool IsRevokeLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so callers must have checked that it lies within 1 to 12.
int RevokeMonthDays(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsRevokeLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

// Never moves to a nearby day: "2024-01-15" gives "2023-12-15" and "2024-03-29" gives
// "2024-02-29", but "2024-03-31" fails. On failure the output is left as it was.
bool CDlgUndo::PreviousMonthDay(const std::string& start, std::string& date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = 0;
    // The length is tested first so that the two dash positions exist. The trailing %c makes the
    // count 4 when anything follows the day.
    if (start.size() != 10 || start[4] != '-' || start[7] != '-' ||
        std::sscanf(start.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3)
        return false;
    // sscanf also takes signs and leading blanks, as in "+024-03-01", so each digit position is
    // checked on its own.
    for (std::size_t at : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (start[at] < '0' || start[at] > '9')
            return false;
    // The month range comes before the day check, which would otherwise index outside the month
    // table.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > RevokeMonthDays(year, month))
        return false;
    if (--month == 0) {
        month = 12;
        --year;
    }
    // January of year 1 steps back to year 0 and is refused here.
    if (year < 1 || day > RevokeMonthDays(year, month))
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    date = text;
    return true;
}

void CDlgUndo::OnOK()
{
    if (MessageBox("请问您确定进行撤销操作吗？", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!m_pModel) {
        CloseWith(QDialog::Accepted);
        return;
    }
    m_pGrid->StopCellEditing();
    // The keys come from the ticks alone: the model's save would run the
    // statement a first time, without its date.
    std::set<std::string> keys;
    m_pModel->GetSelectedIDs(keys);
    if (!m_pSelectedIDs) {
        m_pModel->Clear();
        CloseWith(QDialog::Accepted);
        return;
    }
    // The dialog stays open, so the user can tick something and try again.
    if (keys.empty()) {
        MessageBox("请至少选择一项", {}, MB_OK | MB_ICONERROR);
        return;
    }
    const std::string sql = m_pTable->GetProperties()->GetString("SqlSave", "");
    if (!sql.empty()) {
        // Without a date service the start is empty and PreviousMonthDay refuses it, so the end
        // date below is read only when the service exists.
        const std::string start = m_pDates ? m_pDates->GetStartDate() : std::string();
        std::string date;
        if (!PreviousMonthDay(start, date)) {
            MessageBox("无法计算撤销日期：财务月开始日期为" + start, {}, MB_OK | MB_ICONERROR);
            return;
        }
        try {
            Properties bag;
            bag.SetString("date", date.c_str());
            bag.SetString("startdate", start.c_str());
            bag.SetString("enddate", m_pDates->GetEndDate().c_str());
            // The statement is filled before the transaction starts; an error in filling it leaves
            // nothing to roll back.
            const std::string filled = Tessilon::FillStatementWithKeys(m_pConnection, sql, &bag,
                                                                       Tessilon::SqlKeyList(m_pConnection, keys));
            // The guard shows its own failures and rolls back what it began.
            COMMON::CTransaction transaction(m_pConnection);
            bool done = transaction.Transaction() != 0;
            if (done) {
                // An exception destroys the transaction guard before the catch block runs, so its
                // message box does not wait with the transaction still open.
                Tessilon::SqlExec(m_pConnection, filled);
                done = transaction.Commit() != 0;
            }
            if (!done) {
                CloseWith(QDialog::Rejected);
                return;
            }
        } catch (const std::exception& error) {
            // Only these two mysql++ errors show their own text; others get the general message.
            const bool wrapper = dynamic_cast<const mysqlpp::BadQuery*>(&error) ||
                                 dynamic_cast<const mysqlpp::BadConversion*>(&error);
            MessageBox(wrapper ? error.what() : "未知错误.", {}, MB_OK);
            CloseWith(QDialog::Rejected);
            return;
        }
        MessageBox("撤销成功", {}, MB_OK | MB_ICONINFORMATION);
    }
    *m_pSelectedIDs = keys;
    m_pModel->Clear();
    CloseWith(QDialog::Accepted);
}

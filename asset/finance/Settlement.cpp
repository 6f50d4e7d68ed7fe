// Settlement (对帐) of chosen assets and the two revoke operations, all
// driven by the table template the host names under "templatename": its
// "Account.count" counts what is left to reconcile, its "SqlSave" does the
// reconciliation once, after the user's yes (the chooser runs no
// statement), and the revoke dialog runs the template's own undo.

#include "asset/finance/FinanceHost.h"

#include <set>

#include <mysql++/mysql++.h>

#include "asset/common/DlgChoose.h"
#include "asset/common/DlgUndo.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/finance/FinanceModule.h"
#include "asset/finance/FinanceSql.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

// The template's first table, or null after "获取对帐参数失败!".
CTable* SettlementTable(const std::string& form)
{
    // An empty form name, a missing factory, a failed load and an empty table list all end in the
    // same message, so the caller only has to test for null.
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    std::vector<CTable*> tables;
    if (form.empty() || !factory || !factory->GetTables(tables, nullptr, nullptr, form.c_str()) || tables.empty()) {
        MessageBox("获取对帐参数失败!");
        return nullptr;
    }
    return tables.front();
}

// Runs in the order month, template, count, choice, question, statement, so nothing is written
// before the user has agreed. A return of 0 means the settlement could not be prepared, while 1
// also covers an early end such as nothing to do or a cancel. Database errors are left to the
// guard in Settlement.
int Settle(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
           ZelkorTable::DictionFactory* dictions, IUnit* units)
{
    const std::string form = properties ? properties->GetString("templatename", "") : std::string();
    MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, catalogue);
    if (!month) {
        MessageBox("读取财务月信息错误, 请先设置财务月", {}, MB_OK | MB_ICONERROR);
        return 0;
    }
    CTable* table = SettlementTable(form);
    if (!table)
        return 0;
    // One set of values fills both statements: the month's dates are enough for the count, and
    // "id" is added just before the save.
    Properties values;
    values.SetString("startdate", month->GetStartDate().c_str());
    values.SetString("enddate", month->GetEndDate().c_str());
    values.SetString("date", month->GetStartDate().c_str());
    // Declared ahead of the chooser, which keeps a pointer to it, so the set outlives the dialog.
    std::set<std::string> chosen;
    const std::string count = table->GetProperties()->GetString("Account.count", "");
    // A template without this entry skips both the count and the chooser and goes straight to the
    // question.
    if (!count.empty()) {
        const mysqlpp::StoreQueryResult rows =
            Tessilon::SqlStore(connection, Tessilon::FillStatement(connection, count, &values));
        if (rows.num_rows() == 0 || rows.num_fields() == 0)
            return 0;
        // The first field of the first row is the count. The cast drops any fraction, so "0" or an
        // empty text ends here and "1" goes on.
        if (static_cast<long>(Finance::LeadingNumber(Tessilon::SqlFieldText(rows[0][0]))) < 1) {
            MessageBox("没有资产需要对帐");
            return 1;
        }
        // Set on the host's own properties before InitTable receives them, and still set there
        // after the call.
        if (properties)
            properties->SetBool("selall", true);
        CDlgChoose chooser(connection, dictions, units, month);
        // The form's statement is the reconciliation: it runs below, once,
        // after the question.
        chooser.SetSaveOnOK(false);
        static_cast<void>(chooser.InitTable(form.c_str(), properties));
        chooser.m_pSelectedIDs = &chosen;
        // Accepting with nothing ticked is treated like a cancel: no statement runs.
        if (chooser.DoModal() != QDialog::Accepted || chosen.empty())
            return 1;
    }
    std::string ids;
    // Checked before the question, so the user is not asked to confirm a choice that would then be
    // refused.
    if (!Finance::JoinChosenIds(chosen, ids))
        return 0;
    if (MessageBox("您确定对选择的资产进行对帐操作", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    const std::string save = table->GetProperties()->GetString("SqlSave", "");
    if (save.empty())
        return 1;
    values.SetString("id", ids.c_str());
    Tessilon::SqlExec(connection, Tessilon::FillStatement(connection, save, &values));
    MessageBox("对帐成功", {}, MB_OK | MB_ICONINFORMATION);
    return 1;
}

}  // namespace

int Settlement(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
               ZelkorTable::DictionFactory* dictions, IUnit* units)
{
    int result = 0;
    // The lambda writes the result only if Settle returns. An error caught by the guard adds the
    // general failure message here to whatever the guard has already shown.
    if (!Authority::Guarded([&] { result = Settle(properties, catalogue, connection, dictions, units); })) {
        MessageBox("对帐失败", {}, MB_OK | MB_ICONERROR);
        return 0;
    }
    return result;
}

// Finds the finance month, passes its dates to the template through the host's properties and
// leaves the revoking to the dialog. The result stays 0 without a month, after a cancel or when
// the guard catches an error.
int UndoCalcDepreciation(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                         ZelkorTable::DictionFactory* dictions, IUnit* units)
{
    int result = 0;
    Authority::Guarded([&] {
        const std::string form = properties ? properties->GetString("templatename", "") : std::string();
        MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, catalogue);
        if (!month) {
            MessageBox("读取财务月信息错误, 请先设置财务月", {}, MB_OK | MB_ICONERROR);
            return;
        }
        // Must come before InitTable, which is given these same properties and so can see the
        // month's dates.
        if (properties) {
            properties->SetString("startdate", month->GetStartDate().c_str());
            properties->SetString("enddate", month->GetEndDate().c_str());
        }
        CDlgUndo undo(connection, dictions, units, month);
        static_cast<void>(undo.InitTable(form.c_str(), properties));
        // Receives the dialog's selection, which is not used after DoModal; only the way the
        // dialog closes decides the result.
        std::set<std::string> chosen;
        undo.m_pSelectedIDs = &chosen;
        // The dialog closes with Cancel after a failed revoke.
        result = undo.DoModal() == QDialog::Accepted ? 1 : 0;
    });
    return result;
}

int UndoSettlement(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                   ZelkorTable::DictionFactory* dictions, IUnit* units)
{
    // Both revokes share one path because the template named by the host decides what is undone.
    return UndoCalcDepreciation(properties, catalogue, connection, dictions, units);
}

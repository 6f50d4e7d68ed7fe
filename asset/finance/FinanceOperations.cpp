// The exported operations of the finance module and the table a host
// reaches them through.

#include "asset/finance/FinanceHost.h"

#include <QCoreApplication>
#include <QDate>

#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/finance/DlgFinanceMonth.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/FinanceModule.h"
#include "asset/finance/GetZheJiuStatusHelper.h"
#include "asset/finance/ZheJiuRun.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"

extern "C" FINANCE_API int Finance_HostVersion()
{
    return FINANCE_HOST_VERSION;
}

extern "C" FINANCE_API const FinanceOperations* Finance_GetOperations()
{
    static const FinanceOperations operations = {
        &CalcDepreciation,
        &DepreciationAlgorithm,
        &SetFinanceMonth,
        &SetFinanceReckoning,
        &Settlement,
        &UndoCalcDepreciation,
        &UndoSettlement,
        [](ICloseAccountDate* month, std::string table, bool& current) {
            return CGetZheJiuStatusHelper().IsHaveZJEquip(month, std::move(table), current);
        },
        [](ICloseAccountDate* month, std::string table, std::string date) {
            return CGetZheJiuStatusHelper().IsAllowInputNewEquip(month, std::move(table), std::move(date));
        },
        [](ICloseAccountDate* month, std::string table, std::string date) {
            return CGetZheJiuStatusHelper().IsCurMonthEquip(month, std::move(table), std::move(date));
        },
    };
    return &operations;
}

namespace Finance {

namespace {

CDlgZhejiuCalc* g_pSheet = nullptr;

}  // namespace

MysqlCloseAccountDate* FinanceMonth(mysqlpp::Connection* connection, int catalogue)
{
    auto* month =
        dynamic_cast<MysqlCloseAccountDate*>(CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
    if (!month || !month->Init(connection, catalogue))
        return nullptr;
    // A start that does not read as a date is no month.
    if (MysqlCloseAccountDate::EndDateOf(month->GetStartDate()).empty())
        return nullptr;
    return month;
}

CDlgZhejiuCalc* CalcSheet()
{
    return g_pSheet;
}

void DestroyCalcSheet()
{
    delete g_pSheet;
    g_pSheet = nullptr;
}

}  // namespace Finance

int CalcDepreciation(IProperties* properties, int catalogue, mysqlpp::Connection* connection,
                     ZelkorTable::DictionFactory* dictions, IUnit* units)
{
    int result = 0;
    const bool clean = Authority::Guarded([&] {
        MysqlCloseAccountDate* month = Finance::FinanceMonth(connection, catalogue);
        if (!month) {
            MessageBox("读取财务月信息错误, 请先设置财务月", {}, MB_OK | MB_ICONERROR);
            return;
        }
        CZheJiuRun run(catalogue);
        if (!run.Init(properties, connection, dictions, units, month))
            return;
        result = 1;
        run.Run();
    });
    return clean ? result : 0;
}

int DepreciationAlgorithm(IProperties* properties, mysqlpp::Connection* connection,
                          ZelkorTable::DictionFactory* dictions, int catalogue)
{
    int result = 0;
    Authority::Guarded([&] {
        if (!Finance::g_pSheet) {
            auto sheet = std::make_unique<CDlgZhejiuCalc>();
            const bool loaded = sheet->Init(properties, connection, dictions, catalogue);
            sheet->OnInitDialog();
            Finance::g_pSheet = sheet.release();
            // The sheet lives as long as the application.
            if (QCoreApplication* application = QCoreApplication::instance())
                QObject::connect(application, &QCoreApplication::aboutToQuit, [] { Finance::DestroyCalcSheet(); });
            if (!loaded)
                MessageBox("找不到折旧计算表单“资产折旧”", {}, MB_OK | MB_ICONEXCLAMATION);
        }
        Finance::g_pSheet->show();
        Finance::g_pSheet->raise();
        Finance::g_pSheet->activateWindow();
        result = 1;
    });
    return result;
}

namespace Finance {

namespace {

std::string g_strToday;

QDate Today()
{
    const QDate fixed = QDate::fromString(QString::fromStdString(g_strToday), Qt::ISODate);
    return fixed.isValid() ? fixed : QDate::currentDate();
}

QDate IsoDate(const std::string& text)
{
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

// The month the store holds into the dialog; false (the dialog unchanged)
// when it has none or its start does not read as a date.
bool ShowStoredMonth(MysqlCloseAccountDate& month, mysqlpp::Connection* connection, int catalogue,
                     CDlgFinanceMonth& dialog)
{
    if (!month.Init(connection, catalogue))
        return false;
    const QDate start = IsoDate(month.GetStartDate());
    const QDate end = IsoDate(month.GetEndDate());
    if (!start.isValid() || !end.isValid())
        return false;
    dialog.m_nMode = month.GetType();
    dialog.m_month = start;
    dialog.m_start = start;
    dialog.m_end = end;
    return true;
}

}  // namespace

void SetToday(const std::string& isoDate)
{
    g_strToday = isoDate;
}

}  // namespace Finance

int SetFinanceMonth(IProperties* /*properties*/, int catalogue, mysqlpp::Connection* connection)
{
    auto* month =
        dynamic_cast<MysqlCloseAccountDate*>(CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
    if (!month)
        return 1;
    CDlgFinanceMonth dialog;
    Authority::Guarded([&] {
        // A store that found no month keeps what it held before (another
        // catalogue's open month): the first month goes through a store of
        // its own that holds none.
        MysqlCloseAccountDate first;
        MysqlCloseAccountDate* store = month;
        if (!Finance::ShowStoredMonth(*month, connection, catalogue, dialog)) {
            static_cast<void>(first.Init(connection, catalogue));
            if (!first.GetStartDate().empty() || first.GetStatus() != 0)
                store = month;  // a row whose start does not read: moved, not added
            else
                store = &first;
            const QDate today = Finance::Today();
            dialog.m_start = QDate(today.year(), today.month(), 1);
            dialog.m_month = dialog.m_start;
            dialog.m_end = dialog.m_start.addDays(CDlgFinanceMonth::DaysOfMonth(dialog.m_start) - 1);
        }
        dialog.m_strCaption = "设置当前结账财务月...";
        const bool settable = month->CanSetAccountDate();
        dialog.m_nReadOnly = settable ? 0 : 1;
        if (dialog.DoModal() == QDialog::Accepted && settable) {
            const QDate start = dialog.m_start;
            static_cast<void>(
                store->SetAccountDate(COleDateTime(start.year(), start.month(), start.day(), 0, 0, 0), dialog.m_nMode));
            if (store != month)
                static_cast<void>(month->Init(connection, catalogue));
        }
    });
    return 1;
}

int SetFinanceReckoning(IProperties* /*properties*/, int catalogue, mysqlpp::Connection* connection)
{
    auto* month =
        dynamic_cast<MysqlCloseAccountDate*>(CloseAccountDateFactory::getInstance()->getCloseAccountDate(0));
    if (!month)
        return 0;
    int result = 0;
    Authority::Guarded([&] {
        CDlgFinanceMonth dialog;
        if (!Finance::ShowStoredMonth(*month, connection, catalogue, dialog)) {
            MessageBox("读取财务月信息错误, 请先设置财务月", {}, MB_OK | MB_ICONERROR);
            return;
        }
        dialog.m_strCaption = "当前结账财务月...";
        dialog.m_nReadOnly = 1;
        if (dialog.DoModal() == QDialog::Accepted)
            month->CloseAccount();
        result = 1;
    });
    return result;
}

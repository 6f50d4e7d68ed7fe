// The exported operations of the finance module and the table a host
// reaches them through.

#include "asset/finance/FinanceHost.h"

#include <QCoreApplication>

#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/finance/DlgZhejiuCalc.h"
#include "asset/finance/FinanceModule.h"
#include "asset/finance/ZheJiuRun.h"
#include "platform/ui/MessageSink.h"

// C linkage keeps this name unmangled, so a host can look it up by the plain text of
// FINANCE_HOST_VERSION_ENTRY and compare versions before it touches the table.
extern "C" FINANCE_API int Finance_HostVersion()
{
    return FINANCE_HOST_VERSION;
}

extern "C" FINANCE_API const FinanceOperations* Finance_GetOperations()
{
    // The entries are filled by position, so their order must follow FinanceOperations exactly. In
    // this version those after the first two are null and must not be called through. The table is
    // a function-local static, so the pointer given out stays valid after the call.
    static const FinanceOperations operations = {
        &CalcDepreciation, &DepreciationAlgorithm, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr,           nullptr,                nullptr,
    };
    return &operations;
}

namespace Finance {

namespace {

// Owned here: DepreciationAlgorithm fills it on its first successful call and DestroyCalcSheet
// deletes it.
CDlgZhejiuCalc* g_pSheet = nullptr;

}  // namespace

MysqlCloseAccountDate* FinanceMonth(mysqlpp::Connection* connection, int catalogue)
{
    // The cast gives null both for an empty entry and for one of another class, so the single test
    // below covers both before Init is called.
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

// Runs on aboutToQuit, while the Qt application that widgets depend on still exists. Resetting the
// pointer makes a second call harmless, as deleting null does nothing.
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
        // Set before Run, so the way Run ends does not lower the answer; only an error that
        // reaches the guard turns it into 0.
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
            // Ownership passes to the global only after Init and OnInitDialog have returned. If
            // either throws, the unique_ptr destroys the half-made sheet and the next call starts
            // afresh. A false from Init is only reported: the sheet is kept and shown all the
            // same.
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

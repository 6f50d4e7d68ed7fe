#pragma once

// The finance module over the asset demo of a test: the program's start-up
// for catalogue 0 with the business date 2026-12-19, the finance month
// 2026-12-01, and the host's finance bag.

#include <memory>

#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/finance/FinanceModule.h"
#include "asset/host/tests/DemoHome.h"
#include "asset/host/tests/ScreenSupport.h"
#include "table/Properties.h"

class CTable;

namespace FinanceTest {

// The row of the table whose cell in that column shows the text, -1 for none.
int RowShowing(CTable* table, int col, const char* text);

class FinanceFixture : public AssetHostTest::DemoTest {
protected:
    void SetUp() override
    {
        AssetHostTest::ScreenApp();
        DemoTest::SetUp();
        if (HasFatalFailure())
            return;
        Run("update closeaccount set START = '2026-12-01', STATUS = 1 where CATALOG = 0");
        app = std::make_unique<CCommonApp>();
        ASSERT_TRUE(app->InitInstance({"AssetHost", Launch("20261219")}));
        bag.SetString("date", "2026-12-19");
        bag.SetString("设置折旧工作量", "设置折旧工作量");
        bag.SetString("table_main", "equip_main");
        bag.SetString("table_zj", "equip_zj");
        bag.SetString("field_connectid", "sbid");
        bag.SetString("field_bm", "sbid");
        bag.SetString("field_mc", "sbmc");
    }

    void TearDown() override
    {
        Finance::DestroyCalcSheet();
        if (app)
            app->ExitInstance();
        app.reset();
        DemoTest::TearDown();
    }

    mysqlpp::Connection* Connection() { return MysqlppConnectionManager::GetInstance()->GetConnection(); }
    ZelkorTable::DictionFactory* Dictions() { return COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory(); }
    IUnit* Units() { return COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager(); }

    std::unique_ptr<CCommonApp> app;
    Properties bag;
};

}  // namespace FinanceTest

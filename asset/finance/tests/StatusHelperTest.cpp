// Whether depreciation has started, over the demo's depreciation table:
// nothing depreciated answers "allowed, inside", the latest month against
// the finance month's start, dates compared as texts for new assets and as
// ISO dates for the month, and a table name that cannot end the statement.

#include <string>
#include <vector>

#include "FinanceFixture.h"
#include "asset/commonlib/database/MysqlCloseAccountDate.h"
#include "asset/finance/GetZheJiuStatusHelper.h"
#include "platform/ui/MessageSink.h"

namespace {

class StatusHelperTest : public FinanceTest::FinanceFixture {};

TEST_F(StatusHelperTest, AnswersFromTheLatestDepreciatedMonth)
{
    MysqlCloseAccountDate* month = Finance::FinanceMonth(Connection(), 0);
    ASSERT_NE(month, nullptr);
    bool current = true;
    EXPECT_TRUE(CGetZheJiuStatusHelper().IsHaveZJEquip(month, "equip_zj", current));
    EXPECT_FALSE(current) << "the demo's latest month is 2026-11-01";
    Run("update equip_zj set ZjYF = '2026-12-01' where sbid = 2");
    EXPECT_TRUE(CGetZheJiuStatusHelper().IsHaveZJEquip(month, "equip_zj", current));
    EXPECT_TRUE(current);

    const struct {
        const char* date;
        bool allowed;
        bool inside;
    } cases[] = {
        {"2026-12-31", true, true},  {"2027-01-01", false, false}, {"2026-12-01", true, true},
        {"2026-11-30", true, false}, {"abc", false, true},         {"", true, true},
        {"2026/12/01", false, true},  // no ISO date: inside; as text "/" sorts after "-"
        {"99999-01-01", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGetZheJiuStatusHelper().IsAllowInputNewEquip(month, "equip_zj", c.date), c.allowed) << c.date;
        EXPECT_EQ(CGetZheJiuStatusHelper().IsCurMonthEquip(month, "equip_zj", c.date), c.inside) << c.date;
    }

    // Nothing depreciated: everything may be entered.
    Run("update equip_zj set YJTYF = 0");
    current = true;
    EXPECT_FALSE(CGetZheJiuStatusHelper().IsHaveZJEquip(month, "equip_zj", current));
    EXPECT_TRUE(current) << "left alone";
    EXPECT_TRUE(CGetZheJiuStatusHelper().IsAllowInputNewEquip(month, "equip_zj", "2027-01-01"));
    EXPECT_TRUE(CGetZheJiuStatusHelper().IsCurMonthEquip(month, "equip_zj", "2026-11-30"));
}

TEST_F(StatusHelperTest, AFailingQueryIsShownAndReadsAsNothingDepreciated)
{
    MysqlCloseAccountDate* month = Finance::FinanceMonth(Connection(), 0);
    ASSERT_NE(month, nullptr);
    RecordingMessageSink sink;
    bool current = false;
    EXPECT_FALSE(CGetZheJiuStatusHelper().IsHaveZJEquip(month, "equip_zj` where 1; drop table equip_zj; --", current));
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find("doesn't exist"), std::string::npos) << sink.Texts()[0];
    EXPECT_TRUE(CGetZheJiuStatusHelper().IsAllowInputNewEquip(month, "missing_table", "2099-01-01"));
    EXPECT_EQ(Scalar("select count(*) from equip_zj"), "3");
}

}  // namespace

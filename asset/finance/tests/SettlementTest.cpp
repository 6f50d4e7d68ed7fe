// Settlement and its undo over the demo after the month's run: the
// chooser lists the month's records ticked, the reconciliation runs once
// after the yes, nothing is left to reconcile afterwards; the revoke puts
// the depreciation back, and a revoke the server refuses changes nothing
// and reports 0.

#include <set>
#include <string>
#include <vector>

#include <QPushButton>

#include "FinanceFixture.h"
#include "asset/common/DlgChoose.h"
#include "asset/commonlib/database/ChooseTableModel.h"
#include "asset/finance/FinanceHost.h"
#include "platform/ui/MessageSink.h"

namespace {

class SettlementTest : public FinanceTest::FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        if (HasFatalFailure())
            return;
        RecordingMessageSink sink;
        FinanceTest::TypeWorkload("1500");
        ASSERT_EQ(CalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
        ASSERT_EQ(sink.Texts().back(), "折旧成功");
        bag.SetString("id", "id");
        bag.SetString("caption", "选择对帐资产");
        bag.SetString("note", "勾选资产后按确定");
        bag.SetString("OK", "对帐");
    }
    // Presses OK on the next chooser after noting the ticked keys (all
    // unticked first when asked).
    void OnChooser(std::set<std::string>& ticked, bool untick = false)
    {
        AssetHostTest::WhenModal([&ticked, untick](QWidget* modal) {
            auto* chooser = dynamic_cast<CDlgChoose*>(modal);
            ASSERT_NE(chooser, nullptr);
            ASSERT_NE(chooser->GetModel(), nullptr);
            chooser->GetModel()->GetSelectedIDs(ticked);
            if (untick)
                chooser->GetModel()->SelectNo();
            chooser->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
    }
    std::string Marks() { return Scalar("select group_concat(concat(sbid, ':', dz, cx) order by sbid) from equip_zjjl"); }
};

TEST_F(SettlementTest, ReconcilesTheChosenRecordsOnceAfterTheYes)
{
    bag.SetString("templatename", "资产对帐");
    std::set<std::string> ticked;
    RecordingMessageSink sink;
    sink.Answer(IDNO);
    OnChooser(ticked);
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(ticked, (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(bag.GetString("selall", ""), "true");
    EXPECT_EQ(Marks(), "1:00,2:00") << "No runs nothing, OK ran no statement";

    sink.Clear();
    OnChooser(ticked);
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"您确定对选择的资产进行对帐操作", "对帐成功"}));
    EXPECT_EQ(Marks(), "1:10,2:10");

    sink.Clear();
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"没有资产需要对帐"});
}

TEST_F(SettlementTest, NoTickAsksNothingAndAMissingTemplateSaysSo)
{
    bag.SetString("templatename", "资产对帐");
    std::set<std::string> ticked;
    RecordingMessageSink sink;
    OnChooser(ticked, true);
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(Marks(), "1:00,2:00");

    bag.SetString("templatename", "没有的表单");
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 0);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"获取对帐参数失败!"});
}

TEST_F(SettlementTest, AChosenIdThatIsNoWholeNumberIsRefused)
{
    // An installation keyed by a text column, with a key that would close
    // the bracket and reconcile every record, another month's included.
    Run("insert into equip_zjjl (sbid, zjyf, qzjyf, yzje, dygzl) values (3, '2026-11-01', '2026-10-01', 10, 0)");
    Run("alter table equip_zjjl modify sbid varchar(40)");
    const std::string probe = "1) or 1=1 or (0";
    Run("update equip_zjjl set sbid = '" + probe + "' where sbid = '1'");
    Run("update equip_zjjl set cx = 1 where sbid = '2'");
    bag.SetString("templatename", "资产对帐");
    std::set<std::string> ticked;
    RecordingMessageSink sink;
    OnChooser(ticked);
    EXPECT_EQ(Settlement(&bag, 0, Connection(), Dictions(), Units()), 0);
    EXPECT_EQ(ticked, std::set<std::string>{probe});
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"资产编号不合法：" + probe});
    EXPECT_EQ(Scalar("select sum(dz) from equip_zjjl"), "0") << "nothing reconciled";
}

// Ticks every record of the next revoke dialog and presses OK; one that
// stays open is closed.
void RevokeAll()
{
    AssetHostTest::WhenModal([](QWidget* modal) {
        auto* undo = dynamic_cast<CDlgChoose*>(modal);
        ASSERT_NE(undo, nullptr);
        undo->GetModel()->SelectAll();
        undo->findChild<QPushButton*>(QStringLiteral("1"))->click();
        if (modal->isVisible())
            undo->reject();
    });
}

TEST_F(SettlementTest, RevokingPutsTheDepreciationBackOrChangesNothing)
{
    bag.SetString("templatename", "撤销折旧");
    const auto books = [this] {
        return Scalar("select group_concat(ljzj order by id) from equip_main") + "|" +
               Scalar("select group_concat(concat(YJTYF, ' ', ZjYF) order by sbid) from equip_zj where sbid < 3");
    };
    // The revoke statement names a column the server does not know.
    Run("alter table equip_zjjl change qzjyf qzjyf_old varchar(10)");
    const std::string booked = books();
    RecordingMessageSink sink;
    RevokeAll();
    EXPECT_EQ(UndoCalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 0);
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_NE(sink.Texts()[1].find("qzjyf"), std::string::npos) << sink.Texts()[1];
    EXPECT_EQ(books(), booked);
    EXPECT_EQ(bag.GetString("startdate", ""), "2026-12-01");
    EXPECT_EQ(bag.GetString("enddate", ""), "2026-12-31");

    Run("alter table equip_zjjl change qzjyf_old qzjyf varchar(10)");
    RevokeAll();
    EXPECT_EQ(UndoCalcDepreciation(&bag, 0, Connection(), Dictions(), Units()), 1);
    EXPECT_EQ(books(), "1500.00,76000.00,2800.00|15 2026-11-01,20 2026-11-01");
}

}  // namespace

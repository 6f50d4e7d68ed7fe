// The finance module as the host meets it: libFinance.so opened with
// dlopen (this program does not link it), refused before any call when
// built for another contract, and the card's menu "财务(&F)" calling the
// module's operations through the contract.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/host/CardWindow.h"
#include "asset/host/FinanceModuleHost.h"
#include "asset/host/InputForm.h"
#include "table/Table.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;

// Loads the finance library at run time and works it from the card's menu. The first test covers
// loading and the table of operations, the second the menu commands and the purchase date check of
// the input form, the third the choosers. Each menu test starts the app with a launch date in
// December 2026 and sets the start of the finance month in the database to match. Dialogs are
// answered by a callback registered before the action that opens them, and the sink and the tables
// show what the module did.
class FinanceHostTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }
};

// A refused host stays unloaded. A second host then loads the same library, which shows that the
// earlier refusal does not stand in the way.
TEST_F(FinanceHostTest, TheModuleOpensThroughItsContractOnly)
{
    RecordingMessageSink sink;
    const std::string library = AssetHost::CFinanceModuleHost::DefaultLibraryPath();
    AssetHost::CFinanceModuleHost refused;
    // The second argument is the contract the host asks for; the calls that leave it out use the
    // current one.
    EXPECT_FALSE(refused.Load(library, 1)) << "a host of the depreciation-only contract";
    EXPECT_FALSE(refused.Load(library + ".missing"));
    EXPECT_FALSE(refused.IsLoaded());
    // One message for each refused load, in the order of the calls. The wrong contract gives the
    // same text as a missing file.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{Format("加载%s失败", library.c_str()),
                                                      Format("加载%s.missing失败", library.c_str())}));
    AssetHost::CFinanceModuleHost host;
    ASSERT_TRUE(host.Load(library));
    const FinanceOperations* op = host.GetOperations();
    // The entries have different signatures, so they are cast to plain pointers to be checked in
    // one loop. An operation added to the contract has to be added here as well, or a null entry
    // goes unnoticed.
    for (const void* entry : {reinterpret_cast<const void*>(op->CalcDepreciation),
                              reinterpret_cast<const void*>(op->DepreciationAlgorithm),
                              reinterpret_cast<const void*>(op->SetFinanceMonth),
                              reinterpret_cast<const void*>(op->SetFinanceReckoning),
                              reinterpret_cast<const void*>(op->Settlement),
                              reinterpret_cast<const void*>(op->UndoCalcDepreciation),
                              reinterpret_cast<const void*>(op->UndoSettlement),
                              reinterpret_cast<const void*>(op->IsHaveZJEquip),
                              reinterpret_cast<const void*>(op->IsAllowInputNewEquip),
                              reinterpret_cast<const void*>(op->IsCurMonthEquip)})
        EXPECT_NE(entry, nullptr);
}

// The steps build on each other: the month is set in the database first, then status, depreciation
// run and sheet are tried, and last the purchase date check, which needs the started month.
TEST_F(FinanceHostTest, TheFinanceMenuCallsTheModule)
{
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch("20261219")}));
    {
        RecordingMessageSink sink;
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::CFinanceCommands* finance = AssetHost::InstallFinanceCommands(card);
        ASSERT_NE(finance, nullptr);
        // The launch date 20261219 arrives in the bag with dashes, as 2026-12-19.
        EXPECT_EQ(finance->GetBag().GetString("date", ""), "2026-12-19");
        ASSERT_TRUE(finance->EnsureLoaded());
        std::vector<std::string> items;
        // Disabled items get " (off)" appended, so the comparison checks order, text and enabled
        // state together. Separators are left out.
        for (QAction* action : finance->GetMenu()->actions())
            if (!action->isSeparator())
                items.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        EXPECT_EQ(items, (std::vector<std::string>{"设置财务月...", "结账...", "折旧计算表...", "计提折旧...", "对帐...",
                                                   "撤销折旧...", "撤销对帐...", "折旧状态"}));
        // Only the start is written; the end in the message, 2026-12-31, follows from it as the
        // last day of that month.
        Run("update closeaccount set START = '2026-12-01' where CATALOG = 0");
        card.findChild<QAction*>(QStringLiteral("折旧状态"))->trigger();
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"财务月2026-12-01至2026-12-31：已经开始折旧，本月尚未计提折旧"});
        sink.Clear();

        // The run stops at the workload dialog's 取消 and books nothing.
        bool asked = false;
        // Must be registered before trigger(), which returns only after the modal dialog has
        // closed.
        WhenModal(
            [&asked](QWidget* modal) {
                asked = true;
                modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
            },
            "132");
        card.findChild<QAction*>(QStringLiteral("计提折旧..."))->trigger();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
        // Cancelling must leave the depreciation records as they were, so the table is still
        // empty.
        EXPECT_EQ(Scalar("select count(*) from equip_zjjl"), "0");

        card.findChild<QAction*>(QStringLiteral("折旧计算表..."))->trigger();
        QWidget* sheet = nullptr;
        // The sheet is not modal: trigger() has returned and the sheet is still open. It is
        // therefore searched for among the top-level windows by object name, and only a visible
        // one counts.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("144") && top->isVisible())
                sheet = top;
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle().toStdString(), "折旧计算...");
        sheet->hide();

        // Once depreciation has started, no asset bought after the month.
        ASSERT_EQ(AssetHost::FinanceCommandsOf(card), finance);
        // Taken before any save, so the refused date can be shown to have added no record.
        const std::string count = Scalar("select count(*) from equip_main");
        // One date after the month's end and the last day itself. 2027-01-05 must be refused with
        // the date message, while 2026-12-31 must not bring that message, so the limit is
        // exclusive.
        for (const char* date : {"2027-01-05", "2026-12-31"}) {
            CInputForm form(&card);
            // The form knows nothing of the finance module and only calls this function with the
            // date. The lambda holds a plain pointer, so the commands must outlive the form.
            form.SetPurchaseDateGuard([finance](const std::string& day) { return finance->AllowsPurchaseDate(day); });
            ASSERT_TRUE(form.Open("设备录入"));
            // The cell is found by its field name, so the test does not depend on the form's
            // layout.
            int row = 0, col = 0;
            ASSERT_TRUE(form.GetTable()->GetCellByFieldName("EQUIP_MAIN_GZRQ", row, col));
            form.GetTable()->SetCellValue(row, col, date);
            // Drops earlier messages, so that the first text below comes from this save.
            sink.Clear();
            // The result is ignored on purpose: the messages, not success, tell whether the date
            // was the reason.
            static_cast<void>(form.Save());
            ASSERT_FALSE(sink.Texts().empty()) << date;
            if (std::string(date) == "2027-01-05") {
                EXPECT_EQ(sink.Texts(), std::vector<std::string>{"已经开始折旧，不能录入购置日期在2026-12-31之后的设备"});
                EXPECT_EQ(Scalar("select count(*) from equip_main"), count);
            } else {
                EXPECT_NE(sink.Texts().front(), "已经开始折旧，不能录入购置日期在2026-12-31之后的设备");
            }
        }
    }
    app.ExitInstance();
}

// Opens three choosers one after the other on the same card and cancels each, so whatever one
// leaves in the shared bag would show in the next.
TEST_F(FinanceHostTest, EachChooserHasItsOwnTitleAndButton)
{
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch("20261219")}));
    {
        RecordingMessageSink sink;
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::CFinanceCommands* finance = AssetHost::InstallFinanceCommands(card);
        ASSERT_TRUE(finance->EnsureLoaded());
        Run("update closeaccount set START = '2026-12-01' where CATALOG = 0");
        const struct {
            const char* command;
            const char* title;
            const char* button;
        } choosers[] = {{"对帐...", "选择对帐资产", "对帐"},
                        {"撤销折旧...", "撤销折旧", "确定"},
                        {"撤销对帐...", "撤销对帐", "确定"}};
        // 对帐 first: what it leaves in the shared bag must not reach the
        // revoke choosers.
        Run("insert into equip_zjjl (sbid, zjyf, yzje, cx, dz) values (1, '2026-12-01', 10, 0, 0)");
        // Runs in the order of the array, which matters: the reconciliation has to come before the
        // two revoke commands.
        for (const auto& chooser : choosers) {
            // Adds the command to every failure message of this round, since the checks are the
            // same for all three.
            SCOPED_TRACE(chooser.command);
            std::string title, button;
            bool ticked = false;
            WhenModal(
                [&](QWidget* modal) {
                    // Copied out while the dialog exists; the checks after trigger() use the
                    // copies.
                    title = modal->windowTitle().toStdString();
                    button = modal->findChild<QPushButton*>(QStringLiteral("1"))->text().toStdString();
                    ticked = modal->windowTitle().contains(QStringLiteral("共选择"));
                    modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
                },
                "544");
            card.findChild<QAction*>(QString::fromUtf8(chooser.command))->trigger();
            // Only the beginning is compared, because the title may go on with the number of
            // ticked assets. substr() cuts at the end of a shorter title, so that case fails the
            // check without throwing.
            EXPECT_EQ(title.substr(0, std::string(chooser.title).size()), chooser.title) << title;
            EXPECT_EQ(button, chooser.button);
            if (std::string(chooser.command) != "对帐...")
                EXPECT_FALSE(ticked) << "a revoke starts with nothing ticked: " << title;
        }
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    }
    app.ExitInstance();
}

}  // namespace

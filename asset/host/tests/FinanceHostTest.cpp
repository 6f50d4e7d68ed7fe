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
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;
using AssetHostTest::WhenModal;

class FinanceHostTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }
};

TEST_F(FinanceHostTest, TheModuleOpensThroughItsContractOnly)
{
    RecordingMessageSink sink;
    const std::string library = AssetHost::CFinanceModuleHost::DefaultLibraryPath();
    AssetHost::CFinanceModuleHost refused;
    EXPECT_FALSE(refused.Load(library, FINANCE_HOST_VERSION + 1));
    EXPECT_FALSE(refused.Load(library + ".missing"));
    EXPECT_FALSE(refused.IsLoaded());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{Format("加载%s失败", library.c_str()),
                                                      Format("加载%s.missing失败", library.c_str())}));
    AssetHost::CFinanceModuleHost host;
    ASSERT_TRUE(host.Load(library));
    EXPECT_NE(host.GetOperations()->CalcDepreciation, nullptr);
    EXPECT_NE(host.GetOperations()->DepreciationAlgorithm, nullptr);
}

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
        EXPECT_EQ(finance->GetBag().GetString("date", ""), "2026-12-19");
        ASSERT_TRUE(finance->EnsureLoaded());
        std::vector<std::string> items;
        for (QAction* action : finance->GetMenu()->actions())
            if (!action->isSeparator())
                items.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        EXPECT_EQ(items, (std::vector<std::string>{"设置财务月... (off)", "结账... (off)", "折旧计算表...", "计提折旧...",
                                                   "对帐... (off)", "撤销折旧... (off)", "撤销对帐... (off)",
                                                   "折旧状态 (off)"}));

        // The run stops at the workload dialog's 取消 and books nothing.
        bool asked = false;
        WhenModal(
            [&asked](QWidget* modal) {
                asked = true;
                modal->findChild<QPushButton*>(QStringLiteral("2"))->click();
            },
            "132");
        card.findChild<QAction*>(QStringLiteral("计提折旧..."))->trigger();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
        EXPECT_EQ(Scalar("select count(*) from equip_zjjl"), "0");

        card.findChild<QAction*>(QStringLiteral("折旧计算表..."))->trigger();
        QWidget* sheet = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("144") && top->isVisible())
                sheet = top;
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle().toStdString(), "折旧计算...");
        sheet->hide();
    }
    app.ExitInstance();
}

}  // namespace

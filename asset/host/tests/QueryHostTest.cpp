// The query module as the host meets it: libKestrune.so opened with dlopen
// (this program does not link it), refused before any call when built for
// another contract, refusing a parameter of another class, and opening a
// query window over the demo whose catalogue, status pane and messages
// reach the host's main window.

#include <dlfcn.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/host/QueryHost.h"
#include "asset/host/QueryMainWindow.h"
#include "asset/query/KestruneHost.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;

class QueryHostTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }
};

TEST_F(QueryHostTest, TheModuleOpensThroughItsContractOnly)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--query=0", Launch()}));
    const std::string library = AssetHost::CQueryModuleHost::DefaultLibraryPath();
    {
        AssetHost::CQueryModuleHost refused(nullptr);
        EXPECT_FALSE(refused.Load(library, KESTRUNE_HOST_VERSION + 1));
        EXPECT_FALSE(refused.IsLoaded());
        EXPECT_FALSE(refused.Load(library + ".missing"));
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{Format("加载%s失败", library.c_str()),
                                                          Format("加载%s.missing失败", library.c_str())}))
            << "no call made: the module said nothing";
    }

    // A parameter of another class gets no template.
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<KestruneGetQueryDocTemplateFn>(dlsym(module, KESTRUNE_GET_TEMPLATE_ENTRY));
    ASSERT_NE(entry, nullptr);
    sink.Clear();
    DllParam other;
    EXPECT_EQ(entry(&other), nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"查询参数错误， 请与供应商联系"});
    dlclose(module);

    sink.Clear();
    {
        AssetHost::CQueryMainWindow window;
        window.resize(1024, 768);
        window.show();
        ASSERT_TRUE(window.OpenQuery("0"));
        ASSERT_TRUE(sink.Texts().empty()) << sink.Texts().front();
        ASSERT_EQ(window.GetMdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(window.GetStatusPane(101)->text(), QStringLiteral("当前条件:"));
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("1015"));
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("统计表"));
        ASSERT_EQ(root->childCount(), 3);
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("设备清单"));
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("已提足折旧设备"));
        EXPECT_EQ(root->child(2)->text(0), QStringLiteral("设备主表"));

        // The root is no query: nothing is asked and the host hears nothing.
        tree->setCurrentItem(root);
        EXPECT_TRUE(window.GetMessages().empty());
        EXPECT_TRUE(sink.Texts().empty());

        window.GetMdiArea()->subWindowList().front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.GetMdiArea()->subWindowList().empty());
        EXPECT_EQ(window.GetStatusPane(101)->text(), QString()) << "no condition of a closed window";
        ASSERT_EQ(window.GetMessages().size(), 1u);
        EXPECT_EQ(window.GetMessages()[0].message, 2024u);
        EXPECT_EQ(window.GetMessages()[0].wParam, 0u);
        EXPECT_EQ(window.GetMessages()[0].lParam, 0);

        // The menu opens another window on the loaded module.
        QAction* again = window.findChild<QAction*>(QStringLiteral("统计查询..."));
        ASSERT_NE(again, nullptr);
        again->trigger();
        EXPECT_EQ(window.GetMdiArea()->subWindowList().size(), 1);
    }
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    app.ExitInstance();
}

TEST_F(QueryHostTest, TheUnitsOfTheContextSurviveWhatTheTableHolds)
{
    // A Chinese character in a code beside the all-zeros code.
    Run("insert into danwei (id, bm, name, xz, istop) values (9, '0000000000', '全部', '0', 0), "
        "(10, '中000000000', '中心', '1', 0), (11, '中100000000', '中一', '1', 0), "
        "(12, '中101000000', '中一组', '1', 0)");
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--query=0", Launch()}));
    {
        AssetHost::CAssetQueryParam param;
        ASSERT_NE(param.GetUnitManager(), nullptr);
        Properties context;
        ASSERT_NO_THROW(param.GetContextProperties(&context));
        EXPECT_EQ(context.GetString("Units", "?"), "9,1,2,3,4,5,10,11,12");
        EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

        // A unit table that cannot be read: its error, and no unit.
        param.GetUnitManager()->Clear();
        Run("drop table danwei");
        Properties broken;
        ASSERT_NO_THROW(param.GetContextProperties(&broken));
        EXPECT_EQ(broken.GetString("Units", "?"), "");
        EXPECT_EQ(broken.GetString("query", "?"), "true");
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_NE(sink.Texts()[0].find("danwei"), std::string::npos) << sink.Texts()[0];
    }
    app.ExitInstance();
}

}  // namespace

// The start-up of an asset program on the demo database: login and right,
// the core engine, the finance month and the per-user settings.

#include <filesystem>

#include "DemoHome.h"
#include "asset/common/AppManager.h"
#include "asset/common/CommonApp.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/GetUniqueID.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/MysqlppGroupManager.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "common/config/Config.h"
#include "common/fileutil/EncryptString.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

namespace {

using AssetHostTest::DemoTest;
using Texts = std::vector<std::string>;

// Starts the program on the demo database under varied launch parameters, rights and damaged
// tables, and checks the result, the messages shown and what is left in the shared singletons.
// Start runs InitInstance under a message sink of its own and returns the recorded texts, so an
// empty list stands for a quiet start. Core reaches the one core engine, which outlives each
// CCommonApp; this is why several tests check what ExitInstance or a second Open does to it.
// Changes to the tables or the configuration are made before the start they are meant to affect,
// except where a later Open has to meet them.
class StartUpDbTest : public DemoTest {
protected:
    // The messages of a start over the launch parameter, and its result.
    Texts Start(CCommonApp& app, const std::string& launch, bool expected)
    {
        RecordingMessageSink sink;
        // The launch parameter comes last; -x and /y stand for arguments that the start has to
        // pass over.
        EXPECT_EQ(app.InitInstance({"AssetHost", "-x", "/y", launch}), expected);
        return sink.Texts();
    }
    static COMMON::CEquipCoreEngine* Core() { return COMMON::CEquipCoreEngine::GetInstance(); }
};

TEST_F(StartUpDbTest, TheDemoUserStartsTheEquipmentModule)
{
    CCommonApp app;
    EXPECT_EQ(Start(app, Launch(), true), Texts());
    EXPECT_EQ(app.GetCurModule(), 0);
    EXPECT_EQ(app.GetCloseAccountCatalog(), 0);
    EXPECT_EQ(app.GetRight(), 2);
    EXPECT_EQ(app.GetString("moduleName"), "equip");
    EXPECT_EQ(Core()->GetCurrentLoginUser(), "demo");
    EXPECT_EQ(Core()->GetCurrentLoginDate(), "2024-01-15");
    ASSERT_NE(Core()->GetDiction("设备类别"), nullptr);
    EXPECT_EQ(Core()->GetDiction("设备类别")->GetItemName("0101"), "计算机设备");
    EXPECT_NE(TableFactoryManager::getInstance()->getTableFactory(0), nullptr);
    EXPECT_NE(TableFactoryManager::getInstance()->getTableFactory(3), nullptr);
    EXPECT_EQ(CGetUniqueID::GetInstance()->GetConnection(), Core()->GetConnection());
    ASSERT_NE(Core()->GetUnitManager(), nullptr);
    EXPECT_EQ(Core()->GetUnitManager()->GetUnitName(5), "检验科");
    EXPECT_EQ(app.GetDBConfig().GetString("database", ""), names.database);

    bool enabled = false;
    // The result says whether the user has the right at all, while enabled receives its flag.
    // Right 21 is there and switched on, right 9 is missing.
    EXPECT_TRUE(app.VerifyUser(21, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(app.VerifyUser(9, enabled));
    // A reload of the groups replaces the user managers: the next check
    // logs the user in again instead of reading a freed one.
    std::vector<std::string> groups;
    // Called for its side effect alone; the names it returns are not used.
    Authority::MysqlppGroupManager::GetInstance()->GetAllGroup(groups);
    EXPECT_TRUE(app.VerifyUser(2, enabled));

    // A second Open: the factories it makes are refused and freed.
    EXPECT_EQ(Core()->Open("demo", "2024-01-15"), 1);
    app.ExitInstance();
    EXPECT_EQ(Core()->GetDictFactory(), nullptr);
}

TEST_F(StartUpDbTest, ASecondStartInOneProcessReadsItsFormsAgain)
{
    // What a run changed in a cached form (its print settings as much as
    // a text) is not what the next start reads.
    const auto firstText = [](std::string* changeTo) {
        TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
        std::vector<CTable*> tables;
        CTaskScript script;
        Properties settings;
        // Any failure gives the same marker text. Two failed reads would therefore compare equal,
        // which is why the test also checks that the stored text is not the marker.
        if (!factory || !factory->GetTables(tables, &script, &settings, "设备卡片") || tables.empty())
            return std::string("<no form>");
        CCell& cell = tables.front()->GetCell(0, 0);
        // A copy taken before SetText, so the caller gets the old text even when it asks for a
        // change.
        const std::string text = cell.GetText();
        if (changeTo)
            cell.SetText(*changeTo);
        return text;
    };
    std::string stored;
    {
        CCommonApp app;
        EXPECT_EQ(Start(app, Launch(), true), Texts());
        std::string changed = "第一次运行改过";
        stored = firstText(&changed);
        // Shows that the change really sat in the cache. Without this, the last comparison would
        // hold even if the forms were read anew on every call.
        EXPECT_EQ(firstText(nullptr), changed) << "the factory caches its forms";
        app.ExitInstance();
        EXPECT_EQ(TableFactoryManager::getInstance()->getTableFactory(0), nullptr);
        EXPECT_EQ(TableFactoryManager::getInstance()->getTableFactory(3), nullptr);
    }
    CCommonApp again;
    EXPECT_EQ(Start(again, Launch(), true), Texts());
    EXPECT_NE(stored, "<no form>");
    EXPECT_EQ(firstText(nullptr), stored);
    again.ExitInstance();
}

TEST_F(StartUpDbTest, RefusedUsersAndRights)
{
    struct Case {
        const char* purview;
        std::string launch;
        bool starts;
        Texts messages;
    };
    const Texts noRight = {"该用户没有这个权限，请退出程序以其他用户登录!"};
    // A purview is a list of pairs, the right's number and its flag: 2,1,21,1,22,1 grants 2, 21
    // and 22, all switched on. With 2,0 the program starts because right 2 is listed; with 21,1 it
    // does not, because 2 is missing. An unknown user gets two messages, a wrong password only the
    // second of them.
    const Case cases[] = {
        {"2,1,21,1,22,1", "nobody\\x\\20240115\\0", false, {"非法启动应用程序!", noRight[0]}},
        {"2,1,21,1,22,1", "demo\\wrong\\20240115\\0", false, noRight},
        {"2,1,21,1,22,1", Launch("20240115", "3"), false, noRight},
        // The enabled flag is not what start-up asks.
        {"2,0", Launch(), true, {}},
        {"21,1", Launch(), false, noRight},
    };
    for (const Case& c : cases) {
        // There is no where clause, so the purview applies to whatever group the user is in. It is
        // set before the new app starts, which then reads it.
        Run(std::string("update user_group set purview = '") + c.purview + "'");
        CCommonApp app;
        // Eight characters are enough to tell the cases apart: the first launch is cut to
        // nobody\x, the second to demo\wro.
        EXPECT_EQ(Start(app, c.launch, c.starts), c.messages) << c.purview << " " << c.launch.substr(0, 8);
    }
}

TEST_F(StartUpDbTest, AWrongDatabasePasswordEndsTheStartWithOneMessage)
{
    Config config;
    config.Attach((home / "config.properties").c_str());
    // The password is stored encrypted, as the program expects it, so that the start gets as far
    // as the server and is refused there.
    config.SetString("password", CEncryptString::EncryptBlock("wrong").c_str());
    ASSERT_TRUE(config.SavePrivate());
    CCommonApp app;
    const Texts messages = Start(app, Launch(), false);
    // One message only: the failed connection must not be followed by the one about missing
    // rights.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Access denied"), std::string::npos) << messages[0];
}

TEST_F(StartUpDbTest, WithoutAFinanceMonthTheProgramStillStarts)
{
    Run("delete from closeaccount");
    CCommonApp app;
    EXPECT_EQ(Start(app, Launch(), true), Texts({"使用该功能之前, 请先设置财务月"}));
}

TEST_F(StartUpDbTest, DictionariesThatCannotLoadKeepTheOldOnes)
{
    CCommonApp app;
    ASSERT_EQ(Start(app, Launch(), true), Texts());
    ZelkorTable::DictionFactory* before = Core()->GetDictFactory();
    // Dropped only after a good start, so that there are loaded dictionaries to keep when the
    // second Open fails.
    Run("drop table allcodedesc");
    RecordingMessageSink sink;
    EXPECT_EQ(Core()->Open("demo", "2024-01-15"), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find("allcodedesc"), std::string::npos) << sink.Texts()[0];
    // The same pointer shows that the failed load did not replace the factory.
    EXPECT_EQ(Core()->GetDictFactory(), before);
}

TEST_F(StartUpDbTest, PerUserSettingsStayWithTheirUser)
{
    CCommonApp app;
    ASSERT_EQ(Start(app, Launch(), true), Texts());
    Core()->SetConfingString("k", "v");
    // The value is in the file right after the call, without ExitInstance, and position 0 means
    // that the file begins with it.
    EXPECT_EQ(ZkTest::ReadFile(home / "user/demo.properties").find("k=v"), 0u);

    ASSERT_EQ(Core()->Open("other", "2024-01-15"), 1);
    EXPECT_EQ(Core()->GetConfingString("k"), "");
    CCommonApp again;
    // Logs demo in again after the other user, so the value has to come back from demo's own file.
    ASSERT_EQ(Start(again, Launch(), true), Texts());
    EXPECT_EQ(Core()->GetConfingString("k"), "v");

    // Names that cannot be file names keep their settings in memory.
    for (const char* user : {"../x", "a/b", "a\\b", "..", "tab\tname", ""}) {
        ASSERT_EQ(Core()->Open(user, "2024-01-15"), 1) << user;
        Core()->SetConfingString("k", "w");
        EXPECT_EQ(Core()->GetConfingString("k"), "w") << user;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(home.path / "user"))
        files.push_back(entry.path().filename().string());
    // The user named other only read a setting and left no file, and none of the names in the loop
    // did either.
    EXPECT_EQ(files, std::vector<std::string>({"demo.properties"}));
    // This is where ../x would have ended up if the name had been joined to the user folder as it
    // stands.
    EXPECT_FALSE(std::filesystem::exists(home.path / "x.properties"));

    // A folder in the way of the file: the value stays, the failure shows.
    std::filesystem::create_directories(home.path / "user/w.properties");
    // A folder cannot be opened for writing by any account, so the save fails even when the tests
    // run as root, which a read-only file would not ensure.
    ASSERT_EQ(Core()->Open("w", "2024-01-15"), 1);
    RecordingMessageSink sink;
    Core()->SetConfingString("k", "kept");
    EXPECT_EQ(sink.Texts(), Texts({"保存文件" + (home / "user/w.properties") + "失败!"}));
    EXPECT_EQ(Core()->GetConfingString("k"), "kept");
}

}  // namespace

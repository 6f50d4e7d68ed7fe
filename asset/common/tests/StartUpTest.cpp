// The start-up before any database is reached: the launch parameter and the
// settings files of the program folder.

#include <stdlib.h>

#include <gtest/gtest.h>

#include "asset/common/AppManager.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    // The program folder is taken from this variable, so it must point at the temporary folder
    // before an application starts.
    void SetUp() override { ::setenv("QUARNE_HOME", home.path.c_str(), 1); }
    void TearDown() override { ::unsetenv("QUARNE_HOME"); }

    std::vector<std::string> Start(const std::vector<std::string>& arguments)
    {
        // The sink stands before the application so that messages from InitInstance are recorded.
        // Every start here is expected to fail, and any message but the one about missing
        // connection settings must carry the error icon.
        RecordingMessageSink sink;
        CCommonApp app;
        EXPECT_FALSE(app.InitInstance(arguments));
        for (const RecordingMessageSink::Message& message : sink.Messages()) {
            if (message.text != "没有找到数据库连接配置文件。") {
                EXPECT_EQ(message.type & MB_ICONMASK, MB_ICONERROR) << message.text;
            }
        }
        return sink.Texts();
    }

    ZkTest::TempDir home;
};

TEST_F(StartUpTest, RefusesAMissingOrMalformedParameter)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(Start({"prog"}), Texts({"应用程序没有从控制台启动，请从控制台启动。"}));
    EXPECT_EQ(Start({"prog", "-x", "/y"}), Texts({"应用程序没有从控制台启动，请从控制台启动。"}));
    // The parameter needs exactly four parts between backslashes, with a real date third and a
    // number in range last. Three or five parts, 30 February, 8, -1 and a number too large are all
    // refused with the same message.
    const std::vector<std::string> refused = {"u\\p\\20050115", "a\\b\\c\\d\\e", "u\\p\\20050115\\8",
                                              "u\\p\\20050115\\-1", "u\\p\\20050115\\99999999999",
                                              "u\\p\\20050230\\0", "\\\\\\\\", std::string(100000, 'x')};
    for (const std::string& bad : refused)
        EXPECT_EQ(Start({"prog", bad}), Texts({"参数调用错误!"})) << bad.substr(0, 40);
}

TEST_F(StartUpTest, WithoutConnectionSettingsNoConnectionIsTried)
{
    // The connection manager is shared by the whole process, so the test sets its state itself and
    // does not rely on what ran before.
    MysqlppConnectionManager::GetInstance()->Init(nullptr);
    // No category file either: the category settings are simply empty.
    EXPECT_EQ(Start({"prog", "u\\secret\\20050115\\3"}), std::vector<std::string>({"没有找到数据库连接配置文件。"}));
    // The settings stay readable after the application object is gone, because they live in the
    // shared manager.
    EXPECT_EQ(CAppManager::GetInstance()->GetString("moduleName"), "");
    EXPECT_EQ(CAppManager::GetInstance()->GetAppPath(), home.path.string() + "/");
    EXPECT_EQ(CAppManager::GetInstance()->GetDBConfig()->GetFileName(), home / "config/Relics.properties");

    // An empty file holds no key either.
    ZkTest::WriteFile(home / "config.properties", "");
    EXPECT_EQ(Start({"prog", "u\\secret\\20050115\\0"}), std::vector<std::string>({"没有找到数据库连接配置文件。"}));
}

TEST_F(StartUpTest, CategorySettingsComeFromTheConfigFolder)
{
    std::filesystem::create_directories(home.path / "config");
    // The lines end in CR LF, and the values must come back without the CR.
    ZkTest::WriteFile(home / "config/equip.properties", "moduleName=Equip\r\nCatalogTree=catalog.xml\r\n");
    // Init takes the bare file name and finds it under config; its second argument is what
    // GetCurModule returns.
    CAppManager::GetInstance()->Init("equip.properties", 0);
    EXPECT_EQ(CAppManager::GetInstance()->GetString("moduleName"), "Equip");
    EXPECT_EQ(CAppManager::GetInstance()->GetString("CatalogTree"), "catalog.xml");
    EXPECT_EQ(CAppManager::GetInstance()->GetString("nosuch"), "");
    EXPECT_EQ(CAppManager::GetInstance()->GetCurModule(), 0);
}

}  // namespace

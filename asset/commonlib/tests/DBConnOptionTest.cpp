/*
 * Drives the database settings dialog through its real widgets, found by their control numbers,
 * with a RecordingMessageSink in place of message boxes. A dialog gets a Config attached to a
 * file, OnInitDialog fills the boxes from it, and OK checks the boxes and writes the file. The
 * first tests need no server; the fixture at the end lists real databases, saves a choice and
 * connects with what was saved. SetConfig has to come before OnInitDialog, and the dialog is shown
 * before focus or visibility is checked.
 */
#include <sys/stat.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "asset/commonlib/database/ui/DBConnOption.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

namespace {

// As a global environment the application is made before the first test and destroyed after the
// last, so plain TEST cases without a fixture can create widgets too.
class DbConnOptionApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tessilon_database_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// The variable exists only for its initialiser, which registers the environment before main runs.
// GoogleTest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const g_DbConnOptionApp =
    ::testing::AddGlobalTestEnvironment(new DbConnOptionApp);

// A missing control is reported with its number, but the EXPECT does not stop the test and the
// null pointer is returned.
template <typename T>
T* DbConnControl(CDBConnOption& dialog, const char* id)
{
    T* control = dialog.GetSafeHwnd()->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

QString DbConnBox(CDBConnOption& dialog, const char* id)
{
    return DbConnControl<QLineEdit>(dialog, id)->text();
}

TEST(DbConnOptionChecks, EmptySettingsShowDefaultsAndOkChecksEachBox)
{
    TessilonDbTest::SecretsHome home;
    ZkTest::TempDir folder;
    Config config;
    // The file does not exist yet, so the boxes must show the built-in defaults.
    config.Attach((folder / "config.properties").c_str());
    CDBConnOption dialog;
    dialog.SetConfig(&config);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.GetSafeHwnd()->show();
    EXPECT_EQ(DbConnBox(dialog, "2001"), "localhost");
    EXPECT_EQ(DbConnBox(dialog, "2003"), "3306");
    EXPECT_EQ(DbConnBox(dialog, "2002"), "mysql");
    EXPECT_EQ(DbConnBox(dialog, "2004"), "");
    EXPECT_EQ(DbConnControl<QLineEdit>(dialog, "2004")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(DbConnControl<QComboBox>(dialog, "2005")->count(), 0);

    struct Case {
        const char* cleared;  // box emptied first, or null
        const char* message;
        const char* focus;
    };
    // The order matters, because a box once cleared stays empty in the later rounds. Each message
    // must win over those before it, which shows that OK checks host, user, port and database in
    // that order and stops at the first gap.
    const Case cases[] = {
        {nullptr, "请选择数据库!", "2005"},
        {"2003", "请填写端口号!", "2003"},
        {"2002", "请填写登陆的用户名称!", "2002"},
        {"2001", "请填写主机名称或者其相应ＩＰ地址!", "2001"},
    };
    // A name typed into the box is no choice from the list.
    DbConnControl<QComboBox>(dialog, "2005")->setEditText(QStringLiteral("typed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.cleared)
            DbConnControl<QLineEdit>(dialog, c.cleared)->clear();
        // A new sink for each round keeps the messages apart, so exactly one is expected.
        RecordingMessageSink sink;
        DbConnControl<QPushButton>(dialog, "1")->click();
        ASSERT_EQ(sink.Texts(), std::vector<std::string>({c.message}));
        EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(dialog.GetSafeHwnd()->focusWidget(), DbConnControl<QWidget>(dialog, c.focus));
        EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    }
    // No refused OK may have created the file.
    EXPECT_FALSE(std::filesystem::exists(folder / "config.properties"));
}

TEST(DbConnOptionChecks, PasswordTheFileCannotHoldIsRefused)
{
    TessilonDbTest::SecretsHome home;
    ZkTest::TempDir folder;
    const std::string file = folder / "config.properties";
    ZkTest::WriteFile(file, "database=zk_db\r\n");
    Config config;
    config.Attach(file.c_str());
    CDBConnOption dialog;
    dialog.SetConfig(&config);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.GetSafeHwnd()->show();
    // The stored name appears in the list box although no server has been asked.
    EXPECT_EQ(DbConnControl<QComboBox>(dialog, "2005")->currentText(), "zk_db");
    DbConnControl<QLineEdit>(dialog, "2004")->setText(QString(1100, QLatin1Char('a')));
    RecordingMessageSink sink;
    // 1100 characters are over 8 bytes, so OK first asks its question. Only the answer yes leads
    // on to the second message, the refusal.
    sink.Answer(IDYES);
    DbConnControl<QPushButton>(dialog, "1")->click();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"密码超过8个字节，第9个字节起将以明文保存，继续吗?",
                                                      "该密码不能保存到配置文件，请换一个密码!"}));
    EXPECT_EQ(dialog.GetSafeHwnd()->focusWidget(), DbConnControl<QWidget>(dialog, "2004"));
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    // The file is compared as a whole, so a refused password must leave even its line ends
    // unchanged.
    EXPECT_EQ(ZkTest::ReadFile(file), "database=zk_db\r\n");
}

class DbConnOptionTest : public TessilonDbTest::DatabaseTest {
protected:
    void TearDown() override
    {
        // The extra databases go first, while the connection of the base fixture is still there to
        // run the statements.
        for (const char* name : kExtra)
            Run(std::string("DROP DATABASE IF EXISTS `") + name + "`");
        TessilonDbTest::DatabaseTest::TearDown();
    }
    // The b stands before the a so that creation order differs from sorted order. TEST and MySQL
    // differ only in case from the names that the list must leave out.
    static constexpr const char* kExtra[] = {"zk_tessilon_dlg_b", "zk_tessilon_dlg_a", "TEST", "MySQL"};
};

TEST_F(DbConnOptionTest, ListsDatabasesAndStoresTheChoice)
{
    for (const char* name : kExtra)
        Run(std::string("CREATE DATABASE IF NOT EXISTS `") + name + "`");
    ZkTest::TempDir folder;
    const std::string file = folder / "config.properties";
    Config config;
    config.Attach(file.c_str());
    CDBConnOption dialog;
    dialog.SetConfig(&config);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.GetSafeHwnd()->show();
    DbConnControl<QLineEdit>(dialog, "2001")->setText(QStringLiteral("127.0.0.1"));
    DbConnControl<QLineEdit>(dialog, "2003")->setText(QString::number(server.port));
    // An unknown user makes the first opening of the list fail. The message must carry the
    // server's reason and the list must stay empty.
    DbConnControl<QLineEdit>(dialog, "2002")->setText(QStringLiteral("nobody_here"));
    QComboBox* list = DbConnControl<QComboBox>(dialog, "2005");
    {
        RecordingMessageSink sink;
        dialog.OnCbnDropdown();
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_NE(sink.Messages()[0].text.find("Access denied"), std::string::npos) << sink.Messages()[0].text;
        EXPECT_EQ(list->count(), 0);
    }

    // The boxes are read when the list opens, without an OK first.
    DbConnControl<QLineEdit>(dialog, "2002")->setText(QString::fromStdString(server.user));
    DbConnControl<QLineEdit>(dialog, "2004")->setText(QString::fromStdString(server.password));
    dialog.OnCbnDropdown();
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    EXPECT_FALSE(names.contains(QStringLiteral("test"), Qt::CaseInsensitive)) << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("mysql"), Qt::CaseInsensitive)) << names.join(' ').toStdString();
    const int a = list->findText(QStringLiteral("zk_tessilon_dlg_a"));
    ASSERT_GE(a, 0);
    // The a is followed directly by the b although it was created later, so the list is sorted.
    EXPECT_EQ(list->findText(QStringLiteral("zk_tessilon_dlg_b")), a + 1);
    list->setCurrentIndex(a);

    // The test account's password is longer than 8 bytes.
    RecordingMessageSink sink;
    // The answer no must leave the dialog open and write nothing. The second click uses the same
    // boxes with the answer yes and goes through.
    sink.Answer(IDNO);
    DbConnControl<QPushButton>(dialog, "1")->click();
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"密码超过8个字节，第9个字节起将以明文保存，继续吗?"}));
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(file));
    sink.Answer(IDYES);
    DbConnControl<QPushButton>(dialog, "1")->click();
    EXPECT_EQ(dialog.GetSafeHwnd()->result(), QDialog::Accepted);

    // A second Config reads the file anew, so the values below come from the disk and not from the
    // dialog's own object.
    Config saved;
    saved.Attach(file.c_str());
    EXPECT_EQ(saved.GetString("host", ""), "127.0.0.1");
    EXPECT_EQ(saved.GetString("user", ""), server.user);
    EXPECT_EQ(saved.GetInt("port", 0), int(server.port));
    EXPECT_EQ(saved.GetString("database", ""), "zk_tessilon_dlg_a");
    EXPECT_NE(saved.GetString("password", ""), server.password);
    // The stored text differs from the password, yet decrypting it gives the whole password back,
    // including the part beyond 8 bytes.
    EXPECT_EQ(CEncryptString::DecryptBlock(saved.GetString("password", "")), server.password);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask leaves out the file type bits. 0600 lets only the owner read and write the file
    // that holds the password.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The stored settings connect, and open the dialog as they were left.
    Manager()->Init(&saved);
    EXPECT_NE(Manager()->TryGetConnection(), nullptr);
    CDBConnOption again;
    again.SetConfig(&saved);
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(DbConnBox(again, "2004").toStdString(), server.password);
    QComboBox* shown = DbConnControl<QComboBox>(again, "2005");
    // The single entry is the stored database: opening the dialog does not fetch the server's
    // list, which OnCbnDropdown does.
    ASSERT_EQ(shown->count(), 1);
    EXPECT_EQ(shown->currentText(), "zk_tessilon_dlg_a");
    // The manager goes back to the fixture's settings, since saved ends with this test and
    // TearDown still has databases to drop.
    Manager()->Init(&settings);
}

}  // namespace

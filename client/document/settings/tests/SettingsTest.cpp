/*
 * Tests the task list, the stored login password and the saving of settings files. Each test uses
 * Config objects of its own, some attached to a file in the temporary folder that AppHome provides
 * along with known keys. A recording sink collects the message texts, so that the report of a
 * failed save can be compared word for word.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "client/document/settings/LoginPassword.h"
#include "client/document/settings/SettingsFile.h"
#include "client/document/settings/TaskList.h"
#include "client/document/settings/tests/AppHome.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"

TEST(TaskList, RecordsEachTaskOnceByItsDefinitionPath)
{
    struct Row {
        const char* opened;
        const char* recorded;
    } rows[] = {
        {"/t/plan.atk", "/t/plan.kvt"}, {"/t/plan.kvt", "/t/plan.kvt"}, {"/t/plan.ATK", "/t/plan.ATK.kvt"},
        {"/t/plan.atk.kvt", "/t/plan.atk.kvt"}, {"/t/plan", "/t/plan.kvt"}, {"/t/plan.kvt.atk", "/t/plan.kvt"},
    };
    // Endings match by letter case, so ".ATK" stays part of the name, and of ".atk.kvt" only the
    // last ending is removed before ".kvt" is appended again.
    for (const Row& row : rows)
        EXPECT_EQ(NormaliseTaskPath(row.opened), row.recorded) << row.opened;

    AppHome home;
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    const std::string tasks = home.Path() + "/tasks/";
    EXPECT_TRUE(RecordTask(settings, tasks + "plan.atk"));
    EXPECT_FALSE(RecordTask(settings, tasks + "PLAN.kvt"));  // the same task in another case
    EXPECT_EQ(settings.GetInt("taskcount", 0), 1);
    EXPECT_EQ(settings.GetString("task.0", ""), tasks + "plan.kvt");
    // A second entry, although only the case of the ending differs from the first call: ".ATK" is
    // not removed, and "plan.ATK.kvt" does not equal "plan.kvt".
    EXPECT_TRUE(RecordTask(settings, tasks + "plan.ATK"));
    EXPECT_EQ(settings.GetString("task.1", ""), tasks + "plan.ATK.kvt");
}

TEST(TaskList, BadCountsStartAfresh)
{
    // Text that is no number, a negative number and an empty value each count as 0, so the new
    // task lands at "task.0".
    for (const char* count : {"abc", "-5", ""}) {
        Config settings;
        settings.SetString("taskcount", count);
        EXPECT_TRUE(RecordTask(settings, "/t/a.atk")) << count;
        EXPECT_EQ(settings.GetInt("taskcount", 0), 1) << count;
        EXPECT_EQ(settings.GetString("task.0", ""), "/t/a.kvt") << count;
    }
    // An old file with CR LF ends and a duplicate key: the first one counts.
    AppHome home;
    ZkTest::WriteFile(home.File("global.properties"),
                      "taskcount=1\r\ntask.0=/t/a.kvt\r\ntask.0=/t/b.kvt\r\n");
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    // Refused because "/t/A.kvt" equals the first "task.0" but for case. The next call is accepted
    // because "/t/b.kvt" stands only in the ignored duplicate, and it becomes "task.1".
    EXPECT_FALSE(RecordTask(settings, "/t/A.atk"));
    EXPECT_TRUE(RecordTask(settings, "/t/b.kvt"));
    EXPECT_EQ(settings.GetString("task.1", ""), "/t/b.kvt");
}

TEST(LoginPassword, PlainWithoutProviderEncryptedAfterSave)
{
    // The folder's secrets.properties supplies the pass phrase, without which SaveLoginPassword
    // would return false.
    AppHome home;
    Config settings;
    settings.SetString("login.password", "plain-old");
    EXPECT_EQ(GetLoginPassword(settings), "plain-old");
    EXPECT_TRUE(SaveLoginPassword(settings, "秘密pw"));
    EXPECT_EQ(settings.GetString("login.password.crypto", ""), "WinAPICrypto");
    const std::string stored = settings.GetString("login.password", "");
    EXPECT_NE(stored, "秘密pw");
    // Only characters of the Base64 alphabet and its padding may occur in the stored text.
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(GetLoginPassword(settings), "秘密pw");
    EXPECT_FALSE(std::filesystem::exists(home.File("global.properties")));  // nothing saved

    // A provider already named is kept; a stored text that is no Base64
    // comes back as it is.
    settings.SetString("login.password.crypto", "QulFUSZsqcxr");
    EXPECT_TRUE(SaveLoginPassword(settings, "x"));
    EXPECT_EQ(settings.GetString("login.password.crypto", ""), "QulFUSZsqcxr");
    EXPECT_EQ(GetLoginPassword(settings), "x");
    settings.SetString("login.password", "not base64 !");
    EXPECT_EQ(GetLoginPassword(settings), "not base64 !");
}

TEST(SettingsFile, FailedSaveIsReportedAndSavedFilesArePrivate)
{
    AppHome home;
    RecordingMessageSink sink;
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    settings.SetString("lastlogin", "admin");
    EXPECT_TRUE(SaveSettingsFile(settings));
    struct stat info {};
    ASSERT_EQ(::stat(home.File("global.properties").c_str(), &info), 0);
    // 0600 is read and write for the owner alone; the mask drops the file-type bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(sink.Texts().empty());

    // A folder in the way of the file.
    const std::string blocked = home.File("blocked.properties");
    // A directory at the file's path makes the save fail even when the tests run as root, which
    // missing write permission would not.
    std::filesystem::create_directory(blocked);
    Config other;
    other.Attach(blocked.c_str());
    other.SetString("a", "b");
    EXPECT_FALSE(SaveSettingsFile(other));
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "保存文件" + blocked + "失败!");
    EXPECT_EQ(other.GetString("a", ""), "b");  // kept in memory
}

/*
 * Checks the list of recently opened tasks, first directly on a profile file and then through the
 * commands of the running application. The second test makes a demo task, logs in as administrator
 * and takes one frame through closing, opening by dialog and opening a recent entry. Its steps
 * build on each other: each starts from the document and the recent list the step before left,
 * with dialogs and messages answered in advance.
 */
#include <QSettings>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/RecentFileList.h"
#include "client/frame/tests/AdminLogin.h"
#include "common/config/Config.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"


TEST(RecentFiles, NewestFirstWithoutCaseDuplicatesAndTenAtMost)
{
    AppHome home;
    const std::string profile = home.File("profile.ini");
    // Twelve adds against the limit of ten leave task11 down to task2.
    for (int i = 0; i < 12; ++i)
        RecentFileList::Add(profile, "/t/task" + std::to_string(i) + ".kvt");
    // Differs from task5 only in case, so it replaces that entry and goes to the front: ten
    // entries stay ten and task2 is still the last.
    RecentFileList::Add(profile, "/t/TASK5.kvt");
    const auto entries = RecentFileList::Read(profile);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], "/t/TASK5.kvt");
    EXPECT_EQ(entries[1], "/t/task11.kvt");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "/t/task5.kvt"), 0);
    EXPECT_EQ(entries.back(), "/t/task2.kvt");  // task5 moved up: nothing dropped
    RecentFileList::Remove(profile, "/t/task11.kvt");
    EXPECT_EQ(RecentFileList::Read(profile)[1], "/t/task10.kvt");
    // Reading the file with plain QSettings pins the stored section and key: File1 is entry 0.
    QSettings check(QString::fromStdString(profile), QSettings::IniFormat);
    EXPECT_EQ(check.value(QStringLiteral("Recent File List/File1")).toString().toStdString(), "/t/TASK5.kvt");
}

TEST(TaskCommands, CloseOpenAndRecentEntries)
{
    AppHome home;
    std::string task;
    ASSERT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task));
    RecordingMessageSink sink;
    CQuorbinApp app;
    LogInAsAdmin(home, app);
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    std::string path;
    ASSERT_NE(app.GetTaskDocument(&path), nullptr);
    EXPECT_EQ(path, task);
    EXPECT_EQ(app.GetGlobalConfig()->GetString("currenttask", ""), task);

    // 57616 is the open task itself: dropped.
    EXPECT_FALSE(frame->GetRouter().Execute(57616, CommandSource::User));
    ASSERT_TRUE(frame->GetRouter().Execute(57602, CommandSource::User));
    EXPECT_EQ(app.GetTaskDocument(), nullptr);
    // The default "-" differs from the expected empty text, so a default handed back here would
    // fail the test.
    EXPECT_EQ(app.GetGlobalConfig()->GetString("currenttask", "-"), "");
    EXPECT_EQ(frame->windowTitle().toStdString(), "凯岚通用报表管理系统");

    // 57601: the file chosen in the dialog opens.
    RecordingFileDialog dialog;
    dialog.Answer(home.Path() + "/demo/demo.atk");
    ASSERT_TRUE(frame->GetRouter().Execute(57601, CommandSource::User));
    ASSERT_NE(app.GetTaskDocument(&path), nullptr);
    EXPECT_EQ(path, task);
    ASSERT_EQ(dialog.Requests().size(), 1u);
    EXPECT_EQ(dialog.Requests()[0].filter.rfind("月报任务(*.atk)|*.atk|", 0), 0u);

    // A recent entry whose file is gone leaves the list after the failed
    // open; the question about the open task comes first.
    const std::string gone = home.Path() + "/gone/plan.kvt";
    RecentFileList::Add(home.File("profile.ini"), gone);
    RecentFileList::Add(home.File("profile.ini"), task);
    // 57617 stands for entry 1, the missing file; with two entries in the list, 57619 has none
    // behind it.
    ASSERT_EQ(RecentFileList::Read(home.File("profile.ini"))[1], gone);
    EXPECT_TRUE(frame->GetRouter().Query(57617).enabled);
    EXPECT_FALSE(frame->GetRouter().Query(57619).enabled);
    sink.Clear();
    sink.Answer(IDYES);
    (void)frame->GetRouter().Execute(57617, CommandSource::User);
    ASSERT_GE(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[0], "打开新任务会导致自动关闭旧任务, 继续打开吗?");
    EXPECT_EQ(sink.Texts()[1].rfind(" 本任务缺少:\n", 0), 0u);
    // After Yes the old task is closed even though the new one cannot be opened, so no document is
    // left.
    EXPECT_EQ(app.GetTaskDocument(), nullptr);
    EXPECT_EQ(RecentFileList::Read(home.File("profile.ini")), std::vector<std::string>{task});
    app.ExitInstance();
}

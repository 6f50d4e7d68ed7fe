/*
 * Takes the application object through start-up and shut-down: splash, login, reopening the last
 * task, saving the settings, window theme and updater. Each test makes an AppHome first and writes
 * the users or settings it needs there before the application reads them. Handlers for modal
 * dialogs are set up before the call that opens the dialog, because that call returns only once
 * the dialog is closed. What was saved is checked by reading the files again through a new Config,
 * not through the application's memory.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/document/settings/UserList.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/tableviews/FrameResources.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/SplashWnd.h"
#include "client/units/tests/ModalDriver.h"
#include "common/config/Config.h"
#include "formula/CellFormulaManager.h"
#include "platform/ui/MessageSink.h"

namespace {

// Every start-up of these tests shows the splash; it ends on the first turn
// of the event loop instead of after 750 ms.
const bool kStartUpSplashShort = [] {
    // Runs while the constant is being initialised, before the first test starts. The display time
    // is a static setting, so a test that changes it has to put 0 back.
    CSplashWnd::SetDisplayTime(0);
    return true;
}();

// The ASSERT macros leave the function they stand in, which is why this helper returns void. It
// writes one user, admin with the password pw, whom the login test uses.
void WriteStartUsers(const AppHome& home)
{
    Config users;
    users.Attach(home.File("user.properties").c_str());
    ASSERT_TRUE(UserList::AddUser(users, "admin", "pw", "管理员", "kelma"));
    ASSERT_TRUE(users.Save());
}

// Only prepares the answer and returns at once, so it must be called before InitInstance. No user
// name is typed; it has to stand in the dialog already.
void LogIn(const char* password)
{
    WhenModal([password](QDialog* d) {
        EXPECT_EQ(d->objectName().toStdString(), "581");
        TypeInto(d, "1594", QString::fromUtf8(password));
        Click(d, "1");
    });
}

// Records what it was asked to open and opens nothing.
class FakeTaskApp : public CQuorbinApp {
public:
    std::vector<std::string> opened;

protected:
    // Returning false plays a task that cannot be opened. The login test uses this to show that
    // start-up succeeds all the same, with the path it was given kept in opened.
    bool OpenTask(const std::string& path) override
    {
        opened.push_back(path);
        return false;
    }
};

}  // namespace

TEST(StartUp, CancelledLoginEndsTheProgramAndStillSavesTheSettings)
{
    AppHome home;
    WriteStartUsers(home);
    CQuorbinApp app;
    WhenModal([](QDialog* d) { Click(d, "2"); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    // ExitInstance is called although InitInstance returned false; the settings file checked below
    // has to exist even after a cancelled login.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(std::filesystem::exists(home.File("global.properties")));
}

// The splash shows while the client starts, centred at the size of its
// picture, and is gone before the login dialog asks. A key or a click
// meanwhile ends it and reaches no window.
TEST(StartUp, TheSplashShowsDuringStartUpAndClosesBeforeTheLogin)
{
    ASSERT_TRUE(kStartUpSplashShort);
    AppHome home;
    WriteStartUsers(home);
    // In milliseconds this is 86,400,000, which still fits an int. With so long a time the splash
    // cannot run out by itself, so its end must come from the press.
    CSplashWnd::SetDisplayTime(24 * 3600 * 1000);  // only the user ends it here
    QLineEdit edit;
    QPushButton button(QStringLiteral("x"));
    edit.show();
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    for (const bool byKey : {true, false}) {
        bool shown = false;
        bool goneAtLogin = false;
        // Showing a splash turns the event loop once to paint it: the press
        // comes a turn later, when only the start-up's wait would still let
        // it reach the splash before the login.
        QTimer::singleShot(0, [&] {
            QWidget* splash = CSplashWnd::GetWindow();
            ASSERT_NE(splash, nullptr);
            shown = splash->isVisible();
            EXPECT_EQ(splash->size(), FrameBitmap(104).size());
            const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
            // The centre of a rectangle with an even side is rounded to a whole pixel, so the two
            // centres may differ by one.
            EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 1);
            QTimer::singleShot(0, [&] {
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the login waits for the splash";
                if (byKey)
                    QTest::keyClick(&edit, Qt::Key_A);
                else
                    QTest::mouseClick(&button, Qt::LeftButton);
                // Checked straight after the press, with no further turn of the event loop: the
                // press itself has to take the splash away.
                EXPECT_EQ(CSplashWnd::GetWindow(), nullptr) << byKey;
            });
        });
        CQuorbinApp app;
        WhenModal([&](QDialog* d) {
            // Records the state at the moment the login dialog is up. Looking after InitInstance
            // would be too late to tell which of the two came first.
            goneAtLogin = CSplashWnd::GetWindow() == nullptr;
            Click(d, "2");
        });
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
        EXPECT_TRUE(shown) << byKey;
        EXPECT_TRUE(goneAtLogin) << byKey;
    }
    EXPECT_TRUE(edit.text().isEmpty()) << "the key went to the splash";
    EXPECT_EQ(clicks, 0) << "the click went to the splash";
    // The counter-check: the same field takes the same key once no splash is there, so its being
    // empty above was not due to a field that ignores keys.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.text(), QStringLiteral("a")) << "without a splash keys arrive";
    CSplashWnd::SetDisplayTime(0);
}

TEST(StartUp, LoginSetsUserRoleAndLastLoginAndShowsTheMainWindow)
{
    AppHome home;
    WriteStartUsers(home);
    {
        // Both settings objects end with this block, so their values are on disk before the
        // application reads them.
        Config settings;
        settings.Attach(home.File("global.properties").c_str());
        settings.SetString("lastlogin", "admin");
        ASSERT_TRUE(settings.Save());
        QSettings profile(QString::fromStdString(home.File("profile.ini")), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Recent File List/File1"),
                         QString::fromStdString(home.File("tasks/plan.atk")));
    }
    // Switched off beforehand, so that the value 1 found after InitInstance must come from the
    // start-up.
    Mirelda::CCellFormulaManager::GetInstance()->SetEnable(0);
    RecordingMessageSink sink;
    FakeTaskApp app;
    LogIn("pw");
    ASSERT_TRUE(app.InitInstance());  // although the last task does not open
    EXPECT_EQ(app.m_strUser, "admin");
    EXPECT_EQ(app.m_strRole, "1");
    EXPECT_TRUE(app.IsUserManageEnabled());
    EXPECT_EQ(Mirelda::CCellFormulaManager::GetInstance()->IsEnable(), 1);
    EXPECT_EQ(app.opened, std::vector<std::string>{home.File("tasks/plan.atk")});
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_TRUE(app.GetMainWnd()->isVisible());
    EXPECT_FALSE(app.GetMainWnd()->grab().isNull());
    EXPECT_EQ(app.GetGlobalConfig()->GetString("lastlogin", ""), "admin");
    EXPECT_EQ(CQuorbinApp::GetInstance(), &app);
    EXPECT_TRUE(CQuorbinApp::m_bNotSecondLevel);
    app.ExitInstance();
    EXPECT_TRUE(sink.Texts().empty());
    Config saved;
    saved.Attach(home.File("global.properties").c_str());
    EXPECT_EQ(saved.GetString("lastlogin", ""), "admin");
    // The task was listed as plan.atk in the profile and is stored as plan.kvt: the list keeps the
    // path with the extension replaced.
    EXPECT_EQ(saved.GetString("task.0", ""), home.File("tasks/plan.kvt"));
    struct stat info {};
    ASSERT_EQ(::stat(home.File("global.properties").c_str(), &info), 0);
    // The mask leaves the nine permission bits. 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(StartUp, TaskListIsSavedWhenItGrowsAndFailedSavesAreShown)
{
    AppHome home;
    RecordingMessageSink sink;
    {
        CQuorbinApp app;
        EXPECT_FALSE(app.OpenDocumentFile(home.Path() + "/tasks/plan.atk"));
        // Differs from the first path in case and extension, yet counts as the same task: plan.atk
        // is stored as plan.kvt, and PLAN.kvt matches it, so the count stays 1.
        EXPECT_FALSE(app.OpenDocumentFile(home.Path() + "/tasks/PLAN.kvt"));
        Config saved;
        saved.Attach(home.File("global.properties").c_str());
        // Read before ExitInstance, which shows that the list was saved when it grew and not at
        // the end of the program.
        EXPECT_EQ(saved.GetString("taskcount", ""), "1");
        EXPECT_EQ(saved.GetString("task.0", ""), home.Path() + "/tasks/plan.kvt");
        // Both opens fail on the missing task files, and say so.
        ASSERT_EQ(sink.Texts().size(), 2u);
        for (const std::string& text : sink.Texts())
            EXPECT_EQ(text.rfind(" 本任务缺少:\n", 0), 0u) << text;
        sink.Clear();
        app.ExitInstance();
    }
    // A folder in the way of the settings file: the save is reported.
    std::filesystem::remove(home.File("global.properties"));
    std::filesystem::create_directory(home.File("global.properties"));
    CQuorbinApp app;
    (void)app.OpenDocumentFile(home.Path() + "/tasks/other.atk");
    app.ExitInstance();
    const std::string message = "保存文件" + home.File("global.properties") + "失败!";
    const std::string missing = " 本任务缺少:\n" + home.Path() + "/tasks/other.TSK\n " + home.Path() +
                                "/tasks/other.atk\n 等文件!";
    // The order follows the calls: opening other.atk makes the list grow and its save fails, then
    // the missing task files are named, then the save in ExitInstance fails as well.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{message, missing, message}));
}

TEST(StartUp, WindowThemeLeavesPresetsForUnknownValues)
{
    AppHome home;
    CQuorbinApp app;
    struct Row {
        // The first two fields go in, the last two are expected back. Themes 1, 2 and 3 give paint
        // 0, 2 and 3; panes 1 and 2 give 5 and 1. Theme 7 and panes 3 and 0 are unknown and leave
        // the presets 1 and 2.
        int theme, pane, paint, paneTheme;
    } rows[] = {{7, 3, 1, 2}, {2, 1, 2, 5}, {1, 2, 0, 1}, {3, 0, 3, 2}};
    for (const Row& row : rows) {
        app.SetWindowTheme(row.theme, row.pane);
        // The variables carry the presets in and the result out, so they are set again for each
        // row; otherwise an unknown value would show the previous row's result.
        int paint = 1, pane = 2;
        app.GetWindowTheme(paint, pane);
        EXPECT_EQ(paint, row.paint) << row.theme;
        EXPECT_EQ(pane, row.paneTheme) << row.pane;
    }
    // Values that are no numbers keep the presets too.
    ZkTest::WriteFile(home.File("profile.ini"), "[WindowTheme]\ntheme=abc\npane=2x\n");
    // The text 2x must not be read as 2, which would give pane 1 in place of the preset 2.
    int presetPaint = 1, presetPane = 2;
    app.GetWindowTheme(presetPaint, presetPane);
    EXPECT_EQ(presetPaint, 1);
    EXPECT_EQ(presetPane, 2);

    std::filesystem::remove(home.File("profile.ini"));
    int paint = 1, pane = 2;
    app.GetWindowTheme(paint, pane);  // the defaults 1 and 2
    // With no file the stored values count as 1 and 2, which map to 0 and 1 as in the third row
    // above. A missing value is thus treated differently from an unreadable one.
    EXPECT_EQ(paint, 0);
    EXPECT_EQ(pane, 1);
}

TEST(StartUp, UpdateStartsTheUpdaterInItsFolderOnlyWhenConfirmed)
{
    AppHome home;
    const std::string folder = home.File("zvupdate");
    std::filesystem::create_directory(folder);
    // The script writes to a relative name, so the place where started.txt appears, as well as its
    // content, shows the folder the updater was started in.
    ZkTest::WriteFile(folder + "/zvupdate", "#!/bin/sh\npwd > started.txt\n");
    ::chmod((folder + "/zvupdate").c_str(), 0755);
    RecordingMessageSink sink;
    CQuorbinApp app;
    sink.Answer(IDNO);
    app.OnAutoUpdate();
    sink.Answer(IDYES);
    app.OnAutoUpdate();
    ASSERT_EQ(sink.Messages().size(), 2u);
    EXPECT_EQ(sink.Messages()[0].text, "升级前需要先关闭本程序，继续升级吗？");
    EXPECT_EQ(sink.Messages()[0].caption, "提示");
    EXPECT_EQ(sink.Messages()[0].type & MB_TYPEMASK, MB_YESNO);
    const std::string marker = folder + "/started.txt";
    // The updater runs as a process of its own, so the test waits for it, at most 200 times 10 ms,
    // about two seconds. It waits for content and not for the file, because the shell creates the
    // file before pwd writes to it.
    for (int i = 0; i < 200 && ZkTest::ReadFile(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // pwd may print the path with symbolic links resolved, hence the canonical form, and it ends
    // its output with a newline.
    EXPECT_EQ(ZkTest::ReadFile(marker), std::filesystem::canonical(folder).string() + "\n");
}

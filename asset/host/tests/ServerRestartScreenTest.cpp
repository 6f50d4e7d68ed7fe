// The card window with its catalogue pane while the server goes away and
// comes back: on a server of the test's own, stopped under the open window
// and started again on its folder and port. Every action that reads the
// database shows the server's error and leaves the window as it was; once
// the server is back, the next action reads again without a new start.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CatalogTree.h"
#include "asset/common/CommonApp.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardWindow.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

// Runs the card window against a database server started for the test alone, halts that server
// under the open window and resumes it, and checks that errors are shown and that reading works
// again afterwards. RunFixture carries out each step by spawning the fixture script, with the
// environment declared here, and waiting for it to end. The fixture starts the server and points
// ZK_MARIADB_FIXTURE at its file before the demo is set up, and stops it after the demo is taken
// down. One test follows single steps in the catalogue pane, the other triggers each enabled
// command that Commands collects from the menus.
extern char** environ;

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::FindItem;
using AssetHostTest::ScreenApp;

// scripts/mariadb-fixture with an action on the test's own server file.
bool RunFixture(const char* action, const std::string& file)
{
    // Without the variable the result is false, so the tests fail in SetUp and are not passed over
    // silently.
    const char* script = std::getenv("ZK_MARIADB_FIXTURE_SCRIPT");
    if (!script)
        return false;
    std::vector<std::string> args{script, action, file};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // stay unchanged until the spawn. The list ends with a null pointer, as posix_spawn requires.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, script, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Waiting makes every action synchronous: on return the script has finished. Only a normal
    // exit with code 0 counts; a script ended by a signal gives false.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ServerRestartScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        ASSERT_TRUE(RunFixture("start", serverFile)) << "the test's own server";
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* shared = std::getenv("ZK_MARIADB_FIXTURE"))
            sharedFixture = shared;
        ::setenv("ZK_MARIADB_FIXTURE", serverFile.c_str(), 1);
        DemoTest::SetUp();
    }
    void TearDown() override
    {
        RunFixture("resume", serverFile);  // when a test ended with it halted
        // Stands between resume and stop, so that the demo is taken down while its server is
        // running.
        DemoTest::TearDown();
        RunFixture("stop", serverFile);
        if (!sharedFixture.empty())
            ::setenv("ZK_MARIADB_FIXTURE", sharedFixture.c_str(), 1);
    }


    // Every command of the window's menu bar and menus (sub-menus included).
    static std::vector<QAction*> Commands(QWidget& window)
    {
        std::vector<QAction*> commands;
        std::vector<QMenu*> menus;
        for (QMenuBar* bar : window.findChildren<QMenuBar*>())
            for (QAction* action : bar->actions())
                if (action->menu())
                    menus.push_back(action->menu());
                else
                    commands.push_back(action);
        // The list grows while it is walked, since sub-menus are appended at its end. The loop
        // therefore goes by index: push_back may move the elements and would invalidate iterators.
        for (std::size_t i = 0; i < menus.size(); ++i)
            for (QAction* action : menus[i]->actions()) {
                if (action->menu())
                    menus.push_back(action->menu());
                else if (!action->isSeparator())
                    commands.push_back(action);
            }
        return commands;
    }

    // Must stay declared before serverFile, whose initial value is a path inside this folder.
    // Members are destroyed after TearDown, so the folder is still there when the server is
    // stopped.
    ZkTest::TempDir serverFolder;
    std::string serverFile = serverFolder / "server.env";
    std::string sharedFixture;
};

TEST_F(ServerRestartScreenTest, TheCardAndItsCatalogueShowTheErrorAndReadAgainOnceTheServerIsBack)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallCardMenus(card);
        card.resize(1024, 768);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        QAction* show = card.findChild<QAction*>(QStringLiteral("设备目录"));
        ASSERT_NE(show, nullptr);
        show->trigger();
        // The action and the pane share one object name; the type asked of findChild tells them
        // apart, as a QAction is no QWidget.
        auto* pane = dynamic_cast<CCatalogTree*>(card.findChild<QWidget*>(QStringLiteral("设备目录")));
        ASSERT_NE(pane, nullptr);
        QTreeWidget* tree = pane->GetTreeCtrl()->GetWindow();
        ASSERT_GT(tree->topLevelItemCount(), 0);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        // An empty, unopened node is what the next step needs: expanding it after the halt forces
        // a read from the server.
        ASSERT_EQ(top->childCount(), 0) << "children are read when the node is first opened";
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{});

        ASSERT_TRUE(RunFixture("halt", serverFile));
        top->setExpanded(true);
        ASSERT_EQ(sink.Texts().size(), 1u) << "the expansion shows the server's error";
        EXPECT_EQ(top->childCount(), 0);
        card.findChild<QPushButton*>(QStringLiteral("下一条"))->click();
        pane->GetCatalogList()->setCurrentIndex(1);
        // One message came from the expansion, so at least one more must come from the button or
        // the change of catalogue; which of the two reports is left open.
        EXPECT_GE(sink.Texts().size(), 2u);
        EXPECT_TRUE(card.isVisible());

        ASSERT_TRUE(RunFixture("resume", serverFile));
        sink.Clear();
        // The list stands at index 1 from the step above, so going back to 0 is a real change;
        // setting the same index again would signal nothing. The tree may have been filled anew,
        // hence top is fetched again.
        pane->GetCatalogList()->setCurrentIndex(0);
        top = tree->topLevelItem(0);
        ASSERT_NE(top, nullptr);
        top->setExpanded(true);
        EXPECT_GT(top->childCount(), 0) << "the next use connects again";
        QTreeWidgetItem* office = FindItem(tree, QStringLiteral("设备处"));
        ASSERT_NE(office, nullptr);
        tree->setCurrentItem(office);
        EXPECT_EQ(card.GetPosition(), "1/1");
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    }
    app.ExitInstance();
}

TEST_F(ServerRestartScreenTest, EveryCommandOfTheCardSurvivesALostServer)
{
    RecordingMessageSink sink;
    RecordingFileDialog files;  // cancels every file dialog
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow card;
        ASSERT_TRUE(card.Open("设备卡片"));
        AssetHost::InstallCardMenus(card);
        card.resize(1024, 768);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        // Every dialog a command opens is cancelled once it shows.
        QTimer closer;
        // A command that runs a modal dialog blocks in trigger() until the dialog ends. The timer
        // still fires in the dialog's own event loop and closes the active one, so nested dialogs
        // go from the innermost outwards.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start();

        ASSERT_TRUE(RunFixture("halt", serverFile));
        const std::vector<QAction*> commands = Commands(card);
        // Keeps the loop from passing with nothing to do when the menus were not installed.
        ASSERT_GT(commands.size(), 20u);
        for (QAction* command : commands) {
            SCOPED_TRACE(command->text().toStdString());
            if (!command->isEnabled())
                continue;
            command->trigger();
            QApplication::processEvents();
            // Windows of their own (inventory, query, lists) close again.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != &card && window->isVisible())
                    window->close();
            // Windows released with deleteLater are destroyed only when this event is delivered.
            // Sending it here lets the next command start without leftovers of the last one.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(card.isVisible());
        }
        EXPECT_FALSE(sink.Texts().empty()) << "the lost server was shown";

        ASSERT_TRUE(RunFixture("resume", serverFile));
        sink.Clear();
        EXPECT_TRUE(card.Reload()) << "the next read connects again";
        EXPECT_EQ(card.GetPosition(), "1/3");
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    }
    app.ExitInstance();
}

}  // namespace

// The card window as scripts/run-asset shows it at 1024 x 768: one menu bar
// holding the menus of every package (编辑, 窗口风格, 工具, 单位, 设备盘点,
// 查询(&Q)), from which the user reaches the inventory and the query
// window; and the card saved through 编辑 → 另存为... as text, CSV and an
// XML book, with the reason shown when the file cannot be written.

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DemoHome.h"
#include "ScreenSupport.h"
#include "asset/common/CommonApp.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardWindow.h"
#include "asset/host/InventoryWindow.h"
#include "asset/host/QueryMainWindow.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace {

using AssetHostTest::DemoTest;
using AssetHostTest::ScreenApp;

class CardMenusScreenTest : public DemoTest {
protected:
    void SetUp() override
    {
        ScreenApp();
        DemoTest::SetUp();
    }

    // Looks at the bar's own items, not inside their menus, and compares the full text with its
    // mnemonic, so 查询(&Q) has to be given with the ampersand. Gives null when nothing matches;
    // callers assert on it.
    static QAction* MenuBarItem(QMenuBar* bar, const QString& title)
    {
        for (QAction* action : bar->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // The first visible window of the class, or null. A window that was closed but still waits for
    // its deletion is hidden and so is passed over.
    template <typename Window>
    static Window* ShownTopLevel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<Window*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }
};

TEST_F(CardMenusScreenTest, EveryPackagesMenuStaysAndReachesTheInventoryAndTheQueries)
{
    // Declared ahead of the app and the window, so it is there for messages from start-up on and
    // outlives both.
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        // The inner block ends the window's life before ExitInstance takes the application down.
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        AssetHost::InstallCardMenus(window);
        window.resize(1024, 768);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Direct children only: a menu bar inside a nested widget would not compete for the
        // window's top edge and is not counted.
        const QList<QMenuBar*> bars = window.findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(bars.size(), 1) << "a second bar hides the first";
        QMenuBar* bar = bars.front();
        EXPECT_EQ(window.layout()->menuBar(), bar);
        QStringList titles;
        for (QAction* action : bar->actions())
            titles << action->text();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("编辑"), QStringLiteral("窗口风格"), QStringLiteral("工具"),
                                       QStringLiteral("单位"), QStringLiteral("设备盘点"),
                                       QStringLiteral("查询(&Q)"), QStringLiteral("数据库维护(&D)"),
                                       QStringLiteral("打印(&P)"), QStringLiteral("财务(&F)")}));
        // The grab is in device pixels, so the size check also expects a device pixel ratio of 1.
        const QImage shot = window.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry().top(), 0);
        // Each title needs a place of its own at this width; an empty rectangle means the item was
        // not laid out on the bar.
        for (QAction* action : bar->actions())
            EXPECT_FALSE(bar->actionGeometry(action).isEmpty()) << action->text().toStdString();

        // 设备盘点 opens the inventory records beside the card.
        QAction* inventory = MenuBarItem(bar, QStringLiteral("设备盘点"));
        ASSERT_NE(inventory, nullptr);
        // This item acts directly from the bar, without a menu below it.
        inventory->trigger();
        auto* records = ShownTopLevel<CInventoryWindow>();
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(records->windowTitle(), QStringLiteral("设备盘点"));
        EXPECT_NE(records->GetTable(), nullptr);
        records->close();
        // No event loop runs between the steps of a test, so deletions that were put off with
        // deleteLater are delivered here by hand before the next window is opened.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // 查询(&Q) → 统计查询... opens the query window of type "0".
        QAction* queries = MenuBarItem(bar, QStringLiteral("查询(&Q)"));
        ASSERT_NE(queries, nullptr);
        ASSERT_NE(queries->menu(), nullptr);
        QAction* open = nullptr;
        for (QAction* item : queries->menu()->actions())
            if (item->text() == QStringLiteral("统计查询..."))
                open = item;
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto* host = ShownTopLevel<AssetHost::CQueryMainWindow>();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->GetMdiArea()->subWindowList().size(), 1);
        host->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // 数据库维护(&D) → 备份数据库...: the run dialog backs the demo up.
        QAction* maintenance = MenuBarItem(bar, QStringLiteral("数据库维护(&D)"));
        ASSERT_NE(maintenance, nullptr);
        ASSERT_NE(maintenance->menu(), nullptr);
        QStringList items;
        for (QAction* item : maintenance->menu()->actions())
            items << item->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("备份数据库..."), QStringLiteral("恢复数据库..."),
                                      QStringLiteral("初始化数据库..."), QStringLiteral("导出数据..."),
                                      QStringLiteral("导入数据..."), QStringLiteral("上报数据包..."),
                                      QStringLiteral("接收上报包..."), QStringLiteral("导出表为DBF...")}));
        ZkTest::TempDir folder;
        const std::string dump = folder / "demo.gz";
        QString output;
        QImage dialogShot;
        // Queued before the trigger below, because that call does not return while the modal
        // dialog is open. The timer fires inside the dialog's own event loop and plays the user
        // there; the locals it captures by reference are still alive then.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // A failed assertion leaves only the lambda. The test body goes on with an empty
            // output and fails at its own checks.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("备份数据库"));
            // The dialog's controls are found by object name, which is their control number as
            // text: 1022 takes the file, 1023 starts the run, 1026 shows the log.
            dialog->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QString::fromStdString(dump));
            dialog->findChild<QPushButton*>(QStringLiteral("1023"))->click();
            // Read straight after the click, so the whole backup has to be finished when click
            // returns; the check for 完成。 below relies on that.
            output = dialog->findChild<QPlainTextEdit*>(QStringLiteral("1026"))->toPlainText();
            dialog->resize(1024, 768);
            dialogShot = dialog->grab().toImage();
            // Closes the dialog. Without this the trigger that opened it would not return and the
            // test would hang.
            dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
        });
        // The first item is 备份数据库..., as the list above has just checked. By the next line the
        // dialog has come and gone.
        maintenance->menu()->actions().front()->trigger();
        EXPECT_TRUE(output.startsWith(QStringLiteral("备份数据库..."))) << output.toStdString();
        EXPECT_TRUE(output.endsWith(QStringLiteral("完成。"))) << output.toStdString();
        EXPECT_EQ(dialogShot.size(), QSize(1024, 768));
        // file_size throws when the file does not exist, so a missing dump fails the test as well
        // as one that is too small.
        EXPECT_GT(std::filesystem::file_size(dump), 100u);
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    app.ExitInstance();
}

TEST_F(CardMenusScreenTest, ClosingTheQueryWindowGivesTheCardBack)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        AssetHost::InstallCardMenus(window);
        window.resize(1024, 768);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Found by object name through the whole window, without walking the bar; the item carries
        // its text as its name.
        QAction* open = window.findChild<QAction*>(QStringLiteral("统计查询..."));
        ASSERT_NE(open, nullptr);
        open->trigger();
        // The guarded pointer turns null when the window is destroyed, which is what the loop and
        // the check below look at. A plain pointer would be left dangling.
        QPointer<AssetHost::CQueryMainWindow> host = ShownTopLevel<AssetHost::CQueryMainWindow>();
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->GetMdiArea()->subWindowList().size(), 1);
        // The close action belongs to the query's frame inside the MDI area, not to the host
        // window around it.
        QWidget* frame = host->GetMdiArea()->subWindowList().front()->widget();
        // 文件 → 关闭 of the query window.
        QAction* close = frame->findChild<QAction*>(QStringLiteral("57602"));
        ASSERT_NE(close, nullptr);
        close->trigger();
        // One deletion can post the next, from the inner frame to its host, so events are run in
        // up to three rounds. The loop stops as soon as the host is gone.
        for (int turn = 0; turn < 3 && host; ++turn) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(host.isNull()) << "no empty frame is left in front of the card";
        EXPECT_EQ(ShownTopLevel<AssetHost::CQueryMainWindow>(), nullptr);
        EXPECT_TRUE(window.isVisible());
        // Activation comes from the window system and can arrive late, so it is waited for instead
        // of being read once.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the card is in front again";
        const QImage shot = window.grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        // The picture is kept only when the variable names a file; an ordinary run leaves nothing
        // behind.
        if (const char* keep = std::getenv("ZK_QUERYCLOSE_SCREENSHOT"))
            shot.save(QString::fromUtf8(keep));
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    app.ExitInstance();
}

TEST_F(CardMenusScreenTest, SaveAsWritesTextCsvAndABookOrSaysWhyNot)
{
    RecordingMessageSink sink;
    RecordingFileDialog dialogs;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        AssetHost::InstallCardMenus(window);
        window.resize(1024, 768);
        window.show();
        QAction* saveAs = window.findChild<QAction*>(QString::fromUtf8("另存为..."));
        ASSERT_NE(saveAs, nullptr);

        const std::string text = home / "card.txt";
        const std::string csv = home / "card.csv";
        const std::string book = home / "card.xml";
        const std::string lost = home / "missing/card.csv";
        // The same command runs four times with nothing but the path changed, so the format has to
        // follow from the extension. The folder missing is not created here, which makes the last
        // save fail on opening its file.
        for (const std::string& path : {text, csv, book, lost}) {
            dialogs.Answer(path);
            saveAs->trigger();
        }
        // The failed save asked for its file too, hence four requests.
        ASSERT_EQ(dialogs.Requests().size(), 4u);
        EXPECT_EQ(dialogs.Requests()[0].defaultExt, "xlsx");
        // The file is in GBK while the literals here are UTF-8, so it is converted before the
        // comparison. A row is one line ending in CR LF with its cells parted by tabs.
        const std::string lines = Text::GbkToUtf8(ZkTest::ReadFile(text));
        EXPECT_EQ(lines.substr(0, lines.find("\r\n")), "设备编号\tSB0001");
        // Matches the start of the value, so 6000 and 6000.00 both pass; it is the yz of SB0001 in
        // the demo rows.
        EXPECT_NE(Text::GbkToUtf8(ZkTest::ReadFile(csv)).find("原值,6000"), std::string::npos);
        const std::string xml = ZkTest::ReadFile(book);
        // The tag is plain ASCII and can be looked for in the raw bytes; the Chinese title needs
        // the conversion first.
        EXPECT_NE(xml.find("ZelkorBook"), std::string::npos);
        EXPECT_NE(Text::GbkToUtf8(xml).find("设备卡片"), std::string::npos);
        // Exactly one message: the three good saves were silent, and the failed one names its
        // path.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"不能打开文件:" + lost});
    }
    app.ExitInstance();
}

// QObject::receivers is protected; its pointer is taken through a class of
// our own and called on the action.
struct SignalPeek : QObject {
    static int Receivers(const QObject* object, const char* signal)
    {
        // The member is declared in QObject, so the pointer has a QObject type and works on any
        // object, without a cast to SignalPeek.
        return (object->*(&SignalPeek::receivers))(signal);
    }
};

// Every enabled item of the card window's menus acts: it is connected to
// something, or it opens a menu of its own.
TEST_F(CardMenusScreenTest, EveryEnabledMenuItemIsConnected)
{
    RecordingMessageSink sink;
    CCommonApp app;
    ASSERT_TRUE(app.InitInstance({"AssetHost", "--card=设备卡片", Launch()}));
    {
        CCardWindow window;
        ASSERT_TRUE(window.Open("设备卡片"));
        AssetHost::InstallCardMenus(window);
        window.show();
        std::vector<std::string> idle;
        // A std::function, not auto, so that the lambda can call itself for submenus. The second
        // argument grows into a path such as card/编辑/另存为..., which names the culprit when the test
        // fails.
        std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                                const QString& where) {
            for (QAction* action : actions) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                    continue;
                // An item with a menu acts by opening it, so its own connections do not matter;
                // its items are walked instead.
                if (action->menu() != nullptr) {
                    walk(action->menu()->actions(), where + '/' + action->text());
                    continue;
                }
                // Both signals count, because a checkable item may be connected through toggled
                // alone. The SIGNAL text is what receivers takes; connections made with member
                // pointers are counted as well.
                if (SignalPeek::Receivers(action, SIGNAL(triggered(bool))) +
                        SignalPeek::Receivers(action, SIGNAL(toggled(bool))) ==
                    0)
                    idle.push_back((where + '/' + action->text()).toStdString());
            }
        };
        // Unlike the first test, this one takes in bars at any depth of the window.
        for (QMenuBar* bar : window.findChildren<QMenuBar*>())
            walk(bar->actions(), QStringLiteral("card"));
        // Compared with an empty list instead of testing empty(), so that a failure prints the
        // path of each idle item.
        EXPECT_EQ(idle, std::vector<std::string>{});
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{});
    app.ExitInstance();
}

}  // namespace

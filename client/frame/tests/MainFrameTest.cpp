/*
 * Builds a main frame on a scripted task document, drives it through its command router, its
 * actions and key or mouse events, and checks command order, messages, modes, menus, bars, panes
 * and drawn pixels. The fixture's services read its members at the time of the call, so a test
 * steers the living frame by changing them. Answers to message boxes are queued in a
 * RecordingMessageSink before the command that asks. Data entry is entered through action 40438,
 * and windows, bars and actions are found by their resource number as object name. Tests that
 * extend the shared menu tables put them back once the menus are built.
 */
#include "client/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/tableviews/CommandBarTables.h"
#include "client/tableviews/FrameResources.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/LineTypeSelecter.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// The task document as the frame sees it; saving (57603) is its command.
class FakeFrameTaskDocument : public CFrameTaskDocument {
public:
    // Holds the logged calls in the order they came, so tests can compare the whole sequence, for
    // instance a save before a close. Changes of the mode and of the modified flag leave no entry;
    // they are read from the members instead.
    std::vector<std::string> log;
    bool modified = false;
    // When false, command 57603 still runs and is logged but leaves the modified flag set. That
    // flag is how the fake shows a failed save, since the command itself returns nothing.
    bool saveWorks = true;
    bool canClose = true;
    bool enterDataMode = true;
    bool multiPeriod = true;
    // The mode before data entry. EnterDataMode changes it to 1, and closing the data-entry window
    // is expected to bring 2 back.
    int mode = 2;

    // The handlers capture this, so the document must stay at its address for as long as its
    // commands can be run. The fixture holds it as a plain member for its whole life.
    FakeFrameTaskDocument()
    {
        AddCommand(57603, [this] {
            log.push_back("57603");
            if (saveWorks)
                modified = false;
        });
        AddCommand(57602, [this] { log.push_back("57602"); });
    }
    std::string title = "plan.kvt";
    // A folder that is not there, so no template file is found in it. Tests that need files or let
    // the frame create folders put the path of a temporary folder here.
    std::string folder = "/nonexistent-task-folder";
    std::string GetTitle() const override { return title; }
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool on) override { modified = on; }
    bool CanCloseFrame() override
    {
        log.push_back("CanCloseFrame");
        return canClose;
    }
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    // A refusal leaves the mode untouched and returns false, so the frame can tell that data entry
    // is not available.
    bool EnterDataMode() override
    {
        if (enterDataMode)
            mode = 1;
        return enterDataMode;
    }
    void ClearCurrentTable() override {}
    void ClearTableData() override { log.push_back("ClearTableData"); }
    void UpdateAllViews(int hint) override { log.push_back("views " + std::to_string(hint)); }
    // Ends up as money unit index 1 once data entry has been entered, which is what the 1000 row
    // of the zoom and money unit test gives too.
    double GetBaseUnit() const override { return 1000; }
    bool IsMultiPeriod() const override { return multiPeriod; }
    std::string GetPeriodText() const override { return "2026年"; }
    std::string GetTaskFolder() const override { return folder; }
    std::string GetDatabaseName() const override { return "2026"; }
    bool CloseDatabase() override
    {
        log.push_back("CloseDatabase");
        return true;
    }
    bool reopens = true;
    bool ReopenDatabase() override
    {
        log.push_back("ReopenDatabase");
        return reopens;
    }
    std::map<std::string, std::string> settings;
    // A key that was never set reads as an empty string, the same as a key set to "". The caption
    // tests rely on it: without a size or colour the frame falls back to its own defaults.
    std::string GetTaskSetting(const std::string& key) const override
    {
        const auto found = settings.find(key);
        return found != settings.end() ? found->second : std::string();
    }
};

// Stands in for a unit pane's window and keeps the numbers of the messages it gets. It answers 7,
// a value other than 0, so that a test can tell this window's own reply from a call that returns
// 0.
class PaneWindow : public QWidget, public CPaneMessageTarget {
public:
    std::vector<unsigned> received;
    long OnPaneMessage(unsigned message, unsigned long, long) override
    {
        received.push_back(message);
        return 7;
    }
};

// The frame is declared last and therefore destroyed first, while the document, the application
// commands and the lists that its services capture are still alive. A member the services use must
// stay above it.
struct MainFrameFixture : ::testing::Test {
    FakeFrameTaskDocument doc;
    bool withTask = true;
    CommandTarget app;
    std::vector<std::string> appLog;
    std::string role = "1";
    std::vector<std::pair<int, int>> themesWritten;
    std::vector<CQueryWindowRequest> queryRequests;
    std::unique_ptr<CMainFrame> frame;

    MainFrameFixture()
    {
        // The application's open, new and close commands only note that they ran. An empty appLog
        // thus shows that the frame stopped the command before it was passed on, for example after
        // a question answered with No.
        app.AddCommand(57617, [this] { appLog.push_back("open"); });
        app.AddCommand(57600, [this] { appLog.push_back("new"); });
        app.AddCommand(40444, [this] { appLog.push_back("close"); });
        CMainFrameServices services;
        // withTask is looked up on each call, so a test can take the task away after the frame has
        // been built and then query the commands again.
        services.getTaskDocument = [this]() -> CFrameTaskDocument* { return withTask ? &doc : nullptr; };
        services.application = &app;
        services.isUserManageEnabled = [this] { return role == "1"; };
        services.setWindowTheme = [this](int theme, int pane) { themesWritten.emplace_back(theme, pane); };
        // The window carries its template id as object name and has no parent. The fixture keeps
        // no pointer to it and never deletes it, so that is left to the frame.
        services.openQueryWindow = [this](const CQueryWindowRequest& request) -> QWidget* {
            queryRequests.push_back(request);
            auto* window = new QWidget;
            window->setObjectName(QString::number(request.templateId));
            return window;
        };
        frame = std::make_unique<CMainFrame>(std::move(services));
        // The frame has its size but is not shown yet. Tests that look at visibility, geometry or
        // pixels call show() themselves.
        frame->resize(1024, 768);
    }

    // Finds one action of that name, or null. The same command can have an action in a menu and
    // another on a bar, so tests that mean all of them use findChildren instead.
    QAction* Action(const char* id) const { return frame->findChild<QAction*>(QString::fromLatin1(id)); }
    // Asks the router for the command's state without running the command, so a check leaves the
    // logs as they were.
    bool Enabled(unsigned id) const { return frame->GetRouter().Query(id).enabled; }
    std::vector<std::string> Texts(const RecordingMessageSink& sink) const
    {
        std::vector<std::string> texts;
        for (const auto& message : sink.Messages())
            texts.push_back(message.text);
        return texts;
    }
};

TEST_F(MainFrameFixture, TheTaskDocumentComesFirstAndTaskCommandsNeedATask)
{
    int documentRuns = 0;
    doc.AddCommand(40438, [&] { ++documentRuns; });
    // The document's answer has to win over the frame's: 40368 is disabled here because the
    // document says so, and is enabled again below once there is no document to ask.
    doc.AddUpdate(40368, [](CommandState& s) { s.Enable(false); });
    ASSERT_NE(Action("40438"), nullptr);
    Action("40438")->trigger();
    EXPECT_EQ(documentRuns, 1);
    EXPECT_EQ(frame->GetFrameMode(), 0) << "the frame's data entry never ran";
    EXPECT_FALSE(Enabled(40368));

    withTask = false;
    for (unsigned id : {40438u, 40440u, 40572u, 40574u, 40441u, 40511u, 40468u})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(40368));
    EXPECT_TRUE(Enabled(40583));
    // Nothing is rebuilt after the change of role. The frame asks isUserManageEnabled again at the
    // query, so 40583 goes from enabled to disabled at once.
    role = "2";
    EXPECT_FALSE(Enabled(40583));
}

TEST_F(MainFrameFixture, OpeningAnotherTaskAsksAndSavesFirst)
{
    RecordingMessageSink sink;
    frame->GetRouter().Execute(57616, CommandSource::User);
    EXPECT_TRUE(sink.Messages().empty());
    // One No ends the first attempt after a single question, before anything is saved, closed or
    // opened. That question is the first of the three texts expected below.
    sink.Answer(IDNO);
    frame->GetRouter().Execute(57617, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    doc.modified = true;
    // Two answers for two questions in this order: go on although the old task will be closed,
    // then save the changes. The save 57603 must come before the close 57602, and the application
    // opens the new task after both.
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    frame->GetRouter().Execute(57617, CommandSource::User);
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{"打开新任务会导致自动关闭旧任务, 继续打开吗?",
                                                      "打开新任务会导致自动关闭旧任务, 继续打开吗?",
                                                      "将改动保存到plan.kvt?"}));
    EXPECT_EQ(doc.log, (std::vector<std::string>{"57603", "57602"}));
    EXPECT_EQ(appLog, std::vector<std::string>{"open"});
}

TEST_F(MainFrameFixture, AFailedSaveKeepsTheTaskAndItsEdits)
{
    RecordingMessageSink sink;
    doc.modified = true;
    doc.saveWorks = false;
    // Both questions are answered with Yes, but the modified flag is still set after 57603. The
    // frame has to take that as a failed save and stop, so neither 57602 nor the application's
    // "new" follows.
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    frame->GetRouter().Execute(57600, CommandSource::User);
    EXPECT_EQ(doc.log, std::vector<std::string>{"57603"});
    EXPECT_TRUE(doc.modified);
    // Closing the task needs one answer, not two: it asks about saving without first asking
    // whether to go on. The save fails again, so the task stays open.
    sink.Answer(IDYES);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    EXPECT_TRUE(doc.modified);

    sink.Answer(IDCANCEL);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    EXPECT_TRUE(doc.modified);
    // No discards the edits: the command goes through and the modified flag is cleared without a
    // working save. Cancel, just above, leaves both the task and the flag alone.
    sink.Answer(IDNO);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_EQ(appLog, std::vector<std::string>{"close"});
    EXPECT_FALSE(doc.modified);
}

TEST_F(MainFrameFixture, DataEntryOpensTheWindowAndClosingReturnsToTheMainMenus)
{
    frame->SetPaneFactory(216, [] { return new PaneWindow; });
    frame->SetPaneFactory(217, [] { return new PaneWindow; });
    frame->show();
    // The caption shows the document's title without its extension, "plan.kvt" as [plan], while no
    // child window is open. Data entry drops that part again.
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("凯岚通用报表管理系统 - [plan]"));
    Action("40438")->trigger();
    EXPECT_EQ(frame->GetFrameMode(), 1);
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("凯岚通用报表管理系统"));
    EXPECT_EQ(frame->GetMoneyUnitIndex(), 1);
    QDockWidget* list = frame->GetPane(216);
    // Both docks are made on entering data entry from the factories set above. They share one
    // tabbed place on the left and can be neither closed nor floated by the user.
    QDockWidget* tree = frame->GetPane(217);
    ASSERT_TRUE(list && tree);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8("单位列表"));
    EXPECT_EQ(tree->windowTitle(), QString::fromUtf8("单位树"));
    EXPECT_TRUE(frame->tabifiedDockWidgets(list).contains(tree));
    EXPECT_FALSE(list->features() & (QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable));
    EXPECT_EQ(frame->dockWidgetArea(list), Qt::LeftDockWidgetArea);
    EXPECT_EQ(list->widget()->objectName(), QStringLiteral("59649"));

    // Cancelled save question: the window stays and so do the edits.
    doc.modified = true;
    doc.canClose = false;
    // The close request goes to the data-entry window first. The document refuses it through
    // CanCloseFrame, so close() returns false, the window stays open and the modified flag is
    // kept.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 1);

    doc.canClose = true;
    // This time the child window closes and the frame's own close is still refused, so it takes a
    // second close() to end the program. In between the frame is back in mode 0 with menu 127,
    // without the unit panes and with the document in mode 2.
    EXPECT_FALSE(frame->close()) << "only the data-entry window closes";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(frame->GetMdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(frame->GetFrameMode(), 0);
    EXPECT_EQ(doc.mode, 2);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("127"));
    EXPECT_EQ(frame->GetPane(216), nullptr);
    EXPECT_TRUE(frame->close()) << "with no window the program ends";
}

TEST_F(MainFrameFixture, UnitPaneMessagesSkipAHiddenListPane)
{
    // Made here rather than inside the factories, so that the test can read what each window
    // received. The factories hand out these same two objects.
    auto* listWindow = new PaneWindow;
    auto* treeWindow = new PaneWindow;
    frame->SetPaneFactory(216, [&] { return listWindow; });
    frame->SetPaneFactory(217, [&] { return treeWindow; });
    frame->SetPaneFactory(221, [] { return nullptr; });  // a failing factory
    frame->show();
    Action("40438")->trigger();
    frame->GetPane(216)->hide();
    // Entering data entry may already have sent messages to the panes. Clearing both lists makes
    // the comparisons below count just the messages sent from here on.
    listWindow->received.clear();
    treeWindow->received.clear();
    frame->SendToUnitPanes(1124, 0, 0);
    EXPECT_TRUE(listWindow->received.empty());
    EXPECT_EQ(treeWindow->received, std::vector<unsigned>{1124});
    EXPECT_EQ(frame->SendPaneMessage(217, 1128, 0, 0), 7);
    // A message to one named pane reaches it even when hidden, unlike SendToUnitPanes, which
    // passed it over. The call returns 0 here and not the window's 7, and the pane is not brought
    // back into view.
    EXPECT_EQ(frame->SendPaneMessage(216, 1128, 0, 1), 0);
    EXPECT_EQ(listWindow->received, std::vector<unsigned>{1128});
    EXPECT_FALSE(frame->GetPane(216)->isVisible());

    doc.log.clear();
    // The factory for 221 returns null, and the pane must still appear at the bottom as an empty
    // dock without a widget. The call also tells the document's views, logged as "views 3".
    frame->ShowAuditMessages();
    QDockWidget* audit = frame->GetPane(221);
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(audit->widget(), nullptr);
    EXPECT_EQ(frame->dockWidgetArea(audit), Qt::BottomDockWidgetArea);
    EXPECT_EQ(doc.log, std::vector<std::string>{"views 3"});

    // The factory is set long after the frame was shown, which is early enough: the pane does not
    // have to exist before it is asked for.
    frame->SetPaneFactory(238, [] { return new QWidget; });
    frame->ShowCellPropertyPane();
    QDockWidget* properties = frame->GetPane(238);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->windowTitle(), QString::fromUtf8("单元格属性"));
    EXPECT_EQ(frame->dockWidgetArea(properties), Qt::RightDockWidgetArea);
    EXPECT_EQ(properties->widget()->objectName(), QStringLiteral("59658"));
}

TEST_F(MainFrameFixture, ADoubleClickOnTheDatabasePaneOpensDatabaseManagementInDataEntry)
{
    int runs = 0;
    doc.AddCommand(33653, [&] { ++runs; });
    frame->show();
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("146"));
    // The expected number is a running total, not a count per mode: mode 2 runs nothing (0), mode
    // 1 runs the command (1), mode 0 does not (still 1) and mode 3 does (2).
    for (const auto& [mode, expected] : std::vector<std::pair<int, int>>{{2, 0}, {1, 1}, {0, 1}, {3, 2}}) {
        doc.mode = mode;
        QTest::mouseDClick(pane, Qt::LeftButton);
        EXPECT_EQ(runs, expected) << mode;
    }
}

TEST_F(MainFrameFixture, FullScreenTwiceGivesEverythingBack)
{
    auto* listWindow = new PaneWindow;
    frame->SetPaneFactory(216, [&] { return listWindow; });
    frame->show();
    Action("40438")->trigger();
    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(frame->statusBar()->isVisible());
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("379"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), QString::fromUtf8("全屏"));
    EXPECT_NE(bar->findChild<QAction*>(QStringLiteral("40326")), nullptr);
    // Full screen hides the unit pane together with the status bar, and leaves the bar 379 with
    // its command 40326 on view.
    EXPECT_FALSE(frame->GetPane(216)->isVisible());
    EXPECT_EQ(frame->GetZoomScale(), 100) << "no zoom toolbar in full screen";

    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->GetPane(216)->isVisible());
    // The pane must come back with the window it had before. The factory has just this one object
    // to give, so a window deleted on the way through full screen would leave listWindow pointing
    // at freed memory.
    EXPECT_EQ(frame->GetPane(216)->widget(), listWindow);
    EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("502")), nullptr);
    EXPECT_EQ(frame->findChild<QToolBar*>(QStringLiteral("379")), nullptr);
}

// Without a task window: the floating bar sits by the screen's width, and
// leaving loads the command bars of mode 0, the "标准" bar of resource 127.
TEST_F(MainFrameFixture, FullScreenInTheMainModePlacesItsBarByTheScreen)
{
    // Small on purpose, so that the frame's width and the screen's differ; the assertion below
    // makes sure of it. With equal widths a bar placed by the frame would pass as well.
    frame->resize(500, 400);
    frame->show();
    const int screenWidth = frame->screen()->geometry().width();
    ASSERT_NE(screenWidth, frame->width());
    QTest::keyClick(frame.get(), Qt::Key_F11);
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("379"));
    ASSERT_NE(bar, nullptr);
    // With a screen 1920 wide the bar stands 1820 to the right of the frame's left edge and 50
    // below its top.
    EXPECT_EQ(bar->pos(), frame->geometry().topLeft() + QPoint(screenWidth - 100, 50));

    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_EQ(frame->GetFrameMode(), 0);
    auto* main = frame->findChild<QToolBar*>(QStringLiteral("127"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("标准"));
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("127"));
}

TEST_F(MainFrameFixture, ZoomAndMoneyUnit)
{
    RecordingMessageSink sink;
    EXPECT_EQ(frame->GetZoomScale(), 100);
    // There is no money unit before data entry, and the zoom reads as 100 because its combo box is
    // not there yet.
    EXPECT_EQ(frame->GetMoneyUnitIndex(), -1);
    Action("40438")->trigger();
    auto* zoom = frame->findChild<QComboBox*>(QStringLiteral("1054"));
    ASSERT_NE(zoom, nullptr);
    // A value of -1 means the text was refused. Whole numbers from 10 to 400 are taken, and 0 is
    // taken too, as fit. Accepted text gets a percent sign if it has none, so "150" becomes
    // "150%", while refused text stays as typed. The eleven-digit numbers are outside the range of
    // an int and must be refused rather than wrap round to a value that fits.
    const struct {
        const char* typed;
        int value;
        const char* after;
    } cases[] = {{"150", 150, "150%"},         {"150%", 150, "150%"}, {"自适应", 0, "自适应"},
                 {"0%", 0, "0%"},              {"5%", -1, "5%"},      {"5", -1, "5"},
                 {"99999999999%", -1, "99999999999%"}, {"-99999999999", -1, "-99999999999"},
                 {"1e3", -1, "1e3"}, {"401", -1, "401"},
                 // The table utilities' integer test: empty and "-" alone are
                 // integers (0, fit), a "+" is not, leading zeros are allowed.
                 {"", 0, "0%"}, {"-", 0, "0%"}, {"-%", 0, "-%"}, {"+150", -1, "+150"}, {"075%", 75, "075%"}};
    for (const auto& c : cases) {
        zoom->setEditText(QString::fromUtf8(c.typed));
        EXPECT_EQ(frame->GetZoomScale(), c.value) << c.typed;
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(c.after)) << c.typed;
    }
    // One message for each of the seven rows that expect -1, so reading the scale once must not
    // report the same text twice, and the accepted rows must stay silent.
    EXPECT_EQ(sink.Messages().size(), 7u);
    EXPECT_EQ(sink.Messages().front().text, "请输入一个介于10到400之间的整数");

    // The index counts the units 1, 1000, 10000 and 100000000 from 0 to 3. 12345 is none of these
    // and is expected at 2, the index that 10000 has just given.
    const struct {
        double unit;
        int index;
    } units[] = {{1, 0}, {1000, 1}, {10000, 2}, {12345, 2}, {100000000, 3}};
    for (const auto& u : units) {
        frame->SetMoneyUnit(u.unit);
        EXPECT_EQ(frame->GetMoneyUnitIndex(), u.index) << u.unit;
    }
}

TEST_F(MainFrameFixture, BarsStatusPanesStylesAndThePeriodButton)
{
    EXPECT_EQ(frame->menuBar()->actions().size(), 8);
    auto* main = frame->findChild<QToolBar*>(QStringLiteral("127"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("主工具条"));
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>(QStringLiteral("146"))->width(), 110);
    EXPECT_EQ(frame->statusBar()->findChild<QLabel*>(QStringLiteral("3"))->width(), 30);
    for (const char* name : {"0", "1", "59137"})
        EXPECT_NE(frame->statusBar()->findChild<QLabel*>(QString::fromLatin1(name)), nullptr);

    // Choosing a style both stores the choice through setWindowTheme, as the pair 2 and 1, and
    // moves the check mark, so 40452 is checked and 40451 is not.
    frame->GetRouter().Execute(40452, CommandSource::User);
    EXPECT_EQ(themesWritten, (std::vector<std::pair<int, int>>{{2, 1}}));
    // The fallback values are chosen to fail: a command that gives no checked state at all reads
    // as false here and as true in the next line, and neither expectation would hold.
    EXPECT_TRUE(frame->GetRouter().Query(40452).checked.value_or(false));
    EXPECT_FALSE(frame->GetRouter().Query(40451).checked.value_or(true));

    doc.multiPeriod = false;
    // A change in the document reaches the actions when the router updates them, so the test asks
    // for an update after each switch of multiPeriod.
    frame->GetRouter().UpdateAll();
    for (QAction* action : frame->findChildren<QAction*>(QStringLiteral("40468")))
        EXPECT_FALSE(action->isVisible());
    doc.multiPeriod = true;
    frame->GetRouter().UpdateAll();
    QAction* button = main->findChild<QAction*>(QStringLiteral("40468"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // The button and the menu entry share command 40468 but not their text: the button shows the
    // current period, the entry keeps its fixed wording. An update that wrote one text to both
    // would break one of the two checks.
    EXPECT_EQ(button->text(), QString::fromUtf8("任务时间:2026年"));
    QAction* entry = frame->menuBar()->findChild<QAction*>(QStringLiteral("40468"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromUtf8("选择任务时间"));
}

// Where the colour is in the image: top, bottom, left and right; -1 when
// nowhere.
QRect AreaOfColour(const QImage& image, QColor colour)
{
    // Starts as a null rectangle and grows by one pixel at a time, so a colour that is not found
    // leaves it null. Pixels at (3, 5) and (7, 9) give a box from (3, 5), 5 wide and 5 high. The
    // colour must match exactly, so blended edge pixels of a glyph do not count.
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

TEST_F(MainFrameFixture, TheClientAreaShowsTheTaskCaptionWhenAskedBelowTheMiddle)
{
    frame->show();
    QWidget* viewport = frame->GetMdiArea()->viewport();
    const QColor blue(0, 0, 255);
    // Also shows that the background picture holds no pure blue, so blue found later must come
    // from the caption.
    EXPECT_TRUE(AreaOfColour(viewport->grab().toImage(), blue).isNull()) << "no caption unless asked";
    // "damaged" is read in pairs: d and a give DA, m counts as 0 and a gives 0A, g counts as 0 and
    // e gives 0E, and the last d is not used. A colour may also be three decimal numbers, red
    // first, or one decimal number: 65280 is 0x00FF00, green. The sizes include text, negative and
    // very large values, and with each the caption must still be drawn below the middle.
    const struct {
        const char* size;
        const char* colour;
        QColor expected;
    } cases[] = {{"", "", blue},
                 {"abc", "#FF0000", QColor(255, 0, 0)},
                 {"", "#00ff00", QColor(0, 255, 0)},
                 {"", "#0000FFzz", blue},  // bytes after the sixth digit are ignored
                 {"", "FF0000", QColor(255, 0, 0)},
                 {"600", "#ff0", QColor(0, 0, 0)},  // too short: black, not the default
                 {"", "damaged", QColor(0xDA, 0x0A, 0x0E)},  // a byte that is no hex digit counts as 0
                 {"-40", "255,0,0", QColor(255, 0, 0)},
                 {"-500", "65280", QColor(0, 255, 0)}};
    doc.settings["program.bgtext.show"] = "true";
    for (const auto& c : cases) {
        doc.settings["program.bgtext.size"] = c.size;
        doc.settings["program.bgtext.color"] = c.colour;
        viewport->repaint();
        const QImage image = viewport->grab().toImage();
        const QRect caption = AreaOfColour(image, c.expected);
        ASSERT_FALSE(caption.isNull()) << c.size << " " << c.colour;
        EXPECT_GE(caption.top(), image.height() / 2 + 20) << c.size;
        // Centred, give or take the slant of the italic glyphs.
        EXPECT_LE(std::abs(caption.center().x() - image.width() / 2), caption.width() / 8 + 2) << c.size;
    }
}

// The menu bar's top-level titles.
std::vector<std::string> MenuTitles(const QMenuBar* bar)
{
    // The titles keep their ampersand and shortcut letter, so the expected texts have to contain
    // them as well.
    std::vector<std::string> titles;
    for (const QAction* action : bar->actions())
        titles.push_back(action->text().toStdString());
    return titles;
}

// The entries of the top-level menu with the title, in order.
std::vector<unsigned> MenuIds(const QMenuBar* bar, const char* title)
{
    // Separators and submenus are left out, and so are the entries inside submenus. An unknown
    // title gives an empty list, so check for that before reading back().
    std::vector<unsigned> ids;
    for (const QAction* top : bar->actions()) {
        if (top->text() != QString::fromUtf8(title) || top->menu() == nullptr)
            continue;
        for (const QAction* action : top->menu()->actions()) {
            if (!action->isSeparator() && action->menu() == nullptr)
                ids.push_back(CommandIdOf(action));
        }
    }
    return ids;
}

bool CloseTo(QColor a, QColor b)
{
    // Allows 12 steps on each channel by itself: 100 against 112 is close, 100 against 113 is not,
    // however well the other two channels agree.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

// What the user sees at 1024 x 768: the menus and the main toolbar, the
// status panes, the background picture, the task caption and the unit
// panes of data entry.
TEST_F(MainFrameFixture, TheWindowAsShownAt1024By768)
{
    doc.title = "zone.kvt";
    doc.settings["program.bgtext.show"] = "true";
    frame->SetPaneFactory(216, [] { return new PaneWindow; });
    frame->SetPaneFactory(217, [] { return new PaneWindow; });
    frame->show();
    // Lets pending layout and paint events run before the picture is taken, so that the positions
    // read from the widgets agree with the pixels in the shot.
    QApplication::processEvents();
    ASSERT_EQ(frame->size(), QSize(1024, 768));
    const QImage shot = frame->grab().toImage();
    // When the variable names a file, the picture is also saved there for a person to look at. The
    // checks do not depend on it, and a failed save does not fail the test.
    if (const char* out = std::getenv("ZK_MAINFRAME_SHOT"))
        shot.save(QString::fromLocal8Bit(out));

    EXPECT_EQ(MenuTitles(frame->menuBar()),
              (std::vector<std::string>{"任务(&F)", "录入(&L)", "审核(&F)", "汇总(&Z)", "传送(&C)", "分析(&Q)",
                                        "高级(&G)", "帮助(&H)"}));
    EXPECT_EQ(MenuIds(frame->menuBar(), "高级(&G)"),
              (std::vector<unsigned>{33652, 33653, 40468, 40526, 40655, 40791, 40589}));

    auto* main = frame->findChild<QToolBar*>(QStringLiteral("127"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("主工具条"));
    int buttons = 0;
    for (QAction* action : main->actions()) {
        if (action->isSeparator())
            continue;
        auto* button = qobject_cast<QToolButton*>(main->widgetForAction(action));
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        ++buttons;
        EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_FALSE(button->text().isEmpty());
        const QString family = QFontInfo(button->font()).family();
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            << family.toStdString();
        // The caption under the icon is drawn (greyed when disabled): pixels
        // darker than the bar in the lower third.
        const QRect box(button->mapTo(frame.get(), QPoint(0, 0)), button->size());
        // The top-left pixel of the button stands for its background. Text counts where it is more
        // than 40 darker, so on a background of 240 a pixel of 199 counts and one of 200 does not.
        const int background = shot.pixelColor(box.topLeft()).lightness();
        int dark = 0;
        // For a button 48 high the scan starts 32 rows down, below most of the icon, so that a
        // dark icon alone does not pass for a caption.
        for (int y = box.top() + box.height() * 2 / 3; y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                dark += shot.pixelColor(x, y).lightness() < background - 40 ? 1 : 0;
        }
        EXPECT_GT(dark, 10) << action->objectName().toStdString();
    }
    EXPECT_EQ(buttons, 7);

    const QStatusBar* status = frame->statusBar();
    int panes = 0;
    for (const char* name : {"0", "1", "146", "3", "59137"}) {
        auto* pane = status->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(pane, nullptr) << name;
        EXPECT_TRUE(pane->isVisible()) << name;
        EXPECT_TRUE(QRect(QPoint(0, 0), frame->size()).contains(QRect(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size())))
            << name;
        ++panes;
    }
    EXPECT_EQ(panes, 5);
    EXPECT_EQ(status->findChild<QLabel*>(QStringLiteral("146"))->width(), 110);
    EXPECT_EQ(status->findChild<QLabel*>(QStringLiteral("3"))->width(), 30);

    // The picture fills the client area: corners and centre.
    QWidget* viewport = frame->GetMdiArea()->viewport();
    // The expected picture is stretched to the viewport here without keeping its proportions and
    // then compared at five points. Four lie one pixel inside the corners; the fifth lies a
    // quarter of the way down, clear of the caption in the lower half.
    const QImage picture = FrameBitmap(313).scaled(viewport->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QPoint origin = viewport->mapTo(frame.get(), QPoint(0, 0));
    const int w = viewport->width(), h = viewport->height();
    for (const QPoint& at : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2), QPoint(w / 2, h / 4)})
        EXPECT_TRUE(CloseTo(shot.pixelColor(origin + at), picture.pixelColor(at))) << at.x() << "," << at.y();

    // "(zone)" in blue, centred in the lower half.
    const QImage area = shot.copy(QRect(origin, viewport->size()));
    const QRect caption = AreaOfColour(area, QColor(0, 0, 255));
    ASSERT_FALSE(caption.isNull());
    EXPECT_GE(caption.top(), h / 2 + 20);
    EXPECT_LE(std::abs(caption.center().x() - w / 2), caption.width() / 8 + 2);
    // Measures the text in the face the caption is expected to use when no size is set: 28 pixels,
    // bold and italic. The drawn width may differ by 6 pixels, because the box covers the inked
    // pixels while the advance includes the space around the glyphs.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(28);
    font.setBold(true);
    font.setItalic(true);
    EXPECT_LE(std::abs(caption.width() - QFontMetrics(font).horizontalAdvance(QStringLiteral("(zone)"))), 6)
        << "the title up to its first dot";

    // Data entry: the unit panes tabbed on the left of the windows.
    Action("40438")->trigger();
    QApplication::processEvents();
    QTabBar* tabs = nullptr;
    // A frame can hold other tab bars too. The one wanted is visible, has two tabs and is a direct
    // child of the frame.
    for (QTabBar* bar : frame->findChildren<QTabBar*>()) {
        if (bar->isVisible() && bar->count() == 2 && bar->parentWidget() == frame.get())
            tabs = bar;
    }
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("单位列表"));
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("单位树"));
    // The right edge of the tabs may touch the left edge of the client area but not pass it, hence
    // the 1 added to a strict comparison.
    EXPECT_LT(tabs->mapTo(frame.get(), QPoint(0, 0)).x() + tabs->width(),
              frame->GetMdiArea()->mapTo(frame.get(), QPoint(0, 0)).x() + 1);
    EXPECT_FALSE(frame->GetPane(216)->windowIcon().isNull());
    EXPECT_FALSE(frame->GetPane(217)->windowIcon().isNull());
}

// The shape of a toolbar button's picture as drawn: the pixels of its icon
// band that differ from the button's background in their row, cut to their
// bounding box, so that buttons of different widths compare by picture.
QImage ButtonGlyph(QToolButton* button)
{
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Limits the search to the icon and a margin of 6 rows, so the caption below does not become
    // part of the shape. With icons 32 high that is 38 rows, or the whole button when it is lower
    // than that.
    const int band = std::min(shot.height(), button->iconSize().height() + 6);
    QRect box;
    for (int y = 0; y < band; ++y) {
        // Taken from the first column of each row, because a bar may be shaded from top to bottom
        // and one background colour would then not fit all rows.
        const QColor background = shot.pixelColor(0, y);
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The differences of the three channels are added up: 10 on each makes 30 and still
            // counts as background, 11 on each makes 33 and belongs to the picture.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > 30)
                box |= QRect(x, y, 1, 1);
        }
    }
    // The second pass marks the picture's pixels with one bit each, so colour and greying drop out
    // and the shape remains. A button without a picture gives an empty box and an image of width
    // 0, which the size check in the test rejects.
    QImage glyph(box.size(), QImage::Format_Mono);
    glyph.fill(0);
    for (int y = 0; y < box.height(); ++y) {
        const QColor background = shot.pixelColor(0, box.top() + y);
        for (int x = 0; x < box.width(); ++x) {
            const QColor c = shot.pixelColor(box.left() + x, box.top() + y);
            // Must stay the same test as in the first pass; otherwise the box and the pixels drawn
            // into it would not belong together.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > 30)
                glyph.setPixel(x, y, 1);
        }
    }
    return glyph;
}

// Every button of the main toolbar shows a picture of its own, enabled or
// greyed: no two have the same shape.
TEST_F(MainFrameFixture, TheMainToolBarButtonsShowPicturesOfTheirOwn)
{
    frame->show();
    // Brings the buttons to their enabled or greyed state before they are drawn, so that the
    // shapes are compared in the state a user would see.
    frame->GetRouter().UpdateAll();
    QApplication::processEvents();
    auto* main = frame->findChild<QToolBar*>(QStringLiteral("127"));
    ASSERT_NE(main, nullptr);
    std::vector<std::pair<std::string, QImage>> glyphs;
    for (QAction* action : main->actions()) {
        auto* button = qobject_cast<QToolButton*>(main->widgetForAction(action));
        if (action->isSeparator() || button == nullptr)
            continue;
        const QImage glyph = ButtonGlyph(button);
        EXPECT_GE(glyph.width(), 12) << action->objectName().toStdString();
        EXPECT_GE(glyph.height(), 12) << action->objectName().toStdString();
        glyphs.emplace_back(action->objectName().toStdString(), glyph);
    }
    ASSERT_EQ(glyphs.size(), 7u);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Compares each pair once, 21 comparisons for 7 buttons. Images of different size are
        // unequal too, so a shape has to match in size and in every bit to fail here.
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_NE(glyphs[i].second, glyphs[j].second) << glyphs[i].first << " and " << glyphs[j].first;
    }
}

// Data entry loads menu 131 and its toolbars; a one-period task shows no
// period entry there either; 214 stays without "certificate.properties".
TEST_F(MainFrameFixture, DataEntryMenusAndBars)
{
    doc.multiPeriod = false;
    frame->show();
    Action("40438")->trigger();
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("131"));
    const std::vector<unsigned> sums = MenuIds(frame->menuBar(), "汇总(&Z)");
    ASSERT_FALSE(sums.empty());
    // Read after the check for an empty list, since back() on an empty vector is undefined. 214
    // closes the summary menu and stays visible although the fake task folder does not exist.
    EXPECT_EQ(sums.back(), 214u);
    EXPECT_EQ(frame->menuBar()->actions().at(5)->text(), QString::fromUtf8("汇总(&Z)"));
    QAction* schema = frame->menuBar()->findChild<QAction*>(QStringLiteral("214"));
    ASSERT_NE(schema, nullptr);
    EXPECT_TRUE(schema->isVisible());
    const std::vector<unsigned> advanced = MenuIds(frame->menuBar(), "高级(&G)");
    for (unsigned id : {40585u, 40583u, 40368u})
        EXPECT_NE(std::find(advanced.begin(), advanced.end(), id), advanced.end()) << id;
    for (QAction* action : frame->findChildren<QAction*>(QStringLiteral("40468")))
        EXPECT_FALSE(action->isVisible());

    // The toolbars get their final places when the pending layout events run; the x and y values
    // compared below would be unreliable before that.
    QApplication::processEvents();
    auto* standard = frame->findChild<QToolBar*>(QStringLiteral("131"));
    auto* zoom = frame->findChild<QToolBar*>(QStringLiteral("502"));
    ASSERT_TRUE(standard && zoom);
    EXPECT_EQ(standard->windowTitle(), QString::fromUtf8("标准"));
    EXPECT_EQ(zoom->windowTitle(), QString::fromUtf8("缩放"));
    EXPECT_EQ(frame->toolBarArea(zoom), Qt::TopToolBarArea);
    EXPECT_EQ(zoom->y(), standard->y()) << "one row, the zoom bar right of the standard bar";
    EXPECT_GT(zoom->x(), standard->x());

    // The format bar of a table window brings the line-type combo.
    QToolBar* format = frame->AddCommandBar(499, QStringLiteral("格式"));
    CLineTypeSelecter* lines = frame->GetLineTypeSelecter();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->objectName(), QStringLiteral("33921"));
    EXPECT_EQ(lines->parentWidget(), format);
    EXPECT_EQ(lines->width(), 80);
    EXPECT_EQ(lines->count(), 4);
    // The data is the index plus one, so the four entries carry 1 to 4. Code that reads the line
    // type must take the data and not the index.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines->itemData(i).toInt(), i + 1);
    EXPECT_EQ(lines->currentIndex(), 0);
    EXPECT_NE(format->findChild<QWidget*>(QStringLiteral("40442")), nullptr);

    // Button 33920 opens the ten border buttons of toolbar 141.
    QAction* whole = format->findChild<QAction*>(QStringLiteral("33920"));
    ASSERT_NE(whole, nullptr);
    QMenu* borders = whole->menu();
    ASSERT_NE(borders, nullptr);
    EXPECT_EQ(borders->windowTitle(), QStringLiteral("Borders")) << "the title of the torn-off bar";
    EXPECT_TRUE(borders->isTearOffEnabled());
    EXPECT_EQ(borders->width(), 115);
    std::vector<unsigned> ids;
    for (QAction* action : borders->actions())
        ids.push_back(CommandIdOf(action));
    std::vector<unsigned> expected;
    for (unsigned id = 33911; id <= 33920; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids, expected);
    int bordersRun = 0;
    doc.AddCommand(33915, [&] { ++bordersRun; });
    // The handler for 33915 was added after the popup had been built. An update lets its action
    // become enabled, and triggering a disabled action would do nothing.
    frame->GetRouter().UpdateAll();
    // The entries run from 33911 without a gap, so position 4 is 33915.
    borders->actions().at(4)->trigger();
    EXPECT_EQ(bordersRun, 1) << "the popup's buttons are routed";
}

// The certificate commands show only when their template is in the task
// folder, in the menus and on the bars, whichever target answers their
// update; the summary schema 214 is not one of them.
TEST_F(MainFrameFixture, CertificateCommandsHideWithoutTheirTemplate)
{
    ZkTest::TempDir folder;
    doc.folder = folder.path.string();
    std::ofstream(folder.path / "certificate1.properties") << "name=x\n";
    // References into the tables that menus and bars are built from, not copies. What is added
    // here shows up on entering data entry and would also reach later tests if it were left in.
    std::vector<CommandBarEntry>& menus = MenuTable(131);
    std::vector<CommandBarEntry>& bar = ToolBarTable(131);
    const std::vector<CommandBarEntry> keptMenu = menus[0].items;
    const std::vector<CommandBarEntry> keptBar = bar;
    for (unsigned id : {40548u, 40550u, 40532u}) {
        menus[0].items.push_back({id, "证书", {}});
        bar.push_back({id, "证书", {}});
    }
    // The three commands are answered in different ways: 40548 by an update of the document that
    // enables it, 40550 by a command of the document, 40532 by neither. Hiding must hold for the
    // first as well, although its update says it is enabled.
    doc.AddUpdate(40548, [](CommandState& s) { s.Enable(true); });
    doc.AddCommand(40550, [] {});
    frame->show();
    Action("40438")->trigger();
    // Put back as soon as the menus are built and before the first ASSERT, which could leave the
    // test early. The built menus keep the added entries.
    menus[0].items = keptMenu;
    bar = keptBar;

    QMenu* first = frame->menuBar()->actions().at(0)->menu();
    ASSERT_NE(first, nullptr);
    // Stands for the user opening the menu. The entries are checked after this and after a general
    // update, so that neither of them may bring a hidden command back.
    emit first->aboutToShow();
    frame->GetRouter().UpdateAll();
    const struct {
        const char* id;
        bool shown;
    } cases[] = {{"40548", false}, {"40550", true}, {"40532", false}, {"214", true}};
    for (const auto& c : cases) {
        const QList<QAction*> actions = frame->findChildren<QAction*>(QString::fromLatin1(c.id));
        ASSERT_FALSE(actions.isEmpty()) << c.id;
        // Covers the menu entry and the bar button alike. The only template in the folder belongs
        // to 40550, so that command shows and the other two do not, while 214 shows without one.
        for (QAction* action : actions)
            EXPECT_EQ(action->isVisible(), c.shown) << c.id;
        EXPECT_EQ(frame->GetRouter().Query(QString::fromLatin1(c.id).toUInt()).visible, c.shown) << c.id;
    }
}

// A child window that tells the frame it is a data-entry view, which is the condition for trimming
// the extraction menu.
class DataEntryWindow : public QWidget, public CFrameChild {
public:
    bool IsDataEntryView() override { return true; }
};

// In a data-entry view the seventh menu loses the extraction from the
// annual report and from the accounts software, and a submenu left last.
TEST_F(MainFrameFixture, TheExtractionMenuOfADataEntryView)
{
    std::vector<CommandBarEntry>& menus = MenuTable(131);
    ASSERT_GE(menus.size(), 7u);
    const std::vector<CommandBarEntry> kept = menus[6].items;
    // Two commands that have to go, followed by a submenu that is last in the menu once it is
    // built. The submenu has an entry of its own, so it is not removed for being empty.
    menus[6].items.push_back({40780, "从年报提取数据", {}});
    menus[6].items.push_back({40263, "从财务软件提取数据", {}});
    menus[6].items.push_back({0, "其他", {{40999, "x", {}}}});
    frame->SetInputFrameFactory([] { return new DataEntryWindow; });
    frame->show();
    Action("40438")->trigger();
    menus[6].items = kept;
    QMenu* seventh = frame->menuBar()->actions().at(6)->menu();
    ASSERT_NE(seventh, nullptr);
    // Counted after building and before opening, so it includes the three additions. Opening the
    // menu must take away exactly those three and leave the rest.
    const int before = static_cast<int>(seventh->actions().size());
    emit seventh->aboutToShow();
    EXPECT_EQ(seventh->actions().size(), before - 3);
    for (QAction* action : seventh->actions()) {
        EXPECT_NE(CommandIdOf(action), 40780u);
        EXPECT_NE(CommandIdOf(action), 40263u);
        EXPECT_EQ(action->menu(), nullptr);
    }
}

// The query windows: the task's query folders, the database handed over
// and closed, the menus of each window kind, and the way back.
TEST_F(MainFrameFixture, QueryWindowsOpenThroughTheQueryModuleAndReturn)
{
    ZkTest::TempDir folder;
    doc.folder = folder.path.string();
    auto* listWindow = new PaneWindow;
    frame->SetPaneFactory(216, [&] { return listWindow; });
    frame->SetPaneFactory(274, [] { return new QWidget; });
    frame->show();
    Action("40438")->trigger();
    QMdiSubWindow* input = frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(input, nullptr);
    doc.log.clear();

    // The four query folders are created inside the task folder, so this test needs a real
    // temporary folder. The request carries the full path of the task and the database name, and
    // the document's database is closed for the query window.
    frame->GetRouter().Execute(40440, CommandSource::User);
    for (const char* sub : {"查询", "查询/模板", "查询/条件", "查询/结果"})
        EXPECT_TRUE(QDir(QString::fromStdString(doc.folder) + '/' + QString::fromUtf8(sub)).exists()) << sub;
    ASSERT_EQ(queryRequests.size(), 1u);
    EXPECT_EQ(queryRequests[0].templateId, 509u);
    EXPECT_EQ(queryRequests[0].taskPath, doc.folder + "/plan.kvt");
    EXPECT_EQ(queryRequests[0].database, "2026");
    EXPECT_EQ(doc.log, std::vector<std::string>{"CloseDatabase"});
    EXPECT_EQ(frame->GetFrameMode(), 4);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("509"));
    EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("449")), nullptr);
    EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("502")), nullptr);
    EXPECT_FALSE(frame->GetPane(216)->isVisible()) << "the panes close while the query window is shown";
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("凯岚通用报表管理系统 - [plan]"));

    // Closing the main window closes the design window and returns to data entry.
    doc.log.clear();
    // The first close() ends the design window and not the frame. The data-entry window opened
    // before it becomes active again, with mode 1 and menu 131.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame->GetMdiArea()->activeSubWindow(), input);
    EXPECT_EQ(frame->GetFrameMode(), 1);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("131"));
    EXPECT_EQ(doc.mode, 1);
    EXPECT_EQ(doc.log.back(), "views 1");
    // The database closed for the design window is open again before the
    // views show data entry.
    EXPECT_EQ(std::count(doc.log.begin(), doc.log.end(), "ReopenDatabase"), 1);
    // Compares positions in the log: the first reopening must stand before the first "views 1",
    // otherwise the views would refresh on a closed database.
    EXPECT_LT(std::find(doc.log.begin(), doc.log.end(), "ReopenDatabase") - doc.log.begin(),
              std::find(doc.log.begin(), doc.log.end(), "views 1") - doc.log.begin());
    EXPECT_TRUE(frame->GetPane(216)->isVisible());
    EXPECT_EQ(frame->GetPane(216)->widget(), listWindow);

    // The result window of the query windows, then the quick query.
    frame->GetRouter().Execute(1124, CommandSource::Code);
    EXPECT_EQ(frame->GetFrameMode(), 5);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("448"));
    auto* results = frame->findChild<QToolBar*>(QStringLiteral("448"));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->windowTitle(), QString::fromUtf8("标准"));
    QDockWidget* folders = frame->GetPane(274);
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->isVisible());
    EXPECT_EQ(folders->windowTitle(), QString::fromUtf8("结果目录"));
    EXPECT_EQ(frame->dockWidgetArea(folders), Qt::LeftDockWidgetArea);

    frame->GetRouter().Execute(40511, CommandSource::User);
    // Takes the latest request, since earlier windows have already left theirs in the list.
    EXPECT_EQ(queryRequests.back().templateId, 513u);
    EXPECT_EQ(frame->GetFrameMode(), 6);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("513"));
    auto* quick = frame->findChild<QToolBar*>(QStringLiteral("513"));
    ASSERT_NE(quick, nullptr);
    // Buttons on one bar differ in style: 32985 and 32987 show their icon alone, 40485 has its
    // text under the icon.
    for (const auto& [id, style] : std::vector<std::pair<const char*, Qt::ToolButtonStyle>>{
             {"32985", Qt::ToolButtonIconOnly}, {"32987", Qt::ToolButtonIconOnly}, {"40485", Qt::ToolButtonTextUnderIcon}}) {
        auto* button = qobject_cast<QToolButton*>(quick->widgetForAction(quick->findChild<QAction*>(QString::fromLatin1(id))));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->toolButtonStyle(), style) << id;
    }
    doc.enterDataMode = false;
    // The number of requests is noted first, because the list already holds earlier ones. It must
    // not grow when the document refuses data mode.
    const std::size_t opened = queryRequests.size();
    frame->GetRouter().Execute(40511, CommandSource::User);
    EXPECT_EQ(queryRequests.size(), opened) << "a refused data mode opens no quick query";
}

}  // namespace

/*
 * Tests the main frame without the real application or a real task. A fake document logs what the
 * frame asks of it, a bare command target records the commands that get as far as the application,
 * and a message sink answers the questions. The fixture hands these to the frame as services.
 * Tests run commands through the router or through actions found by their number, then read the
 * logs, the frame's state and its child widgets. Answers are queued before the command that asks,
 * since the question is settled within that call.
 */
#include "client/app/ui/MainFrame.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/app/ui/FrameTaskDocument.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

namespace {

// The task document as the frame sees it; saving (57603) is its command.
class FakeFrameTaskDocument : public CFrameTaskDocument {
public:
    // Calls in the order they came; the tests compare whole logs, so an extra call fails them as
    // well as a missing one.
    std::vector<std::string> log;
    bool modified = false;
    bool saveWorks = true;
    bool canClose = true;
    bool enterDataMode = true;
    bool multiPeriod = true;
    // Starts at 2. EnterDataMode sets 1 only when it succeeds, and closing the data-entry window
    // is expected to bring 2 back.
    int mode = 2;

    FakeFrameTaskDocument()
    {
        // The command returns nothing, so a failed save shows only in the modified flag staying
        // set.
        AddCommand(57603, [this] {
            log.push_back("57603");
            if (saveWorks)
                modified = false;
        });
        AddCommand(57602, [this] { log.push_back("57602"); });
    }
    std::string GetTitle() const override { return "plan.kvt"; }
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool on) override { modified = on; }
    bool CanCloseFrame() override
    {
        log.push_back("CanCloseFrame");
        return canClose;
    }
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    bool EnterDataMode() override
    {
        if (enterDataMode)
            mode = 1;
        return enterDataMode;
    }
    void ClearCurrentTable() override {}
    void ClearTableData() override { log.push_back("ClearTableData"); }
    void UpdateAllViews(int hint) override { log.push_back("views " + std::to_string(hint)); }
    double GetBaseUnit() const override { return 1000; }
    bool IsMultiPeriod() const override { return multiPeriod; }
    std::string GetPeriodText() const override { return "2026年"; }
    std::string GetTaskFolder() const override { return "/nonexistent-task-folder"; }
    std::map<std::string, std::string> settings;
    // An unknown key gives an empty string, so a setting that is missing looks the same as one
    // that is empty.
    std::string GetTaskSetting(const std::string& key) const override
    {
        const auto found = settings.find(key);
        return found != settings.end() ? found->second : std::string();
    }
};

class PaneWindow : public QWidget, public CPaneMessageTarget {
public:
    std::vector<unsigned> received;
    long OnPaneMessage(unsigned message, unsigned long, long) override
    {
        received.push_back(message);
        // A value other than 0, so that a test can tell the window's own answer from a plain 0 of
        // the frame.
        return 7;
    }
};

struct MainFrameFixture : ::testing::Test {
    FakeFrameTaskDocument doc;
    bool withTask = true;
    CommandTarget app;
    std::vector<std::string> appLog;
    std::string role = "1";
    std::vector<std::pair<int, int>> themesWritten;
    // Declared last and therefore destroyed first: the services hold pointers to doc and app and
    // lambdas over this fixture, which must outlive the frame.
    std::unique_ptr<CMainFrame> frame;

    MainFrameFixture()
    {
        app.AddCommand(57617, [this] { appLog.push_back("open"); });
        app.AddCommand(57600, [this] { appLog.push_back("new"); });
        app.AddCommand(40444, [this] { appLog.push_back("close"); });
        CMainFrameServices services;
        // Reads withTask on each call, so a test can take the task away in the middle.
        services.getTaskDocument = [this]() -> CFrameTaskDocument* { return withTask ? &doc : nullptr; };
        services.application = &app;
        services.isUserManageEnabled = [this] { return role == "1"; };
        services.setWindowTheme = [this](int theme, int pane) { themesWritten.emplace_back(theme, pane); };
        frame = std::make_unique<CMainFrame>(std::move(services));
        frame->resize(1024, 768);
    }

    // Actions carry their command number as object name. findChild searches the whole tree and
    // gives one match or null, even when a menu and a toolbar both hold the command.
    QAction* Action(const char* id) const { return frame->findChild<QAction*>(QString::fromLatin1(id)); }
    bool Enabled(unsigned id) const { return frame->GetRouter().Query(id).enabled; }
    std::vector<std::string> Texts(const RecordingMessageSink& sink) const
    {
        std::vector<std::string> texts;
        for (const auto& message : sink.Messages())
            texts.push_back(message.text);
        return texts;
    }
};

// The document handles 40438 itself here, so the frame's own handler must not run and its mode
// stays 0.
TEST_F(MainFrameFixture, TheTaskDocumentComesFirstAndTaskCommandsNeedATask)
{
    int documentRuns = 0;
    doc.AddCommand(40438, [&] { ++documentRuns; });
    doc.AddUpdate(40368, [](CommandState& s) { s.Enable(false); });
    ASSERT_NE(Action("40438"), nullptr);
    Action("40438")->trigger();
    EXPECT_EQ(documentRuns, 1);
    EXPECT_EQ(frame->GetFrameMode(), 0) << "the frame's data entry never ran";
    EXPECT_FALSE(Enabled(40368));

    withTask = false;
    for (unsigned id : {40438u, 40440u, 40572u, 40574u, 40441u, 40511u, 40468u})
        EXPECT_FALSE(Enabled(id)) << id;
    // Only the document's update handler had disabled 40368. With the document out of the route
    // the command is enabled again.
    EXPECT_TRUE(Enabled(40368));
    EXPECT_TRUE(Enabled(40583));
    // The role is looked up at query time, so the change takes effect without building a new
    // frame.
    role = "2";
    EXPECT_FALSE(Enabled(40583));
}

// Two questions stand before the application's command: whether to open another task at all and,
// with unsaved edits, whether to save.
TEST_F(MainFrameFixture, OpeningAnotherTaskAsksAndSavesFirst)
{
    RecordingMessageSink sink;
    frame->GetRouter().Execute(57616, CommandSource::User);
    EXPECT_TRUE(sink.Messages().empty());
    // Refusing the first question ends the command, so the application's log stays empty.
    sink.Answer(IDNO);
    frame->GetRouter().Execute(57617, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    doc.modified = true;
    // The first answer agrees to open another task, the second agrees to save the edits.
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    frame->GetRouter().Execute(57617, CommandSource::User);
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{"打开新任务会导致自动关闭旧任务, 继续打开吗?.",
                                                      "打开新任务会导致自动关闭旧任务, 继续打开吗?.",
                                                      "将改动保存到plan.kvt?"}));
    // The save comes before 57602, and the modified flag is clear by the time the application
    // opens the other task.
    EXPECT_EQ(doc.log, (std::vector<std::string>{"57603", "57602"}));
    EXPECT_EQ(appLog, std::vector<std::string>{"open"});
}

// Saving fails throughout this test, so no IDYES to the save question may lead to 57602 or to the
// application.
TEST_F(MainFrameFixture, AFailedSaveKeepsTheTaskAndItsEdits)
{
    RecordingMessageSink sink;
    doc.modified = true;
    doc.saveWorks = false;
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    frame->GetRouter().Execute(57600, CommandSource::User);
    EXPECT_EQ(doc.log, std::vector<std::string>{"57603"});
    EXPECT_TRUE(doc.modified);
    // Closing takes one answer where opening took two, as it asks only about saving.
    sink.Answer(IDYES);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    EXPECT_TRUE(doc.modified);

    // Cancel stops the close without trying to save.
    sink.Answer(IDCANCEL);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_TRUE(appLog.empty());
    EXPECT_TRUE(doc.modified);
    // With IDNO the close goes ahead. Saving cannot clear the flag in this test, so the frame must
    // have dropped it through SetModifiedFlag.
    sink.Answer(IDNO);
    frame->GetRouter().Execute(40444, CommandSource::User);
    EXPECT_EQ(appLog, std::vector<std::string>{"close"});
    EXPECT_FALSE(doc.modified);
}

// Follows one data-entry window from opening to closing. The frame's close button acts in two
// stages: first it closes that window, and only with no window left does it end the program.
TEST_F(MainFrameFixture, DataEntryOpensTheWindowAndClosingReturnsToTheMainMenus)
{
    // Set before data entry starts, because that is when the unit panes are made.
    frame->SetPaneFactory(216, [] { return new PaneWindow; });
    frame->SetPaneFactory(217, [] { return new PaneWindow; });
    frame->show();
    // The title "plan.kvt" appears without its extension, and only while no data entry is open.
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("凯岚通用报表管理系统 - [plan]"));
    Action("40438")->trigger();
    EXPECT_EQ(frame->GetFrameMode(), 1);
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("凯岚通用报表管理系统"));
    // The document's base unit of 1000 selects index 1.
    EXPECT_EQ(frame->GetMoneyUnitIndex(), 1);
    QDockWidget* list = frame->GetPane(216);
    QDockWidget* tree = frame->GetPane(217);
    ASSERT_TRUE(list && tree);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8("单位列表"));
    EXPECT_EQ(tree->windowTitle(), QString::fromUtf8("单位树"));
    EXPECT_TRUE(frame->tabifiedDockWidgets(list).contains(tree));
    // The mask covers both flags, so the check fails if the user could either close the pane or
    // pull it off.
    EXPECT_FALSE(list->features() & (QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable));
    EXPECT_EQ(frame->dockWidgetArea(list), Qt::LeftDockWidgetArea);
    EXPECT_EQ(list->widget()->objectName(), QStringLiteral("59649"));

    // Cancelled save question: the window stays and so do the edits.
    doc.modified = true;
    doc.canClose = false;
    // close() gives false here because the document refused, and again below after a successful
    // step. Only the window list and the mode tell the two cases apart.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 1);

    doc.canClose = true;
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

// Covers the two ways of sending: SendToUnitPanes leaves out a hidden list, while SendPaneMessage
// reaches a pane whether it is hidden or not.
TEST_F(MainFrameFixture, UnitPaneMessagesSkipAHiddenListPane)
{
    auto* listWindow = new PaneWindow;
    auto* treeWindow = new PaneWindow;
    frame->SetPaneFactory(216, [&] { return listWindow; });
    frame->SetPaneFactory(217, [&] { return treeWindow; });
    frame->SetPaneFactory(221, [] { return nullptr; });  // a failing factory
    frame->show();
    Action("40438")->trigger();
    frame->GetPane(216)->hide();
    // Drops what the windows received while data entry opened, so that only the messages sent
    // below count.
    listWindow->received.clear();
    treeWindow->received.clear();
    frame->SendToUnitPanes(1124, 0, 0);
    EXPECT_TRUE(listWindow->received.empty());
    EXPECT_EQ(treeWindow->received, std::vector<unsigned>{1124});
    EXPECT_EQ(frame->SendPaneMessage(217, 1128, 0, 0), 7);
    // With 1 as last argument the message still arrives, but the result is 0 instead of the
    // window's 7.
    EXPECT_EQ(frame->SendPaneMessage(216, 1128, 0, 1), 0);
    EXPECT_EQ(listWindow->received, std::vector<unsigned>{1128});
    EXPECT_FALSE(frame->GetPane(216)->isVisible());

    doc.log.clear();
    frame->ShowAuditMessages();
    QDockWidget* audit = frame->GetPane(221);
    ASSERT_NE(audit, nullptr);
    // A factory that returns null still gets its dock, only without a widget in it.
    EXPECT_EQ(audit->widget(), nullptr);
    EXPECT_EQ(frame->dockWidgetArea(audit), Qt::BottomDockWidgetArea);
    EXPECT_EQ(doc.log, std::vector<std::string>{"views 3"});

    // Registered after data entry has opened, which is early enough because this pane is made when
    // first asked for.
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
    // The expected numbers are running totals: mode 2 leaves 0, mode 1 makes it 1, mode 0 keeps 1
    // and mode 3 makes it 2. The command thus runs in modes 1 and 3 only.
    for (const auto& [mode, expected] : std::vector<std::pair<int, int>>{{2, 0}, {1, 1}, {0, 1}, {3, 2}}) {
        doc.mode = mode;
        QTest::mouseDClick(pane, Qt::LeftButton);
        EXPECT_EQ(runs, expected) << mode;
    }
}

// F11 is a toggle: the second press has to undo the window flags, the status bar, the panes and
// the toolbars that the first one changed.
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
    EXPECT_FALSE(frame->GetPane(216)->isVisible());
    // GetZoomScale falls back to 100 when there is no zoom box to read.
    EXPECT_EQ(frame->GetZoomScale(), 100) << "no zoom toolbar in full screen";

    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->GetPane(216)->isVisible());
    // The same widget as before: the pane was hidden and shown again, not made anew by its
    // factory.
    EXPECT_EQ(frame->GetPane(216)->widget(), listWindow);
    EXPECT_NE(frame->findChild<QToolBar*>(QStringLiteral("502")), nullptr);
    EXPECT_EQ(frame->findChild<QToolBar*>(QStringLiteral("379")), nullptr);
}

TEST_F(MainFrameFixture, ZoomAndMoneyUnit)
{
    RecordingMessageSink sink;
    // Before data entry there is no zoom box and no money unit, hence the defaults 100 and -1.
    EXPECT_EQ(frame->GetZoomScale(), 100);
    EXPECT_EQ(frame->GetMoneyUnitIndex(), -1);
    Action("40438")->trigger();
    auto* zoom = frame->findChild<QComboBox*>(QStringLiteral("1054"));
    ASSERT_NE(zoom, nullptr);
    // Typed text, resulting scale and the text left in the box. "150" gives 150 and is rewritten
    // as "150%", whereas "401" is refused with -1 and stays as typed. "0%" is accepted as 0, like
    // "自适应", although it lies outside 10 to 400. 99999999999 is beyond a 32-bit int and must be
    // refused, not wrapped.
    const struct {
        const char* typed;
        int value;
        const char* after;
    } cases[] = {{"150", 150, "150%"},         {"150%", 150, "150%"}, {"自适应", 0, "自适应"},
                 {"0%", 0, "0%"},              {"5%", -1, "5%"},      {"5", -1, "5"},
                 {"99999999999%", -1, "99999999999%"}, {"1e3", -1, "1e3"}, {"401", -1, "401"}};
    for (const auto& c : cases) {
        zoom->setEditText(QString::fromUtf8(c.typed));
        EXPECT_EQ(frame->GetZoomScale(), c.value) << c.typed;
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(c.after)) << c.typed;
    }
    // One message for each of the five cases with -1; the accepted ones show none.
    EXPECT_EQ(sink.Messages().size(), 5u);
    EXPECT_EQ(sink.Messages().front().text, "请输入一个介于10到400之间的整数");

    // 12345 is none of the other listed units; coming right after 10000, it expects the same index
    // 2.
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

    frame->GetRouter().Execute(40452, CommandSource::User);
    EXPECT_EQ(themesWritten, (std::vector<std::pair<int, int>>{{2, 1}}));
    // Each fallback is the opposite of what is expected, so a command without any checked state
    // fails the test too.
    EXPECT_TRUE(frame->GetRouter().Query(40452).checked.value_or(false));
    EXPECT_FALSE(frame->GetRouter().Query(40451).checked.value_or(true));

    doc.multiPeriod = false;
    // The fake document changes without telling anyone, so the command states have to be refreshed
    // by hand.
    frame->GetRouter().UpdateAll();
    // The command has an action in the menu as well as on the toolbar, and both have to disappear.
    for (QAction* action : frame->findChildren<QAction*>(QStringLiteral("40468")))
        EXPECT_FALSE(action->isVisible());
    doc.multiPeriod = true;
    frame->GetRouter().UpdateAll();
    // Searched below the toolbar only. This action carries the period in its text, while the menu
    // entry checked further down keeps a fixed one.
    QAction* button = main->findChild<QAction*>(QStringLiteral("40468"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QString::fromUtf8("任务时间:2026年"));
    QAction* entry = frame->menuBar()->findChild<QAction*>(QStringLiteral("40468"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromUtf8("选择任务时间"));
}

// Where the colour is in the image: top, bottom, left and right; -1 when
// nowhere.
QRect AreaOfColour(const QImage& image, QColor colour)
{
    // A default QRect is null, and uniting it with a one-pixel rectangle gives that rectangle.
    // Pixels at (3, 5) and (7, 2) thus end as left 3, top 2, right 7 and bottom 5. Without a match
    // the result stays null, which the caller tests with isNull().
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the exact colour counts, so blended pixels at the edges of the glyphs are left
            // out.
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Paints the caption under several size and colour settings and finds it again by its colour, so
// no text has to be recognised.
TEST_F(MainFrameFixture, TheClientAreaShowsTheTaskCaptionWhenAskedBelowTheMiddle)
{
    frame->show();
    QWidget* viewport = frame->GetMdiArea()->viewport();
    const QColor blue(0, 0, 255);
    EXPECT_TRUE(AreaOfColour(viewport->grab().toImage(), blue).isNull()) << "no caption unless asked";
    // Settings that are empty, unreadable or incomplete, such as "1,2", fall back to blue. A
    // colour may be three numbers or one: 65280 is 255 * 256, which gives pure green.
    const struct {
        const char* size;
        const char* colour;
        QColor expected;
    } cases[] = {{"", "", blue},          {"abc", "damaged", blue}, {"600", "1,2", blue},
                 {"-40", "255,0,0", QColor(255, 0, 0)}, {"-500", "65280", QColor(0, 255, 0)}};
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

}  // namespace

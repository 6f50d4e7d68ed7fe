// What the main window shows of itself: the about box and its link, the
// three window styles, the database pane of the status bar.

#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "client/frame/tests/InputWindowSupport.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "client/tableviews/InputTableView.h"
#include "table/Table.h"
#include "report/ui/DesktopOpen.h"
#include "report/ui/HyperLink.h"

namespace {

namespace fs = std::filesystem;

// Runs `act` on the next modal dialog once it is up, then closes it.
void OnNextModal(std::function<void(QDialog&)> act, int turns = 400)
{
    // Must be armed before the call that opens the dialog, since a modal dialog holds that call
    // until it closes; the timer then fires in the dialog's own event loop. Without a dialog it
    // arms itself again with one turn less, so 400 turns give 401 looks. It then gives up
    // silently, and the checks after the call have to notice that `act` never ran.
    QTimer::singleShot(0, [act, turns] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            act(*dialog);
            // `act` may have closed the dialog itself, as the about box test does with its button;
            // a dialog left open would block the test.
            if (dialog->isVisible())
                dialog->reject();
            return;
        }
        if (turns > 0)
            OnNextModal(act, turns - 1);
    });
}

// Pictures are for people to look at: a failed save is ignored and fails no test. Creating the
// folder is harmless when it exists, but throws when it cannot be made.
void SaveShot(const QImage& shot, const char* name)
{
    fs::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QString::fromUtf8(ZK_SCREENSHOT_DIR "/") + QString::fromUtf8(name));
}

// Starts a client of its own for each test. `frame` is copied out of `client`, so `client` has to
// stay declared before it.
struct FrameLooks : ::testing::Test {
    AnalysisTest::RunningClient client;
    CMainFrame* frame = client.frame;

    // Menu actions bear their command id in decimal as object name; an id without an action gives
    // null.
    QAction* MenuAction(unsigned id) const
    {
        return frame->menuBar()->findChild<QAction*>(QString::number(id));
    }
};

TEST_F(FrameLooks, AboutOpensDialog100WhoseLinkOpensThroughTheDesktop)
{
    ASSERT_NE(frame, nullptr);
    QAction* about = MenuAction(57664);
    ASSERT_NE(about, nullptr);
    // The router sets the enabled state of the actions, so it is brought up to date before that
    // state is read.
    frame->GetRouter().UpdateAll();
    EXPECT_TRUE(about->isEnabled());

    struct Opened {
        std::vector<std::string> targets;
        bool works = true;
    } opened;
    // Records each address instead of opening it and reports success or failure as `works` says.
    // It refers to a local variable, so the former opener has to be put back before the test ends.
    const Report::DesktopOpener before = Report::SetDesktopOpener([&opened](const std::string& target) {
        opened.targets.push_back(target);
        return opened.works;
    });
    std::string title, url;
    bool visited = false;
    OnNextModal([&](QDialog& dialog) {
        dialog.adjustSize();
        QCoreApplication::processEvents();
        title = dialog.windowTitle().toStdString();
        auto* link = dialog.findChild<CHyperLink*>(QStringLiteral("1321"));
        // A failed ASSERT leaves only this lambda; OnNextModal then still closes the dialog and
        // the checks after trigger() run.
        ASSERT_NE(link, nullptr);
        ASSERT_NE(dialog.findChild<QPushButton*>(QStringLiteral("1")), nullptr);
        SaveShot(dialog.grab().toImage(), "about.png");
        url = link->GetURL();
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // Read after the opening that worked and before the one that fails, so it speaks for the
        // first click alone.
        visited = link->GetVisited();
        // No program for the address: the link says so.
        opened.works = false;
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    about->trigger();
    (void)Report::SetDesktopOpener(before);
    EXPECT_EQ(title, "关于");
    EXPECT_FALSE(url.empty());
    // Both clicks passed on the same address; the failed attempt counts too.
    EXPECT_EQ(opened.targets, (std::vector<std::string>{url, url}));
    EXPECT_TRUE(visited);
    // One message for two clicks: the opening that worked said nothing.
    ASSERT_EQ(client.sink.Texts().size(), 1u);
    EXPECT_EQ(client.sink.Texts()[0].rfind("Unable to open hyperlink:", 0), 0u) << client.sink.Texts()[0];
}

// The three styles, each from its menu item: checked alone, with its own
// bar background, tab strip and selection colour.
TEST_F(FrameLooks, TheThreeWindowStylesLookApart)
{
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(client.Run(40438));
    QCoreApplication::processEvents();
    const unsigned ids[] = {40451, 40452, 40453};
    const char* const names[] = {"办公XP风格", "办公2003风格", "系统原生风格"};
    const char* const files[] = {"style-office-xp.png", "style-office-2003.png", "style-native.png"};
    std::vector<QRgb> barColours, highlights;
    // The ids, names and files belong together by index.
    for (int i = 0; i < 3; ++i) {
        QAction* style = MenuAction(ids[i]);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->text().toStdString(), names[i]);
        style->trigger();
        QCoreApplication::processEvents();
        frame->GetRouter().UpdateAll();
        // Checks all three items after each choice, so an earlier style that stayed checked is
        // caught.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(MenuAction(ids[j])->isChecked(), i == j) << names[i] << " " << ids[j];
        const QImage shot = frame->grab().toImage();
        SaveShot(shot, files[i]);
        // A point of the menu bar right of its last title, and of the status bar.
        QMenuBar* menus = frame->menuBar();
        // The picture is of the whole frame, so the point, 4 pixels from the bar's right edge and
        // at half its height, is carried over into the frame's coordinates.
        const QPoint inBar = menus->mapTo(frame, QPoint(menus->width() - 4, menus->height() / 2));
        barColours.push_back(shot.pixel(inBar));
        highlights.push_back(frame->palette().color(QPalette::Highlight).rgb());
    }
    // Compares the pairs 0-1, 0-2 and 1-2; it is not enough that each style differs from the one
    // before it.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_NE(barColours[i], barColours[j]) << names[i] << " / " << names[j];
            EXPECT_NE(highlights[i], highlights[j]) << names[i] << " / " << names[j];
        }
}

// In data entry the database pane names the open database.
TEST_F(FrameLooks, TheDatabasePaneNamesTheCurrentDatabase)
{
    ASSERT_NE(frame, nullptr);
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("146"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(client.Run(40438));
    QCoreApplication::processEvents();
    frame->GetRouter().UpdateAll();
    const std::string name = client.app.GetTaskDocument()->GetCurrentDatabaseText();
    // An empty name would match an empty pane and prove nothing.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(pane->text().toStdString(), name);
    // As the pane equals the document's text, this also rules out that the document itself gives
    // only this general wording.
    EXPECT_NE(pane->text(), QStringLiteral("当前数据库"));
}

// The cell bar of data entry: after a click on another table's tab and a
// cell of it, the bar names that table's cell, not the last table's.
TEST_F(FrameLooks, TheCellBarFollowsTheTableClicked)
{
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(client.Run(40438));
    QCoreApplication::processEvents();
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<Quarne::CInputTableView*>(window->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto* field = window->findChild<QLabel*>(QStringLiteral("40457"));
    auto* place = window->findChild<QLabel*>(QStringLiteral("40615"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(place, nullptr);
    // Gives the bar a known cell of the cover first; its text must not be empty, or the later
    // comparison would pass with nothing shown.
    view->GoToCell(4, 2);
    QCoreApplication::processEvents();
    const QString coverField = field->text();
    ASSERT_FALSE(coverField.isEmpty());
    QTabBar* tabs = window->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QCoreApplication::processEvents();
    // Fetched after the click, since the view then holds another table than before.
    CTable* profit = view->GetTable();
    ASSERT_NE(profit, nullptr);
    EXPECT_NE(field->text(), coverField) << "still the cover's cell on " << profit->GetTableName();
    // The focus cell is a point: y is the row, x the column. The expected name comes from wherever
    // the switch left the focus, so no cell is fixed here.
    const int r = profit->m_FocusCell.y, c = profit->m_FocusCell.x;
    EXPECT_EQ(field->text().toStdString(), profit->GetCellDBFieldName(r, c));
    SaveShot(frame->grab().toImage(), "cell-bar-after-table-switch.png");
}

// Commands whose change does not show on the table say in the status bar
// what they did.
TEST_F(FrameLooks, CommandsWithoutAVisibleChangeSayWhatTheyDid)
{
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(client.Run(40438));
    QCoreApplication::processEvents();
    auto* message = frame->statusBar()->findChild<QLabel*>(QStringLiteral("0"));
    ASSERT_NE(message, nullptr);
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<Quarne::CInputTableView*>(window->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->GoToCell(3, 2);
    const struct {
        unsigned id;
        // The order counts: 40709 has to run while nothing is modified to answer 数据没有修改; after the
        // change below the same command answers 数据已保存.
        const char* text;
    } steps[] = {{40670, "运算完成"}, {40709, "数据没有修改"}, {33110, "已插入分页线"}, {33112, "已删除分页线"}};
    for (const auto& step : steps) {
        // Emptied so that the text of the step before cannot pass for this one's.
        message->clear();
        frame->GetRouter().UpdateAll();
        ASSERT_TRUE(client.Run(step.id)) << step.id;
        QCoreApplication::processEvents();
        EXPECT_EQ(message->text().toStdString(), step.text) << step.id;
    }
    view->GetTable()->SetCellValue(1, 2, "77");
    // Marked by hand, so the save does not depend on whether setting a cell value marks the table.
    view->GetTable()->SetTableDataModified(true);
    ASSERT_TRUE(client.Run(40709));
    EXPECT_EQ(message->text().toStdString(), "数据已保存");
    // None of the commands may have put up a message as well. The text after << is evaluated only
    // when the check fails, and then the list has a first entry.
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

}  // namespace

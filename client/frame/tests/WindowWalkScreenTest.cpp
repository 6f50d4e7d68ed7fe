// The client's windows as a user walks through them: the sequences that
// once crashed, every kind of document window opened and closed in a fixed
// pseudo-random order, the frame's bars and panes after each close, and
// every enabled menu item and tool-bar button reaching a handler.

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFontComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "client/tableviews/BaseView.h"
#include "client/units/views/UnitTreePrintFrameWnd.h"
#include "platform/ui/FileDialog.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/QueryFrames.h"
#include "table/Table.h"

namespace {

// What the user sees of the frame: its menu titles, visible tool bars and
// visible panes.
struct FrameLook {
    QString menuBar;
    QStringList menus, bars, panes;
    bool operator==(const FrameLook&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FrameLook& look)
{
    return out << look.menuBar.toStdString() << " [" << look.menus.join(',').toStdString() << "] bars ["
               << look.bars.join(',').toStdString() << "] panes [" << look.panes.join(',').toStdString() << ']';
}

FrameLook Look(CMainFrame* frame)
{
    QCoreApplication::processEvents();
    FrameLook look;
    look.menuBar = frame->menuBar()->objectName();
    for (QAction* top : frame->menuBar()->actions())
        look.menus << top->text();
    for (QToolBar* bar : frame->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            look.bars << bar->objectName();
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isVisible())
            look.panes << dock->objectName();
    look.bars.sort();
    look.panes.sort();
    return look;
}

QString ActiveName(CMainFrame* frame)
{
    QMdiSubWindow* child = frame->GetMdiArea()->activeSubWindow();
    return child != nullptr && child->widget() != nullptr ? child->widget()->objectName() : QString();
}

// Rejects the next modal dialog once it is up (the chart and formula
// windows run their own loop); gives up after a few hundred turns.
void RejectNextModal(int turns = 400)
{
    QTimer::singleShot(0, [turns] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        if (turns > 0)
            RejectNextModal(turns - 1);
    });
}

QTreeWidgetItem* TreeItem(QTreeWidget* tree, const char* text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

Query::CQueryDesignFrame* DesignWindow(CMainFrame* frame)
{
    for (QWidget* widget : frame->findChildren<QWidget*>(QStringLiteral("Query.509")))
        if (auto* window = dynamic_cast<Query::CQueryDesignFrame*>(widget))
            return window;
    return nullptr;
}

// In the open design window: 财务分析 › 利润清单 over the three branches,
// then 执行. True when the run's result window is active.
bool RunProfitList(CMainFrame* frame)
{
    Query::CQueryDesignFrame* design = DesignWindow(frame);
    if (design == nullptr)
        return false;
    auto* tree = design->findChild<QTreeWidget*>(QStringLiteral("103"));
    if (tree == nullptr || TreeItem(tree, "财务分析") == nullptr)
        return false;
    TreeItem(tree, "财务分析")->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* profit = TreeItem(tree, "利润清单");
    if (profit == nullptr)
        return false;
    tree->scrollToItem(profit);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(profit).center());
    QCoreApplication::processEvents();
    design->GetDesignDocument()->SetUnits({"110000", "120000", "130000"});
    if (!frame->GetRouter().Execute(40494, CommandSource::User))
        return false;
    QCoreApplication::processEvents();
    return ActiveName(frame) == QLatin1String("448");
}

QAction* BarAction(CMainFrame* frame, const char* bar, const char* id)
{
    if (auto* toolBar = frame->findChild<QToolBar*>(QString::fromLatin1(bar)))
        for (QAction* action : toolBar->actions())
            if (action->objectName() == QLatin1String(id))
                return action;
    return nullptr;
}

void CloseActiveByBox(CMainFrame* frame)
{
    if (QMdiSubWindow* child = frame->GetMdiArea()->activeSubWindow())
        child->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CtrlTab(CMainFrame* frame)
{
    QWidget* target = frame->GetMdiArea()->activeSubWindow();
    QTest::keyClick(target != nullptr ? target : frame->GetMdiArea(), Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

// Every menu item and tool-bar button of the frame as it stands: an enabled
// command has a handler of its own on the route.
std::vector<std::string> EnabledWithoutHandler(CMainFrame* frame)
{
    CommandRouter& router = frame->GetRouter();
    router.UpdateAll();
    std::vector<std::string> found;
    std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                            const QString& where) {
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            if (action->menu() != nullptr) {
                walk(action->menu()->actions(), where + '/' + action->text());
                continue;
            }
            const unsigned id = CommandIdOf(action);
            if (id == 0 || !action->isVisible())
                continue;
            router.Update(action);
            if (action->isEnabled() && router.FindHandler(id) == nullptr)
                found.push_back((where + ' ' + action->text()).toStdString() + " " + std::to_string(id));
        }
    };
    walk(frame->menuBar()->actions(), frame->menuBar()->objectName());
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        if (bar->isVisible())
            walk(bar->actions(), QStringLiteral("bar ") + bar->objectName());
    return found;
}

struct WindowWalk : ::testing::Test {
    AnalysisTest::RunningClient client;
    CMainFrame* frame = client.frame;

    void SetUp() override
    {
        ASSERT_NE(frame, nullptr);
        // The walks start in task mode.
        while (!frame->GetMdiArea()->subWindowList().isEmpty())
            CloseActiveByBox(frame);
        ASSERT_EQ(frame->GetFrameMode(), 0);
    }
    bool Run(unsigned id) { return frame->GetRouter().Execute(id, CommandSource::User); }
};

// Once a segfault in the widgets: a run's result restored, maximised and
// closed, Ctrl+Tab, the design window closed, the main window's close
// button and then 数据录入 on the task tool bar.
TEST_F(WindowWalk, ARunsResultClosedThenTheDesignAndDataEntryAgain)
{
    ASSERT_TRUE(Run(40438));
    ASSERT_EQ(frame->GetFrameMode(), 1);
    ASSERT_TRUE(Run(40440));
    ASSERT_TRUE(RunProfitList(frame));
    QMdiSubWindow* result = frame->GetMdiArea()->activeSubWindow();
    result->showNormal();
    QCoreApplication::processEvents();
    result->showMaximized();
    QCoreApplication::processEvents();
    CloseActiveByBox(frame);
    EXPECT_EQ(ActiveName(frame), QStringLiteral("Query.509"));
    CtrlTab(frame);
    while (frame->GetMdiArea()->activeSubWindow() != nullptr &&
           ActiveName(frame) != QLatin1String("Query.509"))
        CtrlTab(frame);
    CloseActiveByBox(frame);
    EXPECT_EQ(frame->GetFrameMode(), 1);
    EXPECT_FALSE(frame->close()) << "the close button leaves data entry first";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->GetFrameMode(), 0);
    QAction* entry = BarAction(frame, "127", "40438");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->GetFrameMode(), 1);
    EXPECT_EQ(ActiveName(frame), QStringLiteral("131"));
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

// Each query window, opened from task mode and from data entry and closed by
// its MDI close box or its own 关闭: the frame looks as before.
TEST_F(WindowWalk, ClosingAQueryWindowBringsBackTheBarsAndPanesBelow)
{
    struct Kind {
        const char* name;
        std::function<bool()> open;
    };
    const std::vector<Kind> kinds = {
        {"查询设计", [this] { return Run(40440) && ActiveName(frame) == QLatin1String("Query.509"); }},
        {"查询结果", [this] { return Run(40441) && ActiveName(frame) == QLatin1String("448"); }},
    };
    const FrameLook task = Look(frame);
    EXPECT_EQ(task.menuBar, QStringLiteral("127"));
    ASSERT_TRUE(Run(40438));
    const FrameLook entry = Look(frame);
    EXPECT_EQ(entry.menus.size(), 9) << entry;
    EXPECT_TRUE(entry.panes.contains(QStringLiteral("216")) && entry.panes.contains(QStringLiteral("217"))) << entry;
    CloseActiveByBox(frame);
    ASSERT_EQ(Look(frame), task);

    for (const bool fromEntry : {false, true}) {
        for (const Kind& kind : kinds) {
            for (const bool byBox : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + (fromEntry ? " from data entry" : " from task mode") +
                             (byBox ? ", MDI close box" : ", 关闭"));
                if (fromEntry) {
                    ASSERT_TRUE(Run(40438));
                }
                const FrameLook before = Look(frame);
                ASSERT_TRUE(kind.open());
                EXPECT_NE(Look(frame).menuBar, before.menuBar);
                if (byBox)
                    CloseActiveByBox(frame);
                else
                    EXPECT_TRUE(Run(40444));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(Look(frame), before);
                EXPECT_EQ(frame->GetFrameMode(), fromEntry ? 1 : 0);
                if (fromEntry)
                    CloseActiveByBox(frame);
                ASSERT_EQ(frame->GetFrameMode(), 0);
            }
        }
    }
    // A run's result closes to its design window, that one to data entry.
    ASSERT_TRUE(Run(40438));
    ASSERT_TRUE(Run(40440));
    const FrameLook design = Look(frame);
    ASSERT_TRUE(RunProfitList(frame));
    EXPECT_TRUE(Run(40444));
    EXPECT_EQ(Look(frame), design);
    EXPECT_TRUE(Run(40444));
    EXPECT_EQ(Look(frame), entry);
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

// Every kind of document window, 20 times in a fixed pseudo-random order,
// with Ctrl+Tab between them; then the program quits.
TEST_F(WindowWalk, EveryWindowKindOpensAndClosesTwentyTimes)
{
    ASSERT_TRUE(Run(40438));
    const auto inEntry = [this] {
        if (frame->GetFrameMode() == 1)
            return true;
        if (frame->GetFrameMode() == 0)
            return Run(40438);
        return false;
    };
    struct Kind {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Kind> kinds = {
        {"数据录入", [&] { (void)inEntry(); }},
        {"查询设计", [&] { (void)Run(40440); }},
        {"查询结果", [&] { (void)Run(40441); }},
        {"运行结果", [&] {
             if (DesignWindow(frame) == nullptr)
                 (void)Run(40440);
             (void)RunProfitList(frame);
         }},
        {"公式管理", [&] {
             if (!inEntry())
                 return;
             RejectNextModal();
             (void)Run(40655);
         }},
        {"作图", [&] {
             if (!inEntry())
                 return;
             RejectNextModal();
             (void)Run(40320);
         }},
        {"打印单位树", [&] {
             if (!inEntry())
                 return;
             (void)Run(145);
             QCoreApplication::processEvents();
             for (QWidget* widget : QApplication::topLevelWidgets())
                 if (auto* tree = dynamic_cast<CUnitTreePrintFrameWnd*>(widget); tree && tree->isVisible())
                     tree->close();
             QCoreApplication::processEvents();
         }},
        {"关闭", [&] { CloseActiveByBox(frame); }},
        {"关闭命令", [&] {
             if (frame->GetMdiArea()->activeSubWindow() != nullptr)
                 (void)Run(40444);
         }},
        {"Ctrl+Tab", [&] { CtrlTab(frame); }},
    };
    std::mt19937 order(20261218);
    std::uniform_int_distribution<std::size_t> pick(0, kinds.size() - 1);
    for (int round = 0; round < 20 * static_cast<int>(kinds.size()); ++round) {
        const Kind& kind = kinds[pick(order)];
        SCOPED_TRACE(std::string("step ") + std::to_string(round) + " " + kind.name);
        kind.act();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The frame's mode follows whichever window is active.
        const QString active = ActiveName(frame);
        const int mode = active == QLatin1String("131")         ? 1
                         : active == QLatin1String("Query.509") ? 4
                         : active == QLatin1String("448")       ? 5
                         : active.isEmpty()                     ? 0
                                                                : -1;
        if (mode >= 0) {
            ASSERT_EQ(frame->GetFrameMode(), mode);
        }
    }
    // 退出 on the task tool bar, from wherever the walk ended.
    while (frame->GetMdiArea()->activeSubWindow() != nullptr)
        CloseActiveByBox(frame);
    QAction* quit = BarAction(frame, "127", "57665");
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closing a query result over a task with unsaved changes asks nothing
// about the task file; closing data entry still does.
TEST_F(WindowWalk, ClosingAResultAsksNothingAboutTheTaskFile)
{
    ASSERT_TRUE(Run(40438));
    ASSERT_TRUE(Run(40441));
    ASSERT_EQ(ActiveName(frame), QStringLiteral("448"));
    CQuorbinDoc* task = client.app.GetTaskDocument();
    task->SetModifiedFlag(true);
    ASSERT_TRUE(Run(40444));
    QCoreApplication::processEvents();
    EXPECT_NE(ActiveName(frame), QStringLiteral("448"));
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
    EXPECT_TRUE(task->IsModified());
    task->SetModifiedFlag(false);
}

// A result opened over data entry and left open: going back to data entry
// shows data entry's panes, not the result's directory and templates; so
// does closing the result afterwards from data entry's side.
TEST_F(WindowWalk, DataEntryBelowAResultHasItsOwnPanes)
{
    ASSERT_TRUE(Run(40438));
    QMdiSubWindow* entryWindow = frame->GetMdiArea()->activeSubWindow();
    const FrameLook entry = Look(frame);
    ASSERT_TRUE(Run(40441));
    QMdiSubWindow* result = frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(Look(frame), entry);
    frame->GetMdiArea()->setActiveSubWindow(entryWindow);
    EXPECT_EQ(Look(frame), entry);
    result->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Look(frame), entry);
    ASSERT_TRUE(Run(40441));
    CtrlTab(frame);
    CtrlTab(frame);
    ASSERT_EQ(ActiveName(frame), QStringLiteral("448"));
    CloseActiveByBox(frame);
    EXPECT_EQ(Look(frame), entry);
}

// The font box is the frame's, shared by every window: a query window that
// changed it must not leave its face and size shown over data entry's cell.
TEST_F(WindowWalk, BackInDataEntryTheFontBoxShowsTheFocusCell)
{
    ASSERT_TRUE(Run(40438));
    QMdiSubWindow* entryWindow = frame->GetMdiArea()->activeSubWindow();
    Quarne::CInputChildFrame* entry = InputWindowTest::FindInputWindow(frame);
    ASSERT_TRUE(entryWindow != nullptr && entry != nullptr && entry->GetActiveView() != nullptr);
    CTable* table = entry->GetActiveView()->GetTable();
    ASSERT_NE(table, nullptr);
    const LOGFONTA cell = table->GetCell(table->m_FocusCell.y, table->m_FocusCell.x).GetFont();
    auto* faces = frame->findChild<QFontComboBox*>(QStringLiteral("40442"));
    auto* sizes = frame->findChild<QComboBox*>(QStringLiteral("40443"));
    ASSERT_TRUE(faces != nullptr && sizes != nullptr);
    const QString face = faces->currentFont().family();
    const QString size = QString::number(cell.lfHeight);
    ASSERT_EQ(sizes->currentText(), size);

    ASSERT_TRUE(Run(40441));
    ASSERT_EQ(ActiveName(frame), QStringLiteral("448"));
    // What a query window leaves in the box: another face and size.
    for (QFontComboBox* box : frame->findChildren<QFontComboBox*>(QStringLiteral("40442")))
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i) != face) {
                box->setCurrentIndex(i);
                break;
            }
    for (QComboBox* box : frame->findChildren<QComboBox*>(QStringLiteral("40443")))
        box->setCurrentIndex(box->findText(size) == 0 ? 1 : 0);

    frame->GetMdiArea()->setActiveSubWindow(entryWindow);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->GetFrameMode(), 1);
    faces = frame->findChild<QFontComboBox*>(QStringLiteral("40442"));
    sizes = frame->findChild<QComboBox*>(QStringLiteral("40443"));
    ASSERT_TRUE(faces != nullptr && sizes != nullptr);
    EXPECT_EQ(faces->currentFont().family(), face);
    EXPECT_EQ(sizes->currentText(), size);
}

// Menus and actions alive in the whole program.
std::pair<int, int> MenusAndActions()
{
    int menus = 0, actions = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<QMenu*>(widget) != nullptr)
            ++menus;
        actions += static_cast<int>(widget->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).size());
    }
    return {menus, actions};
}

// Long use: a thousand switches between data entry, the query design and
// the result window leave as many menus and actions as the first round,
// and quitting afterwards is quick.
TEST_F(WindowWalk, AThousandModeSwitchesKeepTheMenusAndQuitQuickly)
{
    ASSERT_TRUE(Run(40438));
    ASSERT_TRUE(Run(40440));
    ASSERT_TRUE(Run(40441));
    QMdiArea* area = frame->GetMdiArea();
    ASSERT_EQ(area->subWindowList().size(), 3);
    std::vector<int> modes;
    const auto cycle = [&] {
        for (QMdiSubWindow* window : area->subWindowList()) {
            area->setActiveSubWindow(window);
            QCoreApplication::processEvents();
            modes.push_back(frame->GetFrameMode());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    cycle();
    const std::pair<int, int> before = MenusAndActions();
    while (modes.size() < 1000)
        cycle();
    EXPECT_EQ(MenusAndActions(), before);
    std::sort(modes.begin(), modes.end());
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    EXPECT_EQ(modes, (std::vector<int>{1, 4, 5}));
    QElapsedTimer quitting;
    quitting.start();
    client.app.ExitInstance();
    EXPECT_LT(quitting.elapsed(), 2000);
}

// A click on a tool bar's button, pressed and released on the button as a
// user's mouse does it.
void ClickBarButton(CMainFrame* frame, const char* bar, const char* id)
{
    QAction* action = BarAction(frame, bar, id);
    ASSERT_NE(action, nullptr) << bar << ' ' << id;
    auto* toolBar = frame->findChild<QToolBar*>(QString::fromLatin1(bar));
    QWidget* button = toolBar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    // Through the window, as the platform hands a click on.
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, button->mapTo(frame, button->rect().center()));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A menu of the menu bar opened and its item clicked.
void ChooseMenuItem(CMainFrame* frame, const char* title, const char* id)
{
    QMenu* menu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->text().startsWith(QString::fromUtf8(title)))
            menu = top->menu();
    ASSERT_NE(menu, nullptr) << title;
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(id))
            item = action;
    ASSERT_NE(item, nullptr) << title << ' ' << id;
    menu->popup(frame->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_NE(menu->windowHandle(), nullptr);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The frame's widgets and actions and the program's widgets, whatever their
// parent: what a mode switch makes and must let go again.
int FrameObjects(CMainFrame* frame)
{
    return static_cast<int>(frame->findChildren<QAction*>().size() + frame->findChildren<QWidget*>().size() +
                            QApplication::allWidgets().size());
}

// The program as it stands after the login (data entry on the demo's
// cover): data entry left by 任务 → 退出 and opened again by 数据录入 on the
// task tool bar, 300 times, each click's events processed as they come.
// The frame keeps what it had after the first rounds, and 退出 then quits.
using ModeSwitchWalk = DemoScreenTest;

TEST_F(ModeSwitchWalk, ThreeHundredRoundsOfDataEntryAndTaskModeThenQuit)
{
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    ASSERT_EQ(frame->GetFrameMode(), 1);
    int early = 0;
    for (int round = 1; round <= 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChooseMenuItem(frame, "任务", "57665");
        ASSERT_EQ(frame->GetFrameMode(), 0);
        ASSERT_EQ(frame->GetMdiArea()->subWindowList().size(), 0);
        ClickBarButton(frame, "127", "40438");
        ASSERT_EQ(frame->GetFrameMode(), 1);
        ASSERT_EQ(ActiveName(frame), QStringLiteral("131"));
        if (round == 10)
            early = FrameObjects(frame);
    }
    const int late = FrameObjects(frame);
    EXPECT_LE(late, early + early / 20) << "after round 10: " << early << ", after round 300: " << late;
    ChooseMenuItem(frame, "任务", "57665");
    QElapsedTimer quitting;
    quitting.start();
    ClickBarButton(frame, "127", "57665");
    EXPECT_FALSE(frame->isVisible());
    app.ExitInstance();
    EXPECT_LT(quitting.elapsed(), 2000);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

// In every mode and window kind, no enabled menu item or tool-bar button
// is without a handler; the result of a run offers what the result window
// of the menu offers.
TEST_F(WindowWalk, EveryEnabledCommandHasAHandler)
{
    EXPECT_EQ(EnabledWithoutHandler(frame), std::vector<std::string>{}) << "task mode";
    ASSERT_TRUE(Run(40438));
    EXPECT_EQ(EnabledWithoutHandler(frame), std::vector<std::string>{}) << "data entry";
    // The tool bar's 插行/删行 follow the menu's 插入多行/删除多行.
    CommandRouter& router = frame->GetRouter();
    EXPECT_EQ(router.Query(40795).enabled, router.Query(40314).enabled);
    EXPECT_EQ(router.Query(40394).enabled, router.Query(40315).enabled);

    ASSERT_TRUE(Run(40441));
    EXPECT_EQ(EnabledWithoutHandler(frame), std::vector<std::string>{}) << "查询结果";
    const std::vector<unsigned> resultCommands = {40353, 40485, 57607, 57609, 40402, 40486, 40444};
    std::vector<bool> fromMenu;
    for (unsigned id : resultCommands)
        fromMenu.push_back(router.Query(id).enabled);
    const QStringList resultMenus = Look(frame).menus;
    EXPECT_TRUE(Run(40444));

    ASSERT_TRUE(Run(40440));
    EXPECT_EQ(EnabledWithoutHandler(frame), std::vector<std::string>{}) << "查询设计";
    EXPECT_TRUE(router.Query(1156).enabled) << "单位 in the design window";
    ASSERT_TRUE(RunProfitList(frame));
    EXPECT_EQ(EnabledWithoutHandler(frame), std::vector<std::string>{}) << "a run's result";
    EXPECT_EQ(Look(frame).menus, resultMenus);
    for (std::size_t i = 0; i < resultCommands.size(); ++i)
        EXPECT_TRUE(router.Query(resultCommands[i]).enabled || !fromMenu[i]) << resultCommands[i];
    for (unsigned id : {40353u, 40485u, 57607u, 40402u, 40486u})
        EXPECT_TRUE(router.Query(id).enabled) << id << " in a run's result";
}

// 任务 → 打开 in data entry asks for a task file and opens the chosen one;
// a file that is no task leaves the open task as it was.
TEST_F(WindowWalk, OpenFromDataEntryOpensTheChosenTask)
{
    ASSERT_TRUE(Run(40438));
    std::string path;
    ASSERT_NE(client.app.GetTaskDocument(&path), nullptr);
    const std::string task = path;
    const std::string notATask = client.home.File("not-a-task.atk");
    {
        std::ofstream(notATask) << "no task";
    }
    RecordingFileDialog dialog;
    dialog.Answer(notATask);
    client.sink.Answer(IDYES);
    (void)Run(57601);
    ASSERT_EQ(dialog.Requests().size(), 1u);
    EXPECT_FALSE(client.sink.Texts().empty()) << "the refused file is named to the user";
    client.sink.Clear();

    dialog.Answer(task);
    client.sink.Answer(IDYES);
    ASSERT_TRUE(Run(57601));
    ASSERT_NE(client.app.GetTaskDocument(&path), nullptr);
    EXPECT_EQ(path, task);
}

}  // namespace

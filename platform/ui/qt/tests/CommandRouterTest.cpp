/*
 * Drives a CommandRouter over a route of six targets and checks who runs a command and who answers
 * its update. RouterFixture supplies the route and a log; a test fills the targets' tables, then
 * executes or queries ids and compares the log or the returned CommandState. Later cases bind
 * QActions, whose object names are the command ids, and follow their state through menus, idle
 * turns and running commands. The last ones change tables and routes while commands or update
 * rounds are under way.
 */
#include "platform/ui/qt/CommandRouter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// The static_cast is unchecked: an application made earlier in the process has to be a
// QApplication, not a bare QCoreApplication.
QApplication& RouterTestApp()
{
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                       : new QApplication(argc, argv);
    return *app;
}

// Six targets that log which of them ran a command.
struct RouterFixture : ::testing::Test {
    // Declared before the router, so they are destroyed after it; the route holds plain pointers
    // to them.
    CommandTarget doc, view, viewDoc, window, frame, app;
    std::vector<std::string> log;
    CommandRouter router;
    bool withTask = true;

    RouterFixture()
    {
        RouterTestApp();
        // The lambda reads withTask when it is called, so a test can take the task document off
        // the route between two commands without setting a new provider.
        router.SetRouteProvider([this] {
            CommandRoute route;
            route.taskDocument = withTask ? &doc : nullptr;
            route.view = &view;
            route.viewDocument = &viewDoc;
            route.window = &window;
            route.frame = &frame;
            route.application = &app;
            return route;
        });
    }

    // A name that matches none of the others yields app, so a misspelt name in a test would
    // register its handler there.
    CommandTarget& ByName(const std::string& name)
    {
        if (name == "doc") return doc;
        if (name == "view") return view;
        if (name == "viewDoc") return viewDoc;
        if (name == "window") return window;
        if (name == "frame") return frame;
        return app;
    }

    void Handle(const std::string& name, unsigned id)
    {
        // The name is captured by value because the handler stays in the table long after Handle
        // has returned.
        ByName(name).AddCommand(id, [this, name] { log.push_back(name); });
    }
};

// The route order is task document, view, view document, window, frame, application. Where a case
// has several handlers, the winner is not the one registered first, so registration order cannot
// explain the result.
TEST_F(RouterFixture, TheFirstTargetOnTheRouteRunsTheCommandAndAnswersItsUpdate)
{
    struct Case {
        std::vector<std::string> handlers;
        bool withTask;
        std::string winner;
    };
    // In the last case doc has a handler but is off the route, so frame, further down, has to win.
    const std::vector<Case> cases = {
        {{"frame", "doc"}, true, "doc"},
        {{"app", "window", "view"}, true, "view"},
        {{"app", "viewDoc", "window"}, true, "viewDoc"},
        {{"app", "window", "frame"}, true, "window"},
        {{"app", "frame"}, true, "frame"},
        {{"app"}, true, "app"},
        {{"doc", "frame"}, false, "frame"},
    };
    unsigned id = 41000;
    for (const Case& c : cases) {
        // Handlers of earlier cases stay in the tables, so each case takes a new id, 41001 to
        // 41007, and cannot be answered by a leftover.
        ++id;
        log.clear();
        withTask = c.withTask;
        for (const std::string& h : c.handlers) {
            Handle(h, id);
            ByName(h).AddUpdate(id, [h](CommandState& s) { s.SetText(h); });
        }
        EXPECT_TRUE(router.Execute(id));
        EXPECT_EQ(log, std::vector<std::string>{c.winner}) << c.winner;
        // Each update handler writes its own target's name as the text, which shows that the
        // update is answered by the same target that runs the command.
        EXPECT_EQ(router.Query(id).text.value_or(""), c.winner);
    }
}

TEST_F(RouterFixture, TheDocumentsUpdateWinsAndCommandsWithoutHandlerAreDisabled)
{
    Handle("frame", 40438);
    Handle("doc", 40438);
    // Command and update of 40368 sit on different targets: frame could run it, but doc, earlier
    // on the route, disables it. Once doc is off the route, frame's command handler is enough to
    // enable it.
    frame.AddCommand(40368, [] {});
    doc.AddUpdate(40368, [](CommandState& s) { s.Enable(false); });
    // 40583 has an update handler but no command handler; the check mark still has to come through
    // although the command is disabled.
    frame.AddUpdate(40583, [](CommandState& s) { s.Enable(false); s.SetCheck(true); });
    router.Execute(40438);
    EXPECT_EQ(log, std::vector<std::string>{"doc"});
    EXPECT_FALSE(router.Query(40368).enabled);
    withTask = false;
    EXPECT_TRUE(router.Query(40368).enabled) << "a command handler alone enables";
    const CommandState checked = router.Query(40583);
    EXPECT_FALSE(checked.enabled);
    EXPECT_EQ(checked.checked, true);
    // Nothing on the route knows 40999: the query reports it disabled and Execute returns false.
    EXPECT_FALSE(router.Query(40999).enabled);
    EXPECT_FALSE(router.Execute(40999));
}

TEST_F(RouterFixture, ActionsCarryTheStateAndTriggerTheRoute)
{
    QMainWindow mainWindow;
    QMenu* menu = mainWindow.menuBar()->addMenu("File");
    QAction* entry = menu->addAction("数据录入(&I)");
    entry->setObjectName("40438");
    QAction* other = menu->addAction("x");
    other->setObjectName("40511");
    QAction* unnamed = menu->addAction("no id");
    Handle("frame", 40438);
    frame.AddUpdate(40511, [](CommandState& s) { s.Enable(false); s.Show(false); });
    router.BindAll(&mainWindow);
    // An action without an object name has the command id 0.
    EXPECT_EQ(CommandIdOf(unnamed), 0u);
    // Emitted by hand in place of opening the menu: the entries are brought up to date at that
    // moment, with no idle turn in between.
    emit menu->aboutToShow();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_FALSE(other->isVisible());
    entry->trigger();
    EXPECT_EQ(log, std::vector<std::string>{"frame"});
    router.BindAll(&mainWindow);  // binding twice connects once
    entry->trigger();
    EXPECT_EQ(log.size(), 2u);
    // Toolbar buttons are updated on the idle turn.
    frame.AddUpdate(40438, [](CommandState& s) { s.Enable(false); });
    // Requests only schedule the update. The action is still enabled after both of them and
    // changes once processEvents has given the event loop a turn.
    router.RequestIdleUpdate();
    router.RequestIdleUpdate();
    EXPECT_TRUE(entry->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(entry->isEnabled());
}

// While 40000 runs, a second command from the user is refused, but one sent by the code goes
// through. The log proves it: "frame" comes from the save 57603 alone, then "progress" from the
// running command; a 40438 that slipped through would add another "frame".
TEST_F(RouterFixture, UserCommandsAreDroppedWhileACommandRunsAndCodeCommandsRun)
{
    QAction entry;
    entry.setObjectName("40438");
    QAction save;
    save.setObjectName("57603");
    Handle("frame", 40438);
    Handle("frame", 57603);
    // Starts as true so that the later EXPECT_FALSE also fails if the command body has not run.
    bool enabledDuring = true;
    // The running command shows a dialog that pumps events: the user picks
    // 40438 from the menu again, and the code sends a save.
    frame.AddCommand(40000, [&] {
        // This turn of the event loop is what lets the router disable the bound actions;
        // enabledDuring is read right after it.
        QCoreApplication::processEvents();
        enabledDuring = entry.isEnabled();
        // QAction ignores trigger while it is disabled, so this tests the greyed action; the
        // direct Execute with CommandSource::User below tests the router's own refusal.
        entry.trigger();
        EXPECT_TRUE(router.Execute(57603, CommandSource::Code));
        EXPECT_FALSE(router.Execute(40438, CommandSource::User));
        log.push_back("progress");
    });
    router.Bind(&entry);
    router.Bind(&save);
    router.UpdateAll();
    ASSERT_TRUE(entry.isEnabled());
    EXPECT_TRUE(router.Execute(40000, CommandSource::User));
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "progress"}));
    EXPECT_FALSE(enabledDuring);
    // By the time Execute has returned, the busy state is over and the action is enabled again, so
    // the next trigger reaches frame.
    EXPECT_FALSE(router.IsBusy());
    EXPECT_TRUE(entry.isEnabled());
    entry.trigger();
    EXPECT_EQ(log.back(), "frame");
}

// A modal dialog of a command turns an event loop: from its first turn the
// bound actions are disabled and a menu pick is dropped. Right after the
// command every action shows the state the command left, without waiting
// for an idle turn. A command that never lets the loop turn cannot be
// reached by the user, so its actions are left alone (no flicker).
TEST_F(RouterFixture, ACommandsDialogDisablesTheActionsAndTheyComeBackWithTheCommandsState)
{
    QAction entry;
    entry.setObjectName("40438");
    QAction undo;
    undo.setObjectName("57643");
    Handle("frame", 40438);
    Handle("frame", 57643);
    bool canUndo = false;
    frame.AddUpdate(57643, [&](CommandState& s) { s.Enable(canUndo); });
    // Filled inside the dialog's loop and compared after the command. It would stay empty, and the
    // comparison would fail, if the timer had not fired.
    std::vector<bool> during;
    frame.AddCommand(40001, [&] {
        QDialog dialog;
        // A zero timer fires once the dialog's own event loop turns, which is after exec has
        // started. It must call accept, or exec would not return and the test would hang.
        QTimer::singleShot(0, &dialog, [&] {
            during = {entry.isEnabled(), undo.isEnabled()};
            entry.trigger();
            dialog.accept();
        });
        (void)dialog.exec();
        // Set after the dialog has closed, so the update during the dialog cannot have seen it;
        // undo can only be enabled by an update that follows the command.
        canUndo = true;
    });
    frame.AddCommand(40002, [&] { canUndo = false; });
    router.Bind(&entry);
    router.Bind(&undo);
    router.UpdateAll();
    ASSERT_TRUE(entry.isEnabled());
    ASSERT_FALSE(undo.isEnabled());

    EXPECT_TRUE(router.Execute(40001, CommandSource::User));
    EXPECT_EQ(during, (std::vector<bool>{false, false}));
    EXPECT_TRUE(log.empty()) << "the pick in the dialog's loop is dropped";
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_TRUE(undo.isEnabled()) << "the command's own change shows at once";

    // Connected after the first command, so that the disabling and enabling around its dialog are
    // not counted.
    int entryChanges = 0;
    QObject::connect(&entry, &QAction::changed, [&] { ++entryChanges; });
    // 40002 opens no dialog. It switches undo off, which has to show at once, while entry must not
    // emit changed even once.
    EXPECT_TRUE(router.Execute(40002, CommandSource::User));
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(entryChanges, 0) << "an action the command did not change is not touched";
    entry.trigger();
    EXPECT_EQ(log, std::vector<std::string>{"frame"});
}

// The filter returns false for an id to be dropped. app handles both ids, so 57601 fails because
// of the filter and not for want of a handler.
TEST_F(RouterFixture, TheFilterDropsCommandsBeforeTheRoute)
{
    Handle("app", 57601);
    Handle("app", 57600);
    router.SetFilter([](unsigned id) { return id != 57601; });
    EXPECT_FALSE(router.Execute(57601));
    EXPECT_TRUE(router.Execute(57600));
    EXPECT_EQ(log, std::vector<std::string>{"app"});
}

// The update filter has the last word, whichever target answered: single
// queries, update rounds and bound actions alike.
TEST_F(RouterFixture, TheUpdateFilterAmendsEveryAnswer)
{
    // The handler shows the command explicitly and the filter hides it again, so the result tells
    // which of the two ran last.
    doc.AddUpdate(40548, [](CommandState& s) { s.Show(true); });
    Handle("frame", 40550);
    router.SetUpdateFilter([](CommandState& s) {
        if (s.id == 40548)
            s.Show(false);
    });
    EXPECT_FALSE(router.Query(40548).visible);
    EXPECT_TRUE(router.Query(40550).visible);
    std::vector<CommandState> states;
    // The answers stand in the order of the ids asked for: states[0] is 40548, states[1] is 40550.
    router.QueryAll({40548, 40550}, states);
    EXPECT_FALSE(states[0].visible);
    EXPECT_TRUE(states[1].visible);
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("x"));
    action->setObjectName(QStringLiteral("40548"));
    router.BindAll(&menu);
    router.UpdateAll();
    EXPECT_FALSE(action->isVisible());
}

TEST_F(RouterFixture, AHandlerThatReplacesItsOwnTableRunsToTheEnd)
{
    int runs = 0;
    frame.AddCommand(40001, [&] {
        // Replaces the table entry of the handler that is running. The running closure must
        // outlive that entry, or the line after this one would reach runs through a destroyed
        // capture.
        frame.AddCommand(40001, [] {});
        ++runs;
    });
    // Both ends belong to the range, and the handler is given the id that was executed: 57620 is
    // logged as "57620", while 57632, one past the end, finds no handler.
    frame.AddCommandRange(57616, 57631, [this](unsigned id) { log.push_back(std::to_string(id)); });
    EXPECT_TRUE(router.Execute(40001));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(router.Execute(57620));
    EXPECT_FALSE(router.Execute(57632));
    EXPECT_EQ(log, std::vector<std::string>{"57620"});
}

}  // namespace

namespace {

// An update round keeps its answers; a changed table, route or list of
// commands must be seen by the next round, and a handler that changes a
// table during a round must not leave the rest of the round stale.
TEST_F(RouterFixture, UpdateRoundsSeeChangedTablesAndRoutes)
{
    frame.AddUpdate(40001, [](CommandState& s) { s.Enable(false); });
    Handle("frame", 40002);
    const std::vector<unsigned> ids{40001, 40002, 40003};
    std::vector<CommandState> states;
    // Runs one round over the three ids and returns their enabled flags in the same order; 40003
    // has no handler at first and so starts disabled.
    auto enabled = [&] {
        router.QueryAll(ids, states);
        std::vector<bool> on;
        for (const CommandState& state : states)
            on.push_back(state.enabled);
        return on;
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    // Asking again with nothing changed has to give the same answers as the first round.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    // doc stands before frame on the route, so its new entry overrides the command handler that
    // enabled 40002 until now.
    doc.AddUpdate(40002, [](CommandState& s) { s.Enable(false); });
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
    // Only the route changes here, no table: without doc, 40002 falls back to frame and is enabled
    // again.
    withTask = false;
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    {
        CommandTarget extra;
        extra.AddCommand(40003, [] {});
        // The whole table is replaced by assignment instead of through AddCommand on app; the next
        // round has to notice that as well.
        app = extra;
        EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true}));
    }
    // extra is destroyed by now, so app must own what it copied. The list of ids is also shorter
    // than in the rounds before.
    router.QueryAll({40003}, states);
    EXPECT_TRUE(states[0].enabled) << "the copied table outlives the copy's source";

    // While 40001 is being answered, its handler adds an entry for 40003, which comes later in the
    // same list. states[2] must show the check mark of that new entry and not an answer kept from
    // an earlier round.
    frame.AddUpdate(40001, [this](CommandState& s) {
        s.Enable(false);
        frame.AddUpdate(40003, [](CommandState& st) { st.SetCheck(); });
    });
    router.QueryAll(ids, states);
    EXPECT_TRUE(states[2].checked.value_or(false)) << "the handler's new entry answers in the same round";
}

}  // namespace

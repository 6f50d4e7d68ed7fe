/*
 * Checks how a child widget's commands and notifications climb the parent chain to an owner that
 * implements CommandHook. HookRecordingWindow is such an owner and logs what arrives;
 * HookOnlyOwner is a hook without a widget, which can only be reached when it is set explicitly.
 * The cases cover the nearest owner, an explicit hook that is set and removed, and the absence of
 * an owner.
 */
#include "platform/ui/qt/CommandHook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// QApplication keeps references to argc and argv for its whole life, so they are static.
void HookTestApp()
{
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// An owner window that records what its children report.
struct HookRecordingWindow : QWidget, CommandHook {
    std::vector<unsigned> commands;
    std::vector<NotifyHeader> notes;
    long reply = 7;

    bool OnChildCommand(QWidget*, unsigned id, int) override
    {
        commands.push_back(id);
        return true;
    }
    long OnChildNotify(const NotifyHeader& header, void*) override
    {
        notes.push_back(header);
        return reply;
    }
};

// Counts its calls and answers with the count, so a first notification returns 1, distinct from
// the window's 7.
struct HookOnlyOwner : CommandHook {
    int notified = 0;
    long OnChildNotify(const NotifyHeader&, void*) override { return ++notified; }
};

} // namespace

TEST(CommandHookTest, ReachesTheNearestOwnerWithTheControlId)
{
    HookTestApp();
    HookRecordingWindow owner;
    auto* middle = new QWidget(&owner);
    auto* child = new QWidget(middle);
    child->setObjectName("1025");

    // The two numbers differ on purpose: the command carries the 1026 passed in, while the
    // notification takes idFrom from the object name, 1025.
    EXPECT_TRUE(SendCommandToOwner(child, 1026));
    EXPECT_EQ(SendNotifyToOwner(child, -759), 7);
    ASSERT_EQ(owner.commands, std::vector<unsigned>{1026});
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].idFrom, 1025u);
    EXPECT_EQ(owner.notes[0].code, -759);
    EXPECT_EQ(owner.notes[0].from, child);
}

TEST(CommandHookTest, AnExplicitHookWinsAndCanBeRemoved)
{
    HookTestApp();
    HookRecordingWindow owner;
    auto* popup = new QWidget(&owner);
    HookOnlyOwner logical;
    SetCommandHook(popup, &logical);

    EXPECT_EQ(SendNotifyToOwner(popup, -4), 1);
    EXPECT_TRUE(owner.notes.empty());

    // Removing the hook brings the parent chain back: the same call now gets the window's 7.
    SetCommandHook(popup, nullptr);
    EXPECT_EQ(SendNotifyToOwner(popup, -4), 7);
}

TEST(CommandHookTest, NoOwnerAnswersNothing)
{
    HookTestApp();
    QWidget lonely;
    EXPECT_FALSE(SendCommandToOwner(&lonely, 1));
    EXPECT_EQ(SendNotifyToOwner(&lonely, 1), 0);
    EXPECT_EQ(SendNotifyToOwner(nullptr, 1), 0);
}

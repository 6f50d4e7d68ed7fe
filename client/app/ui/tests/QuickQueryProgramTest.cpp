// 分析 → 快速查询 in the running program: the window opens with its indicator
// file written and menu 513; 关闭 brings data entry back with its menus.

#include <filesystem>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "client/analysis/QuickQueryChildFrame.h"
#include "client/app/ui/tests/WindowTestSupport.h"

namespace {

// The menu bar's object name is the probe: it is recorded before the first command, must read 513
// while the query window is open, and must be back at the recorded value after closing.
TEST(QuickQueryProgram, OpensInDataEntryAndClosesBackToIt)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    const QString entryMenu = client.frame->menuBar()->objectName();
    ASSERT_TRUE(client.Run(40511));
    // Events queued by the command are delivered here, before the active subwindow is read.
    QCoreApplication::processEvents();
    QMdiSubWindow* child = client.frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* quick = dynamic_cast<Quarne::CQuickQueryChildFrame*>(child->widget());
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->windowTitle(), QStringLiteral("快速查询"));
    EXPECT_EQ(client.frame->menuBar()->objectName(), QStringLiteral("513"));
    EXPECT_TRUE(std::filesystem::exists(client.TaskFolder() + "/QuickQuery.config"));

    ASSERT_TRUE(client.Run(40444));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.frame->menuBar()->objectName(), entryMenu);
    // The cast gives null for a widget of another type, so other windows may stay open.
    for (QMdiSubWindow* window : client.frame->GetMdiArea()->subWindowList())
        EXPECT_EQ(dynamic_cast<Quarne::CQuickQueryChildFrame*>(window->widget()), nullptr);
    // The streamed message is evaluated only on failure, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

}  // namespace

// Pane 237 "查询指标" of the main window while 快速查询 is open: under the
// conditions pane, the task's tables as catalogs of their indicators; a
// double-clicked indicator goes to the active quick design. Closing the window
// takes the pane away.

#include <algorithm>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTreeViews.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickQueryChildFrame.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "table/Table.h"

namespace {

// Data entry is opened first and the quick query after it, so the test can switch between the two
// windows. The same indicator is double-clicked under each, which shows that the active window
// decides where it goes.
TEST(QueryIndicatorPane, ShowsTheTasksIndicatorsUnderTheConditionsWhileTheQuickQueryIsOpen)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    ASSERT_TRUE(client.Run(40438));
    QMdiSubWindow* entry = client.frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(client.Run(40511));
    QCoreApplication::processEvents();
    QMdiSubWindow* child = client.frame->GetMdiArea()->activeSubWindow();
    // The null check comes before widget(), so a missing window ends in the assertion below and
    // not in a crash.
    auto* quick = child != nullptr ? dynamic_cast<Quarne::CQuickQueryChildFrame*>(child->widget()) : nullptr;
    ASSERT_NE(quick, nullptr);

    QDockWidget* dock = client.frame->GetPane(237);
    QDockWidget* conditions = client.frame->GetPane(229);
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(conditions, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(conditions->isVisible());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("查询指标"));
    EXPECT_EQ(client.frame->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // QRect::bottom() is top + height - 1. Conditions at top 0 with height 300 end at 299, so a
    // pane starting at 300 passes and one beside them at 0 fails.
    EXPECT_GE(dock->geometry().top(), conditions->geometry().bottom()) << "below the conditions";

    auto* view = client.PaneWindow<Quarne::CQueryPaneTreeView>(237);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<Quarne::CQuickQueryTreeView*>(view), nullptr) << "the plain tree, not the quick one";
    QTreeWidget* tree = view->GetTree()->GetSafeHwnd();
    const std::vector<CTable*>& tables = client.app.GetTaskDocument()->GetTables();
    ASSERT_FALSE(tables.empty());
    std::vector<std::string> shown;
    std::vector<std::string> wanted;
    for (int t = 0; t < tree->topLevelItemCount(); ++t)
        shown.push_back(tree->topLevelItem(t)->text(0).toStdString());
    for (CTable* table : tables)
        wanted.push_back(table->GetTableName() + "[" + table->GetTableID() + "]");
    // Both lists are sorted because only their contents are compared, not the order of the
    // catalogs. As vectors they still show a table listed twice.
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(shown, wanted);
    // The first table's catalog starts with the unit.
    const QString firstName = QString::fromStdString(tables[0]->GetTableName() + "[" + tables[0]->GetTableID() + "]");
    // Without Qt::MatchRecursive only top-level items are searched, so an indicator with the same
    // text would not count.
    const QList<QTreeWidgetItem*> found = tree->findItems(firstName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* first = found.front();
    tree->expandItem(first);
    // Child 0 is the unit and child 1 is double-clicked below, so the test needs at least two
    // children.
    ASSERT_GE(first->childCount(), 2);
    EXPECT_EQ(first->child(0)->text(0), QStringLiteral("单位"));

    // A catalog adds nothing; an indicator lands in the design.
    auto& items = quick->GetDesignDocument()->GetDesignTable()->GetSecondRowItems();
    // items refers to the design's own row, so size() gives the current count each time, while
    // before is a fixed copy.
    const std::size_t before = items.size();
    view->GetTree()->OnDoubleClick(first);
    EXPECT_EQ(items.size(), before);
    view->GetTree()->OnDoubleClick(first->child(1));
    EXPECT_EQ(items.size(), before + 1);
    // With data entry active the node goes nowhere.
    client.frame->GetMdiArea()->setActiveSubWindow(entry);
    QCoreApplication::processEvents();
    view->GetTree()->OnDoubleClick(first->child(1));
    EXPECT_EQ(items.size(), before + 1);
    client.frame->GetMdiArea()->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dock->isVisible()) << "back with the quick query";

    ASSERT_TRUE(client.Run(40444));
    QCoreApplication::processEvents();
    // The windows are searched by type, because child may already be deleted after the close.
    for (QMdiSubWindow* window : client.frame->GetMdiArea()->subWindowList())
        EXPECT_EQ(dynamic_cast<Quarne::CQuickQueryChildFrame*>(window->widget()), nullptr);
    QDockWidget* after = client.frame->GetPane(237);
    // A pane that is gone and one that is only hidden both pass; the null test has to come first.
    EXPECT_TRUE(after == nullptr || !after->isVisible());
    EXPECT_TRUE(client.sink.Texts().empty()) << client.sink.Texts().front();
}

}  // namespace

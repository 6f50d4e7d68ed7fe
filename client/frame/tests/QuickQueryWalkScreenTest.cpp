// The walk that once ended in a segfault at exit: 快速查询 opened from data
// entry, a condition added in pane 229, Enter at the last cell of the staff
// list (a new float row), the windows closed, then 退出 on the task bar.
// Under the sanitizers this runs clean or fails.

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "client/frame/tests/InputWindowSupport.h"
#include "client/frame/tests/ConditionTestSupport.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "client/tableviews/InputTableView.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "table/Table.h"

namespace {

QString ActiveWindowName(CMainFrame* frame)
{
    QMdiSubWindow* child = frame->GetMdiArea()->activeSubWindow();
    return child != nullptr && child->widget() != nullptr ? child->widget()->objectName() : QString();
}

int FloatRows(CTable* table)
{
    int count = 0;
    for (int r = 0; r < table->GetRowCount(); ++r)
        count += table->IsFloatRow(r) ? 1 : 0;
    return count;
}

TEST(QuickQueryWalk, AConditionANewStaffRowAndQuitRunClean)
{
    AnalysisTest::RunningClient client;
    CMainFrame* frame = client.frame;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(client.Run(40438));
    // 第一分公司, whose staff list holds rows, picked in the unit list.
    auto* units = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
    ASSERT_NE(units, nullptr);
    QTableView* rows = units->GetList().GetSafeHwnd();
    ASSERT_EQ(rows->model()->index(1, 0).data().toString().toStdString(), "110000");
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(client.Run(40511));
    ASSERT_EQ(frame->GetFrameMode(), 6);

    // The condition "t02.b4 > 0" named 利润为正 in pane 229.
    auto* pane = client.PaneWindow<Quarne::CConditionWnd>(229);
    ASSERT_NE(pane, nullptr);
    AnalysisTest::AddNamedCondition(*pane, "t02.b4 > 0", "利润为正");
    QCoreApplication::processEvents();

    // Back to data entry: Enter at the last cell of 职工明细表 adds a row.
    Quarne::CInputChildFrame* entry = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(entry, nullptr);
    for (QMdiSubWindow* child : frame->GetMdiArea()->subWindowList())
        if (child->widget() == entry)
            frame->GetMdiArea()->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->GetFrameMode(), 1);
    QTabBar* tabs = entry->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<Quarne::CInputTableView*>(entry->GetActiveView());
    ASSERT_NE(view, nullptr);
    CTable* staff = view->GetTable();
    ASSERT_NE(staff, nullptr);
    const int before = FloatRows(staff);
    int last = -1;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        if (staff->IsFloatRow(r))
            last = r;
    ASSERT_GE(last, 0);
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    view->GoToCell(2, last);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(FloatRows(staff), before + 1);

    // Every window closed by its box, then 退出 on the task tool bar.
    while (QMdiSubWindow* child = frame->GetMdiArea()->activeSubWindow()) {
        SCOPED_TRACE(ActiveWindowName(frame).toStdString());
        child->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (frame->GetMdiArea()->activeSubWindow() == child) {
            // The close asked about the new row's edits: a scripted answer
            // saves them; the window must go at the second close.
            child->close();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_NE(frame->GetMdiArea()->activeSubWindow(), child);
        }
    }
    EXPECT_EQ(frame->GetFrameMode(), 0);
    QAction* quit = nullptr;
    if (auto* bar = frame->findChild<QToolBar*>(QStringLiteral("127")))
        for (QAction* action : bar->actions())
            if (action->objectName() == QLatin1String("57665"))
                quit = action;
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

/*
 * Runs the whole application once on the demo task and checks what a user sees after logging in.
 * The task is made in a temporary home, the login helper answers the login dialog, and the frame,
 * the document and both unit panes are then compared with the task's known figures. Pixels of the
 * list are counted to show that rows are really painted. At the end a mouse click follows the path
 * from the list back into the document.
 */
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/app/UserList.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/tests/AppHome.h"
#include "client/app/ui/MainFrame.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/app/ui/QuorbinApp.h"
#include "client/app/ui/UnitPaneStandIns.h"
#include "client/app/ui/tests/AdminLogin.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitTree.h"
#include "table/Table.h"

// What scripts/run shows: after the login the demo task is open in data
// entry, its first unit current in both unit panes.
TEST(DemoTaskScreen, AfterTheLoginTheDemoTaskShowsItsFirstUnit)
{
    AppHome home;
    std::string task, error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) << error;
    // Created before the application, so that a message raised during start or login is recorded
    // and fails the check further down.
    RecordingMessageSink sink;
    CQuorbinApp app;
    // The task has to exist by now, because the login opens it. A failed ASSERT in the helper ends
    // only the helper, so the null check on the frame below is what stops this test.
    LogInAsAdmin(home, app);
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    CQuorbinDoc* doc = app.GetTaskDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetMode(), 1);
    EXPECT_EQ(frame->windowTitle().toStdString(), "凯岚通用报表管理系统");
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("1"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("demo/demo.kvt"))) << pane->text().toStdString();

    EXPECT_EQ(doc->GetCurrentUnitKey(), "100009");
    CTable* balance = doc->FindTable("T01");
    ASSERT_NE(balance, nullptr);
    // 240 belongs to unit 100009. The same cell has to read 100 after the click on 110000, which
    // shows that the figures are loaded per unit.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 240);

    QDockWidget* listDock = frame->GetPane(216);
    ASSERT_NE(listDock, nullptr);
    auto* list = dynamic_cast<CUnitListPaneStandIn*>(listDock->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    ASSERT_EQ(rows->model()->rowCount(), 4);
    const auto cell = [rows](int row, int col) { return rows->model()->index(row, col).data().toString().toStdString(); };
    EXPECT_EQ(cell(0, 0) + " " + cell(0, 1), "100009 演示集团");
    EXPECT_EQ(cell(3, 0) + " " + cell(3, 1), "130000 第三分公司");
    ASSERT_EQ(rows->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rows->selectionModel()->selectedRows().front().row(), 0);

    QDockWidget* treeDock = frame->GetPane(217);
    ASSERT_NE(treeDock, nullptr);
    auto* tree = dynamic_cast<CUnitTreePaneStandIn*>(treeDock->widget());
    ASSERT_NE(tree, nullptr);
    QTreeWidget* units = tree->GetTree().GetSafeHwnd();
    ASSERT_EQ(units->topLevelItemCount(), 1);
    EXPECT_EQ(units->topLevelItem(0)->text(0).toStdString(), "演示集团");
    ASSERT_NE(units->currentItem(), nullptr);
    EXPECT_EQ(units->currentItem()->text(0).toStdString(), "演示集团");

    // The list pane is on top and draws its rows: dark text on its face.
    listDock->raise();
    QCoreApplication::processEvents();
    const QImage shot = rows->viewport()->grab().toImage();
    // Counts pixels of lightness below 80 out of 255 in at most the top 4 * 18 = 72 pixel lines.
    int dark = 0;
    for (int y = 0; y < std::min(shot.height(), 4 * 18); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).lightness() < 80)
                ++dark;
    EXPECT_GT(dark, 50) << "the unit rows are drawn";

    // A click on another unit makes it current and loads its figures.
    const QRect second = rows->visualRect(rows->model()->index(1, 1));
    // Sent to the viewport, which is where a table view receives its mouse events.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(doc->GetCurrentUnitKey(), "110000");
    // The balance pointer dates from before the click: the test relies on the switch refilling the
    // same table object.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 100);
    app.ExitInstance();
}

/*
 * Checks that the unit list (pane 216), the unit tree (pane 217), the document and the data-entry
 * window agree on the current unit. From the state the fixture's login leaves, it clicks a unit in
 * the tree and later one in the list, and after both clicks reads the document's key, a balance
 * sheet figure and the selection of the other pane. The panes share one tab group, so the one to
 * be clicked is brought to the front first. Pixel counts back the model checks by showing that the
 * texts are painted.
 */
#include <memory>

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

#include "client/frame/MainFrame.h"
#include "client/document/QuorbinDoc.h"
#include "client/frame/QuorbinApp.h"
#include "client/document/BaseDoc.h"
#include "client/tableviews/ButtonTaskTime.h"
#include "client/units/views/MnEnterpriseTreeView.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "client/frame/tests/DemoScreen.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitTree.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/TabControls.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "table/Table.h"

namespace {

// Pixels darker than the background in the widget's grab, within the rows.
int DarkPixels(QWidget* widget, int height)
{
    // Only the top height pixels are searched, or fewer if the grab is shorter, so pixelColor is
    // not asked for a row below the picture.
    const QImage shot = widget->grab().toImage();
    int dark = 0;
    for (int y = 0; y < std::min(shot.height(), height); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).lightness() < 80)
                ++dark;
    return dark;
}

// Pixels of the button's text colour in its grab.
int BluePixels(QWidget* button)
{
    const QImage shot = button->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The expected text colour (0, 0, 238) passes. White fails on red and green, black on
            // blue, and pixels blended strongly with a light background drop out too.
            if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
                ++blue;
        }
    return blue;
}

}  // namespace

using DemoTaskScreen = DemoScreenTest;

// What scripts/run shows: after the login the demo task is open in data
// entry, the unit list in front of the unit tree, its first unit current in
// both; choosing a unit in the tree makes it current in the list as well.
TEST_F(DemoTaskScreen, TheUnitPanesShowTheDemoUnits)
{
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    EXPECT_EQ(doc->GetMode(), 1);
    EXPECT_EQ(frame->windowTitle().toStdString(), "凯岚通用报表管理系统");
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("1"));
    ASSERT_NE(pane, nullptr);
    // Only the end is compared, since the path before it depends on the settings folder of this
    // run.
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("demo/demo.kvt"))) << pane->text().toStdString();
    EXPECT_EQ(doc->GetCurrentUnitKey(), "100009");

    // The list in front: the display order with names and codes.
    QDockWidget* listDock = frame->GetPane(216);
    QDockWidget* treeDock = frame->GetPane(217);
    ASSERT_NE(listDock, nullptr);
    ASSERT_NE(treeDock, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(listDock), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(frame->tabifiedDockWidgets(listDock).contains(treeDock));
    // A dock behind another tab has no visible region, so a non-empty one shows that the list is
    // the front tab.
    EXPECT_FALSE(listDock->visibleRegion().isEmpty());
    auto* list = dynamic_cast<CSelUnitListView*>(listDock->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    ASSERT_EQ(rows->model()->rowCount(), 4);
    // Column 0 holds the unit's key, column 1 its name with the code in brackets.
    const auto cell = [rows](int row, int col) { return rows->model()->index(row, col).data().toString().toStdString(); };
    EXPECT_EQ(cell(0, 0) + " " + cell(0, 1), "100009 演示集团(10000)");
    EXPECT_EQ(cell(1, 0), "110000");
    EXPECT_EQ(cell(2, 0), "120000");
    EXPECT_EQ(cell(3, 0) + " " + cell(3, 1), "130000 第三分公司(13000)");
    ASSERT_EQ(rows->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rows->selectionModel()->selectedRows().front().row(), 0);
    CButtonTaskTime& count = list->GetUnitCountButton();
    EXPECT_EQ(count.GetCaption().toStdString(), "单位(4/4)");
    EXPECT_EQ(count.GetTextColor(), QColor(0, 0, 0xEE));
    EXPECT_GT(BluePixels(&count), 20) << "the unit count is drawn in blue";
    EXPECT_TRUE(list->GetPeriodButton().GetCaption().startsWith(QStringLiteral("时间:")))
        << list->GetPeriodButton().GetCaption().toStdString();
    // Four rows at 18 pixels each: the top 72 pixels are searched.
    EXPECT_GT(DarkPixels(rows->viewport(), 4 * 18), 50) << "the unit rows are drawn";

    // The tree: the group with its three branches.
    frame->ShowPane(217);
    // Lets Qt lay out the pane just shown before its items are measured and clicked.
    QCoreApplication::processEvents();
    auto* tree = dynamic_cast<MnEnterpriseTreeView*>(treeDock->widget());
    ASSERT_NE(tree, nullptr);
    QTreeWidget* units = tree->GetTree().GetSafeHwnd();
    ASSERT_EQ(units->topLevelItemCount(), 1);
    QTreeWidgetItem* group = units->topLevelItem(0);
    EXPECT_EQ(group->text(0).toStdString(), "演示集团");
    ASSERT_NE(units->currentItem(), nullptr);
    EXPECT_EQ(units->currentItem(), group);
    EXPECT_EQ(tree->GetUnitCountButton().GetCaption().toStdString(), "单位(4/4)");
    // The branches need an open parent: an item under a collapsed one has no visible rectangle,
    // and the click below would have nothing to hit.
    group->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(group->childCount(), 3);
    QTreeWidgetItem* third = group->child(2);
    EXPECT_EQ(third->text(0).toStdString(), "第三分公司");
    EXPECT_GT(DarkPixels(units->viewport(), 4 * 20), 50) << "the tree items are drawn";

    // Choosing 第三分公司: current in the document and in the hidden list.
    const QRect at = units->visualItemRect(third);
    QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, at.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentUnitKey(), "130000");
    CTable* balance = doc->FindTable("T01");
    ASSERT_NE(balance, nullptr);
    // Row 1, column 2, compared as a number, so the count of decimals in the cell's text does not
    // matter.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 60);
    // The data-entry window shows the unit's 资产负债表 with 货币资金 期末数 60.
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    // The expected 1 equals the tab index of 资产负债表, which follows 封面 at 0.
    ASSERT_EQ(window->SelectTable(balance), 1);
    QCoreApplication::processEvents();
    ASSERT_NE(window->GetActiveView(), nullptr);
    ASSERT_EQ(window->GetActiveView()->GetTable(), balance);
    EXPECT_DOUBLE_EQ(std::stod(window->GetActiveView()->GetTable()->GetCellValue(1, 2)), 60);
    // The list is behind the tree now, yet its selection must have moved from row 0 to row 3, the
    // row of 130000.
    ASSERT_EQ(rows->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rows->selectionModel()->selectedRows().front().row(), 3);

    // A click in the list goes the other way.
    frame->ShowPane(216);
    QCoreApplication::processEvents();
    const QRect second = rows->visualRect(rows->model()->index(1, 1));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(doc->GetCurrentUnitKey(), "110000");
    // The same table pointer as before the click: the table stays and its figures are replaced, 60
    // for 130000 by 100 for 110000.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 100);
    // The tree shows names without codes, so the current item is identified by the code in its
    // node.
    EXPECT_EQ(Report::CNodeTreeCtrl::ItemNode(units->currentItem())->code, "110000");
}

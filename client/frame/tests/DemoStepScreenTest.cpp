// What scripts/run shows after the login: the demo task in data entry, its
// cover table in the grid of window "131" with the tables' tabs; then unit
// 110000 picked in the unit list, a figure typed into its balance sheet and
// recalculated by the table listener, its staff list (ordered by 月工资 as
// the demo sorts it on load) with a row appended by Enter in the last cell
// of the float area, and the tabs of the input mode "财务报表". Then the side
// tools: the table tree of pane 278, the attachments of 110000 and the cell
// find. Screenshots at 1024 x 768.

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/TabControls.h"
#include "client/tableviews/DlgInputModes.h"
#include "client/tableviews/InputTableView.h"
#include "client/tableviews/TableTreeCtrl.h"
#include "report/ui/FolderList.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/GridCellRect.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWnd.h"

namespace {

// Pixels clearly darker than the paper: lines and text.
int DemoInk(const QImage& shot, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 160)
                ++ink;
    return ink;
}

std::vector<std::string> DemoTabTexts(QTabBar* tabs)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.push_back(tabs->tabText(i).toStdString());
    return texts;
}

// The unit of the row clicked in the unit list of pane 216, as the user
// picks it.
void DemoPickUnit(CMainFrame& frame, int row, const char* key)
{
    auto* list = dynamic_cast<CSelUnitListView*>(frame.GetPane(216)->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    ASSERT_EQ(rows->model()->index(row, 0).data().toString().toStdString(), key);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
}

// How far the picture is from the shot at its best place in the rectangle
// (the mean difference of the colour channels per pixel), and where.
double DemoIconDistance(const QImage& shot, const QRect& band, const QImage& icon, QPoint* at = nullptr)
{
    double best = 1e9;
    const QImage picture = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = band.top(); y + picture.height() - 1 <= band.bottom(); ++y)
        for (int x = band.left(); x + picture.width() - 1 <= band.right(); ++x) {
            double sum = 0;
            int counted = 0;
            for (int py = 0; py < picture.height(); ++py)
                for (int px = 0; px < picture.width(); ++px) {
                    const QColor want = picture.pixelColor(px, py);
                    if (want.alpha() < 250)
                        continue;  // edges blend with the background
                    const QColor got = shot.pixelColor(x + px, y + py);
                    sum += std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                           std::abs(want.blue() - got.blue());
                    ++counted;
                }
            const double distance = counted > 0 ? sum / counted / 3 : 1e9;
            if (distance < best) {
                best = distance;
                if (at != nullptr)
                    *at = QPoint(x, y);
            }
        }
    return best;
}

using DemoStepScreen = DemoScreenTest;

TEST_F(DemoStepScreen, TheDataEntryWindowTakesAUnitsFiguresAndItsStaff)
{
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    EXPECT_EQ(doc->GetCurrentUnitKey(), "100009");

    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<Quarne::CInputTableView*>(window->GetActiveView());
    ASSERT_NE(view, nullptr);
    CTable* cover = view->GetTable();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover, doc->GetCoverTable());
    QTabBar* tabs = window->GetTabControl();
    EXPECT_EQ(DemoTabTexts(tabs), (std::vector<std::string>{"封面", "资产负债表", "利润表", "职工明细表", "附件"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QStringLiteral("demo-step.png"));
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    const QRect gridRect(grid->mapTo(frame, QPoint(0, 0)), grid->size());
    EXPECT_GT(DemoInk(shot, gridRect), 400) << "grid lines and text inside 318";
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        const QRect inFrame(tabs->mapTo(frame, tab.topLeft()), tab.size());
        EXPECT_GT(DemoInk(shot, inFrame.adjusted(4, 2, -4, -2)), 20) << tabs->tabText(i).toStdString();
    }

    // 110000 picked in the unit list.
    ASSERT_NO_FATAL_FAILURE(DemoPickUnit(*frame, 1, "110000"));
    ASSERT_EQ(doc->GetCurrentUnitKey(), "110000");

    // The balance sheet: 150 typed into 货币资金 期末数, 资产合计 follows.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    CTable* balance = view->GetTable();
    ASSERT_EQ(balance, doc->FindTable("T01"));
    view->GoToCell(2, 1);
    grid->setFocus();
    // The first key opens the cell's editor with itself; the rest go to it.
    QTest::keyClick(grid, '1');
    QCoreApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* edit : grid->findChildren<QLineEdit*>())
        if (edit->isVisible())
            editor = edit;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("50"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 150);
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(4, 2)), 230) << "资产合计 期末数 by the listener";
    QCoreApplication::processEvents();
    const QImage figures = grid->grab().toImage();
    (void)frame->grab().toImage().save(QStringLiteral("demo-step-balance.png"));
    EXPECT_GT(DemoInk(figures, GridCellRect(*view, 1, 2).adjusted(2, 2, -2, -2)), 10) << "150";
    EXPECT_GT(DemoInk(figures, GridCellRect(*view, 4, 2).adjusted(2, 2, -2, -2)), 10) << "230";

    // The staff list: both rows, lowest 月工资 first, and Enter in the last
    // cell of the float area's last row adds a third.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCoreApplication::processEvents();
    CTable* staff = view->GetTable();
    ASSERT_EQ(staff, doc->FindTable("T03"));
    std::vector<int> staffRows;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        if (staff->IsFloatRow(r))
            staffRows.push_back(r);
    ASSERT_EQ(staffRows.size(), 2u);
    EXPECT_EQ(staff->GetCellValue(staffRows[0], 0), "职工乙");
    EXPECT_EQ(staff->GetCellValue(staffRows[0], 2), "4800.00");
    EXPECT_EQ(staff->GetCellValue(staffRows[1], 0), "职工甲");
    EXPECT_EQ(staff->GetCellValue(staffRows[1], 2), "5000.00");
    const QImage people = grid->grab().toImage();
    (void)frame->grab().toImage().save(QStringLiteral("demo-step-staff.png"));
    EXPECT_GT(DemoInk(people, GridCellRect(*view, staffRows[0], 1).adjusted(2, 2, -2, -2)), 10) << "女";
    EXPECT_GT(DemoInk(people, GridCellRect(*view, staffRows[1], 1).adjusted(2, 2, -2, -2)), 10) << "男";
    view->GoToCell(2, staffRows.back());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCoreApplication::processEvents();
    int count = 0;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        count += staff->IsFloatRow(r) ? 1 : 0;
    EXPECT_EQ(count, 3);

    // The input mode "财务报表" chosen in 40524.
    std::function<void()> choose;
    choose = [&choose] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("545")) {
            QTimer::singleShot(0, choose);
            return;
        }
        auto* modes = dialog->findChild<QComboBox*>(QStringLiteral("1558"));
        modes->setCurrentIndex(modes->findText(QStringLiteral("财务报表")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    };
    QTimer::singleShot(0, choose);
    ASSERT_TRUE(frame->GetRouter().Execute(40524, CommandSource::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(DemoTabTexts(tabs), (std::vector<std::string>{"封面", "资产负债表", "利润表", "附件"}));
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
}

// The side tools over the demo: pane 278 with both catalogues of
// "Table.dir" expanded (their open-folder pictures), a click on T02 in it,
// 110000's staff in 月工资 order, the cell find of "职工甲", and the tab
// "附件" listing "说明.txt".
TEST_F(DemoStepScreen, TheTableTreeTheAttachmentsAndTheCellFind)
{
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<Quarne::CInputTableView*>(window->GetActiveView());
    ASSERT_NE(view, nullptr);
    QTabBar* tabs = window->GetTabControl();

    // Pane 278 shown, its catalogues opened by the user.
    auto* pane = window->findChild<QDockWidget*>(QStringLiteral("278"));
    ASSERT_NE(pane, nullptr);
    pane->show();
    QCoreApplication::processEvents();
    Quarne::CTableTreeCtrl* tree = window->GetTableTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* money = tree->topLevelItem(0);
    QTreeWidgetItem* people = tree->topLevelItem(1);
    EXPECT_EQ(money->text(0).toStdString(), "财务报表");
    EXPECT_EQ(people->text(0).toStdString(), "人员报表");
    ASSERT_EQ(money->childCount(), 2);
    ASSERT_EQ(people->childCount(), 1);
    EXPECT_EQ(money->child(1)->text(0).toStdString(), "[T02]利润表");
    EXPECT_EQ(people->child(0)->text(0).toStdString(), "[T03]职工明细表");
    for (QTreeWidgetItem* catalogue : {money, people}) {
        const QRect arrow = tree->visualItemRect(catalogue);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, arrow.center());
        QCoreApplication::processEvents();
        if (!catalogue->isExpanded())
            catalogue->setExpanded(true);
        EXPECT_EQ(Quarne::CTableTreeCtrl::GetItemImage(catalogue), Quarne::CTableTreeCtrl::IMAGE_OPEN);
    }
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    QCoreApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QStringLiteral("demo-step-tree.png"));
    const int side = tree->iconSize().isValid() ? tree->iconSize().height() : 16;
    for (QTreeWidgetItem* catalogue : {money, people}) {
        const QRect row = tree->visualItemRect(catalogue);
        const QRect band(tree->viewport()->mapTo(frame, row.topLeft()) - QPoint(0, 2), row.size() + QSize(0, 4));
        const QImage open = catalogue->icon(0).pixmap(side, side).toImage();
        const QImage closed = tree->style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(side, side).toImage();
        const double toOpen = DemoIconDistance(shot, band, open);
        EXPECT_LT(toOpen, 8) << catalogue->text(0).toStdString() << ": the open-folder picture is drawn";
        EXPECT_LT(toOpen, DemoIconDistance(shot, band, closed)) << catalogue->text(0).toStdString();
    }

    // A click on "[T02]利润表" shows T02.
    QTreeWidgetItem* income = money->child(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(income).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetTable(), doc->FindTable("T02"));
    EXPECT_EQ(tabs->currentIndex(), 2);

    // 110000 picked in the unit list: its staff, lowest 月工资 first.
    ASSERT_NO_FATAL_FAILURE(DemoPickUnit(*frame, 1, "110000"));
    ASSERT_EQ(doc->GetCurrentUnitKey(), "110000");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCoreApplication::processEvents();
    CTable* staff = view->GetTable();
    ASSERT_EQ(staff, doc->FindTable("T03"));
    std::vector<std::string> names;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        if (staff->IsFloatRow(r))
            names.push_back(staff->GetCellValue(r, 0) + " " + staff->GetCellValue(r, 2));
    EXPECT_EQ(names, (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));

    // "查找单元格文本" finds 职工甲.
    ASSERT_TRUE(frame->GetRouter().Execute(40286, CommandSource::User));
    QCoreApplication::processEvents();
    QDialog* find = nullptr;
    for (QDialog* dialog : view->findChildren<QDialog*>(QStringLiteral("342")))
        if (dialog->isVisible())
            find = dialog;
    ASSERT_NE(find, nullptr);
    auto* text = find->findChild<QComboBox*>(QStringLiteral("1271"));
    ASSERT_NE(text, nullptr);
    text->setEditText(QStringLiteral("职工甲"));
    QTest::mouseClick(find->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    QCoreApplication::processEvents();
    const CPoint found = staff->m_FocusCell;
    EXPECT_EQ(staff->GetCellValue(found.y, found.x), "职工甲");
    find->hide();

    // The tab "附件": the list of 110000's attachments.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    QCoreApplication::processEvents();
    Quarne::CAttachmentView* attachments = window->GetAttachmentView();
    ASSERT_TRUE(attachments->isVisible());
    CFolderList* files = attachments->GetFolderList();
    ASSERT_EQ(files->topLevelItemCount(), 1);
    EXPECT_EQ(files->topLevelItem(0)->text(0).toStdString(), "说明.txt");
    const QImage listed = frame->grab().toImage();
    ASSERT_EQ(listed.size(), QSize(1024, 768));
    (void)listed.save(QStringLiteral("demo-step-attachments.png"));
    const QRect line = files->visualItemRect(files->topLevelItem(0));
    const QRect inFrame(files->viewport()->mapTo(frame, line.topLeft()), QSize(files->columnWidth(0), line.height()));
    EXPECT_GT(DemoInk(listed, inFrame.adjusted(2, 1, -2, -1)), 20) << "the row 说明.txt";
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
}

}  // namespace

// What scripts/run shows after the login: the demo task in data entry, its
// cover table in the grid of window "131" with the tables' tabs; then unit
// 110000 picked in the unit list, a figure typed into its balance sheet and
// recalculated by the table listener, its staff list with a row appended by
// Enter, and the tabs of the input mode "财务报表". Screenshots at 1024 x 768.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/app/UserList.h"
#include "client/app/demo/DemoTask.h"
#include "client/app/doc/QuorbinDoc.h"
#include "client/app/tests/AppHome.h"
#include "client/app/ui/MainFrame.h"
#include "client/app/ui/QuorbinApp.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/app/ui/TabControls.h"
#include "client/tableviews/DlgInputModes.h"
#include "client/tableviews/InputTableView.h"
#include "client/tableviews/tests/InputWindowSupport.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/ui/qt/CommandRouter.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWnd.h"

namespace {

// The login dialog answered as the demo's administrator.
void LogInToTheDemo(const AppHome& home, CQuorbinApp& app)
{
    // The account has to be on disk before InitInstance, because the login dialog that runs inside
    // it checks the password typed below.
    Config users;
    users.Attach(home.File("user.properties").c_str());
    ASSERT_TRUE(UserList::AddUser(users, "admin", "pw", "管理员", "kelma"));
    ASSERT_TRUE(users.Save());
    Config settings;
    settings.Attach(home.File("global.properties").c_str());
    // The steps below fill in just the password, so the user name is stored beforehand as that of
    // the last login.
    settings.SetString("lastlogin", "admin");
    ASSERT_TRUE(settings.Save());
    // Declared first and assigned afterwards so that the lambda can refer to itself and queue
    // another try while no dialog is up. The reference stays valid because InitInstance runs,
    // dialog included, before this function returns.
    std::function<void()> answer;
    answer = [&answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(0, answer);
            return;
        }
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("1594"));
        ASSERT_NE(password, nullptr);
        password->setText(QStringLiteral("pw"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(app.InitInstance());
}

// Pixels clearly darker than the paper: lines and text.
int DemoInk(const QImage& shot, const QRect& rect)
{
    // The right and bottom of a QRect belong to it, hence the <= in both loops. Points outside the
    // image are skipped, so a rectangle reaching past the shot lowers the count instead of
    // failing.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 160)
                ++ink;
    return ink;
}

// The pixels of a cell inside the grid window.
QRect DemoCellRect(Quarne::CBaseView& view, int row, int col)
{
    CTable& table = *view.GetTable();
    // The cell's corner is the sum of the columns and rows before it: for row 1, column 2 that is
    // the widths of columns 0 and 1 and the height of row 0.
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        x += table.GetColWidth(c, 0);
    for (int r = 0; r < row; ++r)
        y += table.GetRowHeight(r, 0);
    CRect cell(x, y, x + table.GetColWidth(col, 0), y + table.GetRowHeight(row, 0));
    // Up to here the rectangle is in the table's own units; this turns it into pixels of the grid
    // window.
    view.GetEditWnd()->RectToScreen(&cell);
    // A CRect ends one past its last pixel while a QRect built from two points includes the
    // second, hence the -1. Normalizing keeps the rectangle usable should the conversion swap its
    // edges.
    return QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1)).normalized();
}

std::vector<std::string> DemoTabTexts(QTabBar* tabs)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.push_back(tabs->tabText(i).toStdString());
    return texts;
}

TEST(DemoStepScreen, TheDataEntryWindowTakesAUnitsFiguresAndItsStaff)
{
    AppHome home;
    std::string task, error;
    ASSERT_TRUE(QuarneDemo::MakeDemoTask(home.Path(), &task, &error)) << error;
    // Collects message boxes from here on, so an unexpected one shows up in the checks below
    // instead of blocking the run.
    RecordingMessageSink sink;
    CQuorbinApp app;
    // Must come before the login, since the data entry window is looked up in the frame right
    // after it.
    InputWindowTest::InstallInputWindow(app);
    // However the test ends, the windows go before the document.
    InputWindowTest::AppExit exit{app};
    LogInToTheDemo(home, app);
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    // The size is fixed because the screenshot is later compared with exactly 1024 x 768; the
    // pending layout events are then handled before anything is measured.
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
    CQuorbinDoc* doc = app.GetTaskDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetCurrentUnitKey(), "100009");

    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<Quarne::CInputTableView*>(window->GetActiveView());
    ASSERT_NE(view, nullptr);
    CTable* cover = view->GetTable();
    ASSERT_NE(cover, nullptr);
    // The pointers are compared, not the contents: the view shows the document's own table, so
    // edits in the grid reach the document directly.
    EXPECT_EQ(cover, doc->GetCoverTable());
    QTabBar* tabs = window->GetTabControl();
    EXPECT_EQ(DemoTabTexts(tabs), (std::vector<std::string>{"封面", "资产负债表", "利润表", "职工明细表", "附件"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QStringLiteral("demo-step.png"));
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    // The screenshot covers the whole frame, so the grid's position is mapped to frame coordinates
    // before its pixels are counted.
    const QRect gridRect(grid->mapTo(frame, QPoint(0, 0)), grid->size());
    EXPECT_GT(DemoInk(shot, gridRect), 400) << "grid lines and text inside 318";
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        // Tab rectangles are relative to the tab bar and need the same mapping. The count then
        // leaves out a margin of 4 and 2 pixels, so that a tab's border cannot pass for its label.
        const QRect inFrame(tabs->mapTo(frame, tab.topLeft()), tab.size());
        EXPECT_GT(DemoInk(shot, inFrame.adjusted(4, 2, -4, -2)), 20) << tabs->tabText(i).toStdString();
    }

    // 110000 picked in the unit list.
    auto* list = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    // Makes sure the second row really is unit 110000 before clicking it; otherwise a changed sort
    // order would show up as a puzzling failure later on.
    ASSERT_EQ(rows->model()->index(1, 0).data().toString().toStdString(), "110000");
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    // Lets any queued work that follows the click finish before the document is asked for its
    // unit.
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentUnitKey(), "110000");

    // The balance sheet: 150 typed into 货币资金 期末数, 资产合计 follows.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    // The same view has changed to another table, so the pointer is fetched again; the one from
    // before the click is still the cover.
    CTable* balance = view->GetTable();
    ASSERT_EQ(balance, doc->FindTable("T01"));
    // GoToCell takes the column first, GetCellValue the row first: this is row 1, column 2, the
    // cell read back below as (1, 2).
    view->GoToCell(2, 1);
    grid->setFocus();
    // The first key opens the cell's editor with itself; the rest go to it.
    QTest::keyClick(grid, '1');
    QCoreApplication::processEvents();
    // The grid may hold hidden line edits too, so the visible one is taken as the cell's editor.
    QLineEdit* editor = nullptr;
    for (QLineEdit* edit : grid->findChildren<QLineEdit*>())
        if (edit->isVisible())
            editor = edit;
    ASSERT_NE(editor, nullptr);
    // Together with the 1 that opened the editor this makes 150, and Return commits it.
    QTest::keyClicks(editor, QStringLiteral("50"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Compared as numbers, so the decimals the cell is formatted with do not matter.
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 150);
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(4, 2)), 230) << "资产合计 期末数 by the listener";
    QCoreApplication::processEvents();
    // Grabbed from the grid alone, because DemoCellRect gives grid pixels and not frame pixels.
    const QImage figures = grid->grab().toImage();
    (void)frame->grab().toImage().save(QStringLiteral("demo-step-balance.png"));
    // Two pixels are taken off each side so that the cell's border lines are not counted as text.
    EXPECT_GT(DemoInk(figures, DemoCellRect(*view, 1, 2).adjusted(2, 2, -2, -2)), 10) << "150";
    EXPECT_GT(DemoInk(figures, DemoCellRect(*view, 4, 2).adjusted(2, 2, -2, -2)), 10) << "230";

    // The staff list: both rows, and Enter in the last cell adds a third.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCoreApplication::processEvents();
    CTable* staff = view->GetTable();
    ASSERT_EQ(staff, doc->FindTable("T03"));
    // The staff rows are found by their float flag rather than by fixed numbers, so headings above
    // them do not matter.
    std::vector<int> staffRows;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        if (staff->IsFloatRow(r))
            staffRows.push_back(r);
    // Has to stop the test here, as the lines below index both entries.
    ASSERT_EQ(staffRows.size(), 2u);
    EXPECT_EQ(staff->GetCellValue(staffRows[0], 0), "职工甲");
    EXPECT_EQ(staff->GetCellValue(staffRows[0], 2), "5000.00");
    EXPECT_EQ(staff->GetCellValue(staffRows[1], 0), "职工乙");
    EXPECT_EQ(staff->GetCellValue(staffRows[1], 2), "4800.00");
    const QImage people = grid->grab().toImage();
    (void)frame->grab().toImage().save(QStringLiteral("demo-step-staff.png"));
    EXPECT_GT(DemoInk(people, DemoCellRect(*view, staffRows[0], 1).adjusted(2, 2, -2, -2)), 10) << "男";
    EXPECT_GT(DemoInk(people, DemoCellRect(*view, staffRows[1], 1).adjusted(2, 2, -2, -2)), 10) << "女";
    // Column 2 of the last staff row: from this cell Enter has nowhere further to go and appends a
    // row.
    view->GoToCell(2, staffRows[1]);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Counted afresh over the grown table, since the row numbers collected earlier do not include
    // the new row.
    int count = 0;
    for (int r = 0; r < staff->GetRowCount(); ++r)
        count += staff->IsFloatRow(r) ? 1 : 0;
    EXPECT_EQ(count, 3);

    // The input mode "财务报表" chosen in 40524.
    std::function<void()> choose;
    // Waits for the dialog named 545 in particular; while another modal dialog or none is active,
    // it tries again.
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
    // Queued before the command is executed, so the answer is already waiting when the dialog
    // comes up.
    QTimer::singleShot(0, choose);
    ASSERT_TRUE(frame->GetRouter().Execute(40524, CommandSource::User));
    QCoreApplication::processEvents();
    // The staff list's tab is gone and the other four keep their order.
    EXPECT_EQ(DemoTabTexts(tabs), (std::vector<std::string>{"封面", "资产负债表", "利润表", "附件"}));
    // The sink has been listening since before the login, so this covers the whole run.
    EXPECT_TRUE(sink.Texts().empty()) << (sink.Texts().empty() ? "" : sink.Texts().front());
}

}  // namespace

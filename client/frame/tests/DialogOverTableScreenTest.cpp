// The balance sheet of data entry behind the dialogs commands open over it:
// while 与上年任务核对's wizard, the condition builder of the pivot's unit
// choice, 文本导出 and 任务管理 run, a paint of the grid draws the unit's
// figures, not the tables the command has emptied or passes other units
// through; once the dialogs close the grid draws its tables live again. So
// do the staff of 职工明细表 behind 上年期末数转入's unit choice and wizard,
// and the balance sheet behind 导入利润表DBF's folder dialog and import.
// A screenshot of the audit wizard over the table at 1024 x 768.

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWizard>

#include <gtest/gtest.h>

#include "client/analysis/pivot/Pivot.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/GridCellRect.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/InputTableView.h"
#include "client/tableviews/TabControls.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "platform/ui/qt/CommandRouter.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

using DialogOverTableScreen = DemoScreenTest;

// Acts once a modal dialog the test means is the active modal window; gives
// up after many turns of the event loop so that a dialog that never comes
// fails the test rather than leaving a timer behind.
void WhenCovering(std::function<bool(QDialog&)> match, std::function<void(QDialog&)> act, int turns = 5000)
{
    QTimer::singleShot(0, [match, act, turns] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && match(*dialog)) {
            act(*dialog);
            return;
        }
        if (turns > 0)
            WhenCovering(match, act, turns - 1);
    });
}

// The pixels of one cell of the view's grid, as a paint of the grid draws
// them now.
QImage OverTableCell(Quarne::CBaseView& view, int row, int col)
{
    const QRect inner = GridCellRect(view, row, col).adjusted(2, 2, -2, -2);
    return view.GetEditWnd()->GetWindow()->grab().toImage().copy(inner);
}

int OverTableInk(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 140)
                ++n;
    return n;
}

bool IsTaskManager(QDialog& dialog) { return dialog.objectName() == QStringLiteral("102"); }

TEST_F(DialogOverTableScreen, TheTableKeepsItsFiguresWhileADialogCoversIt)
{
    Quarne::InstallPivotCommands();
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentTable(), doc->FindTable("T01"));
    Quarne::CBaseView& view = *window->GetInputView();
    // 期末数 of 货币资金: "240.00".
    const int row = 1, col = 2;
    ASSERT_EQ(view.GetTable()->GetCellValue(row, col), "240.00");

    QImage covered;
    const auto seeTable = [&] { covered = OverTableCell(view, row, col); };
    struct Case {
        const char* name;
        unsigned command;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"与上年任务核对: the audit wizard", 61456,
         [&] {
             CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
                 dialog.m_setSelUnits = {"110000"};
                 return IDOK;
             };
             WhenCovering([](QDialog& dialog) { return qobject_cast<QWizard*>(&dialog) != nullptr; },
                          [&](QDialog& wizard) {
                              seeTable();
                              QImage shot = frame->grab().toImage();
                              {
                                  QPainter painter(&shot);
                                  painter.drawImage(frame->mapFromGlobal(wizard.mapToGlobal(QPoint(0, 0))),
                                                    wizard.grab().toImage());
                              }
                              std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
                              (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/audit-wizard-over-table.png"));
                              wizard.reject();
                          });
         }},
        {"数据透视: the unit choice's condition builder", 40533,
         [&] {
             WhenCovering([](QDialog& dialog) { return dialog.objectName() == QStringLiteral("424"); },
                          [&](QDialog& choice) {
                              WhenCovering([&choice](QDialog& dialog) { return &dialog != &choice; },
                                           [&](QDialog& builder) {
                                               seeTable();
                                               builder.reject();
                                           });
                              choice.findChild<QPushButton*>(QStringLiteral("1450"))->click();
                              choice.reject();
                          });
         }},
        {"文本导出", 33200,
         [&] {
             WhenCovering([](QDialog&) { return true; },
                          [&](QDialog& dialog) {
                              seeTable();
                              dialog.reject();
                          });
         }},
        {"任务管理", 40047,
         [&] {
             WhenCovering(&IsTaskManager, [&](QDialog& dialog) {
                 seeTable();
                 dialog.reject();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = OverTableCell(view, row, col);
        ASSERT_GT(OverTableInk(before), 10) << "240.00 drawn before";
        covered = QImage();
        c.script();
        EXPECT_TRUE(frame->GetRouter().Execute(c.command, CommandSource::User));
        CDlgUnitSel::s_pRunner = nullptr;
        QCoreApplication::processEvents();
        ASSERT_FALSE(covered.isNull()) << "the dialog came";
        EXPECT_TRUE(covered == before) << "the cell as before while the dialog covers it: ink "
                                       << OverTableInk(covered) << " for " << OverTableInk(before);
        EXPECT_FALSE(view.GetEditWnd()->IsPictureHeld());
        EXPECT_EQ(view.GetTable()->GetCellValue(row, col), "240.00");
        EXPECT_GT(OverTableInk(OverTableCell(view, row, col)), 10) << "240.00 drawn after";
    }
}

// 110000's 职工明细表 behind 上年期末数转入: its staff stay drawn while
// the unit choice and the plug-in's wizard cover them, and 110000 is still
// the unit shown once the wizard is gone.
TEST_F(DialogOverTableScreen, TheStaffRowsStayBehindTheConversionWizard)
{
    frame->ShowPane(216);
    QCoreApplication::processEvents();
    auto* list = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 1)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentUnitKey(), "110000");
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCoreApplication::processEvents();
    Quarne::CBaseView& view = *window->GetInputView();
    ASSERT_EQ(view.GetTable(), doc->FindTable("T03"));
    // The cell of the first staff member's name.
    CTable* staff = view.GetTable();
    int nameRow = -1, nameCol = -1;
    for (int row = 0; row < staff->GetRowCount() && nameRow < 0; ++row)
        for (int col = 0; col < staff->GetColumnCount() && nameRow < 0; ++col)
            if (staff->GetCellValue(row, col) == "职工甲") {
                nameRow = row;
                nameCol = col;
            }
    ASSERT_GE(nameRow, 0) << "职工甲 among 110000's staff";
    // Where the cell is drawn now: the tables change under the wizard, what
    // is drawn there must not.
    const QRect at = GridCellRect(view, nameRow, nameCol).adjusted(2, 2, -2, -2);
    const auto grid = [&] { return view.GetEditWnd()->GetWindow()->grab().toImage().copy(at); };
    const QImage before = grid();
    ASSERT_GT(OverTableInk(before), 10) << "职工甲 drawn before";

    QImage underPlugin, underWizard;
    std::size_t offered = 0;
    // The unit choice's runner is a plain function: it reaches the test
    // through a static.
    static std::function<int(CDlgUnitSel&)> choose;
    choose = [&](CDlgUnitSel& dialog) {
        underPlugin = grid();
        std::vector<ITreeNodeBuilder::Node*> nodes;
        if (dialog.builder != nullptr)
            dialog.builder->GetAllNodes(nodes);
        offered = nodes.size();
        dialog.m_setSelUnits = {"110000"};
        return IDOK;
    };
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) { return choose(dialog); };
    WhenCovering([](QDialog& dialog) { return qobject_cast<QWizard*>(&dialog) != nullptr; },
                 [&](QDialog& wizard) {
                     underWizard = grid();
                     wizard.reject();
                 });
    EXPECT_TRUE(frame->GetRouter().Execute(61455, CommandSource::User));
    CDlgUnitSel::s_pRunner = nullptr;
    choose = nullptr;
    QCoreApplication::processEvents();
    EXPECT_GT(offered, 0u) << "the units of the source task are offered";
    EXPECT_TRUE(underPlugin == before) << "under the unit choice: ink " << OverTableInk(underPlugin);
    ASSERT_FALSE(underWizard.isNull()) << "the wizard came";
    EXPECT_TRUE(underWizard == before) << "under the wizard: ink " << OverTableInk(underWizard);
    EXPECT_EQ(doc->GetCurrentUnitKey(), "110000");
    EXPECT_GT(OverTableInk(grid()), 10) << "职工甲 drawn after";
}

// The balance sheet behind 导入利润表DBF: its labels and figures stay drawn
// while the folder dialog and, once a unit of the DBF folder is chosen, the
// plug-in's own dialog cover them.
TEST_F(DialogOverTableScreen, TheBalanceSheetStaysBehindTheDbfImportsDialogs)
{
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    Quarne::CBaseView& view = *window->GetInputView();
    ASSERT_EQ(view.GetTable(), doc->FindTable("T01"));
    // 货币资金 and its 期末数 "240.00".
    const QRect label = GridCellRect(view, 1, 0).adjusted(2, 2, -2, -2);
    const QRect figure = GridCellRect(view, 1, 2).adjusted(2, 2, -2, -2);
    const auto grid = [&] {
        const QImage all = view.GetEditWnd()->GetWindow()->grab().toImage();
        return std::pair{all.copy(label), all.copy(figure)};
    };
    const auto before = grid();
    ASSERT_GT(OverTableInk(before.first), 10) << "货币资金 drawn before";
    ASSERT_GT(OverTableInk(before.second), 10) << "240.00 drawn before";

    const QString folder = QString::fromStdString(home.Path() + "/导入数据");
    std::pair<QImage, QImage> underFolder, underPlugin;
    WhenCovering([](QDialog& dialog) { return qobject_cast<QFileDialog*>(&dialog) != nullptr; },
                 [&](QDialog& dialog) {
                     underFolder = grid();
                     auto& files = static_cast<QFileDialog&>(dialog);
                     files.setDirectory(folder);
                     files.selectFile(folder);
                     WhenCovering([&dialog](QDialog& next) { return &next != &dialog; },
                                  [&](QDialog& next) {
                                      underPlugin = grid();
                                      next.reject();
                                  });
                     dialog.accept();
                 });
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        dialog.m_setSelUnits = {"110000"};
        return IDOK;
    };
    EXPECT_TRUE(frame->GetRouter().Execute(61457, CommandSource::User));
    CDlgUnitSel::s_pRunner = nullptr;
    QCoreApplication::processEvents();
    ASSERT_FALSE(underFolder.first.isNull()) << "the folder dialog came";
    EXPECT_TRUE(underFolder.first == before.first) << "货币资金 under the folder dialog";
    ASSERT_FALSE(underPlugin.first.isNull()) << "the plug-in's dialog came";
    EXPECT_TRUE(underPlugin.first == before.first) << "货币资金 under the plug-in: ink " << OverTableInk(underPlugin.first);
    EXPECT_TRUE(underPlugin.second == before.second) << "240.00 under the plug-in: ink "
                                                     << OverTableInk(underPlugin.second);
    EXPECT_EQ(view.GetTable(), doc->FindTable("T01"));
    EXPECT_GT(OverTableInk(grid().second), 10) << "240.00 drawn after";
}

}  // namespace

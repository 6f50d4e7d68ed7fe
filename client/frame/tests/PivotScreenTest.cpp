// What scripts/run shows of the pivot and the report documents: 数据透视
// of 期末数 (货币资金, 应收账款, 存货) over the four units after "行为系列",
// its toolbar captions, headers and figures drawn; then 生成报告 for
// 110000 and its tab "附件" listing 报告.rtf. Screenshots at 1024 x 768.

#include <filesystem>

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "client/analysis/pivot/DlgPivot.h"
#include "client/analysis/report/MakeReport.h"
#include "client/analysis/pivot/Pivot.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/GridCellRect.h"
#include "client/tableviews/AttachmentView.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/InputTableView.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/tableviews/TabControls.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/FolderList.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

using PivotScreen = DemoScreenTest;

// Counts the pixels of the rectangle whose lightness is below 140 on the 0 to 255 scale. Both
// loops include their end value, because QRect::bottom() and right() name the last row and column
// inside the rectangle. Points outside the image are skipped, so a cell that lies beyond the shot
// adds nothing and then falls short of the test's thresholds.
int PivotInk(const QImage& shot, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 140)
                ++n;
    return n;
}

// The pixels of a result cell in the dialog's grab.
QRect PivotCellRect(Quarne::CBaseView& view, QWidget* window, int row, int col)
{
    // The cell rectangle is moved by the grid widget's origin inside the window so that it matches
    // a grab of the whole window. The inset of two pixels on each side keeps the cell's edges out
    // of the ink count.
    const QPoint origin = view.GetEditWnd()->GetWindow()->mapTo(window, QPoint(0, 0));
    return GridCellRect(view, row, col).translated(origin).adjusted(2, 2, -2, -2);
}

// Carries what the runner saw back to the test. The runner returns only an int, so texts and ink
// counts are read while the dialog exists and compared after the command has returned.
struct PivotShot {
    std::vector<std::string> captions;
    std::vector<std::string> heads;
    std::string figure;
    // Filled in step with heads, so index c means the same column in both.
    std::vector<int> headInk;
    int figureInk = 0;
    int runs = 0;
};
// Lives as long as the process, and the runner appends to its vectors, so the test empties it
// before it starts the command.
PivotShot g_shot;

// Runs in place of the dialog's own run while the test has it set as s_pRunner: shows the window,
// grabs it, copies the findings into g_shot and hides it again.
int ShootPivotDialog(Quarne::CDlgPivot& dialog)
{
    ++g_shot.runs;
    QDialog* window = dialog.GetWindow();
    window->resize(1024, 768);
    window->show();
    // Pending layout and paint events are handled first, so that the grab and the isVisible checks
    // below see the window at its new size.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // QImage::save does not create folders. Its result is dropped on purpose: the checks use the
    // image in memory, not the file.
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/pivot.png"));

    // The toolbar is found by its object name, the number in decimal: 0xE800 gives "59392".
    auto* bar = window->findChild<QToolBar*>(QString::number(0xE800));
    // Only visible tool buttons count; a separator's widget fails the cast and is passed over. The
    // suffix "+icon" lets one comparison check caption and icon together.
    for (QAction* action : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && button->isVisible())
            g_shot.captions.push_back(button->text().toStdString() + (button->icon().isNull() ? "" : "+icon"));
    Quarne::CPivotView& view = *dialog.GetView();
    CTable& result = *view.GetTable();
    for (int c = 0; c < result.GetColumnCount(); ++c) {
        g_shot.heads.push_back(result.GetCellValue(0, c));
        g_shot.headInk.push_back(PivotInk(shot, PivotCellRect(view, window, 0, c)));
    }
    // Row 0 holds the headings and columns 0 and 1 the unit's name and code, so cell (1, 2) is the
    // first figure, under 货币资金.
    g_shot.figure = result.GetCellValue(1, 2);
    g_shot.figureInk = PivotInk(shot, PivotCellRect(view, window, 1, 2));
    window->hide();
    return 0;
}

// Three cells down a column open as one value column each, under the
// items' names.
TEST_F(PivotScreen, ThePivotOfAColumnAndTheReportInTheAttachments)
{
    Quarne::InstallPivotCommands();
    Quarne::InstallReportCommands();
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    // The click makes T01 the current table, which the assertion below confirms before the
    // selection is set on it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    CTable* balance = doc->FindTable("T01");
    ASSERT_EQ(doc->GetCurrentTable(), balance);
    // The order is left, top, right, bottom: column 2 on both sides, rows 1 to 3, hence the three
    // items 货币资金, 应收账款 and 存货.
    balance->m_SelectedRange = CRect(2, 1, 2, 3);

    // Answers the unit selection without a user: four units are chosen and the dialog reports
    // IDOK.
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        dialog.m_setSelUnits = {"100009", "110000", "120000", "130000"};
        return IDOK;
    };
    Quarne::CDlgPivot::s_pRunner = &ShootPivotDialog;
    g_shot = {};
    EXPECT_TRUE(frame->GetRouter().Query(40533).enabled);
    ASSERT_TRUE(frame->GetRouter().Execute(40533, CommandSource::User));
    // Both runners are static and would outlast this test, so they are cleared before the
    // assertions below, which can leave the function early.
    CDlgUnitSel::s_pRunner = nullptr;
    Quarne::CDlgPivot::s_pRunner = nullptr;
    // Shows that the runner was called at all and only once; a second call would have doubled the
    // captions and headings.
    ASSERT_EQ(g_shot.runs, 1);
    EXPECT_EQ(g_shot.captions,
              (std::vector<std::string>{"打印+icon", "打印预览+icon", "另存为excel文件+icon", "列为系列+icon"}));
    EXPECT_EQ(g_shot.heads, (std::vector<std::string>{"单位名称", "单位代码", "货币资金", "应收账款", "存货"}));
    for (std::size_t c = 0; c < g_shot.headInk.size(); ++c)
        EXPECT_GT(g_shot.headInk[c], 20) << "head " << c << " drawn";
    EXPECT_EQ(g_shot.figure, "240");
    EXPECT_GT(g_shot.figureInk, 10) << "240 drawn";

    // 110000 current: its report, then the tab "附件".
    auto* list = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
    ASSERT_NE(list, nullptr);
    QTableView* rows = list->GetList().GetSafeHwnd();
    ASSERT_EQ(rows->model()->index(1, 0).data().toString().toStdString(), "110000");
    // visualRect is given in viewport coordinates, so the click goes to the viewport and not to
    // the table view itself.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentUnitKey(), "110000");
    // Emptied here so that the comparison after the command sees only the messages of the report.
    sink.Clear();
    EXPECT_TRUE(frame->GetRouter().Query(40403).enabled);
    ASSERT_TRUE(frame->GetRouter().Execute(40403, CommandSource::User));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"生成报告成功"});
    // Where the report went: the unit's attachment folder, in the status bar.
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("0"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->text().startsWith(QStringLiteral("报告已保存到/"))) << pane->text().toStdString();
    EXPECT_TRUE(pane->text().contains(QStringLiteral("110000"))) << pane->text().toStdString();
    // The tab is taken from the end of the bar, so its index does not depend on how many tables
    // stand before it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
    QCoreApplication::processEvents();
    Quarne::CAttachmentView* attachments = window->GetAttachmentView();
    ASSERT_TRUE(attachments->isVisible());
    CFolderList* files = attachments->GetFolderList();
    QTreeWidgetItem* report = nullptr;
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        if (files->topLevelItem(i)->text(0) == QStringLiteral("报告.rtf"))
            report = files->topLevelItem(i);
    ASSERT_NE(report, nullptr);
    const QImage listed = frame->grab().toImage();
    ASSERT_EQ(listed.size(), QSize(1024, 768));
    (void)listed.save(QStringLiteral(ZK_SCREENSHOT_DIR "/report-attachments.png"));
    const QRect line = files->visualItemRect(report);
    // visualItemRect is relative to the viewport and has to be mapped into the frame's grab. The
    // width is cut to column 0, so that only ink of the file name counts and not that of further
    // columns.
    const QRect inFrame(files->viewport()->mapTo(frame, line.topLeft()), QSize(files->columnWidth(0), line.height()));
    EXPECT_GT(PivotInk(listed, inFrame.adjusted(2, 1, -2, -1)), 20) << "the row 报告.rtf";
}

}  // namespace

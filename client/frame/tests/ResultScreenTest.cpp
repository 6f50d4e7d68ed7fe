// What scripts/run shows of the result window after "各单位资产合计" ran:
// four data rows of text in the grid, grey head cells, the tab "资产合计"
// and the results tree beside it. One screenshot at 1024 x 768.

#include <filesystem>

#include <QImage>
#include <QLayout>
#include <QTabBar>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "platform/ui/FileDialog.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// QColor's lightness is the mean of the largest and smallest channel, so black gives 0 and pure
// red about 127, and both count as ink. A pixel that IsGrey accepts has red of at least 150 and so
// blue of at least 132, which puts its lightness at 141 or more: no pixel is counted as both.
bool IsInk(const QColor& color)
{
    return color.lightness() < 140;
}

// The grey of head cells: a neutral colour darker than the paper.
bool IsGrey(const QColor& color)
{
    return std::abs(color.red() - color.green()) < 10 && std::abs(color.green() - color.blue()) < 10 &&
           color.red() >= 150 && color.red() <= 245;
}

// Both edges belong to the area, because QRect's right() and bottom() are the last column and row
// inside it. Points outside the shot are skipped, so a rectangle lying off the window counts 0 and
// fails the lower bounds below.
int Count(const QImage& shot, const QRect& rect, bool (*test)(const QColor&))
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && test(shot.pixelColor(x, y)))
                ++n;
    return n;
}

TEST(ResultScreen, FourRowsGreyHeadsTheTabAndTheResultsTree)
{
    AnalysisTest::RunningClient client;
    ASSERT_NE(client.frame, nullptr);
    ASSERT_TRUE(client.Run(40441));
    Quarne::CQueryChildFrame* window = client.ResultWindow();
    ASSERT_NE(window, nullptr);
    auto* templates = client.PaneWindow<Quarne::CTemplateTreeStandIn>(236);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(templates->RunTemplate(templates->FindFile("各单位资产合计", nullptr)));
    RecordingFileDialog dialogs;
    // The answer has to be in place before 40485 runs, since the command asks for the file name
    // while it is running. The name goes straight under the results root.
    dialogs.Answer(window->GetDocument()->GetResultsRoot() + "资产合计.table");
    ASSERT_TRUE(client.Run(40485));
    // Pending events, layout requests among them, are handled before the window is grabbed.
    QCoreApplication::processEvents();

    const QImage shot = client.frame->grab().toImage();
    // The rectangles below are in the frame's coordinates and are used directly as pixel
    // positions, which needs a shot of exactly this size.
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/query-result.png"));

    Quarne::CQueryView* view = window->GetQueryView();
    CTable* table = view->GetTable();
    ASSERT_NE(table, nullptr);
    CTableEditWnd* grid = view->GetEditWnd();
    QWidget* gridWindow = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(gridWindow, nullptr);
    ASSERT_TRUE(gridWindow->isVisible());
    const QPoint origin = gridWindow->mapTo(client.frame, QPoint(0, 0));
    // Each row's band across the table's columns, from the table's own
    // measures through the grid's mapping.
    int top = 0;
    int width = 0;
    for (int c = 0; c < table->GetColumnCount(); ++c)
        width += table->GetColWidth(c, 0);
    std::vector<QRect> rows;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        const int height = table->GetRowHeight(r, 0);
        // PtToScreen gives points relative to the grid's window, so origin moves them into the
        // frame. Drawing both corners in by two pixels keeps the lines between cells out of the
        // counts.
        const CPoint a = grid->PtToScreen(CPoint(0, top));
        const CPoint b = grid->PtToScreen(CPoint(width, top + height));
        rows.emplace_back(QPoint(a.x, a.y) + origin + QPoint(2, 2), QPoint(b.x, b.y) + origin - QPoint(2, 2));
        top += height;
    }
    // One heading row and four data rows; the loop below indexes up to 4 and relies on this.
    ASSERT_EQ(rows.size(), 5u);
    for (int r = 1; r <= 4; ++r)
        EXPECT_GT(Count(shot, rows[r], IsInk), 30) << "text in data row " << r;
    const int greyHeads = Count(shot, rows[0], IsGrey);
    EXPECT_GT(greyHeads, rows[0].width() * rows[0].height() / 3) << "grey head cells";
    EXPECT_LT(Count(shot, rows[1], IsGrey), greyHeads / 4) << "data cells are not grey";

    QTabBar* tabs = window->GetTabControl();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("资产合计"));
    // tabRect is relative to the tab bar, so its corner is mapped to the frame while its size is
    // kept.
    const QRect tab(tabs->mapTo(client.frame, tabs->tabRect(0).topLeft()), tabs->tabRect(0).size());
    EXPECT_GT(Count(shot, tab.adjusted(4, 2, -4, -2), IsInk), 20);

    QWidget* results = client.PaneWindow<QWidget>(274);
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->isVisible());
    const QRect pane(results->mapTo(client.frame, QPoint(0, 0)), results->size());
    EXPECT_GT(Count(shot, pane, IsInk), 20) << "the saved result in the tree";
}

}  // namespace


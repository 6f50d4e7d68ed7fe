// Texts fit at 100 %: the demo's labels are drawn whole, from the top of
// their characters to the bottom, inside the cell's box; the unit panes
// show their captions and units whole.

#include <filesystem>

#include <QCoreApplication>
#include <QImage>
#include <QComboBox>
#include <QDockWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/ButtonTaskTime.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "client/units/views/MnEnterpriseTreeView.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "platform/gdi/TableUnits.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

bool IsTextInk(const QColor& color)
{
    return color.lightness() < 110;
}

// The box of pixels that hold ink within `area`; empty when none do.
QRect InkBox(const QImage& shot, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.rect().contains(x, y) && IsTextInk(shot.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The height of the text's ink when Qt draws it unclipped in an 11-point
// cell font (55 table units) on a screen of `dpi`: what a whole text shows.
int WholeInkHeight(const std::string& text, int dpi)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dpi / double(kTableUnitsPerInch), dpi / double(kTableUnitsPerInch));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(11 * kTableUnitsPerPoint);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(80, 400), QString::fromStdString(text));
    painter.end();
    return InkBox(image, image.rect()).height();
}

}  // namespace

using TextFitScreen = DemoScreenTest;

TEST_F(TextFitScreen, TheLabelsOfTheBalanceSheetAreDrawnWholeInsideTheirCells)
{
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    CTable* balance = doc->FindTable("T01");
    ASSERT_NE(balance, nullptr);
    ASSERT_EQ(window->SelectTable(balance), 1);
    QCoreApplication::processEvents();
    Quarne::CBaseView* view = window->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(balance->GetWndYScale(), 1.0) << "100 %";
    auto* sizes = frame->findChild<QComboBox*>(QStringLiteral("40443"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->currentText().toStdString(), "11") << "the focus cell's font size";
    CTableEditWnd* grid = view->GetEditWnd();
    QWidget* gridWindow = grid->GetWindow();
    const QImage shot = frame->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    std::filesystem::create_directories(home.Path());
    (void)shot.save(QString::fromStdString(home.Path() + "/text-fit.png"));

    const QPoint origin = gridWindow->mapTo(frame, QPoint(0, 0));
    // The cell's box on the screen, the grid lines left out.
    const auto cellBox = [&](int row, int col) {
        const CRect cell = balance->GetRectOnCell(CPoint(col, row));
        const CPoint a = grid->PtToScreen(cell.TopLeft());
        const CPoint b = grid->PtToScreen(cell.BottomRight());
        return QRect(QPoint(a.x, a.y) + origin, QPoint(b.x - 1, b.y - 1) + origin).adjusted(1, 1, 0, 0);
    };
    const struct {
        int row, col;
        const char* text;
    } cells[] = {{1, 0, "货币资金"}, {2, 0, "应收账款"}, {4, 0, "资产合计"}, {4, 2, "390"}};
    for (const auto& c : cells) {
        ASSERT_EQ(balance->GetCellDisplayValue(c.row, c.col).rfind(c.text, 0), 0u) << c.text;
        const QRect box = cellBox(c.row, c.col);
        // The ink inside the cell, its edges left out, is as high as the
        // whole text's: nothing of it is cut off at the cell's bottom or top.
        const QRect ink = InkBox(shot, box.adjusted(2, 1, -2, -1));
        ASSERT_FALSE(ink.isEmpty()) << c.text;
        const int whole = WholeInkHeight(balance->GetCellDisplayValue(c.row, c.col).substr(0, std::string(c.text).size()),
                                         gridWindow->logicalDpiY());
        EXPECT_GE(ink.height(), whole - 1) << c.text << ": ink " << ink.top() << ".." << ink.bottom()
                                           << " in the cell " << box.top() << ".." << box.bottom();
    }
    // 货币资金 is as wide as its four characters, not cut on the right.
    const QRect money = InkBox(shot, cellBox(1, 0));
    EXPECT_GE(money.width(), 3 * money.height()) << "four characters side by side";
}

TEST_F(TextFitScreen, TheCoverLabelsReadAtTheirOwnSize)
{
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    CTable* cover = doc->FindTable("FM");
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(window->SelectTable(cover), 1);
    QCoreApplication::processEvents();
    CTableEditWnd* grid = window->GetActiveView()->GetEditWnd();
    const QPoint origin = grid->GetWindow()->mapTo(frame, QPoint(0, 0));
    const QImage shot = frame->grab().toImage();
    const CRect cell = cover->GetRectOnCell(CPoint(0, 0));
    const CPoint a = grid->PtToScreen(cell.TopLeft());
    const CPoint b = grid->PtToScreen(cell.BottomRight());
    const QRect box = QRect(QPoint(a.x, a.y) + origin, QPoint(b.x - 1, b.y - 1) + origin).adjusted(1, 1, 0, 0);
    ASSERT_EQ(cover->GetCellDisplayValue(0, 0), "单位代码");
    const QRect ink = InkBox(shot, box.adjusted(2, 0, -2, 0));
    ASSERT_FALSE(ink.isEmpty());
    // The 11-point label at its own size, not shrunk to fit a narrow column.
    const int whole = WholeInkHeight("单位代码", grid->GetWindow()->logicalDpiY());
    EXPECT_GE(ink.height(), whole - 1);
    EXPECT_GE(ink.width(), 3 * whole);
}

// The unit panes open wide enough for the count "单位(4/4)", the period and
// every unit's key and name.
TEST_F(TextFitScreen, TheUnitPanesOpenWideEnoughForTheirTexts)
{
    auto* list = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
    ASSERT_NE(list, nullptr);
    for (CButtonTaskTime* button : {&list->GetUnitCountButton(), &list->GetPeriodButton()}) {
        ASSERT_TRUE(button->isVisible());
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->GetCaption()), button->width())
            << button->GetCaption().toStdString();
    }
    EXPECT_EQ(list->GetUnitCountButton().GetCaption().toStdString(), "单位(4/4)");
    QTableView* rows = list->GetList().GetSafeHwnd();
    EXPECT_FALSE(rows->horizontalScrollBar()->isVisible()) << "key and name shown whole";
    for (int r = 0; r < rows->model()->rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            const QRect cell = rows->visualRect(rows->model()->index(r, c));
            EXPECT_LE(rows->fontMetrics().horizontalAdvance(rows->model()->index(r, c).data().toString()),
                      cell.width())
                << r << " " << c;
            EXPECT_LE(cell.right(), rows->viewport()->width());
        }

    frame->ShowPane(217);
    QCoreApplication::processEvents();
    auto* tree = dynamic_cast<MnEnterpriseTreeView*>(frame->GetPane(217)->widget());
    ASSERT_NE(tree, nullptr);
    CButtonTaskTime& count = tree->GetUnitCountButton();
    EXPECT_LE(count.fontMetrics().horizontalAdvance(count.GetCaption()), count.width());
}

// What scripts/run shows after 40572: the query design window "Query.509"
// over the demo task, its template 利润清单 with a total row, run over the
// three branches into the module's result window "Query.448".

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/TaskLoading.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"
#include "report/tasktime/TaskTime.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// The row's non-empty texts, numbers as "%g".
std::string QueryScreenRow(const CTable& table, int row)
{
    std::string line;
    for (int c = 0; c < table.GetColumnCount(); ++c) {
        std::string text = table.GetCellValue(row, c);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // A text counts as a number only when strtod has consumed it to the end. The check for
        // empty text is needed because strtod also stops at the terminator there, and an empty
        // cell would turn into "0".
        if (!text.empty() && !*end) {
            char buffer[64];
            // Evens out the number format: "200.00" becomes "200" and "-30.00" becomes "-30". "%g"
            // keeps six significant digits, so 1234567 would read 1.23457e+06; expected rows with
            // larger figures must allow for that.
            std::snprintf(buffer, sizeof buffer, "%g", value);
            text = buffer;
        }
        if (!text.empty())
            line += (line.empty() ? "" : " ") + text;
    }
    return line;
}

// Counts pixels with a lightness below 100. The area is first cut to the image, so pixelColor is
// never asked for a point outside it; an area wholly outside becomes empty and gives 0.
int QueryScreenDarkPixels(const QImage& shot, QRect area)
{
    int dark = 0;
    area = area.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y).lightness() < 100)
                ++dark;
    return dark;
}

// The query module's windows carry no meta-object of their own.
template <class Window>
Window* QueryScreenWindow(QWidget* frame, const char* name)
{
    // The search therefore goes by object name over plain widgets, at any depth, and dynamic_cast
    // picks the first one of the wanted class. findChild with the window's own type could not tell
    // it from its Qt base class.
    for (QWidget* widget : frame->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* window = dynamic_cast<Window*>(widget))
            return window;
    return nullptr;
}

// Looks through all levels of the tree, collapsed groups included, for an exact text. The first
// match wins, and null means there is none.
QTreeWidgetItem* QueryScreenItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

}  // namespace

using QueryDesignScreen = DemoScreenTest;

TEST_F(QueryDesignScreen, TheProfitListRunsOverTheBranchesIntoTheResultWindow)
{
    ASSERT_TRUE(frame->GetRouter().Execute(40572));
    QCoreApplication::processEvents();
    auto* design = QueryScreenWindow<Query::CQueryDesignFrame>(frame, "Query.509");
    // The later steps all work through this window, so a missing one ends the test here.
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(frame->GetMdiArea()->activeSubWindow()->widget()->objectName().toStdString(), "Query.509");
    Query::CQueryDesignDoc* designDoc = design->GetDesignDocument();
    // The client let go of its database, which the design document opened.
    EXPECT_TRUE(designDoc->GetTaskLoading()->IsDBOpened());
    EXPECT_EQ(CCell::m_nDrawMode, 2);

    // The folder: the group 财务分析 with 利润清单.
    auto* tree = design->findChild<QTreeWidget*>(QStringLiteral("103"));
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* group = QueryScreenItem(tree, QStringLiteral("财务分析"));
    ASSERT_NE(group, nullptr);
    // A row inside a collapsed group has no rectangle on screen, so the group is opened and the
    // events handled before the template can be clicked.
    group->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* profit = QueryScreenItem(tree, QStringLiteral("利润清单"));
    ASSERT_NE(profit, nullptr);
    // Scrolling comes before visualItemRect, whose result depends on the scroll position;
    // otherwise the click could land outside the visible part of the viewport.
    tree->scrollToItem(profit);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(profit).center());
    QCoreApplication::processEvents();
    // The click must have reached the document as its current node, and the window as a single tab
    // with the template's name.
    ASSERT_NE(designDoc->GetCurNode(), nullptr);
    EXPECT_EQ(designDoc->GetCurNode()->name, "利润清单");
    QTabBar* tabs = design->findChild<QTabBar*>(QStringLiteral("1269"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "利润清单");
    auto* combo = frame->findChild<QComboBox*>(QStringLiteral("32816"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), "1");
    // Stays null when either the toolbar or the action is not there, so the one assertion below
    // covers both cases.
    QAction* period = nullptr;
    if (auto* bar = frame->findChild<QToolBar*>(QStringLiteral("Query.toolbar.509")))
        for (QAction* action : bar->actions())
            if (action->objectName() == QLatin1String("32810"))
                period = action;
    ASSERT_NE(period, nullptr);
    ASSERT_NE(g_pQueryParam->GetCurTaskTime(), nullptr);
    // The expected caption is built from the current task time, so the test does not tie itself to
    // one period.
    EXPECT_EQ(period->text().toStdString(), "任务时间:" + g_pQueryParam->GetCurTaskTime()->getDesription());

    // The screen of the design window: its menu and four bars, the folder
    // pane's tree and the grid's cells drawn.
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->menuBar()->objectName().toStdString(), "Query.509");
    QStringList menus;
    for (QAction* top : frame->menuBar()->actions())
        menus << top->text();
    // The comparison covers order, texts and shortcut letters. The result window's menus differ in
    // these, which is how the two menu bars are told apart further down.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("格式(&Q)"),
                                  QStringLiteral("打印(&R)"), QStringLiteral("工具(&T)"), QStringLiteral("帮助(&H)"),
                                  QStringLiteral("关闭(&X)")}));
    for (const char* bar : {"509", "144", "515", "139"}) {
        auto* toolBar = frame->findChild<QToolBar*>(QStringLiteral("Query.toolbar.") + bar);
        // isHidden tells the bar's own state, whether or not its parents are on screen.
        ASSERT_NE(toolBar, nullptr) << bar;
        EXPECT_FALSE(toolBar->isHidden()) << bar;
    }
    EXPECT_EQ(frame->findChild<QComboBox*>(QStringLiteral("32804"))->currentText(), QStringLiteral("100%"));
    const QImage designShot = frame->grab().toImage();
    // An image of exactly the size set above also means one image pixel per widget unit, so the
    // rectangles mapped below can be used on it directly.
    EXPECT_EQ(designShot.size(), QSize(1024, 768));
    QWidget* designGrid = design->GetActiveView()->GetEditWnd()->GetWindow();
    ASSERT_NE(designGrid, nullptr);
    EXPECT_GT(QueryScreenDarkPixels(designShot, QRect(designGrid->mapTo(frame, QPoint(0, 0)), designGrid->size())), 200)
        << "the design grid's cells are drawn";
    EXPECT_GT(QueryScreenDarkPixels(designShot, QRect(tree->mapTo(frame, QPoint(0, 0)), tree->size())), 100)
        << "the folder tree's texts are drawn";

    // The total row, then the run over the three branches.
    ASSERT_TRUE(frame->GetRouter().Execute(32800));
    EXPECT_EQ(designDoc->GetTotalIndex(), 1);
    // The units are handed straight to the document, so no selection dialog takes part in the run.
    designDoc->SetUnits({"110000", "120000", "130000"});
    // A static member shared by all cells; it is noted here to check that the run leaves it as it
    // was.
    const int display = CCell::m_nDispContent;
    ASSERT_TRUE(frame->GetRouter().Execute(40494));
    QCoreApplication::processEvents();
    EXPECT_EQ(CCell::m_nDispContent, display);
    // The message after the check is only evaluated on failure, when the list has at least one
    // text, so front() is not called on an empty list.
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    auto* result = QueryScreenWindow<Query::CQueryResultFrame>(frame, "Query.448");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(frame->GetMdiArea()->activeSubWindow()->widget()->objectName().toStdString(), "Query.448");
    ASSERT_EQ(result->GetActiveDocument()->GetTableCount(), 1);
    auto* resultTabs = result->findChild<QTabBar*>(QStringLiteral("1269"));
    ASSERT_NE(resultTabs, nullptr);
    ASSERT_EQ(resultTabs->count(), 1);
    EXPECT_EQ(resultTabs->currentIndex(), 0);
    QStringList resultMenus;
    for (QAction* top : frame->menuBar()->actions())
        resultMenus << top->text();
    EXPECT_EQ(resultMenus, (QStringList{QStringLiteral("文件 (&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("表(&T)"),
                                        QStringLiteral("打印(&P)"), QStringLiteral("工具(&Q)"), QStringLiteral("帮助(&H)"),
                                        QStringLiteral("关闭(&C)")}));
    // One of the four bars that the design window showed above; it must be gone once the result
    // window is active.
    EXPECT_TRUE(frame->findChild<QToolBar*>(QStringLiteral("Query.toolbar.144"))->isHidden());
    CTable* table = result->GetActiveDocument()->GetTable(0);
    EXPECT_FALSE(table->IsDesignMode());
    std::vector<std::string> rows;
    for (int r = 0; r < table->GetRowCount(); ++r)
        rows.push_back(QueryScreenRow(*table, r));
    // All rows in one text, printed when one of the checks below fails.
    std::string all;
    for (const auto& row : rows)
        all += row + "\n";
    // Compares only the end of a row, so whatever stands before the name or the sums does not
    // matter. The size check comes first because the subtraction is unsigned and would wrap around
    // for a row shorter than the part.
    const auto holds = [&rows](const std::string& part) {
        for (const auto& row : rows)
            if (row.size() >= part.size() && row.compare(row.size() - part.size(), part.size(), part) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(holds("第一分公司 200 150 50")) << all;
    EXPECT_TRUE(holds("第二分公司 300 260 40")) << all;
    // The one branch with a loss: 100 less 130 gives -30, so the sign has to survive the run and
    // the number format.
    EXPECT_TRUE(holds("第三分公司 100 130 -30")) << all;
    // The total row, matched without its caption: 200 + 300 + 100 = 600, 150 + 260 + 130 = 540 and
    // 50 + 40 - 30 = 60.
    EXPECT_TRUE(holds("600 540 60")) << all;

    // The screen: the result grid shows the branch names.
    frame->resize(1024, 768);
    QCoreApplication::processEvents();
    QWidget* grid = result->GetActiveView()->GetEditWnd()->GetWindow();
    ASSERT_NE(grid, nullptr);
    const QImage shot = frame->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The grid's place in the frame's coordinates, so that ink from menus, bars and tabs around it
    // is not counted.
    const QRect place(grid->mapTo(frame, QPoint(0, 0)), grid->size());
    EXPECT_GT(QueryScreenDarkPixels(shot, place), 200) << "the result's cells are drawn";
}

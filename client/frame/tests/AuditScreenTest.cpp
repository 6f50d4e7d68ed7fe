/*
 * Drives the book audit and then the batch audit through the main window's command router and
 * checks what the user would see. A click in the unit list first makes the failing unit current,
 * since the book audit's messages are read for that unit. Those messages then serve to jump to the
 * failing cell, and the batch audit runs last with its two dialogs replaced by functions that
 * answer at once. Colours are judged on grabbed pixels, the batch result by its text file.
 */
#include <QDockWidget>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/CheckMsgView.h"
#include "client/tableviews/TabControls.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "table/Table.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/database/FhDBFDatabase.h"
#include "report/ui/UnitList.h"

namespace {

// Answers the batch dialog with OK after choosing every unit it offers, so the run covers the
// failing unit without a window being opened.
int AuditScreenPickAll(CDlgRunScript& dialog)
{
    dialog.selectedUnits.assign(dialog.units.begin(), dialog.units.end());
    return IDOK;
}
// Dismisses the batch result with OK; the test reads the result from the file instead.
int AuditScreenResult(CDlgAuditResult&)
{
    return IDOK;
}

}  // namespace

using AuditScreen = DemoScreenTest;

// The audit of the demo's unit 130000 as the user runs it: the book audit
// (40663) shows pane 221 at the bottom with the failing table's heading and
// its count line in red; the batch audit (40664) over all units lists the
// failing unit in "AuditError.txt".
TEST_F(AuditScreen, TheBookAuditShowsItsMessagesAtTheBottom)
{
    QDockWidget* listDock = frame->GetPane(216);
    ASSERT_NE(listDock, nullptr);
    auto* list = dynamic_cast<CSelUnitListView*>(listDock->widget());
    ASSERT_NE(list, nullptr);
    // Brings the list's tab to the front, so the rows have a place on the screen when the click
    // position is taken from them.
    listDock->raise();
    QCoreApplication::processEvents();
    QTableView* rows = list->GetList().GetSafeHwnd();
    // The click goes to the centre of the fourth row's second cell; the next check confirms that
    // this row is the expected unit.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(3, 1)).center());
    ASSERT_EQ(doc->GetCurrentUnitKey(), "130000");

    ASSERT_TRUE(frame->GetRouter().Execute(40663, CommandSource::User));
    QCoreApplication::processEvents();
    QDockWidget* audit = frame->GetPane(221);
    ASSERT_NE(audit, nullptr);
    EXPECT_TRUE(audit->isVisible());
    EXPECT_EQ(frame->dockWidgetArea(audit), Qt::BottomDockWidgetArea);
    auto* pane = dynamic_cast<CCheckMsgView*>(audit->widget());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->toPlainText().toStdString(),
              "--------------------利润表(T02)--------------------\n1条错误:\n->1. 利润总额不能为负数\n");
    QImage shot = pane->viewport()->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x) {
            // A tolerant test, since smoothed text blends with its background; the marked cell
            // further down is matched exactly.
            const QColor c = shot.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red) << "the count line in RGB(250, 0, 0)";
    (void)frame->grab().toImage().save(QString::fromStdString(home.Path() + "/audit.png"));

    // Clicking the message brings 利润表 to the front with its cell pure red.
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    // The position in the pane's text is what GoToMessageAt takes; -1 would mean that the message
    // is missing.
    const int message = pane->toPlainText().indexOf(QStringLiteral("利润总额"));
    ASSERT_GE(message, 0);
    pane->GoToMessageAt(message);
    QCoreApplication::processEvents();
    Quarne::CBaseView* view = window->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTable(), nullptr);
    EXPECT_EQ(view->GetTable()->GetTableID(), "T02");
    EXPECT_EQ(window->GetTabControl()->currentIndex(), 2);
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("318"));
    ASSERT_NE(grid, nullptr);
    const QImage cells = grid->grab().toImage();
    int pureRed = 0;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x)
            if (cells.pixel(x, y) == qRgb(255, 0, 0))
                ++pureRed;
    EXPECT_GT(pureRed, 100) << "the marked 利润总额 cell";

    // The runners are static, so they are set just around this one command and cleared again
    // before later tests can meet them.
    CDlgRunScript::s_pRunner = AuditScreenPickAll;
    CDlgAuditResult::s_pRunner = AuditScreenResult;
    ASSERT_TRUE(frame->GetRouter().Execute(40664, CommandSource::User));
    CDlgRunScript::s_pRunner = nullptr;
    CDlgAuditResult::s_pRunner = nullptr;
    std::ifstream in(doc->GetCurrentDatabase()->GetDBRootPath() + "/AuditError.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // One failing unit gives its key followed by a comma, with no line end.
    EXPECT_EQ(text.str(), "130000,");
    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

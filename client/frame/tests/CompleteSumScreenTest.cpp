/*
 * Sends the menu command 40711 through the frame's router with the sum dialog answered by a
 * function, then looks for the result in the unit tree, the document and a picture of the frame.
 * DemoScreenTest::SetUp has logged in and opened the demo task by then. The answer travels through
 * a static pointer of the dialog class, which therefore has to be set before the command and
 * cleared after it.
 */
#include <QDockWidget>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/QuorbinDoc.h"
#include "client/frame/MainFrame.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/InputWindowSupport.h"
#include "client/units/dialogs/DlgSum.h"
#include "client/units/views/MnEnterpriseTreeView.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/UnitTree.h"
#include "table/Table.h"

namespace {

int CompleteSumScreenTyped(CDlgSum& dialog)
{
    dialog.m_strCode = "99999";
    dialog.m_strName = "全部汇总";
    return IDOK;
}

}  // namespace

using CompleteSumScreen = DemoScreenTest;

// The complete sum as the user runs it from the menu in a 1024 x 768
// window: the unit tree shows 全部汇总 above 演示集团, and the new unit's
// balance sheet holds the sum of the branches.
TEST_F(CompleteSumScreen, TheNewUnitHeadsTheTreeWithTheBranchesSum)
{
    CDlgSum::s_pRunner = CompleteSumScreenTyped;
    const bool ran = frame->GetRouter().Execute(40711, CommandSource::User);
    // Cleared before the assertion: a failed ASSERT leaves the test at once, and the static would
    // still answer the dialog in later tests.
    CDlgSum::s_pRunner = nullptr;
    ASSERT_TRUE(ran);
    QCoreApplication::processEvents();
    // The message after << is evaluated on failure only, so front() is not called on an empty
    // list.
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();

    QDockWidget* treeDock = frame->GetPane(217);
    ASSERT_NE(treeDock, nullptr);
    treeDock->show();
    treeDock->raise();
    QCoreApplication::processEvents();
    auto* pane = dynamic_cast<MnEnterpriseTreeView*>(treeDock->widget());
    ASSERT_NE(pane, nullptr);
    QTreeWidget* tree = pane->GetTree().GetSafeHwnd();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_TRUE(root->text(0).contains(QStringLiteral("全部汇总"))) << root->text(0).toStdString();
    ASSERT_GE(root->childCount(), 1);
    EXPECT_TRUE(root->child(0)->text(0).contains(QStringLiteral("演示集团"))) << root->child(0)->text(0).toStdString();

    // The key is the typed code 99999 with one more digit, 7.
    EXPECT_EQ(doc->GetCurrentUnitKey(), "999997");
    const std::string figure = doc->FindTable("T01")->GetCellValue(1, 2);
    // std::stod throws on empty text, so an empty cell has to stop the test here.
    ASSERT_FALSE(figure.empty());
    EXPECT_DOUBLE_EQ(std::stod(figure), 240);

    const QImage shot = frame->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    (void)shot.save(QString::fromStdString(home.Path() + "/complete-sum.png"));
}

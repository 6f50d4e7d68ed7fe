/*
 * Runs the unit commands of a task document: deleting and clearing, finding by key or name,
 * switching the tree kind, and the complete sum's effect on the unit tree. Each test drives a
 * CommandTask and then compares the document with what was recorded on the way: the sink holds
 * questions and messages, the host holds the notifications sent to the unit views and panes.
 * Answers are given to the sink before the step that asks, because the question comes up inside
 * that call.
 */
#include <algorithm>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "platform/ui/qt/FindReplaceDialog.h"
#include "report/ui/DefaultUnitTreeBuilder.h"
#include "report/unit/ITreeNodeBuilder.h"

using DocTest::CommandTask;

namespace {

// Tests membership only, for lists where other messages may stand before or after; neither order
// nor count is checked.
bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(TaskUnitCommands, DeleteAndClearAskFirst)
{
    {
        CommandTask task;
        task.Show("120000");
        task.sink.Answer(IDNO);
        // Run reports that the command was handled, not that the unit went: it is true even after
        // the answer No.
        ASSERT_TRUE(task.Run(40721));
        EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"您确定要删除代码为\"120000\"的单位吗?"});
        EXPECT_TRUE(task.Units().IsUnitExisted("120000"));
    }
    {
        // The cover of a complete sum's unit is never cleared.
        CommandTask task;
        ASSERT_EQ(task.Units().AddUnit("999997"), 1);
        task.Show("999997");
        task.doc.SetCurrentTable(task.doc.GetCoverTable());
        // A refusal also counts as handled. No answer is prepared, since the sink gets a statement
        // here and not a question.
        ASSERT_TRUE(task.Run(40723));
        EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"999997 : 完全汇总记录不允许删除封面表数据"});
        EXPECT_TRUE(task.Units().IsUnitExisted("999997"));
    }
    {
        // Clearing T01 of the current unit: asked, deleted, reloaded empty.
        CommandTask task;
        task.Show("110000");
        task.doc.SetCurrentTable(task.doc.FindTable("T01"));
        task.sink.Answer(IDYES);
        ASSERT_TRUE(task.Run(40723));
        EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{" 您真的要删除当前表吗? "});
        EXPECT_EQ(task.Figure("110000"), 0);
        // The other unit's figure shows that the clearing was limited to the current unit.
        EXPECT_EQ(task.Figure("120000"), 80);
    }
}

TEST(TaskUnitCommands, FindStepsThroughKeysWrapsAndFallsBackToNames)
{
    CommandTask task;
    ASSERT_TRUE(task.Run(40398));
    ASSERT_NE(task.doc.GetFindDialog(), nullptr);
    std::vector<std::string> found;
    // Four keys begin with 1, so a fifth step is needed to see the search wrap: it lands on 100009
    // again.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(task.doc.FindUnitByKey("^1", false, true));
        found.push_back(task.doc.GetCurrentUnitKey());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"100009", "110000", "120000", "130000", "100009"}));
    EXPECT_TRUE(Has(task.host.unitMessages, "1127(0,0)"));

    // The key search does not try names by itself; the fallback is a second call made by the
    // caller.
    EXPECT_FALSE(task.doc.FindUnitByKey("演示", false, true));
    EXPECT_TRUE(task.doc.FindUnitByName("演示", false, true));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "100009");

    // Bad patterns are reported and find nothing; long and odd ones end.
    task.Forget();
    // An unclosed group and a lone escape are both incomplete expressions. The call must report
    // them and return false rather than let an error out.
    EXPECT_FALSE(task.doc.FindUnitByKey("(", false, true));
    EXPECT_FALSE(task.doc.FindUnitByKey("\\", false, true));
    EXPECT_EQ(task.sink.Texts(), (std::vector<std::string>{"查找内容不是有效的正则表达式: (",
                                                          "查找内容不是有效的正则表达式: \\"}));
    EXPECT_FALSE(task.doc.FindUnitByName(std::string(10000, 'x'), false, true));
    // Nested repeats such as (a*)* can make a backtracking matcher try a huge number of splits, so
    // this line also checks that the search comes to an end.
    EXPECT_FALSE(task.doc.FindUnitByName("(a*)*b$", false, false));
}

TEST(TaskUnitCommands, FindKeepsUnsavedEditsUnlessTheUserLetsGo)
{
    CommandTask task;
    task.Show("110000");
    // With 0 the document asks before it leaves a modified unit; with 1 it would save without a
    // question and the answers below would go unused.
    task.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* t01 = task.doc.FindTable("T01");
    ASSERT_GE(t01->SetCellValue(1, 2, "111"), 0);
    t01->SetTableDataModified(true);
    ASSERT_TRUE(task.Run(40398));
    task.sink.Answer(IDCANCEL);
    // True means that a match was found, not that the unit changed. After Cancel the current key
    // and the edited cell have to be checked separately, as the next two lines do.
    EXPECT_TRUE(task.doc.FindUnitByKey("^12", false, true));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(t01->GetCellValue(1, 2), "111");
    // The same search from the same unit, now with consent: 111 is stored under 110000 before
    // 120000 takes its place.
    task.sink.Answer(IDYES);
    EXPECT_TRUE(task.doc.FindUnitByKey("^12", false, true));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "120000");
    EXPECT_EQ(task.Figure("110000"), 111);
}

TEST(TaskUnitCommands, FindDialogTellsItsOwnerAndIsForgottenWhenClosed)
{
    CommandTask task;
    ASSERT_TRUE(task.Run(40398));
    CFindReplaceDialog* dialog = task.doc.GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "查找单位");
    EXPECT_TRUE(dialog->SearchDown());
    // The edit is looked up by its Qt object name, so renaming it in the dialog breaks this test.
    auto* text = dialog->findChild<QLineEdit*>("1152");
    ASSERT_NE(text, nullptr);
    // The blanks around the pattern must be cut off before the search: as part of the expression
    // they would match no key, and 130000 would not be found.
    text->setText("  ^13 ");
    dialog->RequestFindNext();
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "130000");
    dialog->reject();
    // The document lets go of the dialog on closing, before any deferred deletion is delivered on
    // the next line.
    EXPECT_EQ(task.doc.GetFindDialog(), nullptr);
    // No event loop runs in the test, so a deletion posted by deleteLater would otherwise stay
    // pending; the null receiver means objects of every kind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TaskUnitCommands, TreeKindSwitchesRebuildOnlyOnChange)
{
    CommandTask task;
    // The first run finds the kind already in place and tells the host nothing. After the change
    // to kind 2 the same command goes back to 0, and the two messages must come in this order.
    ASSERT_TRUE(task.Run(40383));
    EXPECT_TRUE(task.host.unitMessages.empty());
    task.doc.SetUnitTreeType(2);
    ASSERT_TRUE(task.Run(40383));
    EXPECT_EQ(task.doc.GetUnitTreeType(), 0);
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1129(1,0)", "1128(1,1)"}));
}

// The complete sum into a new unit puts the top-level units under it in the
// tree the panes show, which is brought up to date rather than built again:
// the same builder, holding the tree a new build makes, and the panes told
// to let go of their items and show it again.
TEST(TaskUnitCommands, ACompleteSumIntoANewUnitMovesTheTopUnitsUnderItInPlace)
{
    CommandTask task;
    // Kept to compare addresses after the sum: an equal pointer proves the builder was updated and
    // not replaced.
    IUnitTreeBuilder* tree = task.doc.GetUnitTreeBuilder();
    ASSERT_NE(tree, nullptr);
    std::list<ITreeNodeBuilder::Node*> tops;
    tree->GetRootNodes(tops);
    ASSERT_FALSE(tops.empty());
    // The code is copied, so nothing below depends on a node pointer surviving the sum.
    const std::string top = tops.front()->code;
    task.Forget();
    ASSERT_TRUE(task.doc.BeginSum());
    ASSERT_TRUE(task.doc.RunCompleteSum("999997", "全部汇总"));
    EXPECT_TRUE(task.sink.Texts().empty()) << task.sink.Texts().front();

    ASSERT_EQ(task.doc.GetUnitTreeBuilder(), tree);
    // A second builder over the same unit manager gives the expected tree. The nodes are compared
    // by position, so their order has to agree as well as their content.
    CDefaultUnitTreeBuilder fresh(task.doc.GetUnitManager(), "");
    fresh.Build();
    std::vector<ITreeNodeBuilder::Node*> ours, built;
    tree->GetAllNodes(ours);
    fresh.GetAllNodes(built);
    ASSERT_EQ(ours.size(), built.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i]->code, built[i]->code);
        EXPECT_EQ(ours[i]->name, built[i]->name) << built[i]->code;
        EXPECT_EQ(ours[i]->parentCode, built[i]->parentCode) << built[i]->code;
        // Must stop the test on a mismatch: std::equal below is given no end for the second list
        // and would read past it if that list were shorter.
        ASSERT_EQ(ours[i]->children.size(), built[i]->children.size()) << built[i]->code;
        EXPECT_TRUE(std::equal(ours[i]->children.begin(), ours[i]->children.end(), built[i]->children.begin(),
                               [](const auto* a, const auto* b) { return a->code == b->code; }))
            << built[i]->code;
    }
    tops.clear();
    tree->GetRootNodes(tops);
    // The former top units have all moved down, leaving the new unit as the single root.
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops.front()->code, "999997");
    EXPECT_EQ(tree->GetNode(top.c_str())->parentCode, "999997");
    EXPECT_TRUE(Has(task.host.paneMessages, "1129(0,1)"));
    EXPECT_TRUE(Has(task.host.unitMessages, "1124(0,1)"));
    EXPECT_FALSE(Has(task.host.unitMessages, "1128(1,1)"));  // what a new build tells
}

// A tree of some units shows what its build chooses: the sum drops it, and
// the tree built next shows the chosen units without the new one.
TEST(TaskUnitCommands, ACompleteSumBuildsATreeOfChosenUnitsAgain)
{
    CommandTask task;
    std::vector<std::string> all;
    task.Units().GetAllUnits(all);
    ASSERT_GE(all.size(), 2u);
    // Two units are chosen, so a count of two after the sum, with no node for 999997, shows that
    // the choice still holds.
    std::set<std::string> chosen{all[0], all[1]};
    ASSERT_EQ(task.doc.SetSelUnits(chosen), 1);
    ASSERT_NE(task.doc.GetUnitTreeBuilder(), nullptr);
    task.Forget();
    ASSERT_TRUE(task.doc.BeginSum());
    ASSERT_TRUE(task.doc.RunCompleteSum("999997", "全部汇总"));
    EXPECT_TRUE(Has(task.host.unitMessages, "1128(1,1)"));
    // Asked for again, because a pointer taken before the sum would refer to the tree it dropped.
    IUnitTreeBuilder* tree = task.doc.GetUnitTreeBuilder();
    ASSERT_NE(tree, nullptr);
    std::vector<ITreeNodeBuilder::Node*> nodes;
    tree->GetAllNodes(nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(tree->GetNode("999997"), nullptr);
}

TEST(TaskUnitCommands, FindDialogIsOwnedByTheMainWindowAndCentredOnIt)
{
    CommandTask task;
    // On the heap because the test deletes it in the middle, while the document is still alive.
    auto* main = new QWidget;
    main->setGeometry(100, 80, 900, 700);
    main->show();
    task.host.mainWindow = main;
    ASSERT_TRUE(task.Run(40398));
    CFindReplaceDialog* dialog = task.doc.GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), main);
    // Having a parent would normally embed a widget; the dialog must be a window of its own and
    // still belong to the main window.
    EXPECT_TRUE(dialog->isWindow());
    const QPoint offset = dialog->frameGeometry().center() - main->frameGeometry().center();
    // The Manhattan length is |x| + |y|, which leaves a little room for rounding and frames: an
    // offset of (2,-2) gives 4 and passes, (3,2) gives 5 and fails.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    // The main window goes first when the program ends: the document
    // forgets the dialog with it.
    delete main;
    // Deleting the parent also deletes the dialog as its child, so a pointer still held by the
    // document would dangle.
    EXPECT_EQ(task.doc.GetFindDialog(), nullptr);
    // The host must not keep the deleted window, which the next find would take as the dialog's
    // parent. With no main window a dialog is still made.
    task.host.mainWindow = nullptr;
    ASSERT_TRUE(task.Run(40398));
    EXPECT_NE(task.doc.GetFindDialog(), nullptr);
}

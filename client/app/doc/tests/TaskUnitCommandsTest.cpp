/*
 * Drives a task document's unit commands: setting parents, deleting, clearing, finding and
 * switching the tree kind. A CommandTask supplies the document, a host that records pane messages
 * and a sink that records the questions shown; commands are run by number. A ScriptedDialog fills
 * in the dialog's fields in place of a user, and answers are given to the sink before the command
 * that asks for them. The tests then compare texts, pane messages, stored parents and figures.
 */
#include <algorithm>
#include <set>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/app/doc/tests/TaskCommandsSupport.h"
#include "client/units/dialogs/DlgBatchSetParent.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/ui/qt/FindReplaceDialog.h"
#include "report/unit/ITreeNodeBuilder.h"

using DocTest::CommandTask;
using DocTest::ScriptedDialog;

namespace {

constexpr const char* kDeleteQuestion = "数据删除后将不能恢复!!\n\n你确实要删除选择的%d个单位的数据吗?";

// Swaps the two characters of %d for the count, so 2 gives a question about 2个单位. The text must
// keep its %d: without it find returns npos and replace throws std::out_of_range.
std::string DeleteQuestion(int n)
{
    std::string text = kDeleteQuestion;
    return text.replace(text.find("%d"), 2, std::to_string(n));
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Each row types one parent code for one unit. 110000 starts below 100009, so typing 110000 as the
// parent of 100009 would close a cycle; it is refused and the empty parent stays. Typing the
// parent a unit already has gives no message and no 1124.
TEST(TaskUnitCommands, ParentChangeRefusesItselfAndDescendantsAndStoresTheRest)
{
    const struct {
        const char *unit, *typed;
        std::vector<std::string> messages;
        const char* stored;  // the parent afterwards
        bool rebuilt;        // 1124 to the panes
    } cases[] = {
        {"110000", "110000", {"父单位代码和本单位主码不能相同!"}, "100009", false},
        {"100009", "110000", {"父单位代码不能是本单位的下级单位!"}, "", false},
        {"110000", "100009", {}, "100009", false},  // unchanged
        {"110000", "", {}, "", true},
        {"110000", "999999", {}, "999999", true},  // a unit that does not exist is stored
        {"120000", "130000", {}, "130000", true},
    };
    for (const auto& c : cases) {
        CommandTask task;
        task.Show(c.unit);
        task.Forget();
        int maxLength = 0;
        // The script writes maxLength while the dialog is open, so the later comparison with 6
        // also shows that the command really opened it.
        ScriptedDialog<CDlgSetParent> dialog([&](CDlgSetParent& d) {
            maxLength = d.m_nMaxLength;
            d.m_strText = c.typed;
            return IDOK;
        });
        ASSERT_TRUE(task.Run(40382));
        EXPECT_EQ(maxLength, 6);
        EXPECT_EQ(task.sink.Texts(), c.messages) << c.unit << " " << c.typed;
        EXPECT_EQ(task.Units().GetParentUnit(c.unit), c.stored) << c.unit << " " << c.typed;
        EXPECT_EQ(Has(task.host.unitMessages, "1124(0,1)"), c.rebuilt) << c.unit << " " << c.typed;
    }
}

// 120000 and 130000 are made each other's parent, so a walk upwards from 120000 meets no root. The
// command has to return all the same, and since 110000 is not on that loop its new parent is
// stored.
TEST(TaskUnitCommands, ParentChangeOverACycleOnDiskEnds)
{
    CommandTask task;
    ASSERT_EQ(task.Units().SetParentUnit("120000", "130000"), 1);
    ASSERT_EQ(task.Units().SetParentUnit("130000", "120000"), 1);
    task.Show("110000");
    ScriptedDialog<CDlgSetParent> dialog([](CDlgSetParent& d) {
        d.m_strText = "120000";
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40382));
    EXPECT_EQ(task.Units().GetParentUnit("110000"), "120000");
}

// One selection covers three outcomes for the new parent 110000: its ancestor 100009 is refused
// and named, 110000 itself is passed over without a message, and 120000 is moved.
TEST(TaskUnitCommands, BatchParentSkipsTheParentItselfAndNamesDescendants)
{
    CommandTask task;
    ASSERT_NE(task.doc.GetUnitTreeBuilder(), nullptr);
    task.Forget();
    ScriptedDialog<CDlgBatchSetParent> dialog([](CDlgBatchSetParent& d) {
        d.m_setSelUnits = {"100009", "110000", "120000"};
        d.m_strParentCode = "110000";
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40619));
    // 100009 is above 110000: it would close a cycle.
    EXPECT_EQ(task.Units().GetParentUnit("100009"), "");
    EXPECT_EQ(task.Units().GetParentUnit("110000"), "100009");
    EXPECT_EQ(task.Units().GetParentUnit("120000"), "110000");
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"下列单位的新父单位是其下级单位,没有修改:\n100009"});
    // Comparing the whole list fixes the order as well: 1129 before 1128, once each, although one
    // of the units was refused.
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1129(1,0)", "1128(1,1)"}));
}

// Each block builds a task of its own, so that an answer, a deletion or an added unit in one
// cannot influence the next.
TEST(TaskUnitCommands, DeleteAndClearAskFirst)
{
    {
        CommandTask task;
        task.Show("120000");
        // The answer has to be set before Run, because the question is asked and answered inside
        // the command.
        task.sink.Answer(IDNO);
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
        // The 80 of 120000 must survive, which shows that the clearing was limited to the current
        // unit.
        EXPECT_EQ(task.Figure("120000"), 80);
    }
}

TEST(TaskUnitCommands, BatchClearAndDeleteAskBeforeAnythingGoes)
{
    const struct {
        const char* table;
        int answer;
        bool cleared;
        std::vector<std::string> messages;
    } cases[] = {
        {"T01", IDNO, false, {DeleteQuestion(2)}},
        {"T01", IDYES, true, {DeleteQuestion(2), "批量删除表数据完毕"}},
        {"FM", IDNO, false, {DeleteQuestion(2)}},  // the cover took whole units unasked
    };
    for (const auto& c : cases) {
        CommandTask task;
        // The current unit is deliberately outside the selection: its 60 must remain, so the
        // command is seen to work on the chosen units and not on the shown one.
        task.Show("130000");
        task.doc.SetCurrentTable(task.doc.FindTable(c.table));
        ScriptedDialog<CDlgUnitSel> dialog([](CDlgUnitSel& d) {
            d.m_setSelUnits = {"110000", "120000"};
            return IDOK;
        });
        task.sink.Answer(c.answer);
        ASSERT_TRUE(task.Run(40544));
        EXPECT_EQ(task.sink.Texts(), c.messages) << c.table;
        // A batch clear empties a table but keeps the unit, so this holds in all three rows,
        // whatever the answer.
        EXPECT_TRUE(task.Units().IsUnitExisted("110000"));
        EXPECT_EQ(task.Figure("110000"), c.cleared ? 0 : 100) << c.table;
        EXPECT_EQ(task.Figure("130000"), 60);
    }
    // OK with an empty selection ends in a message alone; no delete question is asked, so no
    // answer is prepared.
    CommandTask task;
    ScriptedDialog<CDlgUnitSel> none([](CDlgUnitSel& d) {
        d.m_setSelUnits.clear();
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40437));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"你没有选取单位!"});
}

// A confirmed delete shows the question and nothing after it, unlike the batch clear 40544, which
// also reports that it has finished. 110000 was not chosen and must remain.
TEST(TaskUnitCommands, BatchDeleteRemovesTheChosenUnits)
{
    CommandTask task;
    ScriptedDialog<CDlgUnitSel> dialog([](CDlgUnitSel& d) {
        d.m_setSelUnits = {"120000", "130000"};
        return IDOK;
    });
    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(40437));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{DeleteQuestion(2)});
    EXPECT_FALSE(task.Units().IsUnitExisted("120000"));
    EXPECT_FALSE(task.Units().IsUnitExisted("130000"));
    EXPECT_TRUE(task.Units().IsUnitExisted("110000"));
}

TEST(TaskUnitCommands, FindStepsThroughKeysWrapsAndFallsBackToNames)
{
    CommandTask task;
    ASSERT_TRUE(task.Run(40398));
    ASSERT_NE(task.doc.GetFindDialog(), nullptr);
    std::vector<std::string> found;
    // The pattern ^1 matches four keys, so the fifth step has to wrap round to 100009.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(task.doc.FindUnitByKey("^1", false, true));
        found.push_back(task.doc.GetCurrentUnitKey());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"100009", "110000", "120000", "130000", "100009"}));
    EXPECT_TRUE(Has(task.host.unitMessages, "1127(0,0)"));

    // 演示 is part of a name and of no key: the key search fails without trying names itself, and
    // the separate name search finds 100009.
    EXPECT_FALSE(task.doc.FindUnitByKey("演示", false, true));
    EXPECT_TRUE(task.doc.FindUnitByName("演示", false, true));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "100009");

    // Bad patterns are reported and find nothing; long and odd ones end.
    task.Forget();
    EXPECT_FALSE(task.doc.FindUnitByKey("(", false, true));
    EXPECT_FALSE(task.doc.FindUnitByKey("\\", false, true));
    EXPECT_EQ(task.sink.Texts(), (std::vector<std::string>{"查找内容不是有效的正则表达式: (",
                                                          "查找内容不是有效的正则表达式: \\"}));
    // A pattern of 10000 characters and one with nested repetition, which can make a backtracking
    // matcher run for an exponential time, must both come back as plain misses.
    EXPECT_FALSE(task.doc.FindUnitByName(std::string(10000, 'x'), false, true));
    EXPECT_FALSE(task.doc.FindUnitByName("(a*)*b$", false, false));
}

TEST(TaskUnitCommands, FindKeepsUnsavedEditsUnlessTheUserLetsGo)
{
    CommandTask task;
    task.Show("110000");
    // With this option at 0 the move away from the edited unit depends on the answer given to the
    // sink.
    task.doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
    CTable* t01 = task.doc.FindTable("T01");
    ASSERT_GE(t01->SetCellValue(1, 2, "111"), 0);
    t01->SetTableDataModified(true);
    ASSERT_TRUE(task.Run(40398));
    task.sink.Answer(IDCANCEL);
    // A cancelled move still counts as a match: the search returns true, while the current unit
    // stays 110000 and the typed 111 stays in the table.
    EXPECT_TRUE(task.doc.FindUnitByKey("^12", false, true));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(t01->GetCellValue(1, 2), "111");
    // With yes the edit is stored before the move, so the figure reads 111 where the untouched
    // data has 100.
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
    auto* text = dialog->findChild<QLineEdit*>("1152");
    ASSERT_NE(text, nullptr);
    // The blanks round the pattern must be trimmed, since with them it could not match a key that
    // starts with 13.
    text->setText("  ^13 ");
    dialog->RequestFindNext();
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "130000");
    dialog->reject();
    EXPECT_EQ(task.doc.GetFindDialog(), nullptr);
    // No event loop runs in this test, so pending deferred deletions are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first run finds the kind already in force and sends nothing. After the kind is set to 2 the
// same command goes back to 0 and rebuilds both panes.
TEST(TaskUnitCommands, TreeKindSwitchesRebuildOnlyOnChange)
{
    CommandTask task;
    ASSERT_TRUE(task.Run(40383));
    EXPECT_TRUE(task.host.unitMessages.empty());
    task.doc.SetUnitTreeType(2);
    ASSERT_TRUE(task.Run(40383));
    EXPECT_EQ(task.doc.GetUnitTreeType(), 0);
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1129(1,0)", "1128(1,1)"}));
}

TEST(TaskUnitCommands, FindDialogIsOwnedByTheMainWindowAndCentredOnIt)
{
    CommandTask task;
    auto* main = new QWidget;
    main->setGeometry(100, 80, 900, 700);
    main->show();
    task.host.mainWindow = main;
    ASSERT_TRUE(task.Run(40398));
    CFindReplaceDialog* dialog = task.doc.GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), main);
    EXPECT_TRUE(dialog->isWindow());
    const QPoint offset = dialog->frameGeometry().center() - main->frameGeometry().center();
    // The two centres may differ by up to 4 pixels, horizontal and vertical distance added
    // together.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    // The main window goes first when the program ends: the document
    // forgets the dialog with it.
    delete main;
    EXPECT_EQ(task.doc.GetFindDialog(), nullptr);
    // The host would otherwise go on holding a pointer to the deleted widget when the next command
    // opens the dialog.
    task.host.mainWindow = nullptr;
    ASSERT_TRUE(task.Run(40398));
    EXPECT_NE(task.doc.GetFindDialog(), nullptr);
}

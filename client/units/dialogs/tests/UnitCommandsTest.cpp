/*
 * Runs the unit commands that change parents, clear data or delete units, with scripted functions
 * answering their dialogs. A test picks the current unit, queues the answer to a confirmation if
 * one will be asked, runs the command by its number and then reads the unit table, the figures and
 * the recorded messages. The cases centre on what must be refused, above all a parent change that
 * would close a cycle, and on nothing being lost before the user has agreed.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "client/units/dialogs/DlgBatchSetParent.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "client/units/dialogs/DlgUnitSel.h"

// The unit commands that ask in a unit dialog first.

using DocTest::CommandTask;
using DocTest::ScriptedDialog;

namespace {

constexpr const char* kUnitDialogDeleteQuestion = "数据删除后将不能恢复!!\n\n你确实要删除选择的%d个单位的数据吗?";

// Builds the expected question by putting the count in place of the two characters "%d". The
// placeholder has to be in the text, because replace throws when find returns npos.
std::string UnitDialogDeleteQuestion(int n)
{
    std::string text = kUnitDialogDeleteQuestion;
    return text.replace(text.find("%d"), 2, std::to_string(n));
}

bool UnitDialogListHas(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST(TaskUnitCommands, TheUnitSelectionsCommandsAreOfferedWithTheUnitsAndTheDictionaryTreeAsksForItsFile)
{
    CommandTask task;
    task.doc.SetCurrentUnitKey("110000");
    // The unit selection is a real dialog: the batch commands that open it
    // are offered whenever the task has its units.
    for (unsigned id : {40437u, 40544u})
        EXPECT_TRUE(task.Update(id).enabled) << id;
    // The dictionary dialog needs the task's "codedictsum.properties": without
    // it the command says so and the tree stays as it was.
    const unsigned kind = task.doc.GetUnitTreeType();
    // The command counts as handled although the file is absent; the message and the unchanged
    // tree type show that it did nothing.
    EXPECT_TRUE(task.Run(40385));
    EXPECT_EQ(task.sink.Texts(), (std::vector<std::string>{
                                     "当前执行目录下不存文件\"codedictsum.properties\"!，请确认无误后，再运行该功能!"}));
    EXPECT_EQ(task.doc.GetUnitTreeType(), kind);
}

// 100009 cannot go under 110000 because 110000 is already below it, whereas 120000 may go under
// its sibling 130000. An empty text detaches the unit, and typing the present parent again causes
// no rebuild.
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
        // Drops what showing the unit has recorded, so that a 1124 found later comes from the
        // command.
        task.Forget();
        // Starts at a value the check below rejects, so a dialog that never opens fails the test
        // too.
        int maxLength = 0;
        ScriptedDialog<CDlgSetParent> dialog([&](CDlgSetParent& d) {
            maxLength = d.m_nMaxLength;
            d.m_strText = c.typed;
            return IDOK;
        });
        ASSERT_TRUE(task.Run(40382));
        // A whole six-character key is typed here, unlike the sum dialog with its five-character
        // code.
        EXPECT_EQ(maxLength, 6);
        EXPECT_EQ(task.sink.Texts(), c.messages) << c.unit << " " << c.typed;
        EXPECT_EQ(task.Units().GetParentUnit(c.unit), c.stored) << c.unit << " " << c.typed;
        EXPECT_EQ(UnitDialogListHas(task.host.unitMessages, "1124(0,1)"), c.rebuilt) << c.unit << " " << c.typed;
    }
}

// The two units are made each other's parent directly in the unit table. A walk up from 120000
// goes 120000, 130000, 120000 and meets neither 110000 nor an empty parent, so the command needs
// another way to stop.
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

// Three units are to go under 110000 and each fares differently: 100009 is refused and named in
// the message, 110000 is passed over silently as the parent itself, and 120000 is moved. One
// refusal does not hold up the others.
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
    EXPECT_EQ(task.host.unitMessages, (std::vector<std::string>{"1129(1,0)", "1128(1,1)"}));
}

// Clearing empties the figures but keeps the units, so 110000 exists after each answer and its
// figure goes from 100 to 0 only on yes. 130000 is the unit on show but not among the chosen ones,
// and its 60 must survive.
TEST(TaskUnitCommands, BatchClearAndDeleteAskBeforeAnythingGoes)
{
    const struct {
        const char* table;
        int answer;
        bool cleared;
        std::vector<std::string> messages;
    } cases[] = {
        {"T01", IDNO, false, {UnitDialogDeleteQuestion(2)}},
        {"T01", IDYES, true, {UnitDialogDeleteQuestion(2), "批量删除表数据完毕"}},
        {"FM", IDNO, false, {UnitDialogDeleteQuestion(2)}},  // the cover took whole units unasked
    };
    for (const auto& c : cases) {
        CommandTask task;
        task.Show("130000");
        task.doc.SetCurrentTable(task.doc.FindTable(c.table));
        ScriptedDialog<CDlgUnitSel> dialog([](CDlgUnitSel& d) {
            d.m_setSelUnits = {"110000", "120000"};
            return IDOK;
        });
        // Queued before the command runs, because the question is asked from inside it.
        task.sink.Answer(c.answer);
        ASSERT_TRUE(task.Run(40544));
        EXPECT_EQ(task.sink.Texts(), c.messages) << c.table;
        EXPECT_TRUE(task.Units().IsUnitExisted("110000"));
        EXPECT_EQ(task.Figure("110000"), c.cleared ? 0 : 100) << c.table;
        EXPECT_EQ(task.Figure("130000"), 60);
    }
    // An empty choice confirmed with OK ends in a notice, and the delete question is not asked.
    CommandTask task;
    ScriptedDialog<CDlgUnitSel> none([](CDlgUnitSel& d) {
        d.m_setSelUnits.clear();
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40437));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"你没有选取单位!"});
}

// On yes the units themselves go, not just their figures. The question is the only message; unlike
// clearing, deletion reports no completion.
TEST(TaskUnitCommands, BatchDeleteRemovesTheChosenUnits)
{
    CommandTask task;
    ScriptedDialog<CDlgUnitSel> dialog([](CDlgUnitSel& d) {
        d.m_setSelUnits = {"120000", "130000"};
        return IDOK;
    });
    task.sink.Answer(IDYES);
    ASSERT_TRUE(task.Run(40437));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{UnitDialogDeleteQuestion(2)});
    EXPECT_FALSE(task.Units().IsUnitExisted("120000"));
    EXPECT_FALSE(task.Units().IsUnitExisted("130000"));
    EXPECT_TRUE(task.Units().IsUnitExisted("110000"));
}

/*
 * Runs the sum and node-check commands of a demo task and compares the units, parents, figures and
 * messages they leave behind. Each dialog is answered by a scripted function, which has to be in
 * place before the command runs because the command asks it on the way. The demo has group 100009
 * over 110000, 120000 and 130000, whose figures 100, 80 and 60 make the group's 240. One test
 * swaps in a sum that only records its calls, so that just the arguments handed over are compared.
 */
#include <algorithm>
#include <fstream>
#include <list>

#include <gtest/gtest.h>

#include "client/document/tests/TaskCommandsSupport.h"
#include "client/units/dialogs/DlgNodeCheck.h"
#include "client/units/dialogs/DlgSelectSumSchema.h"
#include "client/units/dialogs/DlgSum.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/MnNodeSumDlg.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/IUnitSum.h"
#include "report/unit/NodeCheckError.h"

using DocTest::CommandTask;
using DocTest::ScriptedDialog;

namespace {

// A host that keeps the information dialog's caption and text.
struct InfoHost : DocTest::RecordingHost {
    std::string caption, text;
    void ShowInfoDialog(const std::string& c, const std::string& t) override
    {
        caption = c;
        text = t;
    }
};

// The user types five characters and the command appends the sixth itself, so "99999" ends up as
// unit 999997 and "20000" as 20000H or 200009.
std::function<int(CDlgSum&)> TypeSum(const char* code, const char* name, int toSuperior = 0)
{
    // The copy capture keeps the two pointers and not their text, so code and name must outlive
    // the returned function; string literals do. The check inside is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    return [=](CDlgSum& d) {
        EXPECT_EQ(d.m_nCodeLength, 5);
        d.m_strCode = code;
        d.m_strName = name;
        d.m_bToSuperior = toSuperior;
        return IDOK;
    };
}

// A unit sum that records its calls.
struct RecordingSum : IUnitSum {
    // Points into the document that created the sum, so the sum must not outlive that document.
    std::vector<std::string>* calls;
    explicit RecordingSum(std::vector<std::string>* log) : calls(log) {}
    int CompleteSum(const char* target) override
    {
        calls->push_back(std::string("complete ") + target);
        return 1;
    }
    int SelSum(const char* target, std::list<std::string> units, ProgressCallback*) override
    {
        std::string text = std::string("sel ") + target;
        for (const std::string& unit : units)
            text += " " + unit;
        calls->push_back(text);
        return 1;
    }
    void NodeSum(const char* node, int adjust, int all) override
    {
        // The two flags are written without a space between them: adjust 1 and all 1 give "node
        // 100009 11".
        calls->push_back("node " + std::string(node) + " " + std::to_string(adjust) + std::to_string(all));
    }
    void NodeCheck(const char* node, int all, std::list<NodeCheckError>&) override
    {
        // The error list is left empty, which the command then reports as a passed check.
        calls->push_back("check " + std::string(node) + " " + std::to_string(all));
    }
    void CodeDictSum(ITreeNodeBuilder::Node*) override {}
};

// The document with the recording sum.
struct RecordingSumDoc : CQuorbinDoc {
    std::vector<std::string> calls;
    // Each call makes a new sum, but they share one log, so the order of calls is kept across
    // several commands.
    std::unique_ptr<IUnitSum> CreateUnitSum() override { return std::make_unique<RecordingSum>(&calls); }
};

}  // namespace

// Only the root 100009 is hung under the new unit 999997. 110000 keeps its parent, so the levels
// below the root stay as they were.
TEST(TaskSumCommands, CompleteSumAddsTheRootUnitOnceAndRenamesAfterwards)
{
    CommandTask task;
    ScriptedDialog<CDlgSum> dialog(TypeSum("99999", "全部汇总"));
    ASSERT_TRUE(task.Run(40711));
    EXPECT_TRUE(task.sink.Texts().empty());
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "999997");
    EXPECT_EQ(task.Units().GetUnitName("999997"), "全部汇总");
    EXPECT_EQ(task.Units().GetParentUnit("100009"), "999997");
    EXPECT_EQ(task.Units().GetParentUnit("110000"), "100009");
    EXPECT_EQ(task.Figure("999997"), 240);

    // Again: the unit is renamed and summed into, no parent changes.
    ASSERT_EQ(task.Units().SetParentUnit("100009", ""), 1);
    // Replaces the first script, which is still in scope, for the second run. The dialog now
    // offers 999997 as an existing code.
    ScriptedDialog<CDlgSum> again([](CDlgSum& d) {
        EXPECT_EQ(d.m_vecCodes, std::vector<std::string>{"999997"});
        d.m_strCode = "99999";
        d.m_strName = "再次汇总";
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40711));
    EXPECT_EQ(task.Units().GetUnitName("999997"), "再次汇总");
    EXPECT_EQ(task.Units().GetParentUnit("100009"), "");
    // The total is 240 again although 100009 was detached above, so the figure does not depend on
    // that parent link.
    EXPECT_EQ(task.Figure("999997"), 240);
    // The tree the first sum built shows the new name.
    ITreeNodeBuilder::Node* node = task.doc.GetUnitTreeBuilder()->GetNode("999997");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "再次汇总");
}

// Without the box the new unit 20000H only receives the sum and no parent changes. With it, the
// unit becomes the group 200009, takes the chosen units as children and goes under their former
// parent 100009.
TEST(TaskSumCommands, SelectiveSumWithAndWithoutTheSuperiorBox)
{
    for (int toSuperior : {0, 1}) {
        CommandTask task;
        ScriptedDialog<CDlgUnitSel> units([&task](CDlgUnitSel& d) {
            d.m_setSelUnits = {"110000", "120000"};
            d.m_strParentCode = task.Units().GetParentUnit("110000");  // the tree's current unit
            return IDOK;
        });
        ScriptedDialog<CDlgSum> dialog(TypeSum("20000", "选择汇总", toSuperior));
        ASSERT_TRUE(task.Run(40713));
        const std::string code = toSuperior ? "200009" : "20000H";
        EXPECT_TRUE(task.sink.Texts().empty()) << toSuperior;
        EXPECT_EQ(task.doc.GetCurrentUnitKey(), code);
        // 100 of 110000 plus 80 of 120000; the 60 of 130000, which was not chosen, stays out.
        EXPECT_EQ(task.Figure(code), 180) << toSuperior;
        EXPECT_EQ(task.Units().GetParentUnit("110000"), toSuperior ? "200009" : "100009");
        EXPECT_EQ(task.Units().GetParentUnit("120000"), toSuperior ? "200009" : "100009");
        EXPECT_EQ(task.Units().GetParentUnit("130000"), "100009");
        if (toSuperior) {
            EXPECT_EQ(task.Units().GetParentUnit("200009"), "100009");
        }
    }
}

TEST(TaskSumCommands, SelectiveSumKeepsTheNewGroupOutOfItsOwnChain)
{
    CommandTask task;
    // The tree's current unit is 110000, whose parent 100009 is chosen too:
    // the new group takes 100009's parent instead of going under its child.
    ScriptedDialog<CDlgUnitSel> units([](CDlgUnitSel& d) {
        d.m_setSelUnits = {"100009", "110000"};
        d.m_strParentCode = "100009";
        return IDOK;
    });
    ScriptedDialog<CDlgSum> dialog(TypeSum("30000", "组", 1));
    ASSERT_TRUE(task.Run(40713));
    EXPECT_EQ(task.Units().GetParentUnit("100009"), "300009");
    // 100009 was the root, so taking over its parent makes 300009 the new root.
    EXPECT_EQ(task.Units().GetParentUnit("300009"), "");
}

// The three cases stop at different points: nothing chosen, the unit dialog cancelled, and a sum
// code of four characters where five are needed. Cancelling is silent, the other two give a
// message.
TEST(TaskSumCommands, EarlyExitsAndRefusalsLeaveTheTablesReadOnly)
{
    const struct {
        std::vector<std::string> chosen;
        int unitAnswer;
        const char* code;
        std::vector<std::string> messages;
    } cases[] = {
        {{}, IDOK, "20000", {"没有选择汇总单位。"}},
        {{"110000"}, IDCANCEL, "20000", {}},
        {{"110000"}, IDOK, "2000", {"增加汇总单位2000H失败，汇总未进行!"}},  // a code too short
    };
    for (const auto& c : cases) {
        CommandTask task;
        // The tables start out read-only, so a command that unlocks them for the sum has to lock
        // them again on each of these ways out.
        task.doc.GetOptions().bHzReadOnly = 1;
        for (CTable* table : task.doc.GetTables())
            table->SetReadOnly(true);
        ScriptedDialog<CDlgUnitSel> units([&](CDlgUnitSel& d) {
            d.m_setSelUnits = {c.chosen.begin(), c.chosen.end()};
            return c.unitAnswer;
        });
        ScriptedDialog<CDlgSum> dialog([&](CDlgSum& d) {
            d.m_strCode = c.code;
            d.m_strName = "x";
            return IDOK;
        });
        // Run returns true here too, so the result tells only that the command was handled; the
        // messages show how it ended.
        ASSERT_TRUE(task.Run(40713));
        EXPECT_EQ(task.sink.Texts(), c.messages) << c.code;
        for (CTable* table : task.doc.GetTables())
            EXPECT_TRUE(table->IsReadOnly()) << table->GetTableID();
        std::vector<std::string> all;
        task.Units().GetAllUnits(all);
        // Four is the number of units in the demo, so a refused sum has added none.
        EXPECT_EQ(all.size(), 4u);
    }
}

TEST(TaskSumCommands, NodeSumAndNodeCheckFindAndMendAWrongGroup)
{
    // Declared before the task so that it is destroyed after it. An ASSERT that leaves the test
    // early then cannot leave the document with a dead host.
    InfoHost host;
    CommandTask task;
    task.doc.SetHost(&host);
    task.Show("110000");
    // Raises 110000 from 100 to 101. The children now add up to 101 + 80 + 60 = 241 while 100009
    // still stores 240, which is the mismatch the check has to find.
    ASSERT_GE(task.doc.FindTable("T01")->SetCellValue(1, 2, "101"), 0);
    task.doc.FindTable("T01")->SetTableDataModified(true);
    ASSERT_EQ(task.doc.SaveAllTables(), 1);

    ScriptedDialog<CDlgNodeCheck> check([](CDlgNodeCheck& d) {
        d.m_strNodeKey = "100009";
        d.m_nRange = 0;
        return IDOK;
    });
    ASSERT_TRUE(task.Run(215));
    EXPECT_EQ(host.caption, "节点检查结果");
    // A search from the end limited to position 0 tests for a prefix, so the lines after the table
    // name are left open.
    EXPECT_EQ(host.text.rfind("单位主键\t:100009\n单位名称\t:演示集团\n错误的表\t:资产负债表(T01)\n", 0), 0u)
        << host.text;

    ScriptedDialog<MnNodeSumDlg> node([](MnNodeSumDlg& d) {
        d.m_strNodeKey = "100009";
        d.m_nDirection = 0;
        return IDOK;
    });
    ASSERT_TRUE(task.Run(40712));
    // The failed check is not in this list: its result went to the host's information dialog, and
    // only the node sum wrote to the sink.
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"节点汇总完成。"});
    EXPECT_EQ(task.Figure("100009"), 241);
    // Drops the node sum's message, so the next comparison sees the check alone.
    task.Forget();
    ASSERT_TRUE(task.Run(215));
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"节点检查通过。"});
    task.doc.SetHost(&task.host);
}

// Four errors give two unit blocks with three table blocks. A unit or table heading is written
// once for consecutive errors that share it; one blank line parts tables and two part units.
TEST(TaskSumCommands, NodeCheckReportGroupsByUnitAndTable)
{
    CommandTask task;
    CTable* t1 = task.doc.FindTable("T01");
    CTable* t2 = task.doc.FindTable("T02");
    const std::list<NodeCheckError> errors{
        {"100009", "演示集团", t1, "A1"},
        {"100009", "演示集团", t1, "A2"},
        {"100009", "演示集团", t2, "B1"},
        {"200009", "组", t1, "A1"},
    };
    EXPECT_EQ(CQuorbinDoc::NodeCheckReport(errors),
              "单位主键\t:100009\n单位名称\t:演示集团\n错误的表\t:资产负债表(T01)\nA1\nA2\n"
              "\n错误的表\t:利润表(T02)\nB1\n"
              "\n\n单位主键\t:200009\n单位名称\t:组\n错误的表\t:资产负债表(T01)\nA1\n");
}

// The document is set up by hand because the recording sum comes in through an override of
// CreateUnitSum, which needs the derived document class.
TEST(TaskSumCommands, CommandsPassTheDialogsChoicesToTheUnitSum)
{
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    RecordingSumDoc doc;
    RecordingMessageSink sink;
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    ASSERT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
    doc.SetCurrentUnitKey("120000");
    std::string preselected;
    ScriptedDialog<MnNodeSumDlg> node([&](MnNodeSumDlg& d) {
        // Read before the answers are filled in, so it holds what the command itself put there:
        // the current unit 120000.
        preselected = d.m_strCurrentUnit;
        d.m_strNodeKey = "100009";
        d.m_nRange = 1;
        d.m_nDirection = 1;
        return IDOK;
    });
    ScriptedDialog<CDlgNodeCheck> check([](CDlgNodeCheck& d) {
        d.m_strNodeKey = "100009";
        return IDOK;
    });
    ScriptedDialog<CDlgSum> sum(TypeSum("99999", "全部汇总"));
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40712));
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(215));
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40711));
    EXPECT_EQ(preselected, "120000");
    // The complete sum receives the finished key 999997, not the typed 99999. It adds no text to
    // the sink, hence three calls but two messages.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"node 100009 11", "check 100009 1", "complete 999997"}));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"调整差额表完成。", "节点检查通过。"}));
}

TEST(TaskSumCommands, SumBySchemaMakesTheSchemasUnits)
{
    CommandTask task;
    ScriptedDialog<CDlgSelectSumSchema> dialog([](CDlgSelectSumSchema& d) {
        EXPECT_FALSE(d.m_schemas.empty());
        // The EXPECT above does not stop the function, and front() on an empty container is
        // undefined, so the empty case is handled here as well.
        d.m_pSelSchema = d.m_schemas.empty() ? nullptr : d.m_schemas.front();
        return IDOK;
    });
    ASSERT_TRUE(task.Run(214));
    // The two figures match the demo's units: 180 is 100 + 80, and 60 is the figure of 130000.
    EXPECT_EQ(task.Figure("10001H"), 180);
    EXPECT_EQ(task.Figure("10002H"), 60);
    EXPECT_FALSE(task.doc.GetSumSchemaPath().empty());
}

TEST(TaskSumCommands, DamagedFloatTableSettingsSumWithTheDefaults)
{
    CommandTask task;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the sum runs. The isSum value is two bytes that are not valid UTF-8.
    std::ofstream(task.demo.File("floattable.properties"), std::ios::binary)
        << std::string("table.T03.template1.isSum=\xff\xfe\ntable.T03.template1.col=,,9999999999\n\0\x01=", 60);
    ScriptedDialog<CDlgSum> dialog(TypeSum("99999", "全部汇总"));
    ASSERT_TRUE(task.Run(40711));
    EXPECT_TRUE(task.sink.Texts().empty());
    EXPECT_EQ(task.Figure("999997"), 240);
}

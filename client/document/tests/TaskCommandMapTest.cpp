/*
 * Drives the document's commands by their numeric ids and checks what the menus would show and
 * what a run does. CommandTask opens the demo task in data entry; Update asks the command table
 * for a state, Run executes the command, and the host and sink keep what came out. Some commands
 * get their handler from above the document, through CTaskWindowCommands or the static pointers of
 * CQuorbinDoc. Those registrations outlive a single document, so a test that sets one takes it
 * back at its end, or the greyed checks of other tests would fail.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/document/PrintSetManager.h"
#include "client/document/tests/TaskCommandsSupport.h"
#include "common/config/Config.h"

using DocTest::CommandTask;

// A command such as 40711 or 215 is greyed as long as it has no handler. The stub handlers remove
// that cause, so a false result here comes from the command's own rule.
TEST(TaskCommandMap, UpdateRulesFollowModeBrowseStatusAddingAndCurrentUnit)
{
    CommandTask task;
    // The rooms of the dialogs have given their handlers.
    DocTest::StubWindowCommands handlers;

    // Rows for one id mostly change one input at a time. For 40723 the first row (mode 1, no
    // browsing, no adding, a unit) is enabled, and each of the next four spoils a single condition
    // and expects it greyed.
    const struct {
        unsigned id;
        int mode;
        bool browse, adding;
        // An empty key means that no unit is current.
        const char* unit;
        bool enabled;
    } cases[] = {
        {40723, 1, false, false, "110000", true},
        {40723, 3, false, false, "110000", false},
        {40723, 1, true, false, "110000", false},
        {40723, 1, false, true, "110000", false},
        {40723, 1, false, false, "", false},
        {40738, 1, false, false, "110000", true},
        {40738, 3, false, false, "110000", false},
        {40738, 1, true, false, "110000", false},
        {40738, 1, false, true, "110000", false},
        {40721, 1, false, false, "110000", true},
        {40721, 1, false, false, "", false},
        {40721, 1, true, false, "110000", false},
        {40709, 0, true, false, "", false},
        {40709, 0, false, true, "", true},
        {40709, 3, true, false, "", true},
        {40711, 1, true, false, "110000", false},
        {40713, 1, true, false, "110000", false},
        {40713, 1, false, false, "110000", true},
        {40619, 1, false, false, "", true},
        {1156, 1, false, false, "", true},
        {40712, 1, true, false, "110000", false},
        {215, 1, true, false, "110000", false},
        {40711, 1, false, false, "110000", true},
        {215, 3, false, false, "", true},
        {40662, 1, false, false, "", true},
        {40662, 2, false, false, "", false},
        {1312, 3, false, false, "", false},
        {149, 2, false, false, "", true},
        {209, 2, false, false, "", true},
        {202, 1, false, false, "110000", false},
        {40382, 1, false, false, "110000", true},
        {40382, 1, false, false, "", false},
        {40547, 1, false, false, "110000", true},
    };
    // One document serves all rows, so all four inputs are set each time; otherwise a row would
    // inherit the browse or adding state of the row before it.
    for (const auto& c : cases) {
        task.doc.SetMode(c.mode);
        task.doc.GetOptions().bBrowseStatus = c.browse ? 1 : 0;
        task.doc.SetAddingUnit(c.adding ? 1 : 0);
        task.doc.SetCurrentUnitKey(c.unit);
        EXPECT_EQ(task.Update(c.id).enabled, c.enabled)
            << c.id << " mode " << c.mode << " browse " << c.browse << " adding " << c.adding << " unit " << c.unit;
    }
}

TEST(TaskCommandMap, ChecksTextsAndVisibility)
{
    CommandTask task;
    // The class-item display: checked from "display.lkx" on the float table.
    task.doc.GetConfig()->SetString("display.lkx", "true");
    // T03 is the float table. With the same setting, T01 below leaves the command greyed, so the
    // current table decides and not the setting alone.
    task.doc.SetCurrentTable(task.doc.FindTable("T03"));
    CommandState lkx = task.Update(40539);
    EXPECT_TRUE(lkx.enabled);
    EXPECT_EQ(lkx.checked, std::optional<bool>(true));
    task.doc.SetCurrentTable(task.doc.FindTable("T01"));
    EXPECT_FALSE(task.Update(40539).enabled);

    // The text is the name of the current database. Outside data entry it becomes an empty text,
    // which differs from an unset optional: the menu item is told to show nothing.
    EXPECT_EQ(task.Update(146).text, std::optional<std::string>("演示数据"));
    task.doc.SetMode(2);
    EXPECT_EQ(task.Update(146).text, std::optional<std::string>(""));

    // The document is in mode 2 by now, and no stub handlers stand behind 40384; the check mark is
    // reported all the same.
    EXPECT_EQ(task.Update(40383).checked, std::optional<bool>(true));
    EXPECT_EQ(task.Update(40384).checked, std::optional<bool>(false));
    EXPECT_TRUE(task.Update(40385).visible);
    // The setting is changed on the open document and the next Update already follows it, so
    // visibility must be worked out at each request and not remembered from the opening.
    task.doc.GetConfig()->SetString("buildunitreebydict.show", "false");
    EXPECT_FALSE(task.Update(40385).visible);
    EXPECT_TRUE(task.Update(40564).visible);
    task.doc.GetConfig()->SetString("extractlastyeardata.show", "false");
    EXPECT_FALSE(task.Update(40564).visible);
}

TEST(TaskCommandMap, WindowCommandsAreGreyedUntilTheirRoomGivesAHandlerThatCanRun)
{
    CommandTask task;
    task.Show("110000");
    // A unit is shown in data entry, so what keeps these commands greyed is the handler they lack.
    for (unsigned id : DocTest::StubWindowCommands::kIds)
        EXPECT_FALSE(task.Update(id).enabled) << id;
    bool open = false;
    // The third argument is asked whether the handler can run now. It holds a reference to the
    // local flag, so flipping the flag is enough without registering again, and the handler must
    // be removed before the test returns. Clearing the unit gives the run an effect that shows it
    // got this document.
    CTaskWindowCommands::Set(40530, [](CQuorbinDoc& document, unsigned id) {
        EXPECT_EQ(id, 40530u);
        document.SetCurrentUnitKey("");
    }, [&open] { return open; });
    // A registered handler alone does not enable the command; its condition must hold too.
    EXPECT_FALSE(task.Update(40530).enabled);
    open = true;
    EXPECT_TRUE(task.Update(40530).enabled);
    ASSERT_TRUE(task.Run(40530));
    EXPECT_EQ(task.doc.GetCurrentUnitKey(), "");
    CTaskWindowCommands::Remove(40530);
    EXPECT_FALSE(task.Update(40530).enabled);
}

TEST(TaskCommandMap, EmptyCommandsRunNothing)
{
    CommandTask task;
    task.Show("110000");
    // Run answers true because the command counts as handled, although it leaves no message, no
    // pane update and no change of unit.
    for (unsigned id : {40662u, 1312u, 149u, 209u}) {
        EXPECT_TRUE(task.Run(id)) << id;
        EXPECT_TRUE(task.sink.Messages().empty()) << id;
        EXPECT_TRUE(task.host.unitMessages.empty()) << id;
        EXPECT_EQ(task.doc.GetCurrentUnitKey(), "110000");
    }
}

TEST(TaskCommandMap, CommandsWithoutTheirDialogsStayGreyed)
{
    CommandTask task;
    task.Show("110000");
    // Several of these, such as 40622 and 40733, are enabled in other tests once a static pointer
    // is set. They are greyed here only while those pointers are null.
    for (unsigned id : {40533u, 40542u, 40733u, 40587u, 40588u, 40590u, 40592u, 40622u, 40526u})
        EXPECT_FALSE(task.Update(id).enabled) << id;
}

TEST(TaskCommandMap, CertificatesNeedTheTaskCQDJAndAUnitAnalysisNeedsUnits)
{
    CommandTask task;
    // The lambdas below capture nothing, so they can write only to statics. Statics keep their
    // values when the tests are repeated in one process, hence the reset.
    static std::vector<int> made;
    static int analyses = 0;
    made.clear();
    analyses = 0;
    CQuorbinDoc::s_pCertificateMaker = [](CQuorbinDoc&, int index) { made.push_back(index); };
    CQuorbinDoc::s_pAdvAnalysisRunner = [](CQuorbinDoc&) { ++analyses; };
    for (const char* file : {"certificate.properties", "certificate1.properties", "certificate2.properties"})
        std::ofstream(task.doc.GetTaskDir() + "/" + file) << "TEMPLATE=\r\n";
    // The task id is compared with case: "cqdj" does not pass for "CQDJ".
    const struct {
        const char* taskId;
        const char* unit;
        bool enabled;
    } cases[] = {{"CQDJ", "110000", true}, {"CQDJ", "", false}, {"DEMO", "110000", false}, {"cqdj", "110000", false}};
    for (const auto& c : cases) {
        task.doc.GetTaskInfo().setTaskID(c.taskId);
        task.doc.SetCurrentUnitKey(c.unit);
        for (unsigned id : {40548u, 40550u, 40532u})
            EXPECT_EQ(task.Update(id).enabled, c.enabled) << id << " " << c.taskId << " " << c.unit;
        // The analysis stays enabled in all four rows, including the one without a current unit:
        // it depends on neither the task id nor the current unit.
        EXPECT_TRUE(task.Update(40622).enabled) << c.taskId;
    }
    task.doc.GetTaskInfo().setTaskID("CQDJ");
    task.doc.SetCurrentUnitKey("110000");
    for (unsigned id : {40548u, 40550u, 40532u, 40622u})
        EXPECT_TRUE(task.Run(id)) << id;
    // The ids were run in the order 40548, 40550, 40532 and handed over the indexes 0, 1 and 2.
    EXPECT_EQ(made, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(analyses, 1);

    // Without its properties file a certificate is not offered.
    std::filesystem::remove(task.doc.GetTaskDir() + "/certificate1.properties");
    EXPECT_FALSE(task.Update(40550).enabled);
    EXPECT_TRUE(task.Update(40548).enabled);

    // Without the program's makers nothing is offered.
    CQuorbinDoc::s_pCertificateMaker = nullptr;
    CQuorbinDoc::s_pAdvAnalysisRunner = nullptr;
    for (unsigned id : {40548u, 40622u})
        EXPECT_FALSE(task.Update(id).enabled) << id;
}

namespace {

// A scheme manager that records the commands it was given.
struct RecordingPrintSets : IPrintSetManager {
    // Points to a list outside the manager, so the record is still there after the document has
    // dropped its manager.
    std::vector<std::string>* calls;
    // Empty until NewPrintSet names a scheme; the document greys 40590 as long as it is.
    std::string current;
    bool saves = true;
    explicit RecordingPrintSets(std::vector<std::string>* log) : calls(log) {}
    // The comma operator logs first and then yields the assigned name, so the scheme is current
    // when the call returns.
    std::string NewPrintSet() override { return calls->push_back("new"), current = "报送"; }
    std::string SelectPrintSet() override { return calls->push_back("select"), std::string(); }
    // Only logs and leaves current empty, which is why 40590 is still greyed after "load 展示".
    void LoadPrintSet(const std::string& name) override { calls->push_back("load " + name); }
    bool SavePrintSet() override { return calls->push_back("save"), saves; }
    void SavePrintSetAs() override { calls->push_back("save as"); }
    const std::string& GetCurrentPrintSet() const override { return current; }
};

std::vector<std::string> g_printSetCalls;

}  // namespace

TEST(TaskCommandMap, PrintSchemeCommandsReachTheManagerAndLeaveNoDataModified)
{
    g_printSetCalls.clear();
    // Must be set before OnOpenCompletion, which makes the manager and loads the scheme named in
    // the settings.
    CQuorbinDoc::s_pPrintSetFactory = [](CQuorbinDoc&) -> std::unique_ptr<IPrintSetManager> {
        return std::make_unique<RecordingPrintSets>(&g_printSetCalls);
    };
    CommandTask task;
    task.doc.GetConfig()->SetString("PrintSet.CurrentSet", "展示");
    task.doc.OnOpenCompletion();
    // The document already has its manager, so the factory can go at once and no later document
    // gets one.
    CQuorbinDoc::s_pPrintSetFactory = nullptr;
    EXPECT_EQ(g_printSetCalls, std::vector<std::string>{"load 展示"});
    for (unsigned id : {40587u, 40588u, 40592u})
        EXPECT_TRUE(task.Update(id).enabled) << id;
    EXPECT_FALSE(task.Update(40590).enabled) << "no current scheme";
    CTable* table = task.doc.GetTables().front();
    // The flag is raised by hand to show that a change of scheme clears it, so that no save of
    // unit data is asked for afterwards.
    table->SetTableDataModified(true);
    EXPECT_TRUE(task.Run(40588));
    EXPECT_FALSE(table->GetTableDataModified());
    // The new scheme "报送" is now current, so saving has a target.
    EXPECT_TRUE(task.Update(40590).enabled);
    task.sink.Clear();
    for (unsigned id : {40590u, 40592u, 40587u})
        EXPECT_TRUE(task.Run(id));
    EXPECT_EQ(g_printSetCalls, (std::vector<std::string>{"load 展示", "new", "save", "save as", "select"}));
    // 保存打印方案 says what it wrote; a save that failed has said why.
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"打印方案\"报送\"已保存"});
    // Drops the manager, and the scheme commands fall back to greyed.
    task.doc.ClosePrintSets();
    EXPECT_FALSE(task.Update(40588).enabled);
}

TEST(TaskCommandMap, ThePrintOptionsOpenTheProgramsDialogInDataEntryOnly)
{
    CommandTask task;
    task.Show("110000");
    static int calls = 0;
    calls = 0;
    CQuorbinDoc::s_pPrintOptionsDialog = [](CQuorbinDoc&) { return ++calls, IDOK; };
    task.doc.SetMode(1);
    EXPECT_TRUE(task.Update(40733).enabled);
    EXPECT_TRUE(task.Run(40733));
    EXPECT_EQ(calls, 1);
    // The dialog is still set, so only the mode can grey the command.
    task.doc.SetMode(3);
    EXPECT_FALSE(task.Update(40733).enabled);
    CQuorbinDoc::s_pPrintOptionsDialog = nullptr;
}

namespace {

// Keeps the arguments of the latest call in statics, because Open is installed as a plain function
// pointer and has no object to write to.
struct PrintCall {
    inline static int calls = 0;
    inline static std::string title;
    inline static IUnitTreeBuilder* builder = nullptr;
    static void Open(CQuorbinDoc&, IUnitTreeBuilder* tree, const std::string& text)
    {
        ++calls;
        builder = tree;
        title = text;
    }
};

}  // namespace

TEST(TaskCommandMap, UnitTreePrintOpensOverTheBuilderOrSaysThereAreNoUnits)
{
    CommandTask task;
    // A printer may already be installed for the process; it is put back at the end.
    auto* const previous = CQuorbinDoc::s_pUnitTreePrinter;
    CQuorbinDoc::s_pUnitTreePrinter = nullptr;
    EXPECT_FALSE(task.Update(145).enabled);
    CQuorbinDoc::s_pUnitTreePrinter = &PrintCall::Open;
    PrintCall::calls = 0;
    EXPECT_TRUE(task.Update(145).enabled);
    ASSERT_TRUE(task.Run(145));
    EXPECT_EQ(PrintCall::calls, 1);
    EXPECT_EQ(PrintCall::builder, task.doc.GetUnitTreeBuilder());
    EXPECT_EQ(PrintCall::title, "demo演示数据单位树");
    EXPECT_TRUE(task.sink.Messages().empty());

    // These are all four units of the demo. The tree is rebuilt so that it knows they are gone;
    // the command then still counts as handled, but the message replaces the printer and the count
    // stays at 1.
    task.doc.DeleteUnits({"100009", "110000", "120000", "130000"});
    task.doc.ResetUnitTree();
    ASSERT_TRUE(task.Run(145));
    EXPECT_EQ(PrintCall::calls, 1);
    EXPECT_EQ(task.sink.Texts(), std::vector<std::string>{"没有单位。"});
    CQuorbinDoc::s_pUnitTreePrinter = previous;
}

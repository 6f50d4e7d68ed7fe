// Calculation and audit over the demo task: the formulas compile when data
// entry starts, tables calculate, audits go to the pane or to the batch
// result, and the batch runs leave the current unit as it was.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "client/document/DlgAuditResult.h"
#include "client/document/DlgRunScript.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/document/AuditCellRegistry.h"
#include "client/document/AuditCellRenderer.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/formulaset/FormulaSetManager.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/ui/ProgressDlg.h"
#include "script/AuditResult.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"

using DocTest::DemoFolder;
using DocTest::RecordingHost;

namespace {

// The host's audit pane: the results it was given, and how often it closed.
struct AuditHost : RecordingHost {
    // Owns the results, which arrive as raw pointers.
    std::vector<std::unique_ptr<CAuditResult>> shown;
    int closed = 0;
    void ShowAuditMessages(std::vector<CAuditResult*> results) override
    {
        // Frees the results of the previous audit, so pointers and references taken from shown are
        // valid only until the next call.
        shown.clear();
        for (CAuditResult* result : results)
            shown.emplace_back(result);
    }
    void CloseAuditPane() override { ++closed; }
};

// The cancel check answers yes at the given call (from 1).
int g_cancelAt = 0;
// Counts calls since the last reset. CalcEntry resets it, and a test that needs a second count
// must do so itself.
int g_cancelCalls = 0;
int CancelAtCall(Report::CProgressDlg&)
{
    // The counter rises before the comparison, so g_cancelAt 0 never stops a run. With 3, the
    // calls answer 0, 0, 1 and then 0 again.
    return ++g_cancelCalls == g_cancelAt ? 1 : 0;
}

// The batch dialog picks these units and every formula it offers.
std::list<std::string> g_pickedUnits;
// Stands in for the user: it replaces the unit selection, leaves the offered formulas as they are
// and confirms with IDOK.
int PickUnits(CDlgRunScript& dialog)
{
    dialog.selectedUnits = g_pickedUnits;
    return IDOK;
}
int g_resultDialogs = 0;
int CountResultDialog(CDlgAuditResult&)
{
    ++g_resultDialogs;
    return IDOK;
}

// Members are destroyed in reverse order, so doc goes first, while the sink, the host and the task
// folder still exist. Keep doc last.
struct CalcEntry {
    DemoFolder demo;
    AuditHost host;
    RecordingMessageSink sink;
    CQuorbinDoc doc;

    // Formulas added before data entry compile with the others.
    using Formulas = std::vector<std::pair<std::string, std::string>>;
    explicit CalcEntry(Formulas audits = Formulas(), Formulas calcs = Formulas())
    {
        // The host is set before the task opens, so that it is in place for calls made while
        // opening.
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        for (const auto& [table, text] : audits)
            doc.GetNewTaskScript()->AddFormula(table, KIND_AUDIT, text);
        for (const auto& [table, text] : calcs)
            doc.GetNewTaskScript()->AddFormula(table, KIND_CALC, text);
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        // These are globals and would carry over from an earlier test. They are reset after the
        // setup above, so counting starts with the test's own runs. g_pickedUnits is not reset; a
        // batch test fills it before running.
        g_cancelAt = 0;
        g_cancelCalls = 0;
        g_resultDialogs = 0;
        CFhBaseDoc::s_pCancelProbe = CancelAtCall;
        CDlgRunScript::s_pRunner = PickUnits;
        CDlgAuditResult::s_pRunner = CountResultDialog;
    }
    ~CalcEntry()
    {
        // The hooks are static and outlive this object; left in place, they would act in later
        // tests as well.
        CFhBaseDoc::s_pCancelProbe = nullptr;
        CDlgRunScript::s_pRunner = nullptr;
        CDlgAuditResult::s_pRunner = nullptr;
    }
    // Makes the unit current, then clears the tables before loading, so that no value of the
    // previous unit lingers. A failed ASSERT here leaves this helper but not the calling test.
    void Load(const std::string& key)
    {
        doc.SetCurrentUnitKey(key);
        doc.ClearAllTables();
        ASSERT_EQ(doc.LoadUnitData(), 1);
    }
    // Converts the cell text, so "230.00" equals 230. An empty cell counts as 0, which means an
    // expected 0 does not tell the two apart.
    double Value(const char* table, int row, int col)
    {
        const std::string text = doc.FindTable(table)->GetCellValue(row, col);
        return text.empty() ? 0 : std::stod(text);
    }
    // Stores a value of a unit without calculating.
    void Store(const std::string& key, const char* table, int row, int col, const char* value)
    {
        // Leaves this unit current, so callers load the unit they want afterwards.
        Load(key);
        ASSERT_GE(doc.FindTable(table)->SetCellValue(row, col, value), 0);
        // Marks the table as changed so that SaveAllTables has something to write.
        doc.FindTable(table)->SetTableDataModified(true);
        ASSERT_EQ(doc.SaveAllTables(), 1);
    }
    std::string ErrorFile() const { return doc.GetCurrentDatabase()->GetDBRootPath() + "/AuditError.txt"; }
    // Flattens the results to "table:message". The cross-table result has an empty table id, so
    // its texts begin with a colon.
    std::vector<std::string> ShownErrors() const
    {
        std::vector<std::string> texts;
        for (const auto& result : host.shown)
            for (const CAuditResult::AuditInfo* info : result->getErrors())
                texts.push_back(result->getTableID() + ":" + info->m_strMsg);
        return texts;
    }
};

// A file that cannot be opened also gives an empty string, so a caller that expects an empty file
// must check separately that it exists.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TaskCalculation, DataEntryCompilesQuietlyAndATableCalculates)
{
    // The formula part before "%script" is dropped: only the call runs.
    CalcEntry entry(CalcEntry::Formulas(), CalcEntry::Formulas{{"T01", "[4,2]=1 %script t01.cells[2][2]=7"}});
    // The text after the check is evaluated only on failure, when there is at least one message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(entry.sink.Texts().empty()) << entry.sink.Texts().front();
    EXPECT_TRUE(entry.doc.GetUncompiledFormulas().empty());

    entry.Load("110000");
    ASSERT_GE(entry.doc.FindTable("T01")->SetCellValue(1, 2, "150"), 0);
    entry.doc.CalculateTable("T01");
    // Neither (4,2) nor (3,1) holds the 1 from the dropped part, while (2,2) got its 7: the
    // indexes in cells[2][2] match those of GetCellValue.
    EXPECT_EQ(entry.Value("T01", 4, 2), 230);
    EXPECT_EQ(entry.Value("T01", 2, 2), 7);
    EXPECT_EQ(entry.Value("T01", 3, 1), 0);
    EXPECT_TRUE(entry.sink.Texts().empty());
}

TEST(TaskAudit, TablesOfTheCurrentUnit)
{
    CalcEntry entry;
    // Fetched once and used across loads: changing the unit refills the same table object, as the
    // pointer comparison below confirms.
    CTable* income = entry.doc.FindTable("T02");
    entry.Load("120000");
    // 1 means the audit passed. In that case the pane is closed and no results are handed to the
    // host.
    EXPECT_EQ(entry.doc.AuditTable(income), 1);
    EXPECT_EQ(entry.host.closed, 1);
    EXPECT_TRUE(entry.host.shown.empty());

    entry.Load("130000");
    EXPECT_EQ(entry.doc.AuditTable(income), 0);
    EXPECT_EQ(entry.ShownErrors(), std::vector<std::string>{"T02:利润总额不能为负数"});
    ASSERT_EQ(entry.host.shown[0]->getErrors()[0]->m_cells.size(), 1u);
    // Refers into a result owned by host.shown, so it must be read before AuditAllTables below
    // replaces the results.
    const AuditCellRef& cell = *entry.host.shown[0]->getErrors()[0]->m_cells[0];
    EXPECT_EQ(cell.m_pTable, income);
    EXPECT_EQ(cell.m_nRow, 3);
    EXPECT_EQ(cell.m_nCol, 1);

    // The cross-table result comes first.
    ASSERT_GE(entry.doc.FindTable("T01")->SetCellValue(4, 2, "-5"), 0);
    // Audits the values in the tables, including the -5 that was not saved.
    EXPECT_EQ(entry.doc.AuditAllTables(), 0);
    EXPECT_EQ(entry.ShownErrors(), (std::vector<std::string>{":资产合计不能为负数", "T02:利润总额不能为负数"}));
    EXPECT_TRUE(entry.sink.Texts().empty());
}

TEST(TaskAudit, AFormulaThatDoesNotCompileIsReportedAndFailsEveryAudit)
{
    // The right-hand side is missing, so compilation fails and gives one message.
    CalcEntry entry(CalcEntry::Formulas{{"T02", "[3,1] >="}});
    ASSERT_EQ(entry.sink.Texts().size(), 1u);
    // rfind with position 0 tests for a prefix. The error detail after the four spaces is left
    // open.
    EXPECT_EQ(entry.sink.Texts()[0].rfind("共1条公式编译出错，这些公式不会运算或审核:\n[T02] [3,1] >=\n    ", 0), 0u)
        << entry.sink.Texts()[0];
    entry.sink.Clear();

    entry.Load("120000");
    // 120000 passes the regular T02 audit, so this 0 comes from the uncompiled formula alone.
    EXPECT_EQ(entry.doc.AuditTable(entry.doc.FindTable("T02")), 0);
    EXPECT_EQ(entry.ShownErrors(), std::vector<std::string>{"T02:公式编译出错，未能审核: [3,1] >="});

    std::list<CUnitAuditResult*> results;
    EXPECT_EQ(entry.doc.AuditUnits({"120000"}, &results), 1);
    ASSERT_EQ(results.size(), 1u);
    // One result per table plus one for the cross-table formulas, which stands first and shifts
    // T02 to index 3.
    ASSERT_EQ(results.front()->m_results.size(), entry.doc.GetTables().size() + 1);
    EXPECT_EQ(results.front()->m_results[3]->getErrors().size(), 1u);  // cross, FM, T01, T02
    // The caller owns the unit results and frees them.
    for (CUnitAuditResult* unit : results)
        delete unit;
    EXPECT_TRUE(entry.sink.Texts().empty());
}

TEST(TaskBatchAudit, TheErrorFileListsTheFailedUnitsAndTheCurrentUnitComesBack)
{
    CalcEntry entry;
    // Saved to the database, because the batch loads its units from there. It makes 110000 fail
    // beside 130000, which already has a loss.
    entry.Store("110000", "T02", 3, 1, "-1");
    entry.Load("120000");

    g_pickedUnits = {"110000", "120000", "130000"};
    entry.doc.OnBatchAudit();
    // Failed keys are listed in the order picked, with a comma after the last one too.
    EXPECT_EQ(ReadWhole(entry.ErrorFile()), "110000,130000,");
    EXPECT_EQ(g_resultDialogs, 1);
    EXPECT_EQ(entry.doc.GetCurrentUnitKey(), "120000");
    // Checks the table contents as well as the key: 40 is the value of 120000, not of 130000, the
    // last unit audited.
    EXPECT_EQ(entry.Value("T02", 3, 1), 40);

    g_pickedUnits = {"120000"};
    entry.doc.OnBatchAudit();
    // When no unit fails, a message replaces the result dialog, and the error file is emptied
    // rather than removed.
    EXPECT_EQ(entry.sink.Texts(), std::vector<std::string>{"审核全部通过!"});
    EXPECT_TRUE(std::filesystem::exists(entry.ErrorFile()));
    EXPECT_EQ(ReadWhole(entry.ErrorFile()), "");
    EXPECT_EQ(g_resultDialogs, 1);

    // Stopped at the third unit: no file, no dialog.
    std::filesystem::remove(entry.ErrorFile());
    entry.sink.Clear();
    // Confirms the question that the stop raises.
    entry.sink.Answer(IDYES);
    // The two batches above have already advanced the counter, so without this reset the third
    // call would not be the one that stops.
    g_cancelCalls = 0;
    g_cancelAt = 3;
    g_pickedUnits = {"110000", "120000", "130000"};
    entry.doc.OnBatchAudit();
    EXPECT_EQ(entry.sink.Texts(), std::vector<std::string>{"\n 确认中止审核吗? \n"});
    EXPECT_FALSE(std::filesystem::exists(entry.ErrorFile()));
    EXPECT_EQ(g_resultDialogs, 1);
    EXPECT_EQ(entry.Value("T02", 3, 1), 40);
}

TEST(TaskBatchCalculation, AStopAtTheSecondUnitSavesTheFirstOnly)
{
    CalcEntry entry;
    // Store does not calculate, so the saved total in (4,2) stays at its old value until a batch
    // run saves a new one.
    entry.Store("110000", "T01", 1, 2, "150");
    entry.Store("120000", "T01", 1, 2, "100");
    entry.Load("130000");
    ASSERT_GE(entry.doc.FindTable("T01")->SetCellValue(1, 2, "61"), 0);
    entry.doc.FindTable("T01")->SetTableDataModified(true);
    // The unsaved edit of the current unit is saved first (the task's
    // option saves without asking).
    entry.sink.Answer(IDYES);
    g_cancelAt = 2;
    g_pickedUnits = {"110000", "120000"};
    entry.doc.OnBatchCalculation();
    const std::vector<std::string> texts = entry.sink.Texts();
    // The question about stopping comes first, then the completion message, which appears even
    // though the run was stopped.
    EXPECT_EQ(texts, (std::vector<std::string>{"\n 真的中止批量运算吗? \n", "批量运算完成。"}));
    // The edit survived the switch to other units and back.
    EXPECT_EQ(entry.Value("T01", 1, 2), 61);

    entry.Load("110000");
    EXPECT_EQ(entry.Value("T01", 4, 2), 230);
    entry.Load("120000");
    // 110 is the total from before 100 was stored, which shows that this unit was not
    // recalculated. 110000 went from its stored 150 to 230.
    EXPECT_EQ(entry.Value("T01", 4, 2), 110);
}

}  // namespace

namespace {

TEST(TaskAudit, ClosingTheTaskForgetsMarksAndMessages)
{
    struct ClearingHost : AuditHost {
        int cleared = 0;
        void ClearAuditMessages() override { ++cleared; }
    } host;
    CalcEntry entry;
    // Replaces the entry's own host. The new one is declared before entry and so outlives the
    // document.
    entry.doc.SetHost(&host);
    entry.Load("130000");
    CTable* income = entry.doc.FindTable("T02");
    // The book's tables paint through the audit renderer.
    EXPECT_NE(dynamic_cast<AuditCellRendererFactory*>(income->GetCellRendererFactory()), nullptr);
    // The registry is a shared instance that is given the table's pointer, so a mark must not
    // remain once the task's tables are gone.
    AuditCellRegistry::GetInstance().MarkCell(income, 3, 1);
    entry.doc.OnCloseDocument();
    EXPECT_TRUE(AuditCellRegistry::GetInstance().IsEmpty());
    // At least once is enough; closing may clear the pane more than once.
    EXPECT_GE(host.cleared, 1);
    entry.doc.SetHost(nullptr);
}

}  // namespace

namespace {

TEST(TaskAudit, CompareFormulasRunOnlyAcrossTables)
{
    // Three cases: no // at all, a // with nothing after it, and a complete formula that belongs
    // to a table.
    CalcEntry entry(CalcEntry::Formulas{{"", "compare(T03[C]=T03[C])"},
                                        {"", "compare(t03[c]=t03[c]) //"},
                                        {"T02", "compare(t09[c]=t09[c]) //never"}});
    EXPECT_TRUE(entry.sink.Texts().empty()) << entry.sink.Texts().front();
    entry.Load("120000");
    // A null table selects the cross-table formulas. The result is passed to the caller, hence the
    // unique_ptr.
    std::unique_ptr<CAuditResult> cross(entry.doc.RunAuditFormulas(nullptr));
    std::vector<std::string> texts;
    for (const CAuditResult::AuditInfo* info : cross->getErrors())
        texts.push_back(info->m_strMsg);
    // The first formula comes back in lower case. In the second the // is cut off but the space
    // before it stays, which gives two spaces before the colon.
    EXPECT_EQ(texts, (std::vector<std::string>{"compare(t03[c]=t03[c]) :公式中缺少 // 注释部分！",
                                               "compare(t03[c]=t03[c])  :公式中缺少 //// 注视部分！"}));
    // The compare formula of T02 names t09 and still causes no error, because a table audit passes
    // over it.
    EXPECT_EQ(entry.doc.AuditTable(entry.doc.FindTable("T02")), 1);
}

}  // namespace

namespace {

TEST(TaskBatchCalculation, TheBalanceSetRunsOverTheChosenUnits)
{
    CalcEntry entry;
    {
        auto factory = CFormulaSetManagerFactory::getInstance();
        auto manager = factory->getFormulaSetManager(0);
        // The set is saved under the name that RunBalanceCalculation looks up. It writes a fixed
        // 99, which is easy to tell from the demo values.
        CTaskScript balance;
        balance.setCalcScript("T01", "cells[1][2]=99;");
        ASSERT_TRUE(manager->addFormulaSet("平衡运算公式方案"));
        ASSERT_TRUE(manager->saveFormulaSet("平衡运算公式方案", &balance));
    }
    entry.Load("130000");
    {
        // As command 123 runs it over the units chosen in its dialog.
        CTaskDataReloader reloader(&entry.doc);
        entry.doc.RunBalanceCalculation({"110000", "120000"});
    }
    EXPECT_TRUE(entry.sink.Texts().empty()) << entry.sink.Texts().front();
    // 130000 was current but not chosen, so it keeps its own 60.
    EXPECT_EQ(entry.Value("T01", 1, 2), 60);
    for (const char* key : {"110000", "120000"}) {
        // Loading afresh shows that 99 was saved to the database and not just left in the tables.
        entry.Load(key);
        EXPECT_EQ(entry.Value("T01", 1, 2), 99) << key;
    }
    // Without "display.lkx" the database stays open as it was.
    for (const std::string& message : entry.host.paneMessages)
        EXPECT_NE(message, "1128(0,0)");
}

}  // namespace

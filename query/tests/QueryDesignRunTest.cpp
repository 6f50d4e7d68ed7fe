// A run of the design document ("执行查询") into the result window the host
// opens for message 1725; the parameters of a multi-dimensional table; the
// condition, units and period a run reads; two design windows.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "query/DirectoryTreeBuilder.h"
#include "query/QueryParam.h"
#include "query/TaskLoading.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/tests/DesignDocSupport.h"
#include "query/tests/QueryDialogTestSupport.h"
#include "report/tasktime/TaskTime.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

using namespace QueryTest;

namespace {

// The result's rows as "text text ..." of the cells that hold something,
// numbers as "%g".
std::vector<std::string> ResultRows(const CTable& result)
{
    std::vector<std::string> rows;
    for (int r = 0; r < result.GetRowCount(); ++r) {
        std::string line;
        for (int c = 0; c < result.GetColumnCount(); ++c) {
            std::string text = result.GetCellValue(r, c);
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The end pointer at the terminator means strtod took the whole text, so "180.00"
            // becomes "180", while "北京分公司" stays. An empty text would pass that test too and is
            // ruled out first. "%g" keeps six significant digits: the code "110000" survives, but
            // 1234567 would read "1.23457e+06".
            if (!text.empty() && !*end) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%g", value);
                text = buffer;
            }
            if (!text.empty())
                line += (line.empty() ? "" : " ") + text;
        }
        // Empty rows are kept as empty lines, so index r here is row r of the table.
        rows.push_back(line);
    }
    return rows;
}

// Compares whole lines: one more filled cell in a table row makes its line a different one.
bool HasRow(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Joins the rows for failure messages, so a missed row is reported with what the result did hold.
std::string RowsText(const std::vector<std::string>& rows)
{
    std::string all;
    for (const auto& row : rows)
        all += row + "\n";
    return all;
}

}  // namespace

TEST_F(DesignDocTest, ARunFillsTheResultWindowOfTheHostAndPutsTheDisplayModeBack)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    Select("资产");
    doc->SetUnits({"110000", "130000"});
    // The display content is a static of CCell, shared by every document of the process. Starting
    // from 3 makes both changes visible: to 0 while the result window lives, and back to 3
    // afterwards.
    CCell::m_nDispContent = 3;
    ASSERT_TRUE(State(40494).enabled);
    ASSERT_TRUE(Run(40494));
    // The result window the run opened keeps its own display content; the
    // one from before the run comes back when that window goes.
    EXPECT_EQ(CCell::m_nDispContent, 0);
    EXPECT_EQ(host.sent, 1);
    ASSERT_NE(host.Result(), nullptr);
    ASSERT_EQ(host.Result()->GetTableCount(), 1);
    CTable* result = host.Result()->GetTable(0);
    EXPECT_FALSE(result->IsDesignMode());
    EXPECT_EQ(result->GetDictionFactory(), g_pQueryParam->GetDictFactory());
    const std::vector<std::string> rows = ResultRows(*result);
    EXPECT_TRUE(HasRow(rows, "110000 北京分公司 180")) << RowsText(rows);
    EXPECT_TRUE(HasRow(rows, "130000 上海分公司 100")) << RowsText(rows);
    // 100009 has data of its own, 390, but is not among the two units set above, so its row must
    // not come.
    EXPECT_FALSE(HasRow(rows, "100009 总部 390")) << "only the chosen units";
    // The template is as it was.
    EXPECT_TRUE(doc->GetTable()->IsDesignMode());
    // Destroying the result document is what restores the display content, so this must come
    // before the check for 3.
    host.doc.reset();
    EXPECT_EQ(CCell::m_nDispContent, 3);
    // The static outlives the test; leaving 3 behind would change where the next test starts.
    CCell::m_nDispContent = 0;
}

TEST_F(DesignDocTest, WithoutAResultWindowTheResultsAreFreedAndTheUserIsTold)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    Select("资产");
    // One answer may leave no document at all, the other a document that takes no results. The
    // message must be the same for both.
    for (auto answer : {FakeQueryHost::NONE, FakeQueryHost::PLAIN}) {
        SCOPED_TRACE(answer);
        host.answer = answer;
        RecordingMessageSink sink;
        CCell::m_nDispContent = 3;
        ASSERT_TRUE(Run(40494));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"无法打开查询结果窗口!"});
        // If the host did open a document, it holds no tables and the display content is 0 while
        // it lives. It has to go before the check for 3 below.
        if (host.doc) {
            EXPECT_EQ(host.doc->GetTableCount(), 0);
            EXPECT_EQ(CCell::m_nDispContent, 0) << "the window the host opened keeps its own";
            host.doc.reset();
        }
        EXPECT_EQ(CCell::m_nDispContent, 3);
        CCell::m_nDispContent = 0;
    }
    // And with no host at all.
    g_pQueryParam->SetHost(nullptr);
    // The sinks of the loop ended with their rounds, so this one starts empty and counts just the
    // run without a host.
    RecordingMessageSink sink;
    ASSERT_TRUE(Run(40494));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"无法打开查询结果窗口!"});
}

TEST_F(DesignDocTest, MultiDimensionalTablesAskTheirParametersFirst)
{
    WriteDesignTemplate(folder, "多维.template", 4, {"FM[DWMC]", "T01[1,2]", "T01[4,2]"});
    Open();
    Select("多维");
    CTable* table = doc->GetTable();
    // The parameters are asked for a table of one inner row; the end of this test shows that two
    // rows are refused.
    ASSERT_EQ(table->GetInnerRowCount(), 1);
    // "True" is no "true": the dialog comes.
    Properties props = *table->GetProperties();
    props.SetString("neverprompt", "True");
    // The properties were copied, so the change takes effect only once the copy is set back.
    table->SetProperties(props);
    int asked = 0;
    // The steps are queued before the call because the modal dialog blocks it. The helper queues
    // itself again until a dialog named "139" is active, then runs them inside the dialog's own
    // loop.
    WhenQueryDialogModal([&asked](QDialog* d) {
        ++asked;
        Type(d, "1011", "1");
        Control<QCheckBox>(d, "1022")->setChecked(true);
        Click(d, "1");
    }, "139");
    ASSERT_TRUE(doc->AskQueryProperties(table));
    EXPECT_EQ(asked, 1);
    const Properties& set = *table->GetProperties();
    EXPECT_EQ(set.GetString("advancedquery", ""), "true");
    EXPECT_EQ(set.GetString("totalscalar", ""), "1");
    // The tick in 1022 replaced "True" with the exact "true" that suppresses the dialog next time.
    EXPECT_EQ(set.GetString("neverprompt", ""), "true");
    EXPECT_EQ(set.GetString("needsum", ""), "true");
    // With a total scalar of 1, the first column gets fill 2 and the second keeps 0.
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(0, 0)), 2);
    EXPECT_EQ(ReportEngine::GetCellFill(&table->GetCell(0, 1)), 0);
    // The measures' descriptions, or their texts when they describe none.
    const std::string guideline = set.GetString("guideline", "");
    // Three columns less one scalar leave two measures, so one period at most may separate them:
    // "a.b" has its first and last period at index 1, "a.b.c" at 1 and 3. The next check rules out
    // a period left at the end.
    EXPECT_EQ(guideline.find('.'), guideline.rfind('.')) << guideline;
    EXPECT_NE(guideline.back(), '.');
    // Now "true": no dialog.
    EXPECT_TRUE(doc->AskQueryProperties(table));

    // A table of two rows is refused before anything is asked.
    table->InsertRow(1);
    // Read afresh, since the dialog has written new values; setting the earlier copy back would
    // undo them.
    props = *table->GetProperties();
    props.SetString("neverprompt", "false");
    table->SetProperties(props);
    RecordingMessageSink sink;
    // True is returned although the run is refused, so the message and the host's count are what
    // tell the outcome. No steps are queued here: a dialog would have nobody to close it.
    ASSERT_TRUE(Run(40494));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"模板的行数不为1,不符合要求!"});
    EXPECT_EQ(host.sent, 0);
    EXPECT_EQ(table->GetProperties()->GetString("neverprompt", ""), "false");
}

TEST_F(DesignDocTest, OneColumnWithOneClassificationGivesAnEmptyGuideline)
{
    WriteDesignTemplate(folder, "单列.template", 4, {"FM[DWMC]"});
    Open();
    Select("单列");
    WhenQueryDialogModal([](QDialog* d) { Click(d, "1"); }, "139");
    ASSERT_TRUE(doc->AskQueryProperties(doc->GetTable()));
    // The default "x" tells a guideline stored as empty from one that was never written.
    EXPECT_EQ(doc->GetTable()->GetProperties()->GetString("guideline", "x"), "");
    // Cancel leaves the table as it was.
    const Properties before = *doc->GetTable()->GetProperties();
    Properties again = before;
    // The dialog must come a second time to be cancelled, and "true" would skip it.
    again.SetString("neverprompt", "false");
    doc->GetTable()->SetProperties(again);
    WhenQueryDialogModal([](QDialog* d) { d->reject(); }, "139");
    EXPECT_FALSE(doc->AskQueryProperties(doc->GetTable()));
    // This "true" stems from the accepted dialog; the cancelled one has not taken it back.
    EXPECT_EQ(doc->GetTable()->GetProperties()->GetString("advancedquery", ""), "true");
}

TEST_F(DesignDocTest, TheConditionIsWrittenAndTheNextRunReadsIt)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    Select("资产");
    // The text offers two conditions divided by "||". Ticking item 0 picks the first, which is
    // stored in brackets under the separate key "Condition".
    doc->GetConfig()->SetString("Conditions", "t01[4,2]>150||FM[DWMC]<>\"\"");
    WhenQueryDialogModal([](QDialog* d) {
        Control<QListWidget>(d, "1006")->item(0)->setCheckState(Qt::Checked);
        Click(d, "1");
    }, "136");
    ASSERT_TRUE(Run(32809));
    {
        // A second document reads the template from disk, which proves that the command wrote the
        // file and did not just change the open document.
        ScriptedDesignDoc reader;
        ASSERT_TRUE(reader.Read((Root() + "资产.template").c_str()));
        EXPECT_EQ(reader.GetConfig()->GetString("Condition", ""), "(t01[4,2]>150)");
        // Reading creates tables that the document does not free, so they are deleted here.
        for (CTable* t : reader.GetTables())
            delete t;
    }
    // No condition is passed along: the run has to find the stored one. Of the two units, 180 >
    // 150 keeps 110000 and 100 > 150 drops 130000.
    ASSERT_TRUE(Run(40494));
    ASSERT_NE(host.Result(), nullptr);
    const std::vector<std::string> rows = ResultRows(*host.Result()->GetTable(0));
    EXPECT_TRUE(HasRow(rows, "110000 北京分公司 180")) << RowsText(rows);
    EXPECT_FALSE(HasRow(rows, "130000 上海分公司 100")) << RowsText(rows);
}

TEST_F(DesignDocTest, AnotherPeriodIsShownOnItsButtonAndRead)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    (void)Query::UpdateTemplateQuery(&bars, g_pQueryParam->GetCurTaskTime(), nullptr);
    Select("资产");
    // Kept as text, so the later comparison does not need the old period object to be still there.
    const std::string current = g_pQueryParam->GetCurTaskTime()->toString();
    std::string chosen;
    // Every period of the task year; the first one, which holds no data.
    WhenQueryDialogModal([&chosen](QDialog* d) {
        // An ASSERT failing in these steps leaves just the lambda; the helper then rejects the
        // dialog and the chosen text stays empty.
        Control<QCheckBox>(d, "1533")->click();
        auto* list = Control<QListWidget>(d, "1280");
        ASSERT_GT(list->count(), 1);
        list->setCurrentRow(0);
        // Taken before the click on "1", which closes the dialog that the list belongs to.
        chosen = list->item(0)->text().toStdString();
        Click(d, "1");
    }, "352");
    ASSERT_TRUE(Run(32810));
    ASSERT_NE(g_pQueryParam->GetCurTaskTime(), nullptr);
    EXPECT_NE(g_pQueryParam->GetCurTaskTime()->toString(), current);
    EXPECT_EQ(g_pQueryParam->GetCurTaskTime()->getDesription(), chosen);
    // The environment and the window's task loading must share one period object; otherwise a run
    // could read another period than the button shows.
    EXPECT_EQ(g_pQueryParam->GetCurTaskTime(), doc->GetTaskLoading()->GetCurTaskTime());
    // Toolbar actions carry their command ID as object name, which is how the button is found.
    QAction* button = nullptr;
    for (QAction* action : bars.findChild<QToolBar*>(QStringLiteral("Query.toolbar.509"))->actions())
        if (action->objectName() == QLatin1String("32810"))
            button = action;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "任务时间:" + chosen);
    ASSERT_TRUE(Run(40494));
    ASSERT_NE(host.Result(), nullptr);
    const std::vector<std::string> rows = ResultRows(*host.Result()->GetTable(0));
    // The first period holds no data, so the amount of the current period must be gone from the
    // row.
    EXPECT_FALSE(HasRow(rows, "110000 北京分公司 180")) << RowsText(rows);
}

TEST_F(DesignDocTest, TheEnvironmentDescribesTheWindowActivatedLast)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    // Both windows open the same task. The environment points into the task loading of one
    // document, so comparing pointers tells which window it describes.
    auto second = std::make_unique<ScriptedDesignDoc>();
    ASSERT_TRUE(second->OnOpenDocument(folder.TaskPath().c_str(), QueryTaskFolder::DB_NAME));
    second->Activate();
    EXPECT_EQ(g_pQueryParam->GetTables(), second->GetTaskLoading()->GetTables());
    EXPECT_EQ(Query::GetTemplateTree(), second->GetTemplateTree());
    // Going back to the first window has to move tables, unit manager and template tree together;
    // a mixture would make a run combine two documents.
    doc->Activate();
    EXPECT_EQ(g_pQueryParam->GetTables(), doc->GetTaskLoading()->GetTables());
    EXPECT_EQ(g_pQueryParam->GetUnitManager(), doc->GetTaskLoading()->GetUnitManager());
    EXPECT_EQ(Query::GetTemplateTree(), doc->GetTemplateTree());
    // The other one closes: what this one describes stays.
    second.reset();
    EXPECT_EQ(g_pQueryParam->GetTables(), doc->GetTaskLoading()->GetTables());
    EXPECT_EQ(Query::GetTemplateTree(), doc->GetTemplateTree());
    Select("资产");
    // The run shows that the pointers are not merely equal but still usable after the other window
    // is gone.
    ASSERT_TRUE(Run(40494));
    ASSERT_NE(host.Result(), nullptr);
    EXPECT_EQ(host.Result()->GetTableCount(), 1);
}

TEST_F(DesignDocTest, DamagedSettingsNeverRunAsAnotherKindAndALongConditionFilters)
{
    WriteDesignTemplate(folder, "资产.template", 2, {"FM[DWMC]", "T01[4,2]"});
    Open();
    Select("资产");
    // A kind that is no number reads as 0 and must not fall back to a kind that would run.
    doc->GetConfig()->SetString("QueryKind", "abc");
    EXPECT_EQ(doc->GetKind(), 0);
    const std::string before = std::to_string(doc->GetTable()->GetInnerRowCount());
    ASSERT_TRUE(Run(32800));  // no transcription kind: the table stays
    EXPECT_EQ(std::to_string(doc->GetTable()->GetInnerRowCount()), before);
    RecordingMessageSink sink;
    ASSERT_TRUE(Run(40494));
    ASSERT_NE(host.Result(), nullptr);
    // The result window is still opened, but it holds no table.
    EXPECT_EQ(host.Result()->GetTableCount(), 0) << "a kind no compiler knows yields nothing";

    // A 20 KB condition of one repeated test still filters.
    doc->GetConfig()->SetString("QueryKind", "2");
    // The first test has 14 characters and each addition 19, so the loop appends 1078 times and
    // ends at 20496, just past 20480. Repeating a test with "and" changes nothing in its meaning,
    // so the rows must be those of the single test.
    std::string condition = "(t01[4,2]>150)";
    while (condition.size() < 20 * 1024)
        condition += " and (t01[4,2]>150)";
    doc->GetConfig()->SetString("Condition", condition.c_str());
    // The tree entry keeps settings apart from the document's config, so kind and condition are
    // set in both and agree whichever the run reads.
    doc->GetEntry(doc->GetCurNode()->code)->settings.SetString("Condition", condition.c_str());
    doc->GetEntry(doc->GetCurNode()->code)->settings.SetString("QueryKind", "2");
    ASSERT_TRUE(Run(40494));
    ASSERT_NE(host.Result(), nullptr);
    ASSERT_EQ(host.Result()->GetTableCount(), 1);
    const std::vector<std::string> rows = ResultRows(*host.Result()->GetTable(0));
    EXPECT_TRUE(HasRow(rows, "110000 北京分公司 180")) << RowsText(rows);
    EXPECT_FALSE(HasRow(rows, "130000 上海分公司 100")) << RowsText(rows);
}

TEST_F(DesignDocTest, TheQueryUnitsAreChosenInTheUnitDialog)
{
    // Names a condition "大单位" in a GBK file of the task folder, written before the task is opened.
    // The dialog lists it in angle brackets.
    ZkTest::WriteFile(folder.Folder() + "/UnitCondition.properties", Text::Utf8ToGbk("大单位=T01[4,2] > 150\r\n"));
    Open();
    doc->realUnitDialog = true;
    // 130000 has 100 and fails the condition. Its absence from the units afterwards shows that
    // applying the condition replaces the choice instead of adding to it.
    doc->SetUnits({"130000"});
    ASSERT_TRUE(State(1156).enabled);
    std::string count;
    WhenQueryDialogModal(
        [&](QDialog* dialog) {
            auto* combo = Control<QComboBox>(dialog, "1456");
            combo->setCurrentIndex(combo->findText(QStringLiteral("<大单位>")));
            Click(dialog, "1457");
            // The label is read while the dialog is still open; the variable captured by reference
            // lives on, since the steps run within the command.
            count = Control<QLabel>(dialog, "2012")->text().toStdString();
            Click(dialog, "1");
        },
        "425");
    ASSERT_TRUE(Run(1156));
    EXPECT_EQ(count, "已选择2个单位");
    EXPECT_EQ(doc->GetUnits(), (std::set<std::string>{"100009", "110000"}));
    // Cancel keeps the units.
    WhenQueryDialogModal(
        [&](QDialog* dialog) {
            Click(dialog, "1046");
            Click(dialog, "2");
        },
        "425");
    ASSERT_TRUE(Run(1156));
    // The units are those accepted in the first dialog, whatever was clicked before the cancel.
    EXPECT_EQ(doc->GetUnits(), (std::set<std::string>{"100009", "110000"}));
}

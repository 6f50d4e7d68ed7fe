// The upload, merge and reorganisation sheets driven through their pages
// as the user meets them in data entry over the demo task.

#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/DownLoadPageAudit.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/exchange/DownLoadPageOptions.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/tableviews/CheckLists.h"
#include "client/units/dbmaint/DatabaseCommands.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "client/units/dbmaint/PackupSheet.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "client/units/dbmaint/UploadWizard.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "script/AuditResult.h"
#include "table/Table.h"

using namespace DbMaintTest;

namespace {

// Here "汇总库" stays in place, so the document lists two databases: "演示数据" at index 0 and "汇总库" at
// index 1. The destructor closes the document before the members it depends on are destroyed.
struct EntryTask {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    EntryTask()
    {
        doc.SetHost(&host);
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(1, doc.EnterDataMode(doc.GetMode()));
    }
    ~EntryTask() { doc.OnCloseDocument(); }
};

// Uses EXPECT_NE because the fatal form cannot stand in a function that returns a value.
CWizardSheet* AsWizard(QWidget* window)
{
    auto* wizard = dynamic_cast<CWizardSheet*>(window);
    EXPECT_NE(wizard, nullptr);
    return wizard;
}

// Closes the window when the steps end early, so a failed step fails the
// test instead of leaving the wizard open.
struct CloseAfter {
    QWidget* window;
    ~CloseAfter()
    {
        // Steps that ran to their end have already closed the window, so reject is called only
        // after an early exit. It has to happen, because a failed ASSERT in the steps leaves just
        // the lambda and the command would wait on.
        if (window->isVisible())
            static_cast<QDialog*>(window)->reject();
    }
};

}  // namespace

// The first four steps' refusals, then a file package of two units.
TEST(UploadWizard, RefusesWhatCannotBeSentThenWritesTheFile)
{
    EntryTask task;
    const std::string path = (task.demo.dir / "a.fdt").string();
    RecordingMessageSink sink;
    sink.Answer(IDOK);
    std::vector<std::string> texts;
    std::vector<std::string> tableIDs;
    bool finishOnly = false;
    // Control 12324 moves the wizard on and 12325 ends it. After each step the current page is
    // cast to the class expected next, so a page that wrongly refused or let the user pass shows
    // up at once.
    WhenModal([&](QWidget* window) {
        CloseAfter close{window};
        CWizardSheet* wizard = AsWizard(window);
        auto* units = dynamic_cast<CPageSelUnits*>(wizard->currentPage());
        ASSERT_NE(units, nullptr);
        // With no unit selected the page must refuse and stay current. The check compares page
        // pointers, since the title alone would not show a page that was left and entered again.
        units->m_setSelUnits.clear();
        Click(wizard, "12324");
        EXPECT_EQ(wizard->currentPage(), units);
        units->m_setSelUnits = {"120000", "110000"};
        Click(wizard, "12324");
        auto* tables = dynamic_cast<CDownLoadPageSelTable*>(wizard->currentPage());
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(wizard->windowTitle().toStdString(), "上报数据 - 5步骤之2 - 选择表");
        Click(tables, "1151");  // 全不选: the cover table stays
        auto* list = Find<QTreeWidget>(tables, "1039");
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // shows 封面表必须选中
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
        // Row 2 is T02. Together with the cover table that cannot be unticked, this gives the
        // selection FM and T02 checked after the run.
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        Click(wizard, "12324");
        auto* options = dynamic_cast<CDownLoadPageOptions*>(wizard->currentPage());
        ASSERT_NE(options, nullptr);
        // A name of blanks alone counts as no name. The next attempt puts a blank on either side
        // of the path, and the summary page must show it without them.
        Find<QLineEdit>(options, "1187")->setText("   ");
        Click(wizard, "12324");
        EXPECT_EQ(wizard->currentPage(), options);
        Find<QLineEdit>(options, "1187")->setText(QString::fromStdString(" " + path + " "));
        Click(wizard, "12324");
        auto* audit = dynamic_cast<CDownLoadPageAudit*>(wizard->currentPage());
        ASSERT_NE(audit, nullptr);
        // With the audit switched off the page lets the user pass without examining the units, so
        // this test depends on no figures.
        audit->m_pAuditData->setChecked(false);
        Click(wizard, "12324");
        auto* generate = dynamic_cast<CDownLoadPageGenerate*>(wizard->currentPage());
        ASSERT_NE(generate, nullptr);
        EXPECT_EQ(Find<QLabel>(generate, "1142")->text().toStdString(), "输出文件：" + path + "\n单位户数：2。");
        // On this page the button writes the package instead of moving on. Afterwards only Finish
        // may be enabled, so the file cannot be written twice from the same run.
        Click(wizard, "12324");
        texts.push_back(Find<QLabel>(generate, "1270")->text().toStdString());
        tableIDs = dynamic_cast<CDownLoadSheet*>(wizard)->GetSelectedTableIDs();
        finishOnly = wizard->m_pFinish->isEnabled() && !wizard->m_pNext->isEnabled() &&
                     !wizard->m_pBack->isEnabled();
        Click(wizard, "12325");
    });
    std::list<std::string> all;
    std::vector<std::string> keys;
    task.doc.GetUnitManager()->GetAllUnits(keys);
    // The wizard takes its units as a list while the unit manager fills a vector, so the keys are
    // copied over.
    all.assign(keys.begin(), keys.end());
    EXPECT_EQ(RunUploadWizard(&task.doc, nullptr, true, "演示集团", all), IDOK);
    // One message for each refusal, in the order of the pages. Anything else shown on the way
    // would lengthen the list and fail the test.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"没有选择单位，不能上报。", "封面表必须选中", "请指定上报文件名"}));
    EXPECT_EQ(texts, std::vector<std::string>{"上报文件完成。"});
    EXPECT_EQ(tableIDs, (std::vector<std::string>{"FM", "T02"}));
    EXPECT_TRUE(finishOnly);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The report of the audit step over results made here: hints are neither
// listed nor counted but keep their numbers.
TEST(UploadWizard, AuditReportListsErrorsAndWarningsByUnitAndTable)
{
    EntryTask task;
    auto* unit = new CUnitAuditResult;
    unit->m_strUnitCode = "110000";
    unit->m_strUnitName = "第一分公司";
    std::vector<CAuditResult::AuditInfo*> errors{new CAuditResult::AuditInfo("利润总额不能为负数")};
    // The text that begins with 合理性提示 is the hint. It takes number 1 without being printed, so the
    // remaining warning appears as ->2 although the count says one warning.
    std::vector<CAuditResult::AuditInfo*> warnings{new CAuditResult::AuditInfo("合理性提示: 成本偏高"),
                                                   new CAuditResult::AuditInfo("营业收入偏低")};
    unit->m_results.push_back(new CAuditResult("T02", errors, {}));
    unit->m_results.push_back(new CAuditResult("", {}, warnings));
    std::list<CUnitAuditResult*> results{unit};
    std::string report, summary;
    bool errorsFound = false;
    CDownLoadPageAudit::FormatAuditReport(results, &task.doc, true, report, summary, errorsFound);
    EXPECT_TRUE(errorsFound);
    EXPECT_EQ(report, "第一分公司(110000)\n利润表(T02)\n  1条错误:\n  ->1. 利润总额不能为负数\n\n"
                      "表间审核公式\n  1条警告:\n  ->2. 营业收入偏低\n\n");
    EXPECT_EQ(summary, "1条错误，1条警告, 不能上报数据。");
    // Passing false leaves the warnings out of the count, so it drops to 0, while the one error
    // still blocks the upload.
    CDownLoadPageAudit::FormatAuditReport(results, &task.doc, false, report, summary, errorsFound);
    EXPECT_EQ(summary, "1条错误，0条警告, 不能上报数据。");
    // The test made this object itself and so deletes it. FormatAuditReport only reads the
    // results.
    delete unit;
}

// The audit step over the stored figures: 110000 with 营业成本 300 fails
// 利润总额 >= 0; Next is refused until the errors are ignored and confirmed.
TEST(UploadWizard, TheAuditStepHoldsBackAUnitWithALoss)
{
    EntryTask task;
    // The key is set and the tables are emptied before loading, so the figures changed below are
    // those of 110000.
    task.doc.SetCurrentUnitKey("110000");
    task.doc.ClearAllTables();
    ASSERT_EQ(task.doc.LoadUnitData(), 1);
    CTable* income = task.doc.FindTable("T02");
    // Makes sure of the starting figure. 200 less a cost of 300 is -100, so the profit written
    // below agrees with the other rows and only the rule that it must not be negative fails.
    ASSERT_EQ(std::stod(income->GetCellValue(1, 1)), 200);
    ASSERT_GE(income->SetCellValue(2, 1, "300"), 0);
    ASSERT_GE(income->SetCellValue(3, 1, "-100"), 0);
    income->SetTableDataModified(true);
    ASSERT_NE(task.doc.SaveAllTables(), 0);

    CDownLoadSheet sheet;
    sheet.m_pDoc = &task.doc;
    sheet.m_units = {"110000", "120000"};
    // Blank pages take the place of the unit and table pages, and the function supplies the table
    // IDs they would have given. The units are set on the sheet directly.
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [] { return std::vector<std::string>{"FM", "T02"}; });
    sheet.AddPages();
    CDownLoadPageAudit* audit = sheet.m_pAudit;
    // No modal loop runs here. The test calls initializePage and validatePage itself, as the
    // wizard would on entering and leaving the page.
    audit->initializePage();
    ASSERT_TRUE(audit->m_pAuditData->isChecked());
    RecordingMessageSink sink;
    EXPECT_FALSE(audit->validatePage());
    const std::string report = audit->m_pReport->toPlainText().toStdString();
    // rfind with position 0 only tests whether the report starts with this text.
    EXPECT_EQ(report.rfind("第一分公司(110000)\n利润表(T02)\n  1条错误:\n  ->1. 利润总额不能为负数\n", 0), 0u) << report;
    // 120000 was selected as well but has nothing to report, so its code must not appear.
    EXPECT_EQ(report.find("120000"), std::string::npos) << report;
    EXPECT_EQ(audit->m_pSummary->text().toStdString(), "1条错误，0条警告, 不能上报数据。");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"没有通过审核不能上报。"});

    // Ignored: No stays, Yes goes on, without a second audit.
    audit->m_pIgnoreErrors->setChecked(true);
    sink.Clear();
    // Answers are used up in order, one for each question: No for the first attempt and Yes for
    // the second.
    sink.Answer(IDNO);
    sink.Answer(IDYES);
    EXPECT_FALSE(audit->validatePage());
    EXPECT_TRUE(audit->validatePage());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(2, "没有通过审核，确认要强制上报吗？"));
    EXPECT_EQ(audit->m_pReport->toPlainText().toStdString(), report);
}

TEST(UploadWizard, WebModeWithoutAnAccountAsksForTheServerSettings)
{
    EntryTask task;
    // Empty at first, so neither the account nor the server address is set. It is declared before
    // the sheet, which keeps a pointer to it and is destroyed first.
    Config settings;
    CDownLoadSheet sheet;
    sheet.m_pGlobalConfig = &settings;
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [] { return std::vector<std::string>{}; });
    sheet.AddPages();
    RecordingMessageSink sink;
    sheet.m_pOptions->initializePage();
    sheet.m_pOptions->SetMode(1);
    bool dialogShown = false;
    // The refusal is followed by a settings dialog, and these steps close it without entering
    // anything. They are queued beforehand because validatePage does not return while that dialog
    // is open.
    WhenModal([&dialogShown](QWidget* window) {
        dialogShown = true;
        static_cast<QDialog*>(window)->reject();
    });
    EXPECT_FALSE(sheet.m_pOptions->validatePage());
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请先配置服务器信息。"});
    // Both values are set in the same object the sheet points to, so the next validatePage finds
    // them and passes. The chosen mode 1 then arrives in the sheet.
    settings.SetString("login.name", "u");
    settings.SetString("server.url", "https://h");
    EXPECT_TRUE(sheet.m_pOptions->validatePage());
    EXPECT_EQ(sheet.m_nMode, 1);
}

TEST(MergeSheet, ModesGiveTheirPagesInOrder)
{
    CSheetDataBaseCombine sheet("合并数据库");
    // Asks the sheet for its pages anew on each call, so the same helper shows the effect of every
    // change of mode.
    const auto names = [&sheet] {
        std::vector<std::string> pages;
        for (int id : sheet.pageIds())
            pages.push_back(sheet.page(id)->objectName().toStdString());
        return pages;
    };
    // Before any mode is set the sheet has the same pages as in mode 0. Mode 1 replaces only the
    // first page, and going back to 0 must restore it.
    EXPECT_EQ(names(), (std::vector<std::string>{"选择上报文件", "选择表", "装入数据"}));
    sheet.SetCombineMode(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"548", "选择表", "装入数据"}));
    sheet.SetCombineMode(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"选择上报文件", "选择表", "装入数据"}));
    // A number that is no mode leaves the sheet without pages and does not keep the previous ones.
    sheet.SetCombineMode(5);
    EXPECT_TRUE(names().empty());
}

// The document closes its database first, so the run does not meet tables the document itself
// holds open. Both kinds of run must end with the same text.
TEST(PackupSheet, AnIndexRunAndAPackOfTheCurrentDatabaseReportDone)
{
    EntryTask task;
    (void)task.doc.CloseDatabase();
    CPackupSheet sheet;
    sheet.m_pDocument = &task.doc;
    sheet.m_vecDatabases = {task.doc.GetDatabases()[0].get()};
    for (const bool indexesOnly : {true, false}) {
        QLabel label;
        EXPECT_TRUE(sheet.ReorganiseAll(&label, indexesOnly));
        EXPECT_EQ(label.text().toStdString(), "数据库整理完成。") << indexesOnly;
    }
}

// 汇总库 has no folder for the current period once it is gone: a run over
// it alone reorganises nothing and says so; beside 演示数据 the run is done.
TEST(PackupSheet, ARunWithoutAPeriodFolderSaysThatNothingWasReorganised)
{
    EntryTask task;
    (void)task.doc.CloseDatabase();
    // The order of the databases decides which one this is, so the name is checked before its
    // period folder is deleted.
    CFhDBFDatabase* sum = task.doc.GetDatabases()[1].get();
    ASSERT_EQ(sum->GetDBName(), "汇总库");
    std::filesystem::remove_all(sum->GetDBPathWithTime(task.doc.GetCurTaskTime()));
    CPackupSheet sheet;
    sheet.m_pDocument = &task.doc;
    QLabel label;
    sheet.m_vecDatabases = {sum};
    // The result is true although nothing was reorganised, so only the label tells this run from
    // one that did something.
    EXPECT_TRUE(sheet.ReorganiseAll(&label, true));
    EXPECT_EQ(label.text().toStdString(), "所选数据库没有当前报表时间的数据，没有整理任何数据库。");
    sheet.m_vecDatabases = {task.doc.GetDatabases()[0].get(), sum};
    EXPECT_TRUE(sheet.ReorganiseAll(&label, true));
    EXPECT_EQ(label.text().toStdString(), "数据库整理完成。");
}

TEST(PackupSheet, TicksTheCurrentDatabaseAndReorganisesTheChosenOnes)
{
    EntryTask task;
    RecordingMessageSink sink;
    std::vector<std::string> ticked;
    std::string status, packed;
    WhenModal([&](QWidget* window) {
        CloseAfter close{window};
        CWizardSheet* wizard = AsWizard(window);
        auto* list = Find<Quarne::CAutoCheckListBox>(wizard->currentPage(), "1321");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked.push_back(list->item(i)->text().toStdString());
        // Clearing the list makes the first Next refuse with a message. Ticking all of them lets
        // the second one through to the options page.
        list->OnSelectCommand(Quarne::ID_SELECT_NONE);
        Click(wizard, "12324");
        list->OnSelectCommand(Quarne::ID_SELECT_ALL);
        Click(wizard, "12324");
        Find<QCheckBox>(wizard->currentPage(), "1288")->setChecked(true);
        Click(wizard, "12324");
        // The third Next has done the work without leaving the page, so the status is read from
        // the same current page.
        status = Find<QLabel>(wizard->currentPage(), "1012")->text().toStdString();
        // Changing the option after the run must not take Finish away again.
        Find<QCheckBox>(wizard->currentPage(), "1288")->setChecked(false);
        EXPECT_TRUE(wizard->m_pFinish->isEnabled());
        Click(wizard, "12325");
    });
    // Goes in through the frame document's command, so this also covers the way the command is
    // connected. The steps above had to be queued before it, since it blocks until the sheet is
    // closed.
    ASSERT_TRUE(task.doc.GetFrameDocument().OnCommand(33652));
    EXPECT_EQ(ticked, std::vector<std::string>{"演示数据"});
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请选择要整理的数据库"});
    EXPECT_EQ(status, "数据库整理完成。");
}

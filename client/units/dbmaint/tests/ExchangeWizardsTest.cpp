// The upload, merge and reorganisation sheets driven through their pages
// as the user meets them in data entry over the demo task.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/app/doc/tests/TaskDocumentSupport.h"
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

}  // namespace

// The report of the audit step over results made here: hints are neither
// listed nor counted but keep their numbers.
TEST(UploadWizard, AuditReportListsErrorsAndWarningsByUnitAndTable)
{
    EntryTask task;
    auto* unit = new CUnitAuditResult;
    unit->m_strUnitCode = "110000";
    unit->m_strUnitName = "第一分公司";
    std::vector<CAuditResult::AuditInfo*> errors{new CAuditResult::AuditInfo("利润总额不能为负数")};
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
    CDownLoadPageAudit::FormatAuditReport(results, &task.doc, false, report, summary, errorsFound);
    EXPECT_EQ(summary, "1条错误，0条警告, 不能上报数据。");
    delete unit;
}

TEST(UploadWizard, WebModeWithoutAnAccountAsksForTheServerSettings)
{
    EntryTask task;
    Config settings;
    CDownLoadSheet sheet;
    sheet.m_pGlobalConfig = &settings;
    sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [] { return std::vector<std::string>{}; });
    sheet.AddPages();
    RecordingMessageSink sink;
    sheet.m_pOptions->initializePage();
    sheet.m_pOptions->SetMode(1);
    bool dialogShown = false;
    WhenModal([&dialogShown](QWidget* window) {
        dialogShown = true;
        static_cast<QDialog*>(window)->reject();
    });
    EXPECT_FALSE(sheet.m_pOptions->validatePage());
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请先配置服务器信息。"});
    settings.SetString("login.name", "u");
    settings.SetString("server.url", "https://h");
    EXPECT_TRUE(sheet.m_pOptions->validatePage());
    EXPECT_EQ(sheet.m_nMode, 1);
}

TEST(MergeSheet, ModesGiveTheirPagesInOrder)
{
    CSheetDataBaseCombine sheet("合并数据库");
    const auto names = [&sheet] {
        std::vector<std::string> pages;
        for (int id : sheet.pageIds())
            pages.push_back(sheet.page(id)->objectName().toStdString());
        return pages;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"选择上报文件", "选择表", "装入数据"}));
    sheet.SetCombineMode(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"548", "选择表", "装入数据"}));
    sheet.SetCombineMode(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"选择上报文件", "选择表", "装入数据"}));
    sheet.SetCombineMode(5);
    EXPECT_TRUE(names().empty());
}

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

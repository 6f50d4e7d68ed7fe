/*
 * Drives the wizard that splits chosen units and tables into a new database through its real
 * pages, then checks the folders on disk, the document's database list and the messages shown.
 * DataEntryTask opens a fresh demo task for a test, and UnitSelScript answers the unit selection
 * dialog through its static runner. RunSplit queues its steps with WhenModal before it starts the
 * command, because the command only comes back once those steps have closed the wizard. What was
 * written is read back from the tables themselves with UnitsOf, not from the wizard's own report.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <QLabel>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/dbmaint/DBSelectDlg.h"
#include "client/units/dbmaint/DatabaseCommands.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

using namespace DbMaintTest;
namespace fs = std::filesystem;

namespace {

// Members are destroyed in reverse order, so the document goes before the host it points to and
// before the folder its databases lie in. The destructor body runs ahead of that and closes the
// document while all three still exist.
struct DataEntryTask {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    DataEntryTask()
    {
        doc.SetHost(&host);
        // Lives only as long as the constructor, so messages from opening the task do not turn up
        // in the sink a test makes later.
        RecordingMessageSink quiet;
        // These cases look at the demo's own database alone.
        std::filesystem::remove_all(demo.dir / "汇总库");
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(1, doc.EnterDataMode(doc.GetMode()));
    }
    ~DataEntryTask() { doc.OnCloseDocument(); }
};

// The runner is a static shared by the whole program, so it must be reset on destruction or later
// tests would get this answer too.
struct UnitSelScript {
    UnitSelScript()
    {
        CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
            dialog.selUnits = {"110000", "120000"};
            return IDOK;
        };
    }
    ~UnitSelScript() { CDlgUnitSel::s_pRunner = nullptr; }
};

// The split wizard of 40531 driven through its pages: 110000 and 120000,
// T01 and T03, into "分离库". The texts met on the way are recorded.
struct SplitRun {
    QStringList unitRows;
    QString status;
    // Starts as true so that steps which end early fail the caller's EXPECT_FALSE instead of
    // passing by default.
    bool backAfterRun = true;
};

// The steps fill the local result by reference, so they have to finish before this function
// returns. They do, since the command stays in the wizard's modal loop until the last click closes
// it.
SplitRun RunSplit(CQuorbinDoc& doc)
{
    SplitRun run;
    WhenModal([&run](QWidget* window) {
        auto* wizard = qobject_cast<QWizard*>(window);
        // ASSERT_NE needs a function returning void, which the lambda is and RunSplit is not. A
        // failure leaves only the lambda, and the code after the command still runs.
        ASSERT_NE(nullptr, wizard);
        Click(wizard->currentPage(), "1148");
        auto* units = Find<QTreeWidget>(wizard->currentPage(), "1426");
        for (int i = 0; i < units->topLevelItemCount(); ++i)
            run.unitRows << units->topLevelItem(i)->text(0) + " " + units->topLevelItem(i)->text(1);
        Type(wizard->currentPage(), "1047", "分离库");
        wizard->next();
        auto* tables = Find<QTreeWidget>(wizard->currentPage(), "1039");
        // Row 0 is left as it stands. The others are unticked unless they are T01 or T03, which
        // relies on the rows being ticked at the start.
        for (int i = 1; i < tables->topLevelItemCount(); ++i) {
            const QString id = tables->topLevelItem(i)->text(0);
            if (id != "T01" && id != "T03")
                tables->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        }
        wizard->next();
        // The first click runs the split and leaves the wizard open, so the status text and the
        // Back button can be read. The second click closes it.
        wizard->button(QWizard::FinishButton)->click();
        run.status = Find<QLabel>(wizard->currentPage(), "1561")->text();
        run.backAfterRun = wizard->button(QWizard::BackButton)->isEnabled();
        wizard->button(QWizard::FinishButton)->click();
    });
    DatabaseCommands::OnSplitDatabase(doc);
    return run;
}

// A table that cannot be opened gives an empty set, the same as a table without records, so
// callers cannot tell the two apart.
std::set<std::string> UnitsOf(const fs::path& folder, const char* table)
{
    std::set<std::string> units;
    MnDatabase records;
    if (!records.Open(folder.string().c_str(), table))
        return units;
    for (bool more = records.MoveFirst(); more && !records.IsEOF(); more = records.MoveNext())
        units.insert(records.Unit());
    (void)records.Close();
    return units;
}

}  // namespace

TEST(DatabaseSplitWizard, SplitsTheChosenUnitsAndTheDocumentListsTheNewDatabase)
{
    DataEntryTask task;
    UnitSelScript units;
    // A folder whose name is no report period. The split has to pass over it, which the check on
    // root / "abc" below confirms.
    fs::create_directories(task.demo.dir / "演示数据" / "abc");
    RecordingMessageSink sink;
    const SplitRun run = RunSplit(task.doc);
    // The rows follow the wizard's own order, with 120000 first, although the script selected
    // 110000 first.
    EXPECT_EQ((QStringList{"120000 第二分公司", "110000 第一分公司"}), run.unitRows);
    EXPECT_EQ("数据库分离已完成", run.status.toStdString());
    EXPECT_FALSE(run.backAfterRun);
    EXPECT_TRUE(sink.Texts().empty());
    // The fixture removed "汇总库", so the demo starts with one database and the new one stands at
    // index 1.
    ASSERT_EQ(2u, task.doc.GetDatabases().size());
    EXPECT_EQ("分离库", task.doc.GetDatabases()[1]->GetDBName());
    // The models are back on their tables.
    EXPECT_NE(nullptr, task.doc.GetCoverTable()->GetTableModel());

    const fs::path root = task.demo.dir / "分离库";
    const std::set<std::string> chosen = {"110000", "120000"};
    // Each period folder of the source must have its counterpart: T01 with exactly the two chosen
    // units, and nothing in T02, which was unticked.
    for (const auto& entry : fs::directory_iterator(task.demo.dir / "演示数据")) {
        if (!entry.is_directory() || entry.path().filename() == "abc")
            continue;
        EXPECT_EQ(chosen, UnitsOf(root / entry.path().filename(), "T01")) << entry.path();
        EXPECT_TRUE(UnitsOf(root / entry.path().filename(), "T02").empty()) << entry.path();
    }
    EXPECT_FALSE(fs::exists(root / "abc"));
    EXPECT_TRUE(fs::exists(root / task.doc.GetCurTaskTime()->toString() / "附件" / "110000" / "说明.txt"));
}

// Each case opens a new wizard, tries to leave the first page and gives up. The page must stay at
// id 0 and exactly one message must appear.
TEST(DatabaseSplitWizard, FirstPageRefusals)
{
    DataEntryTask task;
    struct Case {
        bool choose;
        const char* name;
        std::string message;
    };
    const std::vector<Case> cases = {
        {false, "分离库", "选择单位数为0"},
        {true, " ", "请输入新数据库名称"},
        {true, "../外面", " 数据库名中不能含有字符:\n\n < > |\\/:*?\" ."},
        {true, "演示数据", "数据库名称已经存在，请重新输入数据库名称!"},
    };
    UnitSelScript units;
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        // No page checked here has the id -1, so steps that never ran would fail the comparison
        // with 0.
        int pageAfter = -1;
        WhenModal([&](QWidget* window) {
            auto* wizard = qobject_cast<QWizard*>(window);
            if (c.choose)
                Click(wizard->currentPage(), "1148");
            Type(wizard->currentPage(), "1047", c.name);
            wizard->next();
            pageAfter = wizard->currentId();
            wizard->reject();
        });
        DatabaseCommands::OnSplitDatabase(task.doc);
        EXPECT_EQ(0, pageAfter) << c.name;
        EXPECT_EQ((std::vector<std::string>{c.message}), sink.Texts()) << c.name;
    }
    EXPECT_EQ(1u, task.doc.GetDatabases().size());
    // "../外面" would have landed beside the demo folder, so the check looks in its parent.
    EXPECT_FALSE(fs::exists(task.demo.dir.parent_path() / "外面"));
}

// What the user sees after the split: dialog 3558 with both databases;
// choosing "分离库" opens it with its two units.
TEST(DatabaseSplitWizard, Screenshot)
{
    DataEntryTask task;
    UnitSelScript units;
    RecordingMessageSink sink;
    (void)RunSplit(task.doc);
    QStringList rows;
    WhenModal([&](QWidget* window) {
        // The new size only reaches the layout through events, so they are processed before the
        // window is grabbed.
        window->resize(1024, 768);
        QCoreApplication::processEvents();
        auto* list = Find<QTreeWidget>(window, "1041");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(QSize(1024, 768), shot.size());
        // The picture is saved only when the variable names a folder. Otherwise the run checks
        // just its size.
        if (const char* folder = std::getenv("ZK_SCREENSHOT_DIR"))
            (void)shot.save(QString::fromUtf8(folder) + "/dialog-3558.png");
        // Row 1 is "分离库"; confirming with it selected makes it the current database, as the checks
        // after the command show.
        list->setCurrentItem(list->topLevelItem(1));
        Click(window, "1");
    });
    DatabaseCommands::OnDatabaseManage(task.doc);
    EXPECT_EQ((QStringList{"0 演示数据", "1 分离库"}), rows);
    ASSERT_NE(nullptr, task.doc.GetCurrentDatabase());
    EXPECT_EQ("分离库", task.doc.GetCurrentDatabase()->GetDBName());
    ASSERT_NE(nullptr, task.doc.GetUnitManager());
    std::vector<std::string> keys;
    task.doc.GetUnitManager()->GetAllUnits(keys);
    // Sorted so that the comparison does not depend on the order in which the unit manager hands
    // out its keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<std::string>{"110000", "120000"}), keys);
    EXPECT_TRUE(sink.Texts().empty());
}

/*
 * Tests the database selection dialog and the first merge page against a real demo task on disk.
 * OpenTask opens the task with a single database, and the helpers read the list, select rows and
 * answer the nested name dialog. Each dialog is driven by a WhenModal callback set up before
 * DoModal, since DoModal blocks until the callback closes the window. The checks compare the rows,
 * the document's list and the folders, which have to agree.
 */
#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/units/dbmaint/DBSelectDlg.h"
#include "client/units/dbmaint/DlgDBCombinePage1.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"

using namespace DbMaintTest;
namespace fs = std::filesystem;

namespace {

// Members are destroyed in reverse order, so the document goes before the host it points to and
// before the demo folder it has open.
struct OpenTask {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    OpenTask()
    {
        doc.SetHost(&host);
        // Takes the messages of the opening, so they do not mix with those a test collects in its
        // own sink.
        RecordingMessageSink quiet;
        // These cases look at the demo's own database alone.
        std::filesystem::remove_all(demo.dir / "汇总库");
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
    }
    ~OpenTask() { doc.OnCloseDocument(); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& database : doc.GetDatabases())
            names.push_back(database->GetDBName());
        return names;
    }
};

// Each row becomes its number and name joined by a blank, such as "0 演示数据".
QStringList Rows(QWidget* window)
{
    QStringList rows;
    auto* list = Find<QTreeWidget>(window, "1041");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
    return rows;
}

void SelectRow(QWidget* window, int row)
{
    auto* list = Find<QTreeWidget>(window, "1041");
    list->setCurrentItem(list->topLevelItem(row));
}

// Answers the name dialog (new or rename) that the click opens.
void AnswerName(QWidget* owner, const char* button, const char* edit, const char* name)
{
    // The answer has to be scheduled before the click below, because the click returns only after
    // the name dialog has closed.
    WhenModal(
        [edit, name](QWidget* ask) {
            Type(ask, edit, name);
            Click(ask, "1");
            // A refused name leaves the name dialog open, so it is cancelled here; otherwise the
            // click on the owner would not return.
            if (ask->isVisible())
                Click(ask, "2");
        },
        owner);
    Click(owner, button);
}

}  // namespace

TEST(DatabaseDialog, NewNamesThatExistAreRefusedAndANewOneIsMadeOnDisk)
{
    OpenTask task;
    CDBSelectDlg dialog;
    dialog.m_pDocument = &task.doc;
    dialog.m_nSelection = 1;
    RecordingMessageSink sink;
    QStringList rows;
    WhenModal([&](QWidget* window) {
        rows = Rows(window);
        // This name is already in the list and on disk, so it is refused; the next one is new and
        // is accepted.
        AnswerName(window, "1197", "1035", "演示数据");
        AnswerName(window, "1197", "1035", "备用数据");
        rows << Rows(window);
        Click(window, "1");
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The first entry is the list as it was opened, the other two are the list after both
    // attempts.
    EXPECT_EQ((QStringList{"0 演示数据", "0 演示数据", "1 备用数据"}), rows);
    EXPECT_EQ((std::vector<std::string>{"数据库名不能与已有数据库重名,请重新输入新的名字.",
                                        "数据库所在目录已有同名目录,请重新输入新的名字."}),
              sink.Texts());
    // m_nSelection counts from 1 while the rows are numbered from 0, so 2 is the row "1 备用数据".
    EXPECT_EQ(2, dialog.m_nSelection);
    EXPECT_EQ((std::vector<std::string>{"演示数据", "备用数据"}), task.Names());
    EXPECT_TRUE(fs::exists(task.demo.dir / "备用数据" / "FM_0.dbf"));
}

TEST(DatabaseDialog, RenameMovesTheFolderAndRefusesNamesOutsideTheTask)
{
    OpenTask task;
    CDBSelectDlg dialog;
    dialog.m_pDocument = &task.doc;
    RecordingMessageSink sink;
    WhenModal([&](QWidget* window) {
        SelectRow(window, 0);
        // The relative name would move the database folder out of the task folder, so it must be
        // refused before the disk is touched.
        AnswerName(window, "1576", "1251", "../zk-dbmaint-outside");
        AnswerName(window, "1576", "1251", "新名字");
        Click(window, "1");
    });
    (void)dialog.DoModal();
    // One message for two attempts: the first name was refused and the second went through.
    ASSERT_EQ(1u, sink.Texts().size());
    EXPECT_NE(std::string::npos, sink.Texts()[0].find("数据库名中不能含有字符")) << sink.Texts()[0];
    EXPECT_FALSE(fs::exists(task.demo.dir.parent_path() / "zk-dbmaint-outside"));
    EXPECT_EQ((std::vector<std::string>{"新名字"}), task.Names());
    EXPECT_TRUE(fs::exists(task.demo.dir / "新名字" / "FM_0.dbf"));
    EXPECT_FALSE(fs::exists(task.demo.dir / "演示数据"));
}

TEST(DatabaseDialog, MovingDeletingAndEscapeActOnTheListAndTheDisk)
{
    OpenTask task;
    // Two copies of the demo database make three, which the document sees only after
    // LoadDatabaseList.
    for (const char* name : {"乙库", "丙库"})
        fs::copy(task.demo.dir / "演示数据", task.demo.dir / name, fs::copy_options::recursive);
    RecordingMessageSink quiet;
    task.doc.LoadDatabaseList();
    // The order of the loaded list is not fixed by the test; later checks refer to positions in
    // this copy.
    const std::vector<std::string> before = task.Names();
    ASSERT_EQ(3u, before.size());
    CDBSelectDlg dialog;
    dialog.m_pDocument = &task.doc;
    dialog.m_nSelection = 1;
    RecordingMessageSink sink;
    // Answers the question that the deletion asks.
    sink.Answer(IDYES);
    QStringList after;
    WhenModal([&](QWidget* window) {
        // With the rows a, b, c and a selected, the clicks give b a c, then a b c, b a c and b c
        // a. The selection moves along with the row, so the delete button removes a and leaves b
        // c.
        SelectRow(window, 0);
        Click(window, "1578");  // down
        Click(window, "1577");  // and up again, then down twice
        Click(window, "1578");
        Click(window, "1578");
        Click(window, "1200");  // the first database, now last, goes
        after = Rows(window);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
    });
    // Escape closes the dialog with IDOK, so the new order is kept as if OK had been pressed.
    EXPECT_EQ(IDOK, dialog.DoModal());
    const std::vector<std::string> names = task.Names();
    ASSERT_EQ(2u, names.size());
    // The rows are numbered anew from 0 after the deletion.
    EXPECT_EQ((QStringList{"0 " + QString::fromStdString(names[0]), "1 " + QString::fromStdString(names[1])}), after);
    EXPECT_EQ((std::vector<std::string>{before[1], before[2]}), names);
    // Deleting removes the folder from the disk as well, while the other databases keep theirs.
    EXPECT_FALSE(fs::exists(task.demo.dir / before[0]));
    EXPECT_TRUE(fs::exists(task.demo.dir / before[1]));
    EXPECT_EQ(2, dialog.m_nSelection);  // the new last row, as OK would give it
    ASSERT_EQ(1u, sink.Texts().size());
    EXPECT_EQ("您确定要删除该数据库[" + before[0] + "]吗?", sink.Texts()[0]);
}

TEST(DatabaseDialog, WithoutDatabasesARequiredChoiceKeepsTheDialog)
{
    OpenTask task;
    // Empties only the document's list; the folder stays on disk.
    task.doc.GetDatabases().clear();
    CDBSelectDlg dialog;
    dialog.m_pDocument = &task.doc;
    dialog.m_bRequired = 1;
    RecordingMessageSink sink;
    bool stayed = false;
    WhenModal([&](QWidget* window) {
        // The first click is refused because a choice is required and there is none. Once the flag
        // is cleared, the same click closes the dialog.
        Click(window, "1");
        stayed = window->isVisible();
        dialog.m_bRequired = 0;
        Click(window, "1");
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(stayed);
    EXPECT_EQ((std::vector<std::string>{"您没有建立任何数据库."}), sink.Texts());
    // Without a row to choose, the selection is -1.
    EXPECT_EQ(-1, dialog.m_nSelection);
}

TEST(DatabaseCombinePage, RefusalsKeepThePageAndTheTargetBecomesAPath)
{
    OpenTask task;
    // The sheet data is declared before the wizard, so it outlives the page that points to it and
    // that the wizard deletes.
    DBCombineSheetData sheet;
    sheet.m_pDocument = &task.doc;
    QWizard wizard;
    auto* page = new CDlgDBCombinePage1(&sheet);
    (void)wizard.addPage(page);
    // The wizard is never shown, so the page is initialized by hand.
    page->initializePage();
    auto* list = Find<QTreeWidget>(page, "1559");
    auto* target = Find<QComboBox>(page, "1199");
    struct Case {
        bool tick;
        const char* target;
        const char* message;  // null: accepted
    } cases[] = {
        {false, "演示数据", "选择数据库个数为空"},
        {true, "  ", "请选择或填写目标数据库名称"},
        {true, "../x", " 数据库名中不能含有字符:\n\n < > |\\/:*?\" ."},
        {true, "合并库", nullptr},
    };
    // The cases run on one page in turn, so each sets both the tick and the target and takes
    // nothing over from the case before.
    for (const Case& c : cases) {
        list->topLevelItem(0)->setCheckState(0, c.tick ? Qt::Checked : Qt::Unchecked);
        target->setEditText(QString::fromUtf8(c.target));
        RecordingMessageSink sink;
        // A null message stands for acceptance, so validatePage must return true exactly in the
        // last case.
        EXPECT_EQ(c.message == nullptr, page->validatePage()) << c.target;
        if (c.message) {
            EXPECT_EQ((std::vector<std::string>{c.message}), sink.Texts()) << c.target;
        }
    }
    // Only the ticked database is passed on, as a full path and once, although the page was
    // validated four times.
    EXPECT_EQ((std::vector<std::string>{(task.demo.dir / "演示数据").string()}), sheet.m_vecSourceRoots);
    EXPECT_EQ("合并库", sheet.m_strTargetName);
    EXPECT_EQ((task.demo.dir / "合并库").string(), sheet.m_strTargetPath);
    // The accepted name is replaced in the box by the full path, while the sheet keeps the bare
    // name as well.
    EXPECT_EQ(QString::fromStdString(sheet.m_strTargetPath), target->currentText());
}

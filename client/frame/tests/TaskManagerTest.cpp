/*
 * Drives the task manager dialog with simulated clicks, on its own and from the running client.
 * The first tests build the dialog over a settings file in a temporary folder, answer its folder,
 * restore and search questions by callbacks, and compare rows, messages and files on disk. A
 * search runs on a thread, so its tests wait for the end or close the window meanwhile. The last
 * tests open the manager by the client's command, leave it from a timer, and compare the unit
 * list, the table figures and a drawn cell before and after.
 */
#include "client/frame/RqtaskDlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/frame/MainFrame.h"
#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/GridCellRect.h"
#include "client/units/views/SelUnitListView.h"
#include "client/units/views/SortUnitList.h"
#include "client/tableviews/InputTableView.h"
#include "client/tableviews/TabControls.h"
#include "report/ui/UnitList.h"
#include "table/Table.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "platform/zip/tests/UnzipPeer.h"

namespace fs = std::filesystem;
using ZkTest::TempDir;
using ZkTest::WriteFile;

namespace {

// A demo task in a folder whose path holds a blank and Chinese.
std::string MakeTaskManagerDemo(const TempDir& dir, const std::string& name = "任务 一")
{
    const std::string folder = dir / (name + "/demo");
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(folder, &error)) << error;
    return folder + "/demo.kvt";
}

// The dialog over its own settings file, with helpers that find the controls by object name, which
// is the control's number as text. The dialog is given the address of settings, so settings is
// declared first: members are destroyed in reverse order and the dialog goes before it.
struct TaskManager {
    Config settings;
    std::unique_ptr<CRqtaskDlg> dialog;

    // Writes task.0, task.1 and so on, then taskcount, before the dialog is made, so the dialog
    // finds them whenever it reads. A non-empty count replaces the true number of tasks, which
    // lets a test store a count that does not fit the entries.
    explicit TaskManager(const TempDir& dir, const std::vector<std::string>& tasks, const std::string& count = {})
    {
        settings.Attach((dir / "global.properties").c_str());
        for (std::size_t i = 0; i < tasks.size(); ++i)
            settings.SetString("task." + std::to_string(i), tasks[i].c_str());
        settings.SetString("taskcount", (count.empty() ? std::to_string(tasks.size()) : count).c_str());
        dialog = std::make_unique<CRqtaskDlg>(nullptr, &settings);
        Window()->resize(1024, 768);
        Window()->show();
    }
    QDialog* Window() { return dialog->GetSafeHwnd(); }
    QTreeWidget* List() { return Window()->findChild<QTreeWidget*>(QStringLiteral("1000")); }
    QPushButton* Button(const char* id) { return Window()->findChild<QPushButton*>(QString::fromUtf8(id)); }
    void Click(const char* id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
    std::string Count() { return Window()->findChild<QLabel*>(QStringLiteral("1010"))->text().toStdString(); }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            texts.push_back(List()->topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    // "搜  索" of scope 1 "指定目录" over folder.
    void SearchFolder(const std::string& root)
    {
        // Takes the place of the question for scope and folder. The click below only starts the
        // search; a caller that needs the rows has to wait until IsSearching is false. The root is
        // captured by value because the callback stays in the dialog after this method returns.
        dialog->m_askSearch = [root](int& scope, std::string& folder) {
            scope = 1;
            folder = root;
            return true;
        };
        Click("1004");
    }
    void Select(int row) { List()->setCurrentItem(List()->topLevelItem(row)); }
};

}  // namespace

TEST(TaskManager, ListsTheKnownTasksAndSavesTheRowsLeft)
{
    ASSERT_NE(QApplication::instance(), nullptr);
    TempDir dir;
    const std::string task = MakeTaskManagerDemo(dir);
    struct Case {
        std::vector<std::string> entries;
        std::string count;
        std::size_t rows;
    };
    // The stored count decides how many entries are read: "-1" and "x" give no row although task.0
    // names a real task. With "10000" the four entries shrink to one row, and the numbers beyond
    // them, which have no entry, add nothing.
    const std::vector<Case> cases = {
        {{task}, "-1", 0},
        {{task}, "x", 0},
        {{task, dir / "gone/demo.kvt", "", task}, "10000", 1},  // missing, empty and repeated entries
    };
    for (const Case& c : cases) {
        TaskManager manager(dir, c.entries, c.count);
        EXPECT_EQ(manager.Column(3).size(), c.rows) << c.count;
        manager.Click("2");
        // A second Config on the same file shows what reached the disk. The default -5 fits none
        // of the expected counts, so a missing key fails as well.
        Config saved;
        saved.Attach((dir / "global.properties").c_str());
        EXPECT_EQ(saved.GetInt("taskcount", -5), static_cast<int>(c.rows)) << c.count;
    }
    TaskManager manager(dir, {task});
    EXPECT_EQ(manager.Column(0), std::vector<std::string>{"演示报表"});
    EXPECT_EQ(manager.Column(1), std::vector<std::string>{"DEMO"});
    EXPECT_EQ(manager.Column(2), std::vector<std::string>{"月报"});
    EXPECT_EQ(manager.Column(3), std::vector<std::string>{task});
    EXPECT_EQ(manager.Count(), " 共 1 个任务。");
    // AddTask answers 2 for a task already listed and 1 for a file that does not exist. The path
    // ending in KVT also gets 2, so a listed task is recognised whatever the case of its letters.
    EXPECT_EQ(manager.dialog->AddTask(task), 2);
    std::string upper = task;
    upper.replace(upper.size() - 3, 3, "KVT");
    EXPECT_EQ(manager.dialog->AddTask(upper), 2);
    EXPECT_EQ(manager.dialog->AddTask(dir / "gone.kvt"), 1);
    QCoreApplication::processEvents();
    const QImage shot = manager.Window()->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    fs::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/task-manager.png"));
}

TEST(TaskManager, BacksUpAndRestoresATaskIntoAnotherFolder)
{
    TempDir dir;
    const std::string task = MakeTaskManagerDemo(dir);
    TaskManager manager(dir, {task});
    RecordingMessageSink sink;
    const std::string backups = dir / "备份 目录";
    fs::create_directories(backups);
    // Stands in for the folder question; the result 1 lets the backup go on. The archive is then
    // named after the task's name, not after its folder demo.
    manager.dialog->m_chooseFolder = [&](std::string& folder) {
        folder = backups;
        return 1;
    };
    manager.Select(0);
    manager.Click("1019");
    ASSERT_EQ(sink.Texts(), std::vector<std::string>{"任务备份完毕!"});
    const std::string backup = backups + "/演示报表.abk";
    ASSERT_TRUE(fs::exists(backup));
    // The archive starts with the task folder itself, which is why the restore below ends up in a
    // demo folder under the chosen one and not directly in it.
    EXPECT_EQ(ZipTest::UnzipNames(backup).front(), "demo/");

    const std::string restored = dir / "恢复 目录";
    fs::create_directories(restored);
    manager.dialog->m_askRestore = [&](std::string& file, std::string& folder) {
        file = backup;
        folder = restored;
        return true;
    };
    sink.Clear();
    manager.Click("1020");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"任务恢复完毕!"});
    // The restored copy is added as a second row; the original row keeps its place, since the two
    // paths differ.
    EXPECT_EQ(manager.Column(3), (std::vector<std::string>{task, restored + "/demo/demo.kvt"}));
    EXPECT_EQ(manager.Count(), " 共 2 个任务。");
    EXPECT_EQ(ZkTest::ReadFile(restored + "/demo/demo.kvt"), ZkTest::ReadFile(task));
}

TEST(TaskManager, RemovingARowNamesTheFolderAndDeletesOnlyATaskFolder)
{
    TempDir dir;
    const std::string first = MakeTaskManagerDemo(dir, "一");
    const std::string second = MakeTaskManagerDemo(dir, "二");
    TaskManager manager(dir, {first, second});
    RecordingMessageSink sink;
    // Kept on disk: the second question answered No.
    sink.Answer(IDYES);
    sink.Answer(IDNO);
    manager.Select(1);
    manager.Click("1018");
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{" 真的从任务列表中删去本任务吗? ",
                                                      " 是否同时从磁盘上删除? \n\n 将删除目录: " + dir / "二/demo"}));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(manager.Column(3), std::vector<std::string>{first});
    // Another row becomes current after the removal, so the list is not left without a selection.
    EXPECT_TRUE(manager.List()->currentItem() != nullptr);

    // The open task's folder stays although Yes was answered.
    manager.dialog->m_strOpenTaskDir = dir / "一/demo";
    sink.Clear();
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    manager.Select(0);
    manager.Click("1018");
    // The refusal concerns the disk only: the row is still taken off the list, so the count below
    // is 0 while the folder stays.
    EXPECT_EQ(sink.Texts().back(), "不能删除目录" + dir / "一/demo" + "。");
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(manager.Count(), " 共 0 个任务。");
    manager.Click("2");
    Config saved;
    saved.Attach((dir / "global.properties").c_str());
    EXPECT_EQ(saved.GetInt("taskcount", -5), 0);

    // The second task's folder outlived its removal from the list above, so it can be listed again
    // and this time deleted.
    TaskManager again(dir, {second});
    sink.Clear();
    sink.Answer(IDYES);
    sink.Answer(IDYES);
    again.Select(0);
    again.Click("1018");
    EXPECT_EQ(sink.Texts().size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "二/demo"));
    // Only the task folder demo is deleted; its parent stays, though nothing is left in it.
    EXPECT_TRUE(fs::exists(dir / "二"));
}

TEST(TaskManager, PickOnlyDisablesTheCommandsThatChangeTasks)
{
    TempDir dir;
    const std::string task = MakeTaskManagerDemo(dir);
    Config settings;
    settings.Attach((dir / "global.properties").c_str());
    settings.SetString("task.0", task.c_str());
    settings.SetInt("taskcount", 1);
    CRqtaskDlg dialog(nullptr, &settings);
    // Set before the window is shown. In this mode the four buttons checked below are disabled,
    // while 1017 accepts the dialog and leaves the path of the selected row in m_strChosenTask.
    dialog.SetPickOnly();
    QDialog* window = dialog.GetSafeHwnd();
    window->show();
    for (const char* id : {"1018", "1021", "1019", "1020"})
        EXPECT_FALSE(window->findChild<QPushButton*>(QString::fromUtf8(id))->isEnabled()) << id;
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("1017"))->isEnabled());
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("1000"));
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("1017")), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strChosenTask, task);
}

TEST(TaskManager, SearchFindsNestedTasksAndPassesLinksAndUnreadableFolders)
{
    TempDir dir;
    const std::string root = dir / "搜索 根";
    const std::string a = MakeTaskManagerDemo(dir, "搜索 根/a");
    // Lies below the folder that also holds the first task's demo folder, so the search must not
    // stop at a folder once it has found a task there.
    const std::string b = MakeTaskManagerDemo(dir, "搜索 根/a/b");
    const std::string c = MakeTaskManagerDemo(dir, "搜索 根/c/d");
    fs::create_directories(root + "/RECYCLED");
    // A folder called RECYCLED is searched like the others, and a file with just an id and a name
    // counts as a task.
    WriteFile(root + "/RECYCLED/x.kvt", "task.id=X\ntask.name=回收\n");
    // Points back to the root. Following it would find the same tasks again under paths with loop
    // in them, which the exact comparison below would show.
    fs::create_directory_symlink(root, root + "/loop");
    fs::create_directories(root + "/closed");
    ::chmod((root + "/closed").c_str(), 0);
    TaskManager manager(dir, {});
    manager.SearchFolder(root);
    // A short search may be over before this line runs, so a hidden 1005 is accepted once
    // IsSearching is false.
    EXPECT_TRUE(manager.Button("1005")->isVisibleTo(manager.Window()) || !manager.dialog->IsSearching());
    // Waits at most 500 times 5 ms, about 2.5 seconds. qWait keeps the event loop running, so
    // whatever the search posts to the window is handled meanwhile.
    for (int i = 0; i < 500 && manager.dialog->IsSearching(); ++i)
        QTest::qWait(5);
    QCoreApplication::processEvents();
    ::chmod((root + "/closed").c_str(), 0755);
    std::vector<std::string> found = manager.Column(3);
    // Both lists are sorted, so the order in which the search meets the folders does not matter.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = {a, b, c, root + "/RECYCLED/x.kvt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(manager.Button("1005")->isVisibleTo(manager.Window()));
    EXPECT_TRUE(manager.Button("2")->isEnabled());
}

// The close box during a search of a wide tree: the thread is stopped and
// joined before the dialog goes, which ASan would report otherwise.
TEST(TaskManager, TheCloseBoxStopsARunningSearch)
{
    TempDir dir;
    const std::string root = dir / "wide";
    // Makes 6000 folders, two for each i, so that the search is likely to be still running when
    // the window closes.
    for (int i = 0; i < 3000; ++i)
        fs::create_directories(root + "/f" + std::to_string(i) + "/g");
    TaskManager manager(dir, {});
    manager.SearchFolder(root);
    // While a search runs the exit button 2 must be disabled; if the search has already ended, the
    // check passes either way.
    EXPECT_FALSE(manager.Button("2")->isEnabled() && manager.dialog->IsSearching());
    manager.Window()->close();
    // No events are processed between close and this check, so close itself has to end the search
    // before it returns.
    EXPECT_FALSE(manager.dialog->IsSearching());
    EXPECT_FALSE(manager.Window()->isVisible());
    manager.dialog.reset();
}

// 任务管理 of the running client: the open task's database is closed while
// the manager shows and open again after 退出.

using TaskManagerCommand = DemoScreenTest;

namespace {

// 任务管理 of the running client, left by its 退出 once it shows; meanwhile
// looks at the manager first.
bool RunTaskManagerToExit(CMainFrame& frame, const std::function<void(QDialog&)>& meanwhile = {})
{
    // Execute does not return while the manager is shown modally, so the click has to come from a
    // timer inside the dialog's own event loop. The function is held in a std::function so that it
    // can name itself and be queued again until the dialog called 102 is the active one.
    std::function<void()> answer;
    answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("102")) {
            QTimer::singleShot(0, answer);
            return;
        }
        if (meanwhile)
            meanwhile(*dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);
    return frame.GetRouter().Execute(40047, CommandSource::User);
}

}  // namespace

TEST_F(TaskManagerCommand, ExitReopensTheOpenTasksDatabase)
{
    // Gives the rows of the unit list and the top-level items of the unit tree, with -1 for a
    // control that is not found. The checks for more than 0 therefore catch a missing control as
    // well as an empty one.
    const auto shown = [this] {
        auto* list = dynamic_cast<CSelUnitListView*>(frame->GetPane(216)->widget());
        QTreeWidget* tree = frame->GetPane(217)->widget()->findChild<QTreeWidget*>();
        // findChild looks only below the pane's widget, so the case where that widget is the tree
        // itself needs its own cast.
        if (tree == nullptr)
            tree = qobject_cast<QTreeWidget*>(frame->GetPane(217)->widget());
        return std::make_pair(list != nullptr ? list->GetList().GetSafeHwnd()->model()->rowCount() : -1,
                              tree != nullptr ? tree->topLevelItemCount() : -1);
    };
    const std::pair<int, int> before = shown();
    ASSERT_GT(before.first, 0);
    ASSERT_GT(before.second, 0);
    bool closedMeanwhile = false;
    std::string count;
    ASSERT_TRUE(RunTaskManagerToExit(*frame, [&](QDialog& dialog) {
        // The document stays while the manager shows; only its unit manager is gone.
        closedMeanwhile = app.GetTaskDocument() && app.GetTaskDocument()->GetUnitManager() == nullptr;
        count = dialog.findChild<QLabel*>(QStringLiteral("1010"))->text().toStdString();
    }));
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_EQ(count, " 共 1 个任务。");
    // The same document object has to come back, not a new one opened in its place.
    ASSERT_EQ(app.GetTaskDocument(), doc);
    EXPECT_NE(doc->GetUnitManager(), nullptr);
    EXPECT_EQ(app.GetGlobalConfig()->GetInt("taskcount", 0), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), before) << "the unit list and tree after 退出";
}

namespace {

// Every cell of every table of the task as the document holds it now,
// by table: row by row, each row's cells.
using Figures = std::map<std::string, std::vector<std::vector<std::string>>>;

// Copies the values as text, so the result stays as it was when the tables are cleared or loaded
// again later.
Figures AllFigures(CQuorbinDoc& doc)
{
    Figures figures;
    for (CTable* table : doc.GetTables()) {
        auto& rows = figures[table->GetTableID()];
        for (int row = 0; row < table->GetRowCount(); ++row) {
            auto& cells = rows.emplace_back();
            for (int col = 0; col < table->GetColumnCount(); ++col)
                cells.push_back(table->GetCellValue(row, col));
        }
    }
    return figures;
}

// The pixels of a cell of the view's grid as a paint draws them now.
QImage CellPicture(Quarne::CBaseView& view, int row, int col)
{
    // Two pixels are cut from each side, so lines drawn along the cell's edge do not count: a cell
    // of 80 by 20 is compared as 76 by 16.
    const QRect inner = GridCellRect(view, row, col).adjusted(2, 2, -2, -2);
    return view.GetEditWnd()->GetWindow()->grab().toImage().copy(inner);
}

// Texts alike, or numbers of the same value ("0.000000" as read, "0.00" as
// formatted).
bool SameFigure(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    // Both texts must be numbers to their last character: "12a" stops at the "a" and is refused.
    // The tests for empty are needed because strtod reads "" as 0 and ends at its terminator,
    // which would make an empty cell equal to "0".
    return !a.empty() && !b.empty() && *endA == '\0' && *endB == '\0' && x == y;
}

// The first cell where two pictures of the tables differ; empty when alike.
std::string FirstDifference(const Figures& now, const Figures& then)
{
    // Goes by the tables and cells of then, the expected state; a table found only in now is not
    // reported.
    for (const auto& [id, rows] : then) {
        const auto found = now.find(id);
        if (found == now.end())
            return id + " missing";
        // Equal row counts are settled here, so the loops below can use r on both sides. Columns
        // are not settled, hence the test of c before each access to the row of now.
        if (found->second.size() != rows.size())
            return id + ": " + std::to_string(found->second.size()) + " rows for " + std::to_string(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (c >= found->second[r].size() || !SameFigure(found->second[r][c], rows[r][c]))
                    return id + " (" + std::to_string(r) + ", " + std::to_string(c) + "): \"" +
                           (c < found->second[r].size() ? found->second[r][c] : "") + "\" for \"" + rows[r][c] + '"';
    }
    return {};
}

}  // namespace

// 任务管理 → 退出 over data entry on 100009: every table of the unit keeps
// its figures, and a save of one changed cell writes that cell alone.
TEST_F(TaskManagerCommand, TheCurrentUnitsTablesSurviveTheManagerAndASave)
{
    ASSERT_EQ(doc->GetCurrentUnitKey(), "100009");
    const auto before = AllFigures(*doc);
    CTable* balance = doc->FindTable("T01");
    ASSERT_NE(balance, nullptr);
    // The cell must hold something, or comparing its picture later would prove nothing.
    ASSERT_NE(balance->GetCellValue(1, 2), "");
    Quarne::CInputChildFrame* window = InputWindowTest::FindInputWindow(frame);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->GetTabControl();
    const auto showBalance = [&] {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCoreApplication::processEvents();
        return doc->GetCurrentTable() == balance;
    };
    ASSERT_TRUE(showBalance());
    const QImage drawn = CellPicture(*window->GetInputView(), 1, 2);
    // Leaves the balance sheet before the manager opens, so that it has to be shown anew
    // afterwards.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(RunTaskManagerToExit(*frame));
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentUnitKey(), "100009");
    EXPECT_EQ(FirstDifference(AllFigures(*doc), before), "") << "the tables after 退出";
    // The tab 资产负债表, as the user goes on.
    ASSERT_TRUE(showBalance());
    EXPECT_TRUE(CellPicture(*window->GetInputView(), 1, 2) == drawn) << "货币资金 期末数 drawn as before";
    EXPECT_EQ(FirstDifference(AllFigures(*doc), before), "") << "the tables with 资产负债表 shown";

    ASSERT_EQ(balance->SetCellValue(1, 2, "123"), 1);
    // Marks the table as changed for the save command that follows.
    balance->SetTableDataModified(true);
    ASSERT_TRUE(frame->GetRouter().Execute(40709, CommandSource::User));
    // Empties the tables in memory, so the figures compared below come from LoadUnitData and not
    // from the edit.
    doc->ClearAllTables();
    ASSERT_EQ(doc->LoadUnitData(), 1);
    auto expected = before;
    // Takes over the text as read back, so the comparison of all tables covers the other cells;
    // that this one holds 123 is checked by the next line, as a number because the text may carry
    // decimals.
    expected["T01"][1][2] = balance->GetCellValue(1, 2);
    EXPECT_DOUBLE_EQ(std::stod(balance->GetCellValue(1, 2)), 123);
    EXPECT_EQ(FirstDifference(AllFigures(*doc), expected), "") << "the figures read back after 保存";
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}

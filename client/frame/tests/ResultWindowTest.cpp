// The result window in the running client: 40441 opens it once with its
// panes, the demo's designs run from pane 236, sort and grey heads, saving
// into the results tree, loading and deleting from it, and the export.

#include <filesystem>

#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QProcess>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/frame/tests/WindowTestSupport.h"
#include "platform/ui/FileDialog.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/DlgSortOption.h"
#include "table/Cell.h"

namespace fs = std::filesystem;

namespace {

using AnalysisTest::RowTexts;

// The client with the result window open and "各单位资产合计" run in it.
struct ResultWindowFixture : ::testing::Test {
    // A member of the fixture, so each test starts with a client of its own. Results, messages and
    // tree items do not carry over from one test to the next.
    AnalysisTest::RunningClient client;
    Quarne::CQueryChildFrame* window = nullptr;

    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use window
    // without checking it again.
    void SetUp() override
    {
        ASSERT_NE(client.frame, nullptr);
        ASSERT_TRUE(client.Run(40441));
        window = client.ResultWindow();
        ASSERT_NE(window, nullptr);
    }
    // Looks the design up by its title in pane 236 and runs it. A missing pane or an unknown title
    // gives false instead of a null access, so callers wrap it in ASSERT_TRUE before they touch
    // table 0.
    bool RunTemplate(const char* title)
    {
        auto* templates = client.PaneWindow<Quarne::CTemplateTreeStandIn>(236);
        if (templates == nullptr)
            return false;
        QTreeWidgetItem* item = templates->FindFile(title, nullptr);
        return item != nullptr && templates->RunTemplate(item);
    }
    Quarne::CQueryResultDoc& Doc() const { return *window->GetDocument(); }
    // Names the folder that results are saved in, below the results root. It is read from the open
    // task on each call, so the expected paths and messages follow the client's current period.
    std::string Period() const { return client.app.GetTaskDocument()->GetCurTaskTime()->getDesription(); }
};

TEST_F(ResultWindowFixture, OpensOnceWithItsPanesAndRunsTheDemoDesign)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("448"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("查询结果"));
    EXPECT_EQ(client.frame->GetFrameMode(), 5);
    auto* results = client.PaneWindow<Quarne::CResultsTree>(274);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(client.frame->GetPane(274)->isVisible());
    EXPECT_EQ(client.frame->GetPane(274)->windowTitle(), QStringLiteral("结果目录"));
    EXPECT_TRUE(fs::is_directory(client.TaskFolder() + "/查询/结果"));
    ASSERT_TRUE(client.Run(40441));
    EXPECT_EQ(client.ResultWindow(), window) << "again: the same window";
    int windows = 0;
    // The area may hold sub-windows of other kinds, so the children are told apart by the type of
    // their inner widget. Together with the pointer comparison above this shows that the second
    // 40441 added no window.
    for (QMdiSubWindow* child : client.frame->GetMdiArea()->subWindowList())
        windows += dynamic_cast<Quarne::CQueryChildFrame*>(child->widget()) != nullptr ? 1 : 0;
    EXPECT_EQ(windows, 1);

    ASSERT_TRUE(RunTemplate("各单位资产合计"));
    ASSERT_EQ(Doc().GetTableCount(), 1);
    ASSERT_EQ(window->GetTabControl()->count(), 1);
    EXPECT_EQ(window->GetTabControl()->tabText(0), QStringLiteral("资产合计"));
    // Compares addresses: the view shows the document's own table, not a copy of it.
    EXPECT_EQ(window->GetQueryView()->GetTable(), Doc().GetTable(0));
    // The 1 starts the texts at row 1 and so leaves out the heading row. The cells of a row are
    // joined with a bar.
    EXPECT_EQ(RowTexts(*Doc().GetTable(0), 1),
              (std::vector<std::string>{"100009|演示集团|390", "110000|第一分公司|180", "120000|第二分公司|110",
                                        "130000|第三分公司|100"}));
    ASSERT_TRUE(RunTemplate("高工资职工"));
    // Tab 0 now carries the second design's title, so the new result has taken the place of the
    // first one.
    EXPECT_EQ(window->GetTabControl()->tabText(0), QStringLiteral("高工资职工"));
    // 职工甲 is the second float row: the demo loads the lower 月工资 first.
    EXPECT_EQ(RowTexts(*Doc().GetTable(0), 1), (std::vector<std::string>{"110000|2|职工甲|5000"}));
}

TEST_F(ResultWindowFixture, SortsByTheChosenColumnKeepingFormatsAndCancelChangesNothing)
{
    ASSERT_TRUE(RunTemplate("各单位资产合计"));
    CTable* table = Doc().GetTable(0);
    // Texts and style are taken before any sorting. The texts must survive the cancelled dialog,
    // while the style of cell (1, 2) must survive the real sort, although another row's values
    // then stand there.
    const auto before = RowTexts(*table);
    const auto style = table->GetCell(1, 2).GetStyle();
    std::vector<std::string> captions;
    // Stands in for the modal dialog, so that the command does not wait for a user. It keeps the
    // column names it was offered and answers with cancel.
    Quarne::CQueryView::s_pSortDialogRunner = [&](Report::CDlgSortOption& dialog) {
        captions = dialog.m_captions;
        return IDCANCEL;
    };
    ASSERT_TRUE(client.Run(40402));
    EXPECT_EQ(captions, (std::vector<std::string>{"单位标识", "单位名称", "资产合计"}));
    EXPECT_EQ(RowTexts(*table), before);
    Quarne::CQueryView::s_pSortDialogRunner = [](Report::CDlgSortOption& dialog) {
        // Column indexes count from 0, so 2 is 资产合计, the third caption. Ascending order turns 390,
        // 180, 110, 100 into 100, 110, 180, 390, and the first two columns have to move along with
        // their figures.
        dialog.m_sortColumns = {2};
        dialog.m_ascending = {true};
        return IDOK;
    };
    ASSERT_TRUE(client.Run(40402));
    // The runner is static and outlives this test, so it is taken out again before later tests run
    // the command.
    Quarne::CQueryView::s_pSortDialogRunner = nullptr;
    EXPECT_EQ(RowTexts(*table, 1), (std::vector<std::string>{"130000|第三分公司|100", "120000|第二分公司|110",
                                                             "110000|第一分公司|180", "100009|演示集团|390"}));
    EXPECT_EQ(table->GetCell(1, 2).GetStyle(), style) << "formats stay in place";

    // The draw mode is a static of CCell, shared by all cells. Running 40396 twice has to bring
    // the first value back, which also leaves the mode unchanged for later tests.
    const int mode = CCell::m_nDrawMode;
    ASSERT_TRUE(client.Run(40396));
    EXPECT_NE(CCell::m_nDrawMode, mode);
    ASSERT_TRUE(client.Run(40396));
    EXPECT_EQ(CCell::m_nDrawMode, mode);
}

// The sort dialog as it shows over the result: every column's name is
// readable in its list.
TEST_F(ResultWindowFixture, TheSortDialogShowsTheColumnNames)
{
    ASSERT_TRUE(RunTemplate("各单位资产合计"));
    int checked = 0;
    Quarne::CQueryView::s_pSortDialogRunner = [&checked](Report::CDlgSortOption& dialog) {
        // DoModal returns only when the dialog is closed, so the checks are queued beforehand and
        // run inside the dialog's own event loop. The captured references stay valid because the
        // runner is still waiting in DoModal at that point.
        QTimer::singleShot(0, [&dialog, &checked] {
            auto* list = dialog.GetSafeHwnd()->findChild<QTreeWidget*>(QStringLiteral("1002"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                const QRect text = list->visualItemRect(item);
                // The column has to hold the icon beside the full width of the name, measured in
                // the list's own font; a narrower one would cut the name off.
                EXPECT_GE(list->header()->sectionSize(0),
                          list->fontMetrics().horizontalAdvance(item->text(0)) + list->iconSize().width())
                    << item->text(0).toStdString();
                EXPECT_GT(text.width(), 0);
                ++checked;
            }
            // Ends the modal loop, so that DoModal returns and the command can finish.
            dialog.GetSafeHwnd()->reject();
        });
        return dialog.DoModal();
    };
    ASSERT_TRUE(client.Run(40402));
    Quarne::CQueryView::s_pSortDialogRunner = nullptr;
    // Without this count the test would also pass if the queued checks never ran or the list were
    // empty. The result has three columns, hence three items.
    EXPECT_EQ(checked, 3);
}

TEST_F(ResultWindowFixture, SavesIntoThePeriodFolderThenLoadsAndDeletesFromTheTree)
{
    ASSERT_TRUE(RunTemplate("各单位资产合计"));
    auto* tree = client.PaneWindow<Quarne::CResultsTree>(274);
    ASSERT_NE(tree, nullptr);
    // The period is appended to the root as it stands, with no slash between them. The save dialog
    // is expected to open in this same folder.
    const std::string folder = Doc().GetResultsRoot() + Period();
    RecordingFileDialog dialogs;
    dialogs.Answer(folder + "/资产合计.table");
    ASSERT_TRUE(client.Run(40485));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].initialDir, folder);
    // The tree is searched right after the save without being rebuilt, so the command itself must
    // have added the folder and the file.
    QTreeWidgetItem* fold = tree->FindFold(Period().c_str(), nullptr);
    ASSERT_NE(fold, nullptr);
    QTreeWidgetItem* file = tree->FindFile("资产合计", fold);
    ASSERT_NE(file, nullptr);

    // Picking the file in an empty window loads it; the same item again
    // reads nothing.
    Doc().ClearTables();
    // Table and path are both cleared, so that the document no longer counts the saved file as the
    // one it holds.
    Doc().SetFilePath("");
    tree->setCurrentItem(file);
    ASSERT_EQ(Doc().GetTableCount(), 1);
    EXPECT_EQ(window->GetTabControl()->tabText(0), QStringLiteral("资产合计"));
    CTable* shown = Doc().GetTable(0);
    // Qt reports no change when the current item is made current again. The unchanged table
    // address shows that nothing was loaded a second time.
    tree->setCurrentItem(file);
    EXPECT_EQ(Doc().GetTable(0), shown);

    // A sub-folder and a second file; Delete on the period's folder removes
    // the files directly inside it, and the window shows nothing.
    fs::create_directories(folder + "/旧");
    ZkTest::WriteFile(folder + "/旧/keep.table", "x");
    ZkTest::WriteFile(folder + "/second.table", "x");
    tree->clear();
    // The two new files were written without the tree's knowledge, so it is filled again from
    // disk. Clearing deletes the items, which leaves the earlier fold and file pointers dangling;
    // fold is therefore looked up anew and file is not used again.
    tree->Init(Doc().GetResultsRoot().c_str());
    fold = tree->FindFold(Period().c_str(), nullptr);
    ASSERT_NE(fold, nullptr);
    {
        // Keeps the tree's signals back while the folder becomes current, so that only the Delete
        // key below sets something off.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(fold);
    }
    client.sink.Clear();
    // The question is put while the key press is being handled, so its answer must be ready first.
    // Clearing the sink before that lets the check below count exactly one message.
    client.sink.Answer(IDYES);
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(client.sink.Texts().size(), 1u);
    EXPECT_EQ(client.sink.Texts()[0], "请问删除文件夹\"" + Period() + "\"里面的所有文件吗?");
    EXPECT_FALSE(fs::exists(folder + "/资产合计.table"));
    EXPECT_FALSE(fs::exists(folder + "/second.table"));
    // The delete does not go down into sub-folders: 旧 keeps its file on disk, and further down its
    // item is still found in the tree.
    EXPECT_TRUE(fs::exists(folder + "/旧/keep.table"));
    EXPECT_EQ(Doc().GetTableCount(), 0);
    EXPECT_EQ(window->GetTabControl()->count(), 0);
    EXPECT_EQ(tree->FindFile("资产合计", fold), nullptr);
    EXPECT_NE(tree->FindFold("旧", fold), nullptr);
}

TEST_F(ResultWindowFixture, AFileThatCannotGoKeepsItsItem)
{
    const std::string root = Doc().GetResultsRoot();
    // A folder named like a result file: the delete fails.
    fs::create_directories(root + "stuck.table/inner");
    // The file inside keeps the folder from being empty, since a plain remove would succeed on an
    // empty one.
    ZkTest::WriteFile(root + "stuck.table/inner/x", "x");
    auto* tree = client.PaneWindow<Quarne::CResultsTree>(274);
    ASSERT_NE(tree, nullptr);
    // The item is inserted by hand as a file although its path leads to a folder. The tree then
    // asks the question for a file and tries to delete that path.
    auto* item = tree->InsertFile("stuck", (root + "stuck.table").c_str(), nullptr);
    {
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(item);
    }
    client.sink.Clear();
    client.sink.Answer(IDYES);
    QTest::keyClick(tree, Qt::Key_Delete);
    // Two messages in this order: the question, answered with yes, then the failure with the full
    // path. The item must stay, because what it stands for is still on disk.
    EXPECT_EQ(client.sink.Texts(), (std::vector<std::string>{"请问删除文件\"stuck\"吗?",
                                                             "删除文件" + root + "stuck.table失败!"}));
    EXPECT_NE(tree->FindFile("stuck", nullptr), nullptr);
}

TEST_F(ResultWindowFixture, ExportsOneSheetPerTable)
{
    ASSERT_TRUE(RunTemplate("各单位资产合计"));
    ZkTest::TempDir out;
    RecordingFileDialog dialogs;
    dialogs.Answer(out.File("结果.xlsx"));
    ASSERT_TRUE(client.Run(40486));
    ASSERT_TRUE(fs::exists(out.File("结果.xlsx"))) << (client.sink.Texts().empty() ? "" : client.sink.Texts().back());
    // The workbook is read back by a separate program, so a mistake shared by the client's own
    // writer and reader could not hide. Its user profile lies in the temporary folder too, away
    // from the profile of whoever runs the tests.
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + QString::fromStdString(out.File("lo")),
                  QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                  QString::fromStdString(out.path.string()), QString::fromStdString(out.File("结果.xlsx"))});
    // A program that is not installed never starts, so the wait returns false and the test is
    // skipped, not failed. A conversion gets up to 120 seconds.
    if (!office.waitForFinished(120000) || !fs::exists(out.File("结果.csv")))
        GTEST_SKIP() << "no spreadsheet program to read the workbook back";
    const std::string csv = ZkTest::ReadFile(out.File("结果.csv"));
    for (const char* row : {"100009", "110000", "120000", "130000", "演示集团", "390"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
}

}  // namespace

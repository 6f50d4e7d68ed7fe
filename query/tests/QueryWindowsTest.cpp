// The query windows: tab bars that follow the document, the views' editing
// and output commands, print-all to a PDF file, the bars of the two kinds
// and the design windows opened through the document templates.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFont>
#include <QPalette>
#include <QTabWidget>
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "print/tests/PelandroTestSupport.h"
#include "table/print/TablePrintSetup.h"
#include "table/tests/PrintTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/tests/QueryDialogTestSupport.h"
#include "platform/testsupport/TestSupport.h"
#include "query/tests/QueryTaskFolder.h"
#include "query/tests/QueryTestTables.h"
#include "query/ui/CreateQueryDocTemplate.h"
#include "query/ui/MultiDocTemplateInDll.h"
#include "query/ui/QueryCommandBars.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OnceTaskTime.h"
#include "query/ui/TableDialogBar.h"
#include "table/Cell.h"
#include "table/CommandMacro.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// A result document that can refuse to leave its table.
class RefusingDoc : public Query::CQueryResultDoc {
public:
    bool refuse = false;
    // A refusal does not reach the base class, so the document's selection stays as it was and the
    // tab bar has to come back to it.
    bool SwitchTable(int index) override { return !refuse && CQueryResultDoc::SwitchTable(index); }
};

// A result window made through the document template, as the program makes it, with count tables
// of three columns whose ids are T0, T1 and so on. The tests drive it through the tab bar or the
// view and then compare the tabs, the document and the grid.
struct ResultWindow {
    // Owned by the result document.
    std::vector<CTable*> tables;
    // Borrowed: ownership moves into CreateNewFrame, so this pointer must not be used once the
    // window has closed its document.
    RefusingDoc* doc = nullptr;
    std::unique_ptr<Query::CChildFrame> frame;

    explicit ResultWindow(int count, int rows = 4)
    {
        std::unique_ptr<Query::CMultiDocTemplateInDll> result(Query::CCreateQueryDocTemplate().GetResultQueryDocTemplate());
        auto document = std::make_unique<RefusingDoc>();
        doc = document.get();
        for (int i = 0; i < count; ++i) {
            tables.push_back(QueryTest::MakeTable(("T" + std::to_string(i)).c_str(), rows, 3).release());
            tables.back()->SetTableName(("表" + std::to_string(i)).c_str());
        }
        // The list is set before the frame exists, so the first update of the window already finds
        // all its tables.
        doc->SetTables(tables);
        frame.reset(result->CreateNewFrame(std::move(document)));
        result->InitialUpdateFrame(frame.get());
    }
    ~ResultWindow() { frame.reset(); }
    Query::CZelkorTabCtrl* Tabs() const { return frame->GetTabBar()->GetTabCtrl(); }
    Query::CQueryView* View() const { return frame->GetActiveView(); }
};

}  // namespace

TEST(QueryWindows, TabsSwitchByIndexAndKeepTheDocumentsAnswer)
{
    ResultWindow w(3);
    Query::CZelkorTabCtrl* tabs = w.Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_FALSE(tabs->isMovable());
    // Stepping stops at both ends and does not wrap round: next on tab 2 of three stays at 2,
    // previous on tab 0 stays at 0.
    const struct {
        const char* name;
        int start;
        bool refuse;
        bool next;
        int expected;
    } cases[] = {
        {"next", 0, false, true, 1},          {"previous", 2, false, false, 1},
        {"next on the last", 2, false, true, 2}, {"previous on the first", 0, false, false, 0},
        {"refused", 0, true, true, 0},
    };
    for (const auto& c : cases) {
        // The refusal is lifted first, since the click that brings the case to its start tab goes
        // through the document as well and would be refused after the last case.
        w.doc->refuse = false;
        ASSERT_TRUE(tabs->ClickTab(c.start)) << c.name;
        w.doc->refuse = c.refuse;
        if (c.next)
            tabs->NextTab();
        else
            tabs->PreviousTab();
        // Tab bar, document and grid have to agree after each step; a refused step must not leave
        // the tab ahead of the table shown.
        EXPECT_EQ(tabs->currentIndex(), c.expected) << c.name;
        EXPECT_EQ(w.doc->GetSelTable(), c.expected) << c.name;
        EXPECT_EQ(w.View()->GetEditWnd()->GetTable(), w.tables[static_cast<std::size_t>(c.expected)]) << c.name;
    }
    // A new table list: the accepted tab is the document's current table,
    // so a click on another tab asks the document again.
    w.doc->refuse = false;
    // The refused case above ended with tab 0 accepted. If that were kept after the selection
    // moves to 2, the click on tab 0 below could pass for no change and the document would stay at
    // 2.
    w.doc->SetSelTable(2);
    w.doc->UpdateAllViews(Query::CQueryDoc::HINT_TABLES);
    w.doc->UpdateAllViews(Query::CQueryDoc::HINT_SELECTION);
    EXPECT_EQ(tabs->GetAcceptedIndex(), 2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    ASSERT_TRUE(tabs->ClickTab(0));
    EXPECT_EQ(w.doc->GetSelTable(), 0);
}

// The tab control keeps the sizes it measured; a plain tab bar with the same
// tabs and font measures afresh each time.
TEST(QueryWindows, TabSizesFollowTheTextsTheFontAndTheCurrentTab)
{
    ResultWindow w(3);
    Query::CZelkorTabCtrl* tabs = w.Tabs();
    QTabBar plain;
    plain.setDrawBase(false);
    // Expanding tabs stretch into the free width of the bar, which would hide the size each tab
    // needs by itself.
    plain.setExpanding(false);
    // Rebuilds the plain bar from the control's present font, texts and current tab, then compares
    // the sizes tab by tab. The current index is copied too, because a style may measure the
    // selected tab differently.
    auto expectSame = [&](const char* when) {
        plain.setFont(tabs->font());
        while (plain.count() > 0)
            plain.removeTab(0);
        for (int i = 0; i < tabs->count(); ++i)
            plain.addTab(tabs->tabText(i));
        plain.setCurrentIndex(tabs->currentIndex());
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_EQ(tabs->tabRect(i).size(), plain.tabRect(i).size()) << when << ", tab " << i;
    };
    expectSame("at first");
    // Going to tab 1 and back makes both tabs change between current and not current, so a size
    // kept from the wrong state would show up.
    ASSERT_TRUE(tabs->ClickTab(1));
    ASSERT_TRUE(tabs->ClickTab(0));
    expectSame("after two switches");
    tabs->setTabText(1, QStringLiteral("一个长得多的表名字"));
    expectSame("after a longer name");
    // A switch measures the new current tab; the font then changes.
    ASSERT_TRUE(tabs->ClickTab(1));
    QFont bigger = tabs->font();
    bigger.setPointSize(bigger.pointSize() * 3);
    tabs->setFont(bigger);
    expectSame("after a larger font");
    // Equal sizes alone would also hold if both bars had missed the new font; a tab higher than
    // the enlarged text shows that the font took effect.
    EXPECT_GT(tabs->tabRect(0).height(), plain.fontMetrics().height());
    // The grid shows a table of the old list: the document frees that list
    // only after the views let go of it.
    w.doc->SetTables({QueryTest::MakeTable("X", 2, 2).release()});
    // The old tables are freed by now, so the pointers to them are dropped before anything can use
    // them.
    w.tables.clear();
    expectSame("after a new table list");
}

// A result file read into an open window: the grid lets go of the table it
// shows before that table is freed, and then shows the file's first table.
TEST(QueryWindows, AResultFileReadReplacesTheShownTablesSafely)
{
    ZkTest::TempDir dir;
    const std::string file = dir / "result.table";
    {
        // The window that writes the file is closed before the file is read, so the names checked
        // below can only come from the file.
        ResultWindow saved(2);
        saved.tables[1]->SetTableName("存下的表");
        ASSERT_TRUE(saved.doc->Save(file.c_str()));
    }
    ResultWindow w(3);
    // The last of three tabs is chosen on purpose: index 2 does not exist in the file's list of
    // two tables, so the read has to set the selection back to 0.
    ASSERT_TRUE(w.Tabs()->ClickTab(2));
    ASSERT_TRUE(w.doc->Read(file.c_str()));
    // Read has replaced the document's list, so these pointers no longer lead to live tables; the
    // checks below ask the document instead.
    w.tables.clear();
    ASSERT_EQ(w.doc->GetTableCount(), 2);
    EXPECT_EQ(w.doc->GetSelTable(), 0);
    EXPECT_EQ(w.View()->GetEditWnd()->GetTable(), w.doc->GetTables()[0]);
    ASSERT_EQ(w.Tabs()->count(), 2);
    EXPECT_EQ(w.Tabs()->tabText(1), QStringLiteral("存下的表"));
}

TEST(QueryWindows, InsertedRowsAreOneUndoAndAProtectedTableRefusesPaste)
{
    ResultWindow w(1, 4);
    RecordingMessageSink sink;
    CTable* table = w.tables[0];
    // The point is column first, then row: the focus is on column 0 of row 1.
    table->m_FocusCell = CPoint(0, 1);
    // The answers have to be prepared before the command is sent, since the dialog is modal and
    // OnCommand does not return until it is closed.
    QueryTest::WhenQueryDialogModal([](QDialog* d) {
        QueryTest::Control<QLineEdit>(d, "1030")->setText(QStringLiteral("3"));
        QueryTest::Control<QCheckBox>(d, "1029")->setChecked(true);
        QueryTest::Click(d, "1");
    }, "154");
    ASSERT_TRUE(w.View()->OnCommand(32773));
    // Four rows and the three typed into the dialog make seven. One Undo leads back to four, so
    // the rows must be recorded as one step and not as three.
    EXPECT_EQ(table->GetRowCount(), 7);
    table->Undo();
    EXPECT_EQ(table->GetRowCount(), 4);

    table->SetReadOnly(true);
    // OnCommand answers true for a protected table as well: it tells that the command was taken,
    // not that the table changed. This command stays silent, while the paste after it gives
    // exactly one message.
    ASSERT_TRUE(w.View()->OnCommand(57635));
    EXPECT_TRUE(sink.Texts().empty());
    ASSERT_TRUE(w.View()->OnCommand(57637));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"表格被保护，不能修改!"});
}

TEST(QueryWindows, FitScalesAndPagesOfAPrintAllJob)
{
    auto table = QueryTest::MakeTable("T", 3, 3);
    double x = 0, y = 0;
    Query::CQueryView::FitScales(*table, 600, 500, x, y);
    EXPECT_GT(x, 0.0);
    EXPECT_GT(y, 0.0);
    // A table of no size keeps its scale instead of dividing by zero.
    auto empty = QueryTest::MakeTable("E", 0, 0);
    // The header sizes are cleared as well, because a table without rows and columns could still
    // get an extent from its headers.
    empty->m_nRowHeaderWidth = 0;
    empty->m_nColHeaderHeight = 0;
    Query::CQueryView::FitScales(*empty, 600, 500, x, y);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    // A table with a float template row keeps the vertical scale 1 even though it has a height to
    // fit.
    auto floating = QueryTest::MakeFloatTable();
    Query::CQueryView::FitScales(*floating, 600, 500, x, y);
    EXPECT_EQ(y, 1.0);

    // Pages count from 1 through the whole job, tables from 0. With 2, 3 and 1 pages, page 4 lies
    // past the two of table 0 and is page 2 of table 1; page 6 is 6 - 2 - 3 = 1 of table 2. Page 7
    // is past the end: the table is -1 and the page number comes back unchanged.
    const std::vector<int> counts = {2, 3, 1};
    const struct {
        int page, table, local;
    } pages[] = {{1, 0, 1}, {2, 0, 2}, {3, 1, 1}, {4, 1, 2}, {6, 2, 1}, {7, -1, 7}};
    for (const auto& p : pages) {
        int index = 0, local = 0;
        Query::CQueryView::LocatePage(counts, p.page, index, local);
        EXPECT_EQ(index, p.table) << p.page;
        EXPECT_EQ(local, p.local) << p.page;
    }
}

TEST(QueryWindows, SortMovesValuesOfTheDataRowsOnly)
{
    auto table = QueryTest::MakeTable("T", 4, 2);
    const char* values[][2] = {{"名称", "利润"}, {"第一分公司", "50"}, {"第二分公司", "40"}, {"第三分公司", "-30"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            (void)table->SetCellValue(r, c, values[r][c]);
    // Row 0, a no-fill row, is the header; rows 1 to 3 are the data.
    table->SetEmptyRow(0);
    // The sort relies on this area. If it began at row 0, the heading 利润 would be sorted in among
    // the figures.
    ASSERT_EQ(table->GetDataAreaRect().top, 1);
    // Column 1 is the key, in ascending order: -30, 40, 50. The names in column 0 have to move
    // along with their figures, so the third company comes first and the first one last.
    Query::CQueryView::SortRows(*table, {1}, {true});
    EXPECT_EQ(table->GetCellValue(0, 0), "名称");
    EXPECT_EQ(table->GetCellValue(1, 0), "第三分公司");
    EXPECT_EQ(table->GetCellValue(3, 0), "第一分公司");
}

TEST(QueryWindows, BarsOfBothKindsAreMadeOnce)
{
    QMainWindow bars;
    // Each round goes from the design bars to the result bars, as changing between the two kinds
    // of window does. If a call made its bars anew instead of finding them by object name, five
    // rounds would leave several of each.
    for (int i = 0; i < 5; ++i) {
        (void)Query::UpdateTemplateQuery(&bars, nullptr, nullptr);
        Query::HideQueryToolBars(&bars);
        Query::UpdateResultQuery(&bars);
    }
    for (const char* name : {"509", "144", "515", "139", "448", "514"})
        EXPECT_EQ(bars.findChildren<QToolBar*>(QStringLiteral("Query.toolbar.") + name).size(), 1) << name;
    QComboBox* zoom = Query::FindZoomCombo(&bars);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    // The combo box is counted apart from its bar, because a bar that is reused could still be
    // given a second combo in a later round.
    EXPECT_EQ(bars.findChildren<QComboBox*>(QStringLiteral("32816")).size(), 1);
}

// Each activation of a design window shows its own period, of a task of
// several periods or of one.
TEST(QueryWindows, ThePeriodLabelFollowsEachActivation)
{
    QMainWindow bars;
    CMonthTaskTimeManager months(10, 20, 5, 25);
    COnceTaskTimeManager once;
    const CMonthTaskTime march(2026, 3, 1, 1, 1, 1);
    const CMonthTaskTime april(2026, 4, 1, 1, 1, 1);
    // The third entry keeps April but passes the manager of a task with one period: the text is
    // still set, and only the label is hidden. The fourth shows that a hidden label comes back.
    const struct {
        const CTaskTime* time;
        const CTaskTimeManager* manager;
        bool shown;
    } activations[] = {{&march, &months, true}, {&april, &months, true}, {&april, &once, false},
                       {&march, &months, true}};
    for (const auto& a : activations) {
        (void)Query::UpdateTemplateQuery(&bars, a.time, a.manager);
        QAction* label = nullptr;
        // The action is looked up again in each round, so the test does not depend on an update
        // keeping the same object.
        for (QAction* action : Query::FindQueryToolBar(&bars, 509)->actions())
            if (action->objectName() == QLatin1String("32810"))
                label = action;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), "任务时间:" + a.time->getDesription());
        // This is the action's own flag, so it can be checked although the main window is never
        // shown.
        EXPECT_EQ(label->isVisible(), a.shown) << a.time->getDesription();
    }
}

TEST(QueryWindows, TwoDesignWindowsAndAFailedOpen)
{
    QueryTest::QueryTaskFolder folder;
    ASSERT_TRUE(folder.ok()) << folder.error();
    QMainWindow bars;
    RecordingMessageSink sink;
    std::unique_ptr<Query::CMultiDocTemplateInDll> design(Query::CCreateQueryDocTemplate().GetQueryDocTemplate());
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    // Both modes are static and shared by all cells, so an earlier test may have changed them.
    // Zero is the starting value that the windows have to give back.
    CCell::m_nDispContent = 0;
    CCell::m_nDrawMode = 0;
    ASSERT_TRUE(Query::CCreateQueryDocTemplate::OpenTemplateQuery(design.get(), first, folder.TaskPath().c_str(),
                                                                  QueryTest::QueryTaskFolder::DB_NAME, &bars));
    ASSERT_TRUE(Query::CCreateQueryDocTemplate::OpenHoriTemplateQuery(design.get(), second, folder.TaskPath().c_str(),
                                                                      QueryTest::QueryTaskFolder::DB_NAME, &bars));
    // The query type is shared by the documents too; after the two opens it holds the type of the
    // window opened last.
    EXPECT_EQ(Query::CQueryDoc::m_nQueryType, 2);
    auto* one = static_cast<Query::CQueryDesignFrame*>(first);
    auto* two = static_cast<Query::CQueryDesignFrame*>(second);
    // A design window draws read-only while it is active and gives data
    // entry its own modes back when it is left.
    one->OnUpdateFrameMenu(true);
    EXPECT_EQ(CCell::m_nDrawMode, 2);
    one->OnUpdateFrameMenu(false);
    EXPECT_EQ(CCell::m_nDrawMode, 0);
    // The first window has been left before the second is entered, so the mode in force at this
    // moment is 0 again and not the 2 of another design window.
    two->OnUpdateFrameMenu(true);
    EXPECT_EQ(CCell::m_nDrawMode, 2);
    // The first goes; the second still works on what it loaded.
    delete one;
    ASSERT_NE(two->GetDirectoryView(), nullptr);
    // g_pQueryParam is shared by the design windows. Closing the first must not leave it empty for
    // the second, whose activation has to end with its tables in place.
    two->GetDesignDocument()->Activate();
    EXPECT_FALSE(g_pQueryParam->GetTables().empty());
    // The window is left before it is deleted, so that data entry has its modes back, as the two
    // checks below confirm.
    two->OnUpdateFrameMenu(false);
    delete two;
    EXPECT_EQ(CCell::m_nDrawMode, 0);
    EXPECT_EQ(CCell::m_nDispContent, 0);

    // A value that is neither null nor a window, and is never dereferenced: it tells an open that
    // sets the result to null on failure from one that does not touch it.
    QWidget* failed = reinterpret_cast<QWidget*>(1);
    EXPECT_FALSE(Query::CCreateQueryDocTemplate::OpenTemplateQuery(design.get(), failed,
                                                                   (folder.Folder() + "/none.kvt").c_str(), "DB", &bars));
    EXPECT_EQ(failed, nullptr);
}

namespace {

// Rows that print one to a page, "<name><row>".
void OneRowPages(CTable& table, const std::string& name)
{
    for (int row = 0; row < table.GetRowCount(); ++row)
        (void)table.SetCellValue(row, 0, (name + std::to_string(row + 1)).c_str());
    // The wide column leaves room for the whole name, which is searched for later in the text of
    // the PDF.
    table.SetColWidth(0, 900);
    CTablePrintSetup& setup = *table.GetPrintSetup();
    // Pages are cut by count here, one row to a page. Ten columns to a page are more than the
    // three there are, so the width adds no pages and a table of n rows gives n pages.
    setup.PageType = 1;
    setup.RowCount = 1;
    setup.ColCount = 10;
}

}  // namespace

TEST(QueryWindows, PrintAllPrintsEveryTableAndGivesTheCurrentOneBack)
{
    // The catalog holds just the PDF printer, which is also the default, so the job does not
    // depend on the printers of the machine.
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    ScopedPrinterCatalog scope{&catalog};
    ZkTest::TempDir dir;
    ResultWindow w(3, 2);
    const char* names[] = {"第一分公司", "第二分公司", "第三分公司"};
    for (int i = 0; i < 3; ++i)
        OneRowPages(*w.tables[static_cast<std::size_t>(i)], names[i]);
    // The middle table is made current, so a job that ended on the first or the last table it
    // printed would be noticed below.
    ASSERT_TRUE(w.Tabs()->ClickTab(1));
    // This command turns print-all on and prints nothing yet; the job starts with 57607.
    ASSERT_TRUE(w.View()->OnCommand(40426));
    ASSERT_TRUE(w.View()->IsPrintAll());
    const std::string file = dir / "all.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        // The scripted answer stands in for the user at the print dialog and names the file the
        // job is written to.
        dialogs.m_printAnswers = {PelandroTest::PdfAnswer(file)};
        ASSERT_TRUE(w.View()->OnCommand(57607));
    }
    // Three tables of two rows, one row to a page, give 2 + 2 + 2 = 6 pages. Page 1 is therefore
    // row 1 of the first table and page 6 row 2 of the third.
    EXPECT_EQ(w.View()->GetPageCounts(), (std::vector<int>{2, 2, 2}));
    ASSERT_EQ(GdiTest::PdfPageCount(file), 6);
    EXPECT_NE(GdiTest::PdfText(file, 1).find("第一分公司1"), std::string::npos) << GdiTest::PdfText(file, 1);
    EXPECT_NE(GdiTest::PdfText(file, 6).find("第三分公司2"), std::string::npos) << GdiTest::PdfText(file, 6);
    // The tab, the grid and the document still show the table of before.
    EXPECT_EQ(w.doc->GetSelTable(), 1);
    EXPECT_EQ(w.Tabs()->currentIndex(), 1);
    EXPECT_EQ(w.View()->GetEditWnd()->GetTable(), w.tables[1]);
    // The printing base class answers for its table separately from the grid, so both are checked.
    EXPECT_EQ(w.View()->Pelandro::CTableView::GetTable(), w.tables[1]);

    // A cancelled job writes nothing and changes nothing.
    const std::string none = dir / "none.pdf";
    {
        PrintTest::ScriptedDialogs dialogs;
        PrintTest::ScriptedDialogs::Answer cancel;
        cancel.result = IDCANCEL;
        dialogs.m_printAnswers = {cancel};
        // A cancelled job still counts as a handled command, hence true.
        ASSERT_TRUE(w.View()->OnCommand(57607));
    }
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(w.doc->GetSelTable(), 1);
}

TEST(QueryWindows, ZoomFromTheComboAndPageLineStates)
{
    QMainWindow bars;
    // g_pQueryParam outlives this test while the bars are local to it, so the former bars are kept
    // and put back at the end.
    QMainWindow* before = g_pQueryParam->GetCommandBars();
    g_pQueryParam->SetCommandBars(&bars);
    Query::UpdateResultQuery(&bars);
    ResultWindow w(1, 5);
    CTable* table = w.tables[0];
    QComboBox* zoom = Query::FindZoomCombo(&bars);
    ASSERT_NE(zoom, nullptr);
    // Choosing the entry only sets the combo; the command after it reads the text, and "50%" has
    // to become the scale 0.5 in both directions.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("50%")));
    ASSERT_TRUE(w.View()->OnCommand(32804));
    EXPECT_DOUBLE_EQ(table->GetWndXScale(), 0.5);
    EXPECT_DOUBLE_EQ(table->GetWndYScale(), 0.5);

    // A page line needs a row above or a column to the left of the focus. At (0, 0) there is
    // neither; row 3 allows a row line, column 2 a column line, and (1, 1) both.
    const struct {
        int col, row;
        bool insert;
    } focus[] = {{0, 0, false}, {0, 3, true}, {2, 0, true}, {1, 1, true}};
    for (const auto& f : focus) {
        table->m_FocusCell = CPoint(f.col, f.row);
        CommandState state;
        state.id = 33110;
        ASSERT_TRUE(w.View()->OnUpdateCommand(state));
        EXPECT_EQ(state.enabled, f.insert) << f.col << "," << f.row;
    }
    // A row line at row 3 only: the delete follows, a second insert there
    // is refused.
    table->m_FocusCell = CPoint(0, 3);
    ASSERT_TRUE(w.View()->OnCommand(33110));
    EXPECT_TRUE(table->GetPrintSetup()->IsRowPageLine(3));
    // Column 0 has nothing to its left, so the command must leave out the column line there.
    EXPECT_FALSE(table->GetPrintSetup()->IsColPageLine(0));
    CommandState again;
    again.id = 33110;
    ASSERT_TRUE(w.View()->OnUpdateCommand(again));
    EXPECT_FALSE(again.enabled);
    g_pQueryParam->SetCommandBars(before);
}

// A host that shows the preview in a window of its own.
struct PreviewHost : Query::IQueryHost {
    bool accept = true;
    // Previews begun less previews ended: 1 while one is shown and 0 after it. An end reported
    // twice would give -1.
    int shown = 0;
    // Borrowed from the caller and valid only while the preview is shown, so it is cleared when
    // the preview ends.
    Query::CPrintPreviewState* state = nullptr;
    long SendMessage(unsigned, unsigned long, long) override { return 0; }
    Query::CQueryDoc* GetActiveQueryDocument() override { return nullptr; }
    bool OnSetPreviewMode(bool preview, Query::CPrintPreviewState& s) override
    {
        // Only the start of a preview can be refused; an end is accepted even while accept is
        // false.
        if (preview && !accept)
            return false;
        shown += preview ? 1 : -1;
        state = preview ? &s : nullptr;
        // The state carries the host's answer back to the caller, so it is set on both the start
        // and the end.
        s.shown = preview;
        return true;
    }
};

TEST(QueryWindows, PreviewGoesToTheHostAndEndsWithItsWindow)
{
    FixedPrinterCatalog catalog{{PdfPrinterEntry()}, PdfPrinterEntry().name};
    ScopedPrinterCatalog scope{&catalog};
    RecordingMessageSink sink;
    ResultWindow w(2, 3);
    Query::IQueryHost* before = g_pQueryParam->GetHost();
    PreviewHost host;
    g_pQueryParam->SetHost(&host);
    // The host refuses: the command failed, the frame is a frame again.
    host.accept = false;
    // The command counts as handled although the host refuses; the failure shows in the one
    // message and in the view, which must not think it is previewing.
    ASSERT_TRUE(w.View()->OnCommand(57609));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"命令失败。"}));
    EXPECT_FALSE(w.View()->IsPreviewing());
    EXPECT_TRUE(w.frame->IsFrameWnd());

    host.accept = true;
    ASSERT_TRUE(w.View()->OnCommand(57609));
    ASSERT_TRUE(w.View()->IsPreviewing());
    ASSERT_NE(host.state, nullptr);
    ASSERT_NE(host.state->window, nullptr);
    EXPECT_NE(host.state->window->findChild<QWidget*>(QStringLiteral("274")), nullptr);
    EXPECT_TRUE(w.frame->IsFrameWnd());
    // A second preview while one is shown does nothing.
    CommandState state;
    state.id = 57609;
    ASSERT_TRUE(w.View()->OnUpdateCommand(state));
    EXPECT_FALSE(state.enabled);
    // The command is sent in spite of its disabled state, so the handler itself has to ignore it;
    // a second start would raise the count to 2.
    ASSERT_TRUE(w.View()->OnCommand(57609));
    EXPECT_EQ(host.shown, 1);
    // "关闭" of bar 274 ends it through the bar's own router.
    auto* close = host.state->window->findChild<QToolButton*>(QStringLiteral("58112"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(host.shown, 0);
    EXPECT_FALSE(w.View()->IsPreviewing());
    // Lets events still queued by the closed preview run before the next one begins.
    QCoreApplication::processEvents();

    // The window closing while it previews ends the preview first.
    ASSERT_TRUE(w.View()->OnCommand(57609));
    ASSERT_EQ(host.shown, 1);
    // The host is still set at this point: the closing window has to report the end of its preview
    // to it, so the former host is put back only afterwards.
    w.frame.reset();
    EXPECT_EQ(host.shown, 0);
    g_pQueryParam->SetHost(before);
    // The one message is that of the refused start; the two previews that were shown and ended add
    // none.
    EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST(QueryWindows, CloseGoesToItsOwnWindowOnly)
{
    ResultWindow w(2, 3);
    // 40444 closes the window it came from and leaves the other one open.
    ResultWindow other(1);
    QWidget holder;
    w.frame->setParent(&holder);
    ASSERT_TRUE(w.frame->GetCommands().OnCommand(40444));
    // The frame object still exists after the close but has no document, so w.doc must not be used
    // from here on.
    EXPECT_EQ(w.frame->GetActiveDocument(), nullptr);
    EXPECT_NE(other.frame->GetActiveDocument(), nullptr);
    // The holder is declared after the windows and is destroyed before them. Still its child, the
    // frame would be deleted by it and then once more by its unique_ptr.
    w.frame->setParent(nullptr);
}

TEST(QueryWindows, ChartNeedsMoreThanOneCellAndOpensTheChartDialog)
{
    ResultWindow w(1, 4);
    CTable* table = w.tables[0];
    // The edges of the selection are inclusive: (1, 1, 1, 1) is a single cell, and (1, 1, 1, 3)
    // further down is column 1 in rows 1 to 3.
    table->m_SelectedRange = CRect(1, 1, 1, 1);
    CommandState single;
    single.id = 40387;
    ASSERT_TRUE(w.View()->OnUpdateCommand(single));
    EXPECT_FALSE(single.enabled);
    table->m_SelectedRange = CRect(1, 1, 1, 3);
    EXPECT_TRUE(w.View()->CanChart());
    QString title;
    // The title is read inside the callback, while the modal dialog is open, because OnCommand
    // returns only after it has closed.
    QueryTest::WhenQueryDialogModal([&title](QDialog* d) { title = d->windowTitle(); }, "7000");
    ASSERT_TRUE(w.View()->OnCommand(40387));
    EXPECT_EQ(title, QStringLiteral("图表"));
}

TEST(QueryWindows, AThousandTablesAndATableOfNoRows)
{
    ResultWindow many(1000, 1);
    ASSERT_EQ(many.Tabs()->count(), 1000);
    ASSERT_TRUE(many.Tabs()->ClickTab(999));
    EXPECT_EQ(many.View()->GetEditWnd()->GetTable(), many.tables[999]);
    // The list is first shown after the click on tab 999, so it has to take over the current tab
    // when it is filled and cannot wait for a change of selection.
    many.frame->ShowTableList();
    ASSERT_EQ(many.frame->GetTableList()->count(), 1000);
    EXPECT_EQ(many.frame->GetTableList()->item(999)->text(), QStringLiteral("[T999]-表999"));
    EXPECT_EQ(many.frame->GetTableList()->currentRow(), 999) << "the last tab is selected in the list too";

    ResultWindow empty(1, 0);
    RecordingMessageSink sink;
    // Deleting, merging and splitting on no rows changes nothing and stops
    // nothing.
    for (unsigned id : {33907u, 33906u, 32775u, 32776u, 33908u, 33909u})
        EXPECT_TRUE(empty.View()->OnCommand(id)) << id;
    // True from the commands above only means that they were handled; this tells that they left
    // the table without rows.
    EXPECT_EQ(empty.tables[0]->GetRowCount(), 0);
    // Nor does an update round over the commands that read the focus box.
    for (unsigned id : {32930u, 32931u, 219u, 220u, 33112u}) {
        CommandState state;
        state.id = id;
        EXPECT_TRUE(empty.View()->OnUpdateCommand(state)) << id;
    }
    CommandState lines;
    lines.id = 33110;
    ASSERT_TRUE(empty.View()->OnUpdateCommand(lines));
    // With no rows there is no place for a page line, so the command is off, though its update is
    // still answered.
    EXPECT_FALSE(lines.enabled);
}

TEST(QueryWindows, ThePaneSettingStylesThePanesMadeBeforeAndAfter)
{
    ResultWindow w(1);
    EXPECT_EQ(w.frame->GetDockingTheme(), 1) << "the default setting 2";
    const QColor blue(216, 228, 248);
    // The order of the cases matters: 7 names no theme and has to keep what 2 set just before it,
    // docking theme 1 and blue panes. The last case shows that the plain look can still be chosen
    // after that.
    const struct {
        int setting, docking;
        bool blue;
    } cases[] = {{1, 5, false}, {2, 1, true}, {7, 1, true} /* no theme: as before */, {1, 5, false}};
    for (const auto& c : cases) {
        w.frame->ApplyWindowTheme(c.setting);
        EXPECT_EQ(w.frame->GetDockingTheme(), c.docking) << c.setting;
        EXPECT_EQ(w.frame->GetPane(102)->palette().color(QPalette::Window) == blue, c.blue) << c.setting;
        EXPECT_EQ(w.frame->GetPaneHost()->tabShape(), c.blue ? QTabWidget::Rounded : QTabWidget::Triangular);
    }
    w.frame->ApplyWindowTheme(2);
    // Setting 2 was applied before this pane existed, so the frame has to remember the setting and
    // use it when it makes the pane.
    w.frame->ShowCellPropertyPane();
    ASSERT_NE(w.frame->GetPane(104), nullptr);
    EXPECT_EQ(w.frame->GetPane(104)->palette().color(QPalette::Window), blue) << "a pane made later";
}

// The pivots over the demo task's stored data and over a small float table
// with classification codes.

#include <QAction>
#include <QDialog>
#include <QProcess>

#include <filesystem>

#include <gtest/gtest.h>

#include "client/analysis/pivot/DlgPivot.h"
#include "client/analysis/pivot/Pivot.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/analysis/tests/LkxTaskSupport.h"
#include "report/database/FhDBFDatabase.h"
#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintDialogHost.h"
#include "platform/ui/qt/CommandTarget.h"
#include "table/CellStyle.h"
#include "table/StyleManager.h"

namespace {

using AnalysisTest::DemoTask;
using AnalysisTest::RowTexts;

// Checks two kinds of pivot: CDefaultPivot, which lists the stored values of the selected cells
// for each chosen unit, and CLKXPivot, which sums the records of a float table by classification
// code. Both are given their source table, selection, units and data table before Build, and hand
// the finished table over through TakeResult. The last tests go through the dialog and its
// commands, where static runner hooks stand in for the modal windows and are cleared again
// afterwards. Results are compared as rows of joined text or cell by cell.
CTable* FindTable(CQuorbinDoc& doc, const std::string& id)
{
    for (CTable* table : doc.GetTables())
        if (table->GetTableID() == id)
            return table;
    return nullptr;
}

// One orientation with the whole table expected for it, head row first. RowTexts joins the cells
// of a row with a bar, so an empty last cell shows as a bar at the end.
struct FieldPivotCase {
    bool columnsAsSeries;
    std::vector<std::string> rows;
};

TEST(Pivot, FieldPivotListsStoredValuesPerUnitInBothOrientations)
{
    DemoTask demo;
    CTable* balance = FindTable(demo.doc, "T01");
    ASSERT_NE(balance, nullptr);
    MnDatabase* data = demo.doc.GetCurrentDatabase()->GetTableDatabase(balance, demo.doc.GetCurTaskTime())->GetDatabase(-1);
    ASSERT_NE(data, nullptr);
    // 期末数 of 货币资金, 应收账款 and 存货.
    const CRect selection(2, 1, 2, 3);
    // Both cases use the same three cells. With columns as series the one selected column gives
    // one value column, holding the value of the top row, 240 for 100009, and its 70 and 80 do not
    // appear. With rows as series each of the three rows gets a column of its own.
    const std::vector<FieldPivotCase> cases = {
        {true, {"单位名称|单位代码|期末数", "演示集团|100009|240", "第一分公司|110000|100", "第三分公司|130000|60"}},
        {false,
         {"单位名称|单位代码|货币资金|应收账款|存货", "演示集团|100009|240|70|80", "第一分公司|110000|100|50|30",
          "第三分公司|130000|60|0|40"}},
    };
    for (const FieldPivotCase& c : cases) {
        Quarne::CDefaultPivot pivot;
        pivot.SetSourceTable(balance);
        pivot.SetSelection(selection);
        // The task also stores values for 120000, which the command test further down lists.
        // Leaving it out here shows that the rows follow the chosen units and not the stored
        // records.
        pivot.Units() = {{"100009", "演示集团"}, {"110000", "第一分公司"}, {"130000", "第三分公司"}};
        pivot.SetDataTable(data);
        pivot.SetColumnsAsSeries(c.columnsAsSeries);
        ASSERT_TRUE(pivot.Build());
        auto result = pivot.TakeResult();
        ASSERT_EQ(result.size(), 1u);
        ASSERT_NE(result[0], nullptr);
        EXPECT_EQ(result[0]->GetTableName(), "数据透视表");
        EXPECT_EQ(RowTexts(*result[0]), c.rows) << c.columnsAsSeries;
        // TakeResult gives the table away: a second call still has the slot, but the pointer in it
        // is null.
        EXPECT_EQ(pivot.TakeResult()[0], nullptr);
    }
}

// A value can be absent because the unit has no record or because there is no data table. In both
// cases Build succeeds and the row keeps the unit's name and code. The same pivot is built twice,
// so changed settings must take effect at the next Build.
TEST(Pivot, FieldPivotWithoutDataTableOrRecordsKeepsValuesEmpty)
{
    DemoTask demo;
    CTable* balance = FindTable(demo.doc, "T01");
    Quarne::CDefaultPivot pivot;
    pivot.SetSourceTable(balance);
    pivot.SetSelection(CRect(2, 1, 2, 1));
    pivot.Units() = {{"999999", "无此单位"}};
    pivot.SetDataTable(demo.doc.GetCurrentDatabase()->GetTableDatabase(balance, demo.doc.GetCurTaskTime())->GetDatabase(-1));
    ASSERT_TRUE(pivot.Build());
    EXPECT_EQ(RowTexts(*pivot.TakeResult()[0]), (std::vector<std::string>{"单位名称|单位代码|期末数", "无此单位|999999|"}));
    pivot.SetDataTable(nullptr);
    pivot.Units() = {{"100009", "演示集团"}};
    ASSERT_TRUE(pivot.Build());
    EXPECT_EQ(RowTexts(*pivot.TakeResult()[0]), (std::vector<std::string>{"单位名称|单位代码|期末数", "演示集团|100009|"}));
}

TEST(Pivot, CategoryMatchFollowsTheLevelOfTheCode)
{
    // These are the code lengths at which the levels end. As the cases show, 100 counts as a code
    // of length 1, its other digits being zeros, and so takes 199 by the leading 1. 101 needs all
    // three digits, which shuts out 102 but lets in the longer 1011.
    const std::vector<int> levels = {1, 3};
    struct Case {
        const char* record;
        const char* category;
        bool match;
    };
    const Case cases[] = {
        {"100", "100", true}, {"110", "100", true}, {"101", "100", true}, {"199", "100", true},
        {"200", "100", false}, {"101", "101", true}, {"102", "101", false}, {"1011", "101", true},
        // No level for a code all zeros: only the equal code.
        {"000", "000", true}, {"001", "000", false}, {"2", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quarne::CLKXPivot::MatchCategory(c.record, c.category, levels), c.match)
            << c.record << " in " << c.category;
    // Without levels nothing says how many digits of 100 count, so 110 no longer falls under it.
    EXPECT_FALSE(Quarne::CLKXPivot::MatchCategory("110", "100", {}));
}

// --- the classification pivot over a float table's records -----------------------

// The shared classification task with the categories 100 工业 and 101
// 制造业 and one amount; the pivot of its units 甲 and 乙.
struct PivotLkxTask : AnalysisTest::LkxTask {
    // EXPECT_TRUE is needed here, since the ASSERT macros return from the enclosing function and
    // do not compile in a constructor.
    PivotLkxTask() : LkxTask({{"100", "工业"}, {"101", "制造业"}}, 1) { EXPECT_TRUE(Open()); }

    // A failing ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
    // on.
    void Add(const std::string& unit, int n, const char* code, double amount)
    {
        ASSERT_TRUE(AddRow(unit, n, code, {amount}));
    }

    // Builds once with the two fixed units and returns null when Build refuses. A null data table
    // is passed through unchanged, so that tests can try that case as well.
    std::unique_ptr<CTable> Pivot(CRect selection, MnDatabase* data)
    {
        Quarne::CLKXPivot pivot;
        pivot.SetSourceTable(lk.get());
        pivot.SetSelection(selection);
        pivot.Units() = {{"110000", "甲"}, {"120000", "乙"}};
        pivot.SetDictionFactory(&dictions);
        pivot.SetDataTable(data);
        if (!pivot.Build())
            return nullptr;
        // The explicit move is needed because front() yields an lvalue and a unique_ptr cannot be
        // copied. The caller owns the table, which thus outlives the local pivot.
        return std::move(pivot.TakeResult().front());
    }
};

TEST(Pivot, ClassificationPivotSumsTheRecordsOfEachCategoryByItsLevel)
{
    PivotLkxTask task;
    // For 甲 the first category gets 5 + 7 + 2 = 14, since 101 also begins with 1, and the second
    // only the 2. The code 200 of 乙 fits neither, which gives zeros and not empty cells.
    task.Add("110000", 1, "100", 5);
    task.Add("110000", 2, "110", 7);
    task.Add("110000", 3, "101", 2);
    task.Add("120000", 1, "200", 9);
    std::unique_ptr<CTable> result = task.Pivot(CRect(0, 1, 4, 2), task.Region());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetTableName(), "类款项数据透视表");
    // 100 has level 1 and takes every code beginning with "1"; 101 only its own.
    const std::vector<std::vector<std::string>> expected = {
        {"单位名称", "单位代码", "工业", "制造业"},
        // Rows 0 and 1 of the unit columns are one merged cell.
        {"单位名称", "单位代码", "金额1", "金额1"},
        {"甲", "110000", "14.000000", "2.000000"},
        {"乙", "120000", "0.000000", "0.000000"},
    };
    ASSERT_EQ(result->GetRowCount(), 4);
    ASSERT_EQ(result->GetColumnCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(result->GetCellValue(r, c), expected[r][c]) << r << "," << c;

    // A selection ending before the amounts, and no data table.
    RecordingMessageSink sink;
    // The first amount lies in column 4, so a right edge of 3 covers no amount: Build fails with
    // one message and the helper returns null.
    EXPECT_EQ(task.Pivot(CRect(0, 1, 3, 2), task.Region()), nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"不合法"});
    sink.Clear();
    result = task.Pivot(CRect(0, 1, 4, 2), nullptr);
    // Unlike the selection without amounts, a null data table does not stop the build. The table
    // comes back with a message, and its value cells are empty where a sum over no matching
    // records would read 0.000000.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"选择区域错误"});
    EXPECT_EQ(result->GetCellValue(2, 2), "");
    // A selection far past the table's columns reads the columns there are.
    sink.Clear();
    result = task.Pivot(CRect(0, 0, 9999, 2), task.Region());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(result->GetCellValue(2, 2), "14.000000");
}

TEST(Pivot, ClassificationPivotSumsAUnitsRecordsWhereverTheyLie)
{
    // Records of one unit apart, a unit not chosen between them.
    PivotLkxTask task;
    task.Add("110000", 1, "101", 1);
    task.Add("130000", 1, "101", 50);
    task.Add("120000", 1, "101", 4);
    task.Add("110000", 2, "101", 2);
    task.Add("130000", 2, "101", 60);
    std::unique_ptr<CTable> result = task.Pivot(CRect(0, 1, 4, 2), task.Region());
    ASSERT_NE(result, nullptr);
    // Two head rows and one row for each chosen unit make four. 130000 gets no row, and its 50 and
    // 60 must not leak into the sums beside it, 1 + 2 = 3 and 4.
    ASSERT_EQ(result->GetRowCount(), 4);
    EXPECT_EQ(result->GetCellValue(2, 3), "3.000000");
    EXPECT_EQ(result->GetCellValue(3, 3), "4.000000");
}

TEST(Pivot, ClassificationPivotKeepsEachCodesCategoriesOverManyCodes)
{
    // More codes than the codes' first table holds: a code seen before the
    // table grew is still found after, the new ones each take their place.
    PivotLkxTask task;
    task.Add("110000", 1, "101", 1);
    // The running sum starts at 1 for the 101 record just added, which counts under 工业 too.
    double industry = 1;
    for (int k = 0; k < 150; ++k) {
        // The codes run from 1200 to 1349. All begin with 1 and so add to 工业, but none begins with
        // 101, so 制造业 must stay untouched by them.
        task.Add("110000", k + 2, ("1" + std::to_string(200 + k)).c_str(), k);
        industry += k;
    }
    // The code 101 returns after 150 others, under a record number beyond the loop's last, 151. If
    // its categories were lost, 制造业 would not reach 1 + 2 = 3, nor 工业 1 + 11175 + 2 = 11178.
    task.Add("110000", 200, "101", 2);
    task.Add("120000", 1, "101", 4);
    std::unique_ptr<CTable> result = task.Pivot(CRect(0, 1, 4, 2), task.Region());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetCellValue(2, 2), Format("%f", industry + 2));
    EXPECT_EQ(result->GetCellValue(2, 3), "3.000000");
    EXPECT_EQ(result->GetCellValue(3, 2), "4.000000");
    EXPECT_EQ(result->GetCellValue(3, 3), "4.000000");
}

TEST(Pivot, ClassificationPivotWritesTheUnitsAsSetCellValueWould)
{
    // The unit columns' texts, whatever the cells show, are those that
    // SetCellValue gives a cell of the same kind (the code column is stored).
    PivotLkxTask task;
    task.Add("110000", 1, "101", 1);
    // m_nDispContent is static and so shared with the other tests. The destructor puts it back
    // even when an ASSERT leaves the test early.
    struct ContentGuard {
        int saved = CCell::m_nDispContent;
        ~ContentGuard() { CCell::m_nDispContent = saved; }
    } guard;
    for (const int content : {0, 1, 2}) {
        CCell::m_nDispContent = content;
        Quarne::CLKXPivot pivot;
        pivot.SetSourceTable(task.lk.get());
        pivot.SetSelection(CRect(0, 1, 4, 2));
        // The blank at the end of the name makes a difference in trimming between the pivot and
        // SetCellValue show up in the comparison below.
        pivot.Units() = {{"110000", "甲 "}};
        pivot.SetDictionFactory(&task.dictions);
        pivot.SetDataTable(task.Region());
        ASSERT_TRUE(pivot.Build());
        std::unique_ptr<CTable> result = std::move(pivot.TakeResult().front());
        CTable plain(result->GetStyleManager(), "B", "");
        plain.OnNewTable(1, 1, 0, 1);
        plain.SetCellValue(0, 0, "甲 ");
        plain.SetCellValue(0, 1, "110000");
        ASSERT_EQ(result->GetInnerRowCount(), 3) << content;
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(result->GetCell(2, c).GetTextRef(), plain.GetCell(0, c).GetTextRef()) << content << "," << c;
            EXPECT_EQ(result->GetCell(2, c).GetName(), plain.GetCell(0, c).GetName()) << content << "," << c;
        }
    }
    CCell::m_nDispContent = 0;
    std::unique_ptr<CTable> result = task.Pivot(CRect(0, 1, 4, 2), task.Region());
    ASSERT_NE(result, nullptr);
    // 101 falls in both categories.
    EXPECT_EQ(result->GetCellValue(2, 2), "1.000000");
    EXPECT_EQ(result->GetCellValue(2, 3), "1.000000");
}

TEST(Pivot, ClassificationPivotOverARegionFileCutInARecord)
{
    PivotLkxTask task;
    task.Add("110000", 1, "100", 5);
    task.Add("110000", 2, "110", 7);
    task.Add("110000", 3, "101", 2);
    // The database is released before its file is cut, and Open below then reads the shortened
    // file afresh.
    task.db.reset();
    std::filesystem::path cut;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(task.dir.path))
        if (entry.path().filename().string().rfind("LK_Float", 0) == 0 && entry.path().extension() == ".dbf")
            cut = entry.path();
    ASSERT_FALSE(cut.empty());
    // Five bytes are fewer than a record holds, so only the last one, 101 with 2, is damaged. That
    // leaves 5 + 7 = 12 for 工业 and zero for 制造业.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 5);
    ASSERT_TRUE(task.Open());
    RecordingMessageSink sink;
    std::unique_ptr<CTable> result = task.Pivot(CRect(0, 1, 4, 2), task.Region());
    ASSERT_NE(result, nullptr);
    // The records before the cut count; the cut one does not.
    EXPECT_EQ(result->GetCellValue(2, 2), "12.000000");
    EXPECT_EQ(result->GetCellValue(2, 3), "0.000000");
}

// The result's heads, unit columns and field columns, with the looks and
// widths of the fields' source cells; a selection starting right of the
// first amount reads its looks from there on, past the source's last column.
TEST(Pivot, ClassificationPivotDressesItsCellsAsTheirSources)
{
    AnalysisTest::LkxTask task({{"100", "工业"}, {"101", "制造业"}}, 2);
    ASSERT_TRUE(task.Open());
    ASSERT_TRUE(task.AddRow("110000", 1, "101", {1.5, 2.25}));
    // The two amounts sit in columns 4 and 5. Unequal widths make a mix-up of the two visible in
    // the result.
    task.lk->SetColWidth(4, 333);
    task.lk->SetColWidth(5, 444);
    const auto pivot = [&](CRect selection) {
        Quarne::CLKXPivot build;
        build.SetSourceTable(task.lk.get());
        build.SetSelection(selection);
        build.Units() = {{"110000", "甲"}};
        build.SetDictionFactory(&task.dictions);
        build.SetDataTable(task.Region());
        return build.Build() ? std::move(build.TakeResult().front()) : nullptr;
    };
    const auto style = [](const CTable& table, int row, int col) { return table.GetCellPtr(row, col)->GetStyle(); };

    std::unique_ptr<CTable> result = pivot(CRect(0, 1, 5, 2));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 3);
    // Two unit columns plus two categories of two amounts each make six.
    ASSERT_EQ(result->GetColumnCount(), 6);
    // The sizes read as columns by rows: the unit name's head covers both head rows, a category's
    // head covers its two amount columns.
    EXPECT_EQ(result->GetCellPtr(0, 0)->GetCoveredScale(), CSize(1, 2));
    EXPECT_EQ(result->GetCellPtr(0, 2)->GetCoveredScale(), CSize(2, 1));
    EXPECT_EQ(result->GetCellValue(1, 3), "金额2");
    EXPECT_EQ(result->GetCellValue(2, 1), "110000");
    // Heads centred; the unit columns text of 40, left below the heads.
    EXPECT_EQ(style(*result, 0, 2)->GetHoriAlign(), 1u);
    EXPECT_EQ(style(*result, 1, 3)->GetHoriAlign(), 1u);
    EXPECT_EQ(style(*result, 1, 3)->GetDataType(), 0u);
    for (int col : {0, 1}) {
        EXPECT_EQ(style(*result, 2, col)->GetHoriAlign(), 0u) << col;
        EXPECT_EQ(style(*result, 2, col)->GetTextLength(), 40u) << col;
        EXPECT_EQ(result->GetCellPtr(2, col)->IsStore() != 0, col == 1) << col;
    }
    EXPECT_EQ(style(*result, 0, 0)->GetHoriAlign(), 1u);
    EXPECT_EQ(style(*result, 1, 0)->GetTextLength(), 40u);
    const int widths[] = {333, 444, 333, 444};
    for (int k = 0; k < 4; ++k) {
        // Result columns 2 to 5 go through the source columns 4 and 5 once for each category. For
        // k = 3 that is result column 5 against source column 5, with width 444.
        EXPECT_EQ(style(*result, 2, k + 2), style(*task.lk, 1, 4 + k % 2)) << k;
        EXPECT_TRUE(result->GetCellPtr(2, k + 2)->IsStore()) << k;
        EXPECT_EQ(result->GetColWidth(k + 2, 1), widths[k]) << k;
    }
    EXPECT_EQ(result->GetCellValue(2, 4), "1.500000");
    EXPECT_EQ(result->GetCellValue(2, 5), "2.250000");

    // From column 5: the first field looks as column 5, the second as the
    // new table's cells; both are summed.
    const std::unique_ptr<CTable> blank = std::make_unique<CTable>(task.lk->GetStyleManager(), "B", "");
    blank->OnNewTable(1, 1, 0, 0);
    result = pivot(CRect(5, 1, 5, 2));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetColumnCount(), 6);
    EXPECT_EQ(style(*result, 2, 4), style(*task.lk, 1, 5));
    EXPECT_EQ(result->GetColWidth(4, 1), 444);
    EXPECT_EQ(style(*result, 2, 5), style(*blank, 0, 0));
    EXPECT_EQ(result->GetColWidth(5, 1), blank->GetColWidth(0, 1));
    EXPECT_EQ(result->GetCellValue(2, 4), "1.500000");
    EXPECT_EQ(result->GetCellValue(2, 5), "2.250000");
}

}  // namespace

// --- the dialog and its commands ---------------------------------------------------

namespace {

// Makes itself the print dialog host for as long as it lives and puts the previous host back when
// destroyed. The dialog is answered with OK, and the printer is a PDF file at the given path.
struct PivotPdfPrinter : PrintDialogHost {
    explicit PivotPdfPrinter(std::string file) : path(std::move(file)), previous(SetPrintDialogHost(this)) {}
    ~PivotPdfPrinter() override { SetPrintDialogHost(previous); }
    int RunPrintDialog(PrintDialogData& data, unsigned* error) override
    {
        *error = 0;
        data.dev.paperSize = 9;
        data.dev.orientation = 1;
        return IDOK;
    }
    std::unique_ptr<CDC> CreatePrinterDC(const DevSettings& settings) override
    {
        return std::make_unique<CPdfDC>(path, settings.paperSize, settings.orientation);
    }
    std::string path;
    PrintDialogHost* previous;
};

// Needs pdftotext on the search path; the dash sends the text to standard output. If the tool
// cannot be started the result is empty, so the searches in the test fail, and the wait ends after
// 30 seconds at the latest.
std::string PivotPdfText(const std::string& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
    process.waitForFinished(30000);
    return process.readAllStandardOutput().toStdString();
}

// What a scripted pivot dialog saw: the result rows before and after the
// flip and the flip button's captions.
struct SeenPivot {
    std::vector<std::string> first, flipped;
    std::string captionBefore, captionAfter;
    int runs = 0;
};
// Global because the script is a free function with no other way to hand its findings back. The
// test resets it before the run.
SeenPivot g_seen;

// Stands in for the modal loop. The rows are copied out as text before the flip, and GetResult is
// asked again after it, because the flip rebuilds the result.
int ScriptPivotDialog(Quarne::CDlgPivot& dialog)
{
    ++g_seen.runs;
    QAction* flip = dialog.GetWindow()->findChild<QAction*>(QStringLiteral("40535"));
    g_seen.captionBefore = flip->text().toStdString();
    g_seen.first = RowTexts(*dialog.GetView()->GetResult());
    flip->trigger();
    g_seen.captionAfter = flip->text().toStdString();
    g_seen.flipped = RowTexts(*dialog.GetView()->GetResult());
    return 0;
}

TEST(Pivot, CommandChoosesUnitsAndFlipsTheSeriesInTheDialog)
{
    DemoTask demo;
    CTable* balance = FindTable(demo.doc, "T01");
    demo.doc.SetCurrentTable(balance);
    balance->m_SelectedRange = CRect(2, 1, 2, 3);
    // The runner called below has to be installed first. One call then passes through both
    // replaced windows, the unit choice and after it the pivot dialog.
    Quarne::InstallPivotCommands();
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        dialog.m_setSelUnits = {"100009", "110000", "120000", "130000"};
        return IDOK;
    };
    Quarne::CDlgPivot::s_pRunner = &ScriptPivotDialog;
    g_seen = {};
    CQuorbinDoc::s_pPivotRunner(demo.doc, 0);
    EXPECT_EQ(g_seen.runs, 1);
    // Three cells down a column: one value column for each, under its
    // item's name; the flip gives the column's one field.
    EXPECT_EQ(g_seen.first,
              (std::vector<std::string>{"单位名称|单位代码|货币资金|应收账款|存货", "演示集团|100009|240|70|80",
                                        "第一分公司|110000|100|50|30", "第二分公司|120000|80|20|10",
                                        "第三分公司|130000|60|0|40"}));
    EXPECT_EQ(g_seen.flipped.size(), 5u);
    EXPECT_EQ(g_seen.flipped.front(), "单位名称|单位代码|期末数");
    // The caption names the layout that a press leads to, not the one on show: the dialog opens
    // with rows as series and offers columns.
    EXPECT_EQ(g_seen.captionBefore, "列为系列");
    EXPECT_EQ(g_seen.captionAfter, "行为系列");

    // No unit chosen: no dialog.
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel&) { return IDCANCEL; };
    CQuorbinDoc::s_pPivotRunner(demo.doc, 0);
    EXPECT_EQ(g_seen.runs, 1);

    EXPECT_EQ(g_seen.runs, 1);
    // The hooks are static and would otherwise stay in force for later tests.
    CDlgUnitSel::s_pRunner = nullptr;
    Quarne::CDlgPivot::s_pRunner = nullptr;
    CQuorbinDoc::s_pPivotRunner = nullptr;
}

TEST(Pivot, DialogPrintsACopyThatOutlivesTheFlip)
{
    DemoTask demo;
    CTable* balance = FindTable(demo.doc, "T01");
    balance->m_SelectedRange = CRect(2, 1, 2, 3);
    MnDatabase* data = demo.doc.GetCurrentDatabase()->GetTableDatabase(balance, demo.doc.GetCurTaskTime())->GetDatabase(-1);
    Quarne::CDlgPivot dialog(0, balance, {{"100009", "演示集团"}, {"110000", "第一分公司"}}, demo.doc.GetDictionFactory(), data);
    QDialog* window = dialog.Create();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "583");
    EXPECT_EQ(window->windowTitle(), "数据透视");
    // Flipped twice: the first layout again, from a rebuilt result.
    ASSERT_TRUE(dialog.RunCommand(40535));
    ASSERT_TRUE(dialog.RunCommand(40535));
    ZkTest::TempDir dir;
    {
        // The block keeps the PDF printer in place for this one command only.
        PivotPdfPrinter printer(dir.File("pivot.pdf"));
        ASSERT_TRUE(dialog.RunCommand(57607));
    }
    const std::string text = PivotPdfText(dir.File("pivot.pdf"));
    // 货币资金 is a head only in the first layout, the flipped one having 期末数 instead. Finding it
    // shows that the layout reached after two flips was printed.
    EXPECT_NE(text.find("货币资金"), std::string::npos) << text;
    EXPECT_NE(text.find("240"), std::string::npos) << text;

    // The preview opens modally over the dialog and is closed by the test.
    int previews = 0;
    Quarne::CBaseView::s_pPreviewRunner = [&previews](Quarne::CDirectPrintPreviewView& preview) {
        ++previews;
        EXPECT_EQ(preview.windowTitle(), "打印预览");
        EXPECT_TRUE(preview.isModal());
        preview.close();
    };
    EXPECT_TRUE(dialog.RunCommand(57609));
    // The hook refers to the local counter, so it must be cleared before the test returns.
    Quarne::CBaseView::s_pPreviewRunner = nullptr;
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(dialog.RunCommand(40538));
}

}  // namespace

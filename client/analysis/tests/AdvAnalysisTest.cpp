// The advanced analysis: the template its choices lay out, the guide of
// the classification indicators, and the dialog's run over the demo task.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "client/analysis/pivot/AdvAnalysisQuery.h"
#include "client/analysis/pivot/DlgAdvAnalysis.h"
#include "client/analysis/pivot/DlgAdvAnalysisGuide.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/StyleManager.h"

namespace {

using AnalysisTest::DemoTask;
using AnalysisTest::RowTexts;

// T1, one row: MC a plain text cell "名称", HY a code of the three-level
// dictionary HY3 (2, 4, 6), XB a code of the one-level dictionary XB, JE an
// amount "金额".
struct ClassTables {
    ZelkorTable::DictionFactoryImpl dictions;
    std::unique_ptr<CTable> table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");

    // Builds the one row in two passes: the loop types and names the four cells, then the two
    // dictionaries are registered under the names that the HY and XB cells refer to. A dictionary
    // name that matched no registered one would leave Layout nothing to expand.
    ClassTables()
    {
        table->OnNewTable(1, 4, 0, 0);
        const struct {
            const char *name, *description, *type, *dictionary;
        } cells[] = {{"MC", "名称", "text", ""}, {"HY", "行业", "text", "HY3"}, {"XB", "性别", "text", "XB"},
                     {"JE", "金额", "numeric", ""}};
        for (int c = 0; c < 4; ++c) {
            Properties keys;
            keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, cells[c].type);
            // Only the coded cells get input control 2.
            // ExpandedColumnsFindTheirCellAndKeepItsDictionary reads it back as GetInputType() ==
            // 2 on the laid-out columns.
            if (*cells[c].dictionary)
                keys.SetString(ZelkorTable::CommandCellsProperty::PROP_inputControl, "2");
            // The rectangle takes the column first (left, top, right, bottom), while GetCell below
            // takes the row first; swapping them would address rows that a one-row table does not
            // have.
            ZelkorTable::CommandCellsProperty(table.get(), CRect(c, 0, c, 0), keys, nullptr).Execute();
            CCell& cell = table->GetCell(0, c);
            cell.SetName(cells[c].name);
            cell.SetDescription(cells[c].description);
            cell.SetDictName(cells[c].dictionary);
        }
        auto* trade = new ZelkorTable::DictionImpl("HY3", "行业");
        trade->SetLength(6);
        // Levels are cumulative code lengths, not the width of each level: the prefixes are 2, 4
        // and 6 characters long, and the last one equals the full length set above.
        trade->SetLevels({2, 4, 6});
        dictions.AddDiction(trade);
        auto* sex = new ZelkorTable::DictionImpl("XB", "性别");
        sex->SetLength(1);
        sex->SetLevels({1});
        dictions.AddDiction(sex);
    }
    // The query works on the table owned by this struct, and FindSourceCell hands out addresses of
    // its cells, so the ClassTables object must outlive every query made here.
    Quarne::CAdvAnalysisQuery Query(std::vector<std::string> hori, std::vector<std::string> vert,
                                    std::vector<std::string> stats) const
    {
        Quarne::CAdvAnalysisQuery query;
        query.SetTables({table.get()});
        query.m_horiScalars = std::move(hori);
        query.m_vertScalars = std::move(vert);
        query.m_statScalars = std::move(stats);
        return query;
    }
};

// Keeps empty cells, so the result has one entry per column. That lets the tests check the column
// count and the texts in one comparison, unlike RowTexts, which drops empty rows and joins the
// cells.
std::vector<std::string> RowZero(const CTable& table)
{
    std::vector<std::string> texts;
    for (int c = 0; c < table.GetColumnCount(); ++c)
        texts.push_back(table.GetCellValue(0, c));
    return texts;
}

// Each case is laid out into a fresh one-row table, whose texts, properties and cell styles are
// then compared. The dictionary factory goes to both Layout and MakeProperties, because the column
// counts depend on the expansion too.
TEST(AdvAnalysis, LayoutExpandsDictionariesOfSeveralLevelsAndCountsTheColumns)
{
    ClassTables tables;
    // A column of a several-level dictionary cuts the code to the level's prefix and pads it with
    // zeros to the full length. For level 4 of a six-digit code, 123456 becomes 1234 + "00" =
    // 123400; an empty code stays empty instead of turning into bare zeros.
    const std::string hy = "(T1.HY).length>0 ? (T1.HY).substr(0, %d) + \"%s\" : \"\"";
    const auto level = [&hy](int length, const char* zeros) { return Format(hy.c_str(), length, zeros); };
    const struct Case {
        std::vector<std::string> hori, vert, stats;
        std::vector<std::string> row;
        // Both numbers count columns after expansion and leave the statistics out. In the third
        // case MC gives 1 and HY gives 3, so horizontal is 4; XB adds 1 for a total of 5, though
        // the row has six texts with JE.
        int total, horizontal;
        const char* guideline;
    } cases[] = {
        // A plain text cell and a one-level dictionary stay one column each.
        {{"T1.MC"}, {}, {"T1.JE"}, {"T1.MC", "T1.JE"}, 1, 1, "金额"},
        {{"T1.XB"}, {}, {}, {"T1.XB"}, 1, 1, ""},
        {{"T1.MC", "T1.HY"},
         {"T1.XB"},
         {"T1.JE"},
         {"T1.MC", level(2, "0000"), level(4, "00"), level(6, ""), "T1.XB", "T1.JE"},
         5,
         4,
         "金额"},
        // Indicators whose table or cell is gone are left out.
        {{"T9.MC", "T1.MC", "T1.NONE", "T1."}, {"nothing"}, {"T1.GONE", "T1.JE"}, {"T1.MC", "T1.JE"}, 1, 1, "金额"},
    };
    for (const Case& c : cases) {
        Quarne::CAdvAnalysisQuery query = tables.Query(c.hori, c.vert, c.stats);
        CTable layout(tables.table->GetStyleManager(), "A", "");
        query.Layout(layout, &tables.dictions);
        ASSERT_EQ(layout.GetRowCount(), 1);
        EXPECT_EQ(RowZero(layout), c.row);
        const Properties properties = query.MakeProperties(&tables.dictions);
        EXPECT_EQ(properties.GetString("advancedquery", ""), "true");
        EXPECT_EQ(properties.GetInt("totalscalar", -1), c.total);
        EXPECT_EQ(properties.GetInt("horiscalar", -1), c.horizontal);
        // The default "x" tells a missing guideline from an empty one: the case without statistics
        // expects a key that is present and holds "". The -1 defaults above do the same for the
        // counts.
        EXPECT_EQ(properties.GetString("guideline", "x"), c.guideline);
        // Classification columns are vertical float keys of fill 2, text;
        // the statistic columns keep their cell's look.
        const int classes = c.horizontal + (c.total - c.horizontal);
        // The classification columns come first, so the sum above is also the index of the first
        // statistic column. With 5 classes, columns 0 to 4 must be text of fill 2 and column 5
        // numeric of fill 0.
        for (int col = 0; col < layout.GetColumnCount(); ++col) {
            const CCell& cell = layout.GetCell(0, col);
            EXPECT_EQ(ReportEngine::GetCellFill(&cell), col < classes ? 2 : 0) << col;
            if (col < classes)
                EXPECT_TRUE(cell.IsText()) << col;
            else
                EXPECT_TRUE(cell.IsNumeric()) << col;
        }
        // Laying out must leave no undo step behind, or the user could undo the generated table.
        EXPECT_FALSE(layout.CanUndo());
    }
}

TEST(AdvAnalysis, ExpandedColumnsFindTheirCellAndKeepItsDictionary)
{
    ClassTables tables;
    Quarne::CAdvAnalysisQuery query = tables.Query({"T1.HY"}, {}, {});
    CTable layout(tables.table->GetStyleManager(), "A", "");
    query.Layout(layout, &tables.dictions);
    ASSERT_EQ(layout.GetColumnCount(), 3);
    for (int col = 0; col < 3; ++col) {
        // Compares addresses: each of the three expressions, not just a plain "T1.HY", has to lead
        // back to the very cell in column 1 of the source table.
        EXPECT_EQ(query.FindSourceCell(layout.GetCellValue(0, col)), &tables.table->GetCell(0, 1)) << col;
        EXPECT_EQ(layout.GetCell(0, col).GetInputType(), 2);
        EXPECT_EQ(layout.GetCell(0, col).GetDictName(), "HY3");
    }
    // No dictionary factory: nothing to expand.
    query.Layout(layout, nullptr);
    // The layout table still holds the three columns of the first call, so a single text here also
    // shows that laying out again replaces the old columns.
    EXPECT_EQ(RowZero(layout), std::vector<std::string>{"T1.HY"});
    // Nothing chosen: one empty cell.
    tables.Query({}, {}, {}).Layout(layout, &tables.dictions);
    EXPECT_EQ(layout.GetRowCount(), 1);
    EXPECT_EQ(layout.GetColumnCount(), 1);
    // A table over another style manager gets styles of its own manager.
    CTable other(new ZelkorTable::StyleManager(), "A", "");
    query.Layout(other, &tables.dictions);
    // Looking the style up in the second table's own manager must return that same style. A style
    // carried over from the source table's manager would not be found there as itself.
    EXPECT_EQ(other.GetStyleManager()->Find(other.GetCell(0, 0).GetStyle()), other.GetCell(0, 0).GetStyle());
    EXPECT_TRUE(other.GetCell(0, 0).IsText());
}

// --- the guide -----------------------------------------------------------------------

QTreeWidgetItem* GuideItem(QDialog* dialog, const char* text)
{
    // Controls are found by their numeric object names. The search goes through all depths and
    // returns the first exact match, or null when the text is not listed, which the tests use to
    // check that an entry is absent.
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("1285"));
    const auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Reads what the list widget shows, which is the horizontal or the vertical list depending on
// combo box 1603. Tests compare it with the guide's vectors to check the display and the data
// separately.
QStringList GuideList(QDialog* dialog)
{
    QStringList entries;
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1474"));
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// In Qt, click() does nothing on a disabled button, so an expectation that nothing changes holds
// whether the button is disabled or its handler ignores the press.
void GuideClick(QDialog* dialog, const char* id)
{
    dialog->findChild<QAbstractButton*>(QString::fromLatin1(id))->click();
}

// A float table offers the fields of its template row once, however many
// rows the current unit has.
TEST(AdvAnalysis, GuideListsAFloatTablesFieldsOnce)
{
    DemoTask demo;
    demo.doc.SetCurrentUnitKey("110000");
    demo.doc.ClearAllTables();
    ASSERT_EQ(demo.doc.LoadUnitData(), 1);
    Quarne::CDlgAdvAnalysisGuide guide;
    guide.m_tables = demo.doc.GetTables();
    QDialog* dialog = guide.Create();
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("1285"));
    // Without the recursive flag only top-level items match, so this finds the table's own entry
    // and also checks that it is listed once.
    const QList<QTreeWidgetItem*> staff = tree->findItems(QStringLiteral("T03[职工明细表]"), Qt::MatchExactly);
    ASSERT_EQ(staff.size(), 1);
    QStringList fields;
    for (int i = 0; i < staff.front()->childCount(); ++i)
        fields << staff.front()->child(i)->text(0);
    EXPECT_EQ(fields, (QStringList{"姓名", "性别"}));
}

TEST(AdvAnalysis, GuideAddsEachKeyOncePerListAndMovesWithinItsEnds)
{
    DemoTask demo;
    Quarne::CDlgAdvAnalysisGuide guide;
    guide.m_tables = demo.doc.GetTables();
    // Set before Create, since the check box 1342 takes its initial state from the flag.
    guide.m_bSumOnTop = true;
    QDialog* dialog = guide.Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "选择分类指标");
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("1342"))->isChecked());
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("1285"));
    // A table's item carries no key; stored text cells do, numbers are not listed.
    EXPECT_NE(tree->findItems(QStringLiteral("FM[封面]"), Qt::MatchExactly).size(), 0);
    EXPECT_EQ(GuideItem(dialog, "营业收入"), nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
    GuideClick(dialog, "1010");
    EXPECT_TRUE(guide.m_horiScalars.empty());

    // The third pass repeats the first key and must leave the list at two entries, in the order in
    // which they were first added.
    for (const char* cell : {"单位名称", "单位代码", "单位名称"}) {
        tree->setCurrentItem(GuideItem(dialog, cell));
        GuideClick(dialog, "1010");
    }
    EXPECT_EQ(GuideList(dialog), (QStringList{"FM.DWMC", "FM.DWDM"}));
    // The same key may stand in the vertical list.
    dialog->findChild<QComboBox*>(QStringLiteral("1603"))->setCurrentIndex(1);
    EXPECT_TRUE(GuideList(dialog).isEmpty());
    tree->setCurrentItem(GuideItem(dialog, "单位名称"));
    // Emitting the signal stands in for a real double click, which has to add the current item
    // just as button 1010 does, here to the vertical list now shown.
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    EXPECT_EQ(guide.m_vertScalars, std::vector<std::string>{"FM.DWMC"});
    dialog->findChild<QComboBox*>(QStringLiteral("1603"))->setCurrentIndex(0);

    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1474"));
    list->setCurrentRow(0);
    GuideClick(dialog, "1034");  // the first entry up: nothing
    EXPECT_EQ(GuideList(dialog), (QStringList{"FM.DWMC", "FM.DWDM"}));
    // The selection has to follow the moved entry: FM.DWMC goes from row 0 to row 1 and stays
    // current. That is why the next press does nothing, and why button 1149 then removes FM.DWMC
    // and leaves FM.DWDM.
    GuideClick(dialog, "1578");
    EXPECT_EQ(GuideList(dialog), (QStringList{"FM.DWDM", "FM.DWMC"}));
    GuideClick(dialog, "1578");  // now the last: nothing
    EXPECT_EQ(guide.m_horiScalars, (std::vector<std::string>{"FM.DWDM", "FM.DWMC"}));
    GuideClick(dialog, "1149");
    EXPECT_EQ(guide.m_horiScalars, std::vector<std::string>{"FM.DWDM"});

    // Only coded cells: the demo's 性别 of T03.
    dialog->findChild<QCheckBox*>(QStringLiteral("1600"))->setChecked(true);
    EXPECT_EQ(GuideItem(dialog, "单位名称"), nullptr);
    EXPECT_NE(GuideItem(dialog, "性别"), nullptr);

    dialog->findChild<QCheckBox*>(QStringLiteral("1044"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("1606"))->setChecked(true);
    // Confirming writes the check boxes back to the flags. The first two were ticked just now,
    // while m_bSumOnTop must come through unchanged from its starting value.
    GuideClick(dialog, "1");
    EXPECT_TRUE(guide.m_bNeedSum);
    EXPECT_TRUE(guide.m_bIndent);
    EXPECT_TRUE(guide.m_bSumOnTop);
}

// --- the dialog over the demo --------------------------------------------------------

void WhenGuideModal(std::function<void(QDialog*)> steps)
{
    // Must be armed before the command that opens the guide, because that command blocks in the
    // modal loop. The zero timer re-arms itself until the active modal dialog is the one named
    // 588, then runs the steps and rejects a dialog left open so that the loop ends.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("588")) {
            WhenGuideModal(steps);
            return;
        }
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The indicator choice answers with the items set.
struct ScriptedAnalysis : Quarne::CDlgAdvAnalysis {
    std::vector<std::string> items;
    int asked = 0;
    // Counts the calls and returns true as if the user had confirmed. The count lets the test see
    // that answering No stops the command before the choice is offered.
    bool SelectScalars(std::vector<std::string>& chosen) override
    {
        ++asked;
        chosen = items;
        return true;
    }
};

// Takes a copy and sorts it, so that comparisons do not depend on the order in which the units
// come out.
std::vector<std::string> Sorted(std::vector<std::string> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(AdvAnalysis, RunOverTheChosenUnitsLeavesTheTaskTablesAsTheyWere)
{
    DemoTask demo;
    ScriptedAnalysis analysis;
    analysis.SetDocument(&demo.doc);
    QDialog* window = analysis.Create();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "11002");
    EXPECT_EQ(window->windowTitle(), "多维分析");
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("100")), nullptr);

    RecordingMessageSink sink;
    // The choice arrives in bracket form, T02[B2], and the query stores it in dotted form, T02.B2,
    // which is also the text of the layout cell.
    analysis.items = {"T02[B2]"};
    ASSERT_TRUE(analysis.RunCommand(296));
    EXPECT_EQ(analysis.GetQuery().m_statScalars, std::vector<std::string>{"T02.B2"});
    EXPECT_EQ(RowZero(*analysis.GetTable()), std::vector<std::string>{"T02.B2"});
    ASSERT_TRUE(analysis.RunCommand(40614));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请至少选择一个横向分类指标!"});

    // Choosing again and answering No keeps the indicators.
    sink.Clear();
    // The answer has to be queued before the command, which asks its question while it runs.
    sink.Answer(IDNO);
    analysis.items = {"T01[C2]"};
    ASSERT_TRUE(analysis.RunCommand(296));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"重选指标会覆盖当前指标，继续选择吗?"});
    EXPECT_EQ(analysis.asked, 1);
    EXPECT_EQ(analysis.GetQuery().m_statScalars, std::vector<std::string>{"T02.B2"});

    WhenGuideModal([](QDialog* guide) {
        auto* tree = guide->findChild<QTreeWidget*>(QStringLiteral("1285"));
        tree->setCurrentItem(GuideItem(guide, "单位名称"));
        GuideClick(guide, "1010");
        GuideClick(guide, "1");
    });
    ASSERT_TRUE(analysis.RunCommand(294));
    EXPECT_EQ(analysis.GetQuery().m_horiScalars, std::vector<std::string>{"FM.DWMC"});
    EXPECT_EQ(RowZero(*analysis.GetTable()), (std::vector<std::string>{"FM.DWMC", "T02.B2"}));

    // The static runner takes the place of showing the unit dialog. It is reset right after the
    // command, since a runner left in place would also answer for later tests.
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        dialog.m_setSelUnits = {"110000", "120000", "130000"};
        return IDOK;
    };
    ASSERT_TRUE(analysis.RunCommand(295));
    CDlgUnitSel::s_pRunner = nullptr;
    sink.Clear();
    ASSERT_TRUE(analysis.RunCommand(40614));
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    std::vector<std::string> rows = RowTexts(*analysis.GetTable());
    ASSERT_FALSE(rows.empty());
    // The first row is the heading; it is taken off before sorting so that it cannot mix with the
    // unit rows.
    EXPECT_EQ(rows.front(), "项目|营业收入");
    rows.erase(rows.begin());
    EXPECT_EQ(Sorted(rows), Sorted({"第一分公司|200", "第二分公司|300", "第三分公司|100"}));

    // The task's tables: no analysis keys, the current unit's figures back.
    for (CTable* table : demo.doc.GetTables())
        EXPECT_EQ(table->GetProperties()->GetString("advancedquery", ""), "") << table->GetTableID();
    EXPECT_EQ(demo.doc.GetCurrentUnitKey(), "100009");
    // The run loads other units into the task's tables. 600 is the figure of unit 100009, so a
    // leftover 200, 300 or 100 of a branch would show here.
    EXPECT_EQ(AnalysisTest::ShownValue(demo.doc.FindTable("T02")->GetCellValue(1, 1)), "600");

    // The shown result as a workbook.
    {
        ZkTest::TempDir out;
        RecordingFileDialog files;
        files.Answer(out / "分析.xlsx");
        sink.Answer(IDNO);  // not opened
        ASSERT_TRUE(analysis.RunCommand(299));
        EXPECT_TRUE(std::filesystem::is_regular_file(out / "分析.xlsx"));
    }

    // A condition of the formula language: the loss-making branch goes.
    analysis.GetSettings().SetString("Condition", "(T02[B4] > 0)");
    ASSERT_TRUE(analysis.RunCommand(40614));
    rows = RowTexts(*analysis.GetTable(), 1);
    EXPECT_EQ(Sorted(rows), Sorted({"第一分公司|200", "第二分公司|300"}));
    analysis.GetSettings().SetString("Condition", "");

    // No unit chosen: every unit of the task.
    CDlgUnitSel::s_pRunner = [](CDlgUnitSel& dialog) {
        dialog.m_setSelUnits.clear();
        return IDOK;
    };
    ASSERT_TRUE(analysis.RunCommand(295));
    CDlgUnitSel::s_pRunner = nullptr;
    ASSERT_TRUE(analysis.RunCommand(40614));
    // Five rows including the heading, so four units: an empty choice means no restriction, not an
    // empty result.
    EXPECT_EQ(RowTexts(*analysis.GetTable()).size(), 5u);
    EXPECT_TRUE(analysis.RunCommand(297));
}

TEST(AdvAnalysis, TheCommandOpensTheDialogOverTheTask)
{
    DemoTask demo;
    Quarne::InstallAdvAnalysisCommand();
    // The runner lambda captures nothing, so what it sees leaves through statics.
    static std::size_t tables = 0;
    static std::string title;
    Quarne::CDlgAdvAnalysis::s_pRunner = [](Quarne::CDlgAdvAnalysis& dialog) {
        tables = dialog.m_tables.size();
        title = dialog.GetWindow()->windowTitle().toStdString();
        return 0;
    };
    // Calls the hook as the command would. Both static runners are cleared afterwards so that no
    // later test runs into them.
    CQuorbinDoc::s_pAdvAnalysisRunner(demo.doc);
    Quarne::CDlgAdvAnalysis::s_pRunner = nullptr;
    CQuorbinDoc::s_pAdvAnalysisRunner = nullptr;
    EXPECT_EQ(tables, demo.doc.GetTables().size());
    EXPECT_EQ(title, "多维分析");
}

}  // namespace

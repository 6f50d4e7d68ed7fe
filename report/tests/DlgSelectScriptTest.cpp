/*
 * Checks how formulas are selected by group, one group for the cross-table formulas and one for
 * each table, and how that selection is stored in plan files. A shared fixture supplies three
 * tables and five formulas, and the selection goes in and comes out as one flag per formula, in
 * the order the formulas were given. While the dialog is modal, the tests click rows and buttons
 * and compare the image of each group row. GetSelectFlag is read after DoModal returns. The last
 * test covers the table chooser, which works with table indexes.
 */
#include <memory>
#include <string>
#include <vector>

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/tests/ChoiceDialogSupport.h"
#include "report/tests/TestSupport.h"
#include "report/ui/DlgSelTables.h"
#include "report/ui/DlgSelectScript.h"
#include "table/StyleManager.h"
#include "table/Table.h"

using namespace ReportTest;

namespace {

// Tables T01, T02 (no formulas) and T03; formulas: one cross-table, three of
// T01, one of T03.
struct ScriptFixture {
    std::unique_ptr<CTable> t01 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "资产负债表");
    std::unique_ptr<CTable> t02 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T02", "利润表");
    std::unique_ptr<CTable> t03 = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T03", "附表");
    // The third value is the table a formula belongs to; it is empty here, which puts this formula
    // in the cross-table group.
    STFORMULA f0{"0", KIND_AUDIT, "", "T01[A1]=T03[A1]", nullptr};
    STFORMULA f1{"1", KIND_AUDIT, "T01", "A1>0", nullptr};
    STFORMULA f2{"2", KIND_AUDIT, "T01", "A2>0", nullptr};
    STFORMULA f3{"3", KIND_AUDIT, "T01", "A3>0", nullptr};
    STFORMULA f4{"4", KIND_AUDIT, "T03", "A1>0", nullptr};

    // The dialog receives plain pointers into this fixture. Tests declare the fixture before the
    // dialog, so it is destroyed after it. The const_casts are needed because the method is const
    // while the dialog takes non-const formulas.
    void Setup(Report::CDlgSelectScript& dlg, const std::string& folder) const
    {
        dlg.SetAllFormulas({const_cast<STFORMULA*>(&f0), const_cast<STFORMULA*>(&f1), const_cast<STFORMULA*>(&f2),
                            const_cast<STFORMULA*>(&f3), const_cast<STFORMULA*>(&f4)},
                           folder, KIND_AUDIT);
        // T02 is passed although no formula names it, so the list also has a group without
        // formulas.
        dlg.SetAllTables({t01.get(), t02.get(), t03.get()});
    }
};

// The image of each row: cross-table, T01, T02, T03.
std::vector<int> ScriptImages(QDialog* d)
{
    // The image number is kept as item data under UserRole + 1 in column 0, so the state can be
    // compared without looking at pixels.
    std::vector<int> images;
    auto* list = ChoiceControl<QTreeWidget>(d, "1474");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        images.push_back(list->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt());
    return images;
}

void ClickScriptRow(QDialog* d, int row)
{
    auto* list = ChoiceControl<QTreeWidget>(d, "1474");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
}

// The state of a group: none, all or some of its formulas selected.
enum { N = 0, A = 1, S = 2 };

}  // namespace

TEST(DlgSelectScript, ShowsGroupStatesAndChangesThemByClicksAndButtons)
{
    ScriptFixture fx;
    Report::CDlgSelectScript dlg;
    fx.Setup(dlg, "");
    // The flags split by group as 0 | 1,0,1 | 1: cross-table none, T01 some, T03 all. T02 has no
    // formulas and starts as all.
    dlg.SetSelectFlag({0, 1, 0, 1, 1});
    WhenChoiceDialogModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("选择公式 - 审核公式"));
        auto* list = ChoiceControl<QTreeWidget>(d, "1474");
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("表间公式"));
        EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("固定表"));
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{N, S, A, A}));
        // A click switches a group between all and none; a partly selected one keeps its state, so
        // a careful choice is not lost to a stray click.
        ClickScriptRow(d, 1);  // some: nothing
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{N, S, A, A}));
        ClickScriptRow(d, 0);  // none: all
        ClickScriptRow(d, 3);  // all: none
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{A, S, A, N}));
        // The button swaps all and none by group and leaves T01's 1,0,1 as it is. After the two
        // clicks the flags are 1,1,0,1,0, and the swap makes them 0,1,0,1,1 again.
        ClickChoiceButton(d, "1588");
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{N, S, N, A}));
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSelectFlag(), (std::vector<int>{0, 1, 0, 1, 1}));
}

TEST(DlgSelectScript, FitsFlagListsOfAnotherLength)
{
    struct Case {
        std::vector<int> given;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {{}, {1, 1, 1, 1, 1}},  // nothing given selects everything
        {{1, 0, 0}, {1, 0, 0, 1, 1}},  // missing flags count as selected
        {{0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0}},  // extras dropped
    };
    for (const Case& c : cases) {
        ScriptFixture fx;
        Report::CDlgSelectScript dlg;
        fx.Setup(dlg, "");
        dlg.SetSelectFlag(c.given);
        // OK is clicked at once, so the flags read afterwards come only from fitting the given
        // list to five formulas.
        WhenChoiceDialogModal([](QDialog* d) { ClickChoiceButton(d, "1"); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetSelectFlag(), c.flags);
    }
}

TEST(DlgSelectScript, SelectsAllNoneAndOneByOne)
{
    ScriptFixture fx;
    Report::CDlgSelectScript dlg;
    fx.Setup(dlg, "");
    dlg.SetSelectFlag({1, 1, 0, 1, 0});
    WhenChoiceDialogModal([&](QDialog* d) {
        ClickChoiceButton(d, "1587");
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{N, N, N, N}));
        ClickChoiceButton(d, "1255");
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{A, A, A, A}));
        // The two clicks take T01 from all to none and back, and leave its row selected, which the
        // one-by-one button "1586" needs.
        ClickScriptRow(d, 1);
        ClickScriptRow(d, 1);  // back to all
        WhenChoiceDialogModal([](QDialog* one) {
            auto* rows = ChoiceControl<QTreeWidget>(one, "2014");
            EXPECT_EQ(rows->topLevelItemCount(), 3);
            // Row 1 of the inner dialog is T01's second formula, f2, so flag 2 is the only one
            // cleared in the result.
            rows->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            ClickChoiceButton(one, "1");
        });
        ClickChoiceButton(d, "1586");
        EXPECT_EQ(ScriptImages(d), (std::vector<int>{A, S, A, A}));
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSelectFlag(), (std::vector<int>{1, 1, 0, 1, 1}));
}

TEST(DlgSelectScript, SavesAndAppliesFormulaPlans)
{
    struct Case {
        const char* label;
        std::string plan;  // the file's value of 方案1, or none
        std::vector<int> flags;
        std::vector<int> images;
    };
    // In the first plan "x" is not 1 and counts as cleared, so T01 gets 0,1,0 and shows some. T02
    // stays at all in every case, since it has no formulas a plan could clear.
    const Case cases[] = {
        {"as saved", "1,x,1,0,1", {1, 0, 1, 0, 1}, {A, S, A, A}},
        {"short: the rest cleared", "1,1", {1, 1, 0, 0, 0}, {A, S, A, N}},
        {"long: extras dropped", "0,1,1,1,0,1,1", {0, 1, 1, 1, 0}, {N, A, A, N}},
        {"no key: everything cleared", "", {0, 0, 0, 0, 0}, {N, N, A, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string file = dir / "formulaselect.properties";
        std::string text = "defined=方案1\r\n";
        // For the empty plan the key is left out, while "defined" still lists the name. The plan
        // can then be picked but has no flags.
        if (!c.plan.empty())
            text += "方案1=" + c.plan + "\r\n";
        // The file is stored in GBK, so the UTF-8 literals are converted before writing.
        WriteFile(file, Text::Utf8ToGbk(text));
        ScriptFixture fx;
        Report::CDlgSelectScript dlg;
        fx.Setup(dlg, dir.path.string());
        WhenChoiceDialogModal([&](QDialog* d) {
            WhenChoiceDialogModal([](QDialog* plans) {
                auto* list = ChoiceControl<QTreeWidget>(plans, "1049");
                // The plan must be made current first, because OK in the plan list takes the
                // chosen row.
                list->setCurrentItem(list->topLevelItem(0));
                ClickChoiceButton(plans, "1");
            });
            ClickChoiceButton(d, "1574");
            EXPECT_EQ(ScriptImages(d), c.images);
            ClickChoiceButton(d, "1");
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetSelectFlag(), c.flags);
    }

    // Saving 1, 0, 1 of T01 with the rest cleared.
    TempDir dir;
    ScriptFixture fx;
    Report::CDlgSelectScript dlg;
    fx.Setup(dlg, dir.path.string());
    dlg.SetSelectFlag({0, 1, 0, 1, 0});
    WhenChoiceDialogModal([&](QDialog* d) {
        // The name dialog is accepted unchanged, so the plan is saved under the name it proposes,
        // which is 方案1 in an empty folder.
        WhenChoiceDialogModal([](QDialog* name) { ClickChoiceButton(name, "1"); });
        ClickChoiceButton(d, "1573");
        ClickChoiceButton(d, "2");  // the plan is written whatever ends the dialog
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The comparison is exact, covering key order, CRLF line ends and encoding. The _count line
    // agrees with the two flags that are set.
    EXPECT_EQ(ReadFile(dir / "formulaselect.properties"),
              Text::Utf8ToGbk("defined=方案1\r\n方案1=0,1,0,1,0\r\n方案1_count=2\r\n"));
}

TEST(DlgSelectScript, PlanButtonsDoNothingWithoutATaskFolder)
{
    RecordingMessageSink sink;
    ScriptFixture fx;
    Report::CDlgSelectScript dlg;
    // The empty folder is the condition under test. No inner lambda is queued, so a plan button
    // that opened a dialog would leave it waiting.
    fx.Setup(dlg, "");
    WhenChoiceDialogModal([&](QDialog* d) {
        ClickChoiceButton(d, "1574");
        ClickChoiceButton(d, "1573");
        ClickChoiceButton(d, "1586");  // no row selected
        ClickChoiceButton(d, "2");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(DlgSelTables, TicksTheGivenTablesAndRefusesNone)
{
    ScriptFixture fx;
    RecordingMessageSink sink;
    Report::CDlgSelTables dlg;
    dlg.m_tables = {fx.t01.get(), fx.t02.get(), fx.t03.get()};
    // The numbers are indexes into m_tables, so T01 and T03 start ticked.
    dlg.m_selTables = {0, 2};
    bool stayed = false;
    WhenChoiceDialogModal([&](QDialog* d) {
        auto* list = ChoiceControl<QListWidget>(d, "1571");
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("利润表[T02]"));
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::Unchecked);
        ClickChoiceButton(d, "1");
        // Visibility is noted while the dialog is still modal, because after DoModal it could no
        // longer tell a refused OK from an accepted one.
        stayed = d->isVisible();
        list->item(1)->setCheckState(Qt::Checked);
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    // Only the tick set after the refusal remains, so the chooser replaces the indexes 0 and 2 it
    // was given.
    EXPECT_EQ(dlg.m_selTables, (std::set<int>{1}));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "请至少选择一个基本表");
    EXPECT_EQ(sink.Messages()[0].type, MB_OK | MB_ICONERROR);
}

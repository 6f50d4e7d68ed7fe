/*
 * Runs the dialogs that save, choose and delete named plans, and the one that ticks formulas, and
 * checks what they return and store. A test first registers a callback with WhenChoiceDialogModal
 * and then calls DoModal; the callback works the controls while the dialog is open and has to end
 * by closing it, or DoModal would not return. The plan file links the dialogs: "defined" lists the
 * names, a plan's name is the key of its items, and the name plus "_count" holds the number shown
 * beside it. Comparing whole file contents shows both when a dialog writes and what it leaves
 * behind.
 */
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/tests/ChoiceDialogSupport.h"
#include "report/tests/TestSupport.h"
#include "report/ui/DlgSaveDefine.h"
#include "report/ui/DlgSelectDefine.h"
#include "report/ui/DlgSelectFormula.h"
#include "report/ui/SavedSelection.h"

using namespace ReportTest;

namespace {

// The GBK bytes the settings file holds for these UTF-8 lines.
std::string PlanFileBytes(const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets its CRLF too, so an expected file must match the written one to the final
    // byte. Conversion to GBK happens once, on the joined text.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return Text::Utf8ToGbk(text);
}

// Replaces the whole text of the name field, so the name the dialog proposed is gone afterwards.
void TypePlanName(QDialog* d, const char* name)
{
    auto* edit = ChoiceControl<QLineEdit>(d, "1047");
    edit->setText(QString::fromUtf8(name));
}

// What one run of the save dialog left behind. The proposed name is read before anything is typed,
// and stayedWithName becomes true only if the dialog was still open after OK with the typed name
// unchanged.
struct SavePlanRun {
    int answer = 0;
    QString proposed;
    QString title;
    bool stayedWithName = false;
    std::vector<std::string> messages;
};

// Saves the units under the name in the folder; OK is pressed, then Cancel
// should the dialog stay.
SavePlanRun SaveUnitPlan(const std::string& folder, std::vector<std::string> units, const char* name)
{
    // Declared before the dialog and read after DoModal, so that the messages of the whole run are
    // collected.
    RecordingMessageSink sink;
    Report::CDlgSaveDefine dlg;
    dlg.SetDocPath(folder.c_str());
    dlg.m_units = std::move(units);
    SavePlanRun run;
    WhenChoiceDialogModal([&](QDialog* d) {
        run.proposed = ChoiceControl<QLineEdit>(d, "1047")->text();
        run.title = d->windowTitle();
        // A null name keeps the proposed one. An empty string is typed like any other name and
        // clears the field.
        if (name)
            TypePlanName(d, name);
        ClickChoiceButton(d, "1");
        // Still visible after OK means that the name was refused. Cancel then ends the modal loop,
        // so a refused name gives IDCANCEL as the answer.
        if (d->isVisible()) {
            run.stayedWithName = ChoiceControl<QLineEdit>(d, "1047")->text() == QString::fromUtf8(name);
            ClickChoiceButton(d, "2");
        }
    });
    run.answer = dlg.DoModal();
    run.messages = sink.Texts();
    return run;
}

// Gives each row as "name|count" in display order, so 甲 with two units reads "甲|2".
QStringList PlanRows(QDialog* d)
{
    QStringList rows;
    auto* list = ChoiceControl<QTreeWidget>(d, "1049");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    return rows;
}

void SelectPlanRow(QDialog* d, int row)
{
    auto* list = ChoiceControl<QTreeWidget>(d, "1049");
    list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

// One empty piece after the last comma is dropped, while empty pieces before it are kept: "a,b,"
// gives two names, "a,,b" gives three and ",,," gives three empty ones. Joining writes no comma at
// the end.
TEST(SavedSelection, SplitsAndJoinsPlanLists)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Report::SplitPlanList(""), V{});
    EXPECT_EQ(Report::SplitPlanList("a"), V{"a"});
    EXPECT_EQ(Report::SplitPlanList("a,b,"), (V{"a", "b"}));
    EXPECT_EQ(Report::SplitPlanList("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(Report::SplitPlanList(",,,"), (V{"", "", ""}));
    EXPECT_EQ(Report::JoinPlanList({"U1", "U2"}), "U1,U2");
    EXPECT_EQ(Report::JoinPlanList({}), "");
}

TEST(SavedSelection, SavesUnitPlansUnderProposedAndTypedNames)
{
    TempDir dir;
    const std::string file = dir / "unitselect.properties";
    SavePlanRun first = SaveUnitPlan(dir.path.string(), {"U1", "U2"}, nullptr);
    EXPECT_EQ(first.answer, IDOK);
    EXPECT_EQ(first.proposed, QStringLiteral("方案1"));
    EXPECT_EQ(first.title, QStringLiteral("保存方案-已选择2个单位"));
    // Saving appends the name to "defined" and writes the items and their count under the plan's
    // own keys; two units give a count of 2.
    EXPECT_EQ(ReadFile(file), PlanFileBytes({"defined=方案1", "方案1=U1,U2", "方案1_count=2"}));

    EXPECT_EQ(SaveUnitPlan(dir.path.string(), {}, "空").answer, IDOK);
    const SavePlanRun third = SaveUnitPlan(dir.path.string(), {"U3"}, nullptr);
    // The proposed number follows the number of plans and not the lowest free number: 方案1 and 空
    // make two, so 方案3 is offered although 方案2 is free.
    EXPECT_EQ(third.proposed, QStringLiteral("方案3"));
    // Attached after the three saves, so it reads what they stored. The values compare equal to
    // UTF-8 text although the file holds GBK.
    Config config;
    config.Attach(file.c_str());
    EXPECT_EQ(config["defined"], "方案1,空,方案3");
    EXPECT_EQ(config["空"], "");
    EXPECT_EQ(config["空_count"], "0");
}

TEST(SavedSelection, RefusesNamesThatAreEmptyTakenOrNotStorable)
{
    struct Case {
        const char* name;
        const char* message;
    };
    // Names become keys in the settings file, which explains most refusals. "defined" is the key
    // of the list itself, "x_count" would collide with the count of a plan x, and an equals sign
    // or a line break would split the entry.
    const Case cases[] = {
        {"", "请填写方案名称"},
        {"方案1", "存在重名方案，请重新输入方案名称"},
        {"a,b", "方案名称不合法!"},  // would read back as two plans
        {"a=b", "方案名称不合法!"},
        {"a\nb", "方案名称不合法!"},
        {"a${HOME}", "方案名称不合法!"},
        {"#a", "方案名称不合法!"},
        {" a", "方案名称不合法!"},
        {"a ", "方案名称不合法!"},
        {"defined", "方案名称不合法!"},
        {"x_count", "方案名称不合法!"},
    };
    TempDir dir;
    const std::string file = dir / "unitselect.properties";
    // Stores 方案1 first; without it the duplicate name in the cases would be accepted.
    ASSERT_EQ(SaveUnitPlan(dir.path.string(), {"U1"}, nullptr).answer, IDOK);
    const std::string before = ReadFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavePlanRun run = SaveUnitPlan(dir.path.string(), {"U2"}, c.name);
        EXPECT_EQ(run.answer, IDCANCEL);
        EXPECT_TRUE(run.stayedWithName);
        EXPECT_EQ(run.messages, std::vector<std::string>{c.message});
        // Compared after each case, so a refused name may not leave even a partial entry behind.
        EXPECT_EQ(ReadFile(file), before);
    }
    // The formula plans refuse the same names.
    Config config;
    config.Attach(file.c_str());
    for (const char* name : {"a,b", "方案1", ""}) {
        RecordingMessageSink sink;
        Report::CDlgSaveFormulaDefine dlg;
        // This dialog works on a Config supplied by the caller instead of a folder. The one
        // attached here already holds 方案1, which is why 方案2 is proposed and 方案1 is refused.
        dlg.m_pConfig = &config;
        WhenChoiceDialogModal([&](QDialog* d) {
            EXPECT_EQ(ChoiceControl<QLineEdit>(d, "1047")->text(), QStringLiteral("方案2"));
            TypePlanName(d, name);
            ClickChoiceButton(d, "1");
            ClickChoiceButton(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(sink.Texts().size(), 1u);
    }
}

TEST(SavedSelection, DeletingAUnitPlanIsWrittenOnlyByOK)
{
    TempDir dir;
    const std::string file = dir / "unitselect.properties";
    WriteFile(file, PlanFileBytes({"# 单位方案", "defined=甲,乙", "甲=U1,U2", "甲_count=2", "乙=U3", "乙_count=1"}));
    const std::string before = ReadFile(file);
    // The cancelled pass must come first: it leaves both plans in the file for the second pass,
    // which really removes one.
    for (const bool ok : {false, true}) {
        Report::CDlgSelectDefine dlg;
        dlg.SetDocPath(dir.path.string().c_str());
        WhenChoiceDialogModal([&](QDialog* d) {
            EXPECT_EQ(PlanRows(d), (QStringList{"甲|2", "乙|1"}));
            SelectPlanRow(d, 0);
            ClickChoiceButton(d, "1575");
            EXPECT_EQ(PlanRows(d), QStringList{"乙|1"});
            // After the deletion 乙 has moved up to row 0, so the same index now selects the other
            // plan.
            SelectPlanRow(d, 0);
            ClickChoiceButton(d, ok ? "1" : "2");
        });
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        if (!ok) {
            EXPECT_EQ(ReadFile(file), before);
        } else {
            EXPECT_EQ(dlg.m_units, (std::vector<std::string>{"U3"}));
            // The deleted plan loses its name in the list and both of its keys. The comment line
            // at the top of the file is not written back either.
            EXPECT_EQ(ReadFile(file), PlanFileBytes({"defined=乙", "乙=U3", "乙_count=1"}));
        }
    }
}

TEST(SavedSelection, ChoosesUnitPlansByDoubleClickAndOK)
{
    TempDir dir;
    WriteFile(dir / "unitselect.properties", PlanFileBytes({"defined=甲", "甲=U1,U2", "甲_count=2"}));
    struct Case {
        bool select;
        bool doubleClickRow;
        int answer;
        std::vector<std::string> units;
    };
    const Case cases[] = {
        {true, true, IDOK, {"U1", "U2"}},
        {false, false, IDOK, {}},  // OK without a selection: no units
    };
    for (const Case& c : cases) {
        Report::CDlgSelectDefine dlg;
        dlg.SetDocPath(dir.path.string().c_str());
        WhenChoiceDialogModal([&](QDialog* d) {
            auto* list = ChoiceControl<QTreeWidget>(d, "1049");
            // A double click below the rows does nothing.
            if (!c.select) {
                // Three pixels above the bottom edge of the viewport, well below the single row.
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
                EXPECT_TRUE(d->isVisible());
            }
            if (c.select)
                SelectPlanRow(d, 0);
            if (c.doubleClickRow) {
                const QRect rect = list->visualItemRect(list->topLevelItem(0));
                // An item view treats a double click as one only on the item it last saw pressed;
                // otherwise it handles it as a plain press. The press therefore has to come first.
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            } else {
                ClickChoiceButton(d, "1");
            }
            // Closes a dialog that the choice left open, so that a failure shows up as a wrong
            // answer and not as a test that hangs.
            if (d->isVisible())
                ClickChoiceButton(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), c.answer);
        EXPECT_EQ(dlg.m_units, c.units);
    }
}

TEST(SavedSelection, FormulaPlansAreChosenByNameAndDeletedAtOnce)
{
    TempDir dir;
    const std::string file = dir / "formulaselect.properties";
    WriteFile(file, PlanFileBytes({"defined=甲,乙", "甲=1,0,1", "甲_count=2", "乙=0,0,1", "乙_count=1"}));
    Config config;
    config.Attach(file.c_str());
    RecordingMessageSink sink;
    Report::CDlgSelectFormulaDefine dlg;
    dlg.m_pConfig = &config;
    WhenChoiceDialogModal([&](QDialog* d) {
        // Unlike the unit plans, OK without a selected row is refused here: the dialog stays open
        // and gives the one message checked at the end.
        ClickChoiceButton(d, "1");
        EXPECT_TRUE(d->isVisible());
        SelectPlanRow(d, 0);
        ClickChoiceButton(d, "1575");
        // Read while the dialog is still open, which proves that the deletion is stored before OK
        // is pressed.
        EXPECT_EQ(ReadFile(file), PlanFileBytes({"defined=乙", "乙=0,0,1", "乙_count=1"}));
        SelectPlanRow(d, 0);
        ClickChoiceButton(d, "1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "乙");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"请选中一个方案"});
}

TEST(SavedSelection, ListsDamagedAndLargePlanFilesAsTheyRead)
{
    struct Case {
        const char* label;
        std::string bytes;
        int rows;
        QString firstRow;
    };
    // Builds the names 0 to 9999 in one list. Only plan 0 gets a count, and its text "abc" has to
    // appear in the row unchanged.
    std::string many = "defined=";
    for (int i = 0; i < 10000; ++i)
        many += (i ? "," : "") + std::to_string(i);
    many += "\r\n0_count=abc\r\n";
    // A missing count shows as an empty column, so a file cut inside 甲_co still lists "甲|". The
    // last case gives its length of 10, eight characters of "defined=" and two bytes after it.
    const Case cases[] = {
        {"empty names", "defined=,,,\r\n", 3, "|"},
        {"10,000 plans, a count that is no number", many, 10000, "0|abc"},
        {"cut in a key", Text::Utf8ToGbk("defined=甲\r\n甲_co"), 1, "甲|"},
        {"cut in the list", "defined=a,b", 2, "a|"},
        {"no line end, bytes that are no GBK", std::string("defined=\x81\x30", 10), 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir / "unitselect.properties", c.bytes);
        Report::CDlgSelectDefine dlg;
        dlg.SetDocPath(dir.path.string().c_str());
        WhenChoiceDialogModal([&](QDialog* d) {
            const QStringList rows = PlanRows(d);
            EXPECT_EQ(rows.size(), c.rows);
            // A null firstRow means that the text of the row is not checked, only the number of
            // rows. The test for an empty list keeps front() valid after a failed count.
            if (!c.firstRow.isNull() && !rows.isEmpty()) {
                EXPECT_EQ(rows.front(), c.firstRow);
            }
            ClickChoiceButton(d, "2");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST(SavedSelection, TicksTheFormulasOfOneTableOneByOne)
{
    STFORMULA a{"1", KIND_CALC, "T01", "A1=1", nullptr};
    STFORMULA b{"2", KIND_CALC, "T02", "B1=1", nullptr};
    STFORMULA c{"3", KIND_CALC, "T01", "A2=2", nullptr};
    STFORMULA e{"4", KIND_CALC, "T01", "A3=3", nullptr};
    // The formula of T02 is filtered out, leaving three rows for four formulas; row 1 is therefore
    // the third formula, "A2=2".
    const std::vector<STFORMULA*> formulas{&a, &b, &c, &e};
    for (const bool ok : {true, false}) {
        Report::CDlgSelectFormula dlg;
        dlg.SetFormulas("T01", formulas);
        dlg.SetSelectFlags({0});  // rows past the flags show ticked
        WhenChoiceDialogModal([&](QDialog* d) {
            auto* list = ChoiceControl<QTreeWidget>(d, "2014");
            ASSERT_EQ(list->topLevelItemCount(), 3);
            EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("A2=2"));
            EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
            EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);
            ClickChoiceButton(d, "1588");
            ClickChoiceButton(d, "1588");  // twice restores
            list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            ClickChoiceButton(d, ok ? "1" : "2");
        });
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        // OK returns one flag for each row: 0 as given, 0 for the row unticked by hand and 1 for
        // the row that had no flag. Cancel leaves the single flag that was set.
        EXPECT_EQ(dlg.GetSelectFlags(), ok ? (std::vector<int>{0, 0, 1}) : std::vector<int>{0});
    }
}

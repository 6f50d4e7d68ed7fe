/*
 * Drives the unit selection dialog as a real modal window over the demo document. Each window test
 * registers a callback with WhenModal and then calls DoModal, which blocks while the callback
 * finds widgets by their numeric names, works them and closes the window with "1" for OK or "2"
 * for Cancel. A condition is evaluated on the figures of one unit after another in the document's
 * own tables, so the tests also check that the former unit and its figures are back afterwards.
 * The last two tests go on to save, to show that edits reach the right unit.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "platform/ui/qt/FindReplaceDialog.h"
#include "report/ui/UnitSelectPanel.h"
#include "report/ui/UnitTree.h"
#include "table/Table.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::WhenModal;
using Keys = std::set<std::string>;

namespace {

// The demo in data entry on 110000, the dialog over its tree.
struct UnitSelDemo {
    // Declared before the dialog so that it is destroyed after it; the dialog holds plain pointers
    // to this document and its tree builder.
    UnitsTest::DemoDocument demo;
    CDlgUnitSel dialog;
    UnitSelDemo()
    {
        demo.doc.SetCurrentUnitKey("110000");
        (void)demo.doc.LoadUnitData();
        dialog.m_pDocument = &demo.doc;
        dialog.m_pUnitTreeBuilder = demo.doc.GetUnitTreeBuilder();
        // Drops what loading may have reported, so that a test can demand an empty sink.
        demo.sink.Clear();
    }
    // 利润总额 of the unit whose data the tables hold.
    std::string Profit()
    {
        std::string value;
        (void)demo.doc.GetScriptEngine()->Eval("", "t02.b4", value);
        return value;
    }
};

std::string Count(QWidget* w, const char* id = "1584")
{
    return Find<QLabel>(w, id)->text().toStdString();
}

void ChooseCondition(QWidget* w, const char* text)
{
    // Picks the item when the list has it and otherwise types the text, as for a free condition.
    // Setting the index from code does not emit activated, which Qt keeps for the user's own
    // choice.
    auto* combo = Find<QComboBox>(w, "1456");
    const int index = combo->findText(QString::fromUtf8(text));
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(QString::fromUtf8(text));
}

// Makes the item with the given unit code current. Items without a node are passed over, and an
// unknown key leaves the current item as it was.
void MakeTreeCurrent(QWidget* w, const char* key)
{
    auto* tree = Find<QTreeWidget>(w, "1285");
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const auto* node = Report::CNodeTreeCtrl::ItemNode(*it); node && node->code == key)
            tree->setCurrentItem(*it);
}

}  // namespace

// The condition holds for units with a profit above zero: 100009 with 60, 110000 with 50, and
// 120000. 130000 has a loss and stays unticked.
TEST(UnitSelDialog, ANamedConditionTicksTheProfitableUnitsAndKeepsTheCurrentUnit)
{
    UnitSelDemo s;
    std::vector<std::string> items;
    std::string count;
    WhenModal([&](QWidget* w) {
        auto* combo = Find<QComboBox>(w, "1456");
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        ChooseCondition(w, "<盈利单位>");
        Click(w, "1457");
        // Read while the window is open; the label belongs to it.
        count = Count(w);
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    EXPECT_EQ(items, (std::vector<std::string>{"......", "<亏损单位>", "<盈利单位>"}));
    EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"100009", "110000", "120000"}));
    EXPECT_EQ(count, "已选择3个单位");
    EXPECT_EQ(s.demo.doc.GetCurrentUnitKey(), "110000");
    // 50 is the profit of 110000, so the tables hold its figures again and not those of the last
    // unit queried.
    EXPECT_EQ(s.Profit(), "50");
    EXPECT_TRUE(s.demo.sink.Messages().empty());
}

// The query button is pressed three times, for a broken formula, an empty text and the "......"
// entry. The first two give one message each and the third none, hence two texts and an untouched
// selection.
TEST(UnitSelDialog, BadOrEmptyConditionsLeaveTheSelection)
{
    UnitSelDemo s;
    s.dialog.m_setSelUnits = {"130000"};
    WhenModal([&](QWidget* w) {
        ChooseCondition(w, "T02[1,1] >");
        Click(w, "1457");
        auto* combo = Find<QComboBox>(w, "1456");
        // The item is deselected before the text is emptied, so no list entry remains that could
        // serve as the condition.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        Click(w, "1457");
        // "......" runs nothing by itself.
        combo->setCurrentIndex(0);
        Click(w, "1457");
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"130000"}));
    const auto texts = s.demo.sink.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // The message shows the whole generated script. It sets bFlag to false, sets it to true inside
    // the condition's block and ends with bFlag as its value.
    EXPECT_EQ(texts[0].rfind("公式错：\nbFlag = false;\n", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("{bFlag = true;} bFlag;\n"), std::string::npos);
    EXPECT_EQ(texts[1], "单位条件不能为空");
    EXPECT_EQ(s.demo.doc.GetCurrentUnitKey(), "110000");
}

TEST(UnitSelDialog, ConditionsThatDoNotCompileAreShownWithTheirScript)
{
    UnitSelDemo s;
    std::string longCondition = "T02[B4] > 0";
    // Starts with 11 characters and grows by 18 a turn, so it stops at 11 + 278 * 18 = 5015. The
    // same text is used broken, with a trailing plus, and later intact, which shows that the
    // length is not what fails.
    while (longCondition.size() < 5000)
        longCondition += " AND (T02[B4] > 0)";
    for (const std::string& bad : {std::string("1 +"), std::string(")"), longCondition + " +"}) {
        s.dialog.m_setSelUnits = {"130000"};
        // One demo serves all the rounds, so selection and messages are reset for each.
        s.demo.sink.Clear();
        WhenModal([&](QWidget* w) {
            ChooseCondition(w, bad.c_str());
            Click(w, "1457");
            Click(w, "1");
        });
        EXPECT_EQ(s.dialog.DoModal(), IDOK);
        EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"130000"})) << bad.substr(0, 20);
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(s.demo.sink.Messages().size(), 1u) << bad.substr(0, 20);
        EXPECT_EQ(s.demo.sink.Messages()[0].text.rfind("公式错：\n", 0), 0u);
    }
    // A long condition that compiles runs.
    s.dialog.m_setSelUnits.clear();
    WhenModal([&](QWidget* w) {
        ChooseCondition(w, longCondition.c_str());
        Click(w, "1457");
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"100009", "110000", "120000"}));
}

// A condition that runs replaces the former selection even when no unit meets it: 100009 is
// dropped for "T02[B4] > 1000". The number 1 and the string "x" do not count as true.
TEST(UnitSelDialog, OnlyABooleanTrueSelects)
{
    UnitSelDemo s;
    struct Case {
        const char* condition;
        Keys chosen;
    } cases[] = {
        {"T02[B4] < 0", {"130000"}},
        {"T02[B4] > 1000", {}},
        // Comparisons that call the formula helpers.
        {"(T02[B4] >= 40) AND (T02[B4] <= 50)", {"110000", "120000"}},
        {"T02[B4] = 60", {"100009"}},
        {"1", {}},
        {"\"x\"", {}},
    };
    for (const Case& c : cases) {
        s.dialog.m_setSelUnits = {"100009"};
        WhenModal([&](QWidget* w) {
            ChooseCondition(w, c.condition);
            Click(w, "1457");
            Click(w, "1");
        });
        EXPECT_EQ(s.dialog.DoModal(), IDOK);
        EXPECT_EQ(s.dialog.m_setSelUnits, c.chosen) << c.condition;
    }
}

TEST(UnitSelDialog, ButtonsTreeCommandsAndTheParentOfTheTreesUnit)
{
    UnitSelDemo s;
    // Not a unit of the demo. Inverting therefore ticks all four units and loses this key.
    s.dialog.m_setSelUnits = {"999999"};
    std::string all, inverted, none, preset, children;
    WhenModal([&](QWidget* w) {
        Click(w, "1570");
        preset = Count(w);
        Click(w, "1300");
        all = Count(w);
        Click(w, "1570");
        inverted = Count(w);
        // Nothing is ticked at this point and the list tab is in front. The first two buttons
        // complain of the empty selection, while the third asks for the tree view; the order of
        // the three texts below relies on this order of clicks.
        Click(w, "1018");
        Click(w, "1019");
        Click(w, "1520");
        Find<QTabBar>(w, "1356")->setCurrentIndex(1);
        MakeTreeCurrent(w, "100009");
        // Replaces the selection by the children of the tree's current unit, without that unit
        // itself: three units for 100009.
        s.dialog.Panel()->OnTreeCommand(1414);
        children = Count(w);
        MakeTreeCurrent(w, "110000");
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    EXPECT_EQ(preset, "已选择4个单位");
    EXPECT_EQ(all, "已选择4个单位");
    EXPECT_EQ(inverted, "已选择0个单位");
    EXPECT_EQ(children, "已选择3个单位");
    EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"110000", "120000", "130000"}));
    // The parent comes from the unit current in the tree when OK is pressed, 110000, and not from
    // the ticked units.
    EXPECT_EQ(s.dialog.m_strParentCode, "100009");
    EXPECT_EQ(s.demo.sink.Texts(), (std::vector<std::string>{"你没有选取单位!", "你没有选取单位!",
                                                             "请切换到桉树选择视图修改父单位代码!"}));
}

// The tree stands on 110000, which has a parent, so the empty code is due to Cancel alone.
TEST(UnitSelDialog, CancelGivesNoParentCode)
{
    UnitSelDemo s;
    WhenModal([&](QWidget* w) {
        Find<QTabBar>(w, "1356")->setCurrentIndex(1);
        MakeTreeCurrent(w, "110000");
        Click(w, "2");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(s.dialog.m_strParentCode, "");
}

// The search text is a regular expression tried on codes and on names. "^12" finds 120000 in row
// 2, counted from 0, and "三分" finds a name in row 3. The lone "(" is not a valid pattern; it gives
// a message, and the search can go on afterwards.
TEST(UnitSelDialog, FindSelectsTheListRowAndTheTreeItem)
{
    UnitSelDemo s;
    int row = -1, nameRow = -1;
    std::string treeUnit;
    WhenModal([&](QWidget* w) {
        Click(w, "1473");
        CFindReplaceDialog* find = s.dialog.Panel()->GetFindDialog();
        ASSERT_NE(find, nullptr);
        Find<QLineEdit>(find, "1152")->setText(QStringLiteral("^12"));
        find->RequestFindNext();
        row = Find<QTableView>(w, "1298")->currentIndex().row();
        const auto* node = Report::CNodeTreeCtrl::ItemNode(Find<QTreeWidget>(w, "1285")->currentItem());
        // The tree may have no current item or one without a node; the empty text then fails the
        // comparison instead of crashing.
        treeUnit = node ? node->code : "";
        Find<QLineEdit>(find, "1152")->setText(QStringLiteral("("));
        find->RequestFindNext();
        Find<QLineEdit>(find, "1152")->setText(QStringLiteral("三分"));
        find->RequestFindNext();
        nameRow = Find<QTableView>(w, "1298")->currentIndex().row();
        Click(w, "2");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(treeUnit, "120000");
    EXPECT_EQ(nameRow, 3);
    EXPECT_EQ(s.demo.sink.Texts(), (std::vector<std::string>{"查找内容不是有效的正则表达式: ("}));
}

// The condition typed as " t02[b4] > 45 " arrives trimmed and in upper case, so entering "T02[B4]
// > 45" later finds the same entry and the list keeps four items. The table is in design mode only
// while the generator is open.
TEST(UnitSelDialog, TheGeneratorsConditionIsAddedOnceAndTheUnitComesBack)
{
    UnitSelDemo s;
    std::vector<std::string> items;
    std::string chosen, afterCancel;
    bool designWhileOpen = false;
    WhenModal([&](QWidget* w) {
        auto* combo = Find<QComboBox>(w, "1456");
        // 条件, the generator's formula upper-cased.
        WhenModal(
            [&](QWidget* generator) {
                designWhileOpen = s.demo.doc.FindTable("T02")->IsDesignMode();
                Find<QLineEdit>(generator, "1025")->setText(QStringLiteral(" t02[b4] > 45 "));
                Click(generator, "1");
            },
            w);
        // Blocks until the generator closes, so the callback that fills it in has to be registered
        // first.
        Click(w, "1450");
        chosen = combo->currentText().toStdString();
        // The same again selects the item it made.
        WhenModal(
            [&](QWidget* generator) {
                Find<QLineEdit>(generator, "1025")->setText(QStringLiteral("T02[B4] > 45"));
                Click(generator, "1");
            },
            w);
        Click(w, "1450");
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        // "......" opens the generator; cancelled, nothing stays selected.
        WhenModal([&](QWidget* generator) { Click(generator, "2"); }, w);
        combo->setCurrentIndex(0);
        // Emitted by hand, since setting the index from code does not send the signal that a
        // user's choice does.
        emit combo->activated(0);
        // Index and text in one string: "-1" means that no item is selected and the edit line is
        // empty.
        afterCancel = std::to_string(combo->currentIndex()) + combo->currentText().toStdString();
        ChooseCondition(w, "T02[B4] > 45");
        Click(w, "1457");
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    EXPECT_TRUE(designWhileOpen);
    EXPECT_EQ(chosen, "T02[B4] > 45");
    EXPECT_EQ(items, (std::vector<std::string>{"......", "<亏损单位>", "<盈利单位>", "T02[B4] > 45"}));
    EXPECT_EQ(afterCancel, "-1");
    // 60 and 50 are above 45. 120000 meets "T02[B4] >= 40" in an earlier test but not this bound.
    EXPECT_EQ(s.dialog.m_setSelUnits, (Keys{"100009", "110000"}));
    EXPECT_FALSE(s.demo.doc.FindTable("T02")->IsDesignMode());
    EXPECT_EQ(s.demo.doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(s.Profit(), "50");
}

namespace {

// Stands in for the parent dialog: enters 130000 and confirms.
int MoveUnderThirdUnit(CDlgSetParent& dialog)
{
    dialog.m_strText = "130000";
    return IDOK;
}

// A figure of the tables; an empty cell is 0.
double Figure(const std::string& text)
{
    // std::stod throws on an empty string, so the empty cell is dealt with first.
    return text.empty() ? 0 : std::stod(text);
}

// 货币资金 期末数 of the unit as stored, read through a fresh load.
double StoredCash(CQuorbinDoc& doc, const std::string& key)
{
    // Reading another unit goes through the document's only set of tables, so the current unit is
    // remembered and loaded again at the end. Unsaved edits are lost on the way; save before
    // calling.
    const std::string current = doc.GetCurrentUnitKey();
    doc.SetCurrentUnitKey(key);
    // Emptied before loading, so that no figure of the former unit can pass for one of this unit.
    doc.ClearAllTables();
    (void)doc.LoadUnitData();
    const double value = Figure(doc.FindTable("T01")->GetCellValue(1, 2));
    doc.SetCurrentUnitKey(current);
    doc.ClearAllTables();
    (void)doc.LoadUnitData();
    return value;
}

}  // namespace

// The parent code of the tree's unit changes; the unit that was current is
// current again with its own figures, so the next save writes them there.
TEST(UnitSelDialog, TheParentCodeButtonLeavesTheFormerUnitCurrent)
{
    UnitSelDemo s;
    CQuorbinDoc& doc = s.demo.doc;
    CTable* balance = doc.FindTable("T01");
    ASSERT_EQ(Figure(balance->GetCellValue(1, 2)), 100);
    // Must be set before the button is clicked and reset after the dialog closes, or later tests
    // would get this answer as well.
    CDlgSetParent::s_pRunner = MoveUnderThirdUnit;
    WhenModal([&](QWidget* w) {
        Find<QTabBar>(w, "1356")->setCurrentIndex(1);
        MakeTreeCurrent(w, "120000");
        Click(w, "1520");
        Click(w, "1");
    });
    EXPECT_EQ(s.dialog.DoModal(), IDOK);
    CDlgSetParent::s_pRunner = nullptr;
    // The part after << is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(s.demo.sink.Texts().empty()) << s.demo.sink.Texts().front();
    EXPECT_EQ(s.demo.Units().GetParentUnit("120000"), "130000");
    EXPECT_EQ(doc.GetCurrentUnitKey(), "110000");
    EXPECT_EQ(Figure(balance->GetCellValue(1, 2)), 100);

    // Edits another cell than the one compared, so a save under the wrong key would show as a
    // changed figure of 120000 in cell (1,2).
    ASSERT_GE(balance->SetCellValue(2, 2, "51"), 0);
    balance->SetTableDataModified(true);
    doc.OnSaveUnitData();
    EXPECT_EQ(StoredCash(doc, "120000"), 80);
    EXPECT_EQ(StoredCash(doc, "110000"), 100);
    // StoredCash has just loaded 110000 again, so the 51 comes from storage and not from the edit
    // in memory.
    EXPECT_EQ(Figure(doc.FindTable("T01")->GetCellValue(2, 2)), 51);
}

// Clearing the current unit's data empties its tables: nothing of the
// cleared figures is saved back with the next edit.
TEST(UnitSelDialog, ClearingTheCurrentUnitEmptiesItsTables)
{
    UnitSelDemo s;
    CQuorbinDoc& doc = s.demo.doc;
    CTable* balance = doc.FindTable("T01");
    ASSERT_EQ(Figure(balance->GetCellValue(1, 2)), 100);
    ASSERT_EQ(s.Profit(), "50");
    s.dialog.m_setSelUnits = {"110000"};
    s.demo.sink.Answer(IDYES);
    // Called directly without opening the window; the selection and the answer to the question are
    // already in place.
    s.dialog.OnBtnClearData();
    const std::vector<std::string> asked = {"数据清除后将不能恢复!!\n\n你确实要清除选择的1个单位的数据吗?",
                                            "数据清除成功!"};
    EXPECT_EQ(s.demo.sink.Texts(), asked);
    EXPECT_EQ(Figure(balance->GetCellValue(1, 2)), 0);
    // The emptied tables must not count as edited, since nothing was typed into them.
    EXPECT_FALSE(balance->GetTableDataModified());

    ASSERT_GE(balance->SetCellValue(2, 2, "51"), 0);
    balance->SetTableDataModified(true);
    doc.OnSaveUnitData();
    // The cleared cell stays 0 after another cell was edited and saved. Had the tables kept the
    // old figures, this save would have written the 100 back.
    EXPECT_EQ(StoredCash(doc, "110000"), 0);
    EXPECT_EQ(Figure(doc.FindTable("T01")->GetCellValue(2, 2)), 51);
    EXPECT_EQ(StoredCash(doc, "120000"), 80);
    // The cover, and with it the unit, stays.
    EXPECT_EQ(s.demo.Units().GetUnitName("110000"), "第一分公司");
}

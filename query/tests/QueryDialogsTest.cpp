/*
 * Drives the query dialogs the way a user would and checks the answer, the messages and the fields
 * they leave behind. A test sets a dialog's public fields, hands its steps to RunQueryDialog, and
 * reads the fields again once the modal loop has ended. A refused input keeps the dialog open, so
 * the helper rejects it and the answer is IDCANCEL. Several tests run one dialog object
 * repeatedly, so what an accepted run stores is where the next run starts.
 */
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "query/tests/QueryDialogTestSupport.h"
#include "query/tests/QueryTestTables.h"
#include "query/ui/DlgAdvQueryProperty.h"
#include "query/ui/QueryNumberDialogs.h"
#include "query/ui/DlgMoneyTransfer.h"
#include "query/ui/QueryNameDialogs.h"
#include "table/CellPropertyKeys.h"
#include "table/CommandCellsProperty.h"

namespace {

using QueryTest::Click;
using QueryTest::Control;
using QueryTest::RunQueryDialog;
using QueryTest::Type;

// The one message for every malformed ID. The cases below pin down a leading digit, a hyphen, an
// inner blank and letters outside ASCII.
const char* const kIDRule = "查询表ID只能以字母或下划线开头且由字母、数字以及下划线组成的字符串构成";

// Each refused case has exactly one bad text and expects exactly one message, so a check that
// reports twice or goes on after a refusal would fail.
TEST(QueryDialogs, NewTemplateChecksItsTextsInOrder)
{
    struct Case {
        const char* name;
        const char* tableID;
        int answer;
        std::vector<std::string> messages;
    };
    // Blanks count as empty: "   " gives the message for an empty name, and "  " the one for an
    // empty ID rather than the ID rule. Path characters and ".." make a name unusable.
    for (const Case& c : std::vector<Case>{
             {" 资产 ", "_a1", IDOK, {}},
             {"   ", "Q1", IDCANCEL, {"查询模板名不能为空"}},
             {"..\\x", "Q1", IDCANCEL, {"名称不合法!"}},
             {"a/b", "Q1", IDCANCEL, {"名称不合法!"}},
             {"t", "1a", IDCANCEL, {kIDRule}},
             {"t", "a-b", IDCANCEL, {kIDRule}},
             {"t", "a b", IDCANCEL, {kIDRule}},
             {"t", "中文", IDCANCEL, {kIDRule}},
             {"t", "  ", IDCANCEL, {"查询表ID不能为空"}},
         }) {
        Query::CDlgInputNewQueryTemplate dlg;
        // The ID is given through the field and not typed, so it is checked on OK even if the user
        // never touched it.
        dlg.m_strQueryTableID = c.tableID;
        const auto run = RunQueryDialog(dlg, [&](QDialog* d) {
            EXPECT_EQ(QStringLiteral("请输入新建信息"), d->windowTitle());
            Type(d, "1003", c.name);
            Click(d, "1");
        });
        EXPECT_EQ(c.answer, run.answer) << c.name << " " << c.tableID;
        EXPECT_EQ(c.messages, run.messages) << c.name << " " << c.tableID;
        if (c.answer == IDOK) {
            // The blanks around " 资产 " are cut off. No kind was given or ticked, which yields 1.
            EXPECT_EQ("资产", dlg.m_strTemplateName);
            EXPECT_EQ(1, dlg.m_nKind);
        }
    }
}

TEST(QueryDialogs, NewTemplateKindFixedOrChosen)
{
    struct Case {
        int given;
        const char* tick;  // the radio the user ticks, or none
        int kind;
        bool fixed;
    };
    // A given kind of 2 or 3 locks the choice but leaves 1015 open, so 3 can still become 4. With
    // -1 nothing is given: all is open, and the kind is 1 unless another radio is ticked, as 1013
    // gives 2.
    for (const Case& c : std::vector<Case>{{3, "1015", 4, true},
                                           {3, nullptr, 3, true},
                                           {2, nullptr, 2, true},
                                           {-1, nullptr, 1, false},
                                           {-1, "1013", 2, false}}) {
        Query::CDlgInputNewQueryTemplate dlg;
        dlg.m_nKind = c.given;
        const auto run = RunQueryDialog(dlg, [&](QDialog* d) {
            // Radio 1012 stands for the locked ones; 1015 is enabled whether the kind is fixed or
            // not.
            EXPECT_EQ(c.fixed, !Control<QRadioButton>(d, "1012")->isEnabled());
            EXPECT_TRUE(Control<QRadioButton>(d, "1015")->isEnabled());
            Type(d, "1003", "t");
            // Without a tick the radio that the dialog preselected decides the kind.
            if (c.tick)
                Control<QRadioButton>(d, c.tick)->setChecked(true);
            Click(d, "1");
        });
        EXPECT_EQ(IDOK, run.answer);
        EXPECT_EQ(c.kind, dlg.m_nKind) << c.given;
    }
}

TEST(QueryDialogs, TableGroupAndRenameDialogsRefuseEmptyAndUnusableNames)
{
    {
        Query::CDlgInputQueryTable dlg;
        // "2Q" starts with a digit and is refused although the name is fine.
        auto run = RunQueryDialog(dlg, [](QDialog* d) {
            Type(d, "1004", " 查询2 ");
            Type(d, "1005", "2Q");
            Click(d, "1");
        });
        EXPECT_EQ(std::vector<std::string>{kIDRule}, run.messages);
        // The same dialog object runs again after the refusal. Both texts are stored without their
        // outer blanks, so " Q_2 " satisfies the ID rule.
        run = RunQueryDialog(dlg, [](QDialog* d) {
            Type(d, "1004", " 查询2 ");
            Type(d, "1005", " Q_2 ");
            Click(d, "1");
        });
        EXPECT_EQ(IDOK, run.answer);
        EXPECT_EQ("查询2", dlg.m_strQueryTableName);
        EXPECT_EQ("Q_2", dlg.m_strQueryTableID);
    }
    struct Case {
        const char* typed;
        std::vector<std::string> group;   // CDlgInputName
        std::vector<std::string> rename;  // CDlgChangeName
    };
    // One typed text goes through both dialogs. They differ in the message for an empty name and
    // agree on what makes a name unusable.
    for (const Case& c : std::vector<Case>{{" ", {"输入名称不能为空"}, {"新名称不能为空"}},
                                           {"..", {"名称不合法!"}, {"名称不合法!"}},
                                           {"a:b", {"名称不合法!"}, {"名称不合法!"}},
                                           {" 新建组1 ", {}, {}}}) {
        Query::CDlgInputName input;
        auto run = RunQueryDialog(input, [&](QDialog* d) {
            Type(d, "1012", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(c.group, run.messages) << c.typed;
        Query::CDlgChangeName change;
        // The old name fills the read-only field 1004 and the new name the editable 1005, so the
        // user starts from the present name.
        change.m_strOldName = change.m_strNewName = "旧";
        run = RunQueryDialog(change, [&](QDialog* d) {
            EXPECT_TRUE(Control<QLineEdit>(d, "1004")->isReadOnly());
            EXPECT_EQ(QStringLiteral("旧"), Control<QLineEdit>(d, "1005")->text());
            Type(d, "1005", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(c.rename, run.messages) << c.typed;
        // No expected message marks the accepted case, the one where the trimmed name must have
        // been stored.
        if (c.rename.empty()) {
            EXPECT_EQ("新建组1", input.m_strName);
            EXPECT_EQ("新建组1", change.m_strNewName);
        }
    }
}

TEST(QueryDialogs, MoneyTransferDividesTickedExpressions)
{
    auto table = QueryTest::MakeTable("Q1", 2, 3);
    using Keys = ZelkorTable::CommandCellsPropertyKeys;
    Properties numeric;
    numeric.SetString(Keys::PROP_dataType, "numeric");
    // The rectangle is left, top, right, bottom with both ends included: columns 0 to 2, rows 0 to
    // 1, the whole table. The text type for the single cell (1,2) comes second, or this would
    // overwrite it.
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(0, 0, 2, 1), numeric, nullptr));
    Properties text;
    text.SetString(Keys::PROP_dataType, "text");
    table->Execute(new ZelkorTable::CommandCellsProperty(table.get(), CRect(2, 1, 2, 1), text, nullptr));
    // "A1" stands in two numeric cells and in the text cell, and (1,1) is empty. Six cells thus
    // give three list entries.
    const char* texts[2][3] = {{"A1", "B1", "A1"}, {"C1", "", "A1"}};  // (1,2) is a text cell
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table->GetCell(r, c).SetText(texts[r][c]);

    Query::CDlgMoneyTransfer dlg;
    dlg.m_pTable = table.get();
    auto run = RunQueryDialog(dlg, [](QDialog* d) {
        auto* list = Control<QListWidget>(d, "1007");
        ASSERT_EQ(3, list->count());  // A1, B1, C1: distinct, in table order
        EXPECT_EQ(QStringLiteral("C1"), list->item(2)->text());
        Click(d, "5");
        Click(d, "1009");
        // The entry is unticked after both buttons, so the tick that follows is what selects "A1";
        // "B1" must stay as it is.
        EXPECT_EQ(Qt::Unchecked, list->item(0)->checkState());
        list->item(0)->setCheckState(Qt::Checked);
        Type(d, "1008", "1000");
        Click(d, "1");
    });
    EXPECT_EQ(IDOK, run.answer);
    // One ticked entry changes each numeric cell with that text, here (0,0) and (0,2). The text
    // cell (1,2) keeps its "A1".
    EXPECT_EQ("(A1)/1000", table->GetCell(0, 0).GetText());
    EXPECT_EQ("(A1)/1000", table->GetCell(0, 2).GetText());
    EXPECT_EQ("A1", table->GetCell(1, 2).GetText());
    EXPECT_EQ("B1", table->GetCell(0, 1).GetText());

    // Again: the entry is the new text.
    run = RunQueryDialog(dlg, [](QDialog* d) {
        // The list is built anew for each run, so item 0 is now "(A1)/1000" and dividing wraps it
        // once more.
        Control<QListWidget>(d, "1007")->item(0)->setCheckState(Qt::Checked);
        Type(d, "1008", "1000");
        Click(d, "1");
    });
    EXPECT_EQ("((A1)/1000)/1000", table->GetCell(0, 0).GetText());

    struct Case {
        const char* divisor;
        int answer;
        std::vector<std::string> messages;
    };
    // Dividing by 1 is accepted but adds no "/1" to the text. 99999999999 exceeds a 32-bit int and
    // gets the same message as an empty field. No case changes the table, so all of them start
    // from the same text.
    for (const Case& c : std::vector<Case>{{"0", IDCANCEL, {"除数不能为0"}},
                                           {"1", IDOK, {}},
                                           {"99999999999", IDCANCEL, {"请输入一个整数。"}},
                                           {"", IDCANCEL, {"请输入一个整数。"}}}) {
        run = RunQueryDialog(dlg, [&](QDialog* d) {
            Click(d, "5");
            Type(d, "1008", c.divisor);
            Click(d, "1");
        });
        EXPECT_EQ(c.answer, run.answer) << c.divisor;
        EXPECT_EQ(c.messages, run.messages) << c.divisor;
        EXPECT_EQ("((A1)/1000)/1000", table->GetCell(0, 0).GetText()) << c.divisor;
    }
    // The field takes digits only.
    run = RunQueryDialog(dlg, [](QDialog* d) {
        QLineEdit* edit = Control<QLineEdit>(d, "1008");
        edit->clear();
        // Key events pass through the field's input check, whereas the setText behind Type does
        // not. The minus and the x are dropped, leaving "57".
        QTest::keyClicks(edit, "-5x7");
        EXPECT_EQ(QStringLiteral("57"), edit->text());
    });
}

TEST(QueryDialogs, AdvancedPropertiesAndRowCount)
{
    Query::CDlgAdvQueryProperty adv;
    // The column count has to be set before the run, as it limits the spin box 1019.
    adv.SetColCount(5);
    adv.m_nTotalScalar = 2;
    adv.m_bNeedSum = true;
    auto run = RunQueryDialog(adv, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("查询参数设置"), d->windowTitle());
        EXPECT_EQ(5, Control<QSpinBox>(d, "1019")->maximum());
        EXPECT_EQ(0, Control<QSpinBox>(d, "1021")->minimum());
        EXPECT_EQ(QStringLiteral("2"), Control<QLineEdit>(d, "1011")->text());
        EXPECT_TRUE(Control<QCheckBox>(d, "1016")->isChecked());
        Control<QSpinBox>(d, "1021")->setValue(4);
        Control<QCheckBox>(d, "1022")->setChecked(true);
        Click(d, "1");
    });
    EXPECT_EQ(IDOK, run.answer);
    EXPECT_EQ(4, adv.m_nHoriScalar);
    // The total was shown but not edited, so it must come back unchanged next to the edited
    // horizontal value.
    EXPECT_EQ(2, adv.m_nTotalScalar);
    EXPECT_TRUE(adv.m_bNeverPrompt);

    Query::CDlgInputNumber number;
    // The limits are 1 and 100000: 100001 is refused and 100000 taken. The accepted case comes
    // last, so the checks after the loop see its values.
    for (const auto& [typed, answer] : std::vector<std::pair<const char*, int>>{{"0", IDCANCEL},
                                                                               {"100001", IDCANCEL},
                                                                               {"100000", IDOK}}) {
        run = RunQueryDialog(number, [&](QDialog* d) {
            EXPECT_EQ(QStringLiteral("插入行数:"), Control<QLabel>(d, "1032")->text());
            // The spin box ends at 100 while the typed text may go up to 100000, so the limit on
            // the text is a separate one.
            EXPECT_EQ(100, Control<QSpinBox>(d, "1031")->maximum());
            Type(d, "1030", typed);
            Control<QCheckBox>(d, "1029")->setChecked(true);
            Click(d, "1");
        });
        EXPECT_EQ(answer, run.answer) << typed;
    }
    EXPECT_EQ(100000, number.m_nCount);
    EXPECT_EQ(1, number.m_nInsertAfter);
    // The variable holds the last run, which was accepted and therefore silent.
    EXPECT_EQ(std::vector<std::string>{}, run.messages);
}

TEST(QueryDialogs, RowHeightOrColumnWidthFromOneToAThousand)
{
    Query::DfWidthDlg width;
    width.m_nValue = 80;
    const struct {
        const char* typed;
        int answer;
        unsigned value;
    } cases[] = {{"0", IDCANCEL, 80}, {"1001", IDCANCEL, 80}, {"abc", IDCANCEL, 80}, {"1000", IDOK, 1000}};
    for (const auto& c : cases) {
        const DialogRun run = RunQueryDialog(width, [&](QDialog* d) {
            EXPECT_EQ(QStringLiteral("155"), d->objectName());
            EXPECT_EQ(1000, Control<QSpinBox>(d, "1029")->maximum());
            Type(d, "1022", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(c.answer, run.answer) << c.typed;
        EXPECT_EQ(c.value, width.m_nValue) << c.typed;
        // A message appears exactly when the input is refused.
        EXPECT_EQ(c.answer == IDOK, run.messages.empty()) << c.typed;
    }
}

}  // namespace

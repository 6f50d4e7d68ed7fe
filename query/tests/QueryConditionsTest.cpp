/*
 * Runs the query condition dialog on a Properties object. Conditions holds the entries separated
 * by ||, and Condition holds the ticked ones, each in parentheses and joined by and.
 * RunQueryDialog shows the dialog, lets the callback work its controls by name and returns the
 * answer with the messages; 1 is OK, 2 cancels and 4 deletes the selected entry.
 */
#include <string>
#include <vector>

#include <QListWidget>

#include <gtest/gtest.h>

#include "query/tests/QueryDialogTestSupport.h"
#include "query/ui/DlgQueryConditions.h"
#include "table/Properties.h"

namespace {

using QueryTest::Click;
using QueryTest::Control;
using QueryTest::RunQueryDialog;

QListWidget* ConditionList(QDialog* d)
{
    return Control<QListWidget>(d, "1006");
}

// Keeps the list order, so comparing with the expected entries checks order, text and tick
// together.
std::vector<std::pair<std::string, bool>> Entries(QDialog* d)
{
    std::vector<std::pair<std::string, bool>> entries;
    QListWidget* list = ConditionList(d);
    for (int i = 0; i < list->count(); ++i)
        entries.emplace_back(list->item(i)->text().toStdString(), list->item(i)->checkState() == Qt::Checked);
    return entries;
}

TEST(QueryConditions, OpeningSplitsTheListAndTicksWhatTheConditionHolds)
{
    struct Case {
        const char* conditions;
        const char* condition;
        std::vector<std::pair<std::string, bool>> entries;
    };
    // An entry is ticked when the condition contains its text anywhere: (AB) ticks A, B and AB.
    // Empty pieces between separators make no entry, so |||| gives an empty list.
    for (const Case& c : std::vector<Case>{
             {"||A||", "", {{"A", false}}},
             {"||||", "", {}},
             {"", "", {}},
             {"A||B||AB", "(AB)", {{"A", true}, {"B", true}, {"AB", true}}},
             {"X>1||Y<2", "(X>1)", {{"X>1", true}, {"Y<2", false}}},
         }) {
        Properties props;
        props.SetString("Conditions", c.conditions);
        props.SetString("Condition", c.condition);
        Query::CDlgQueryConditions dlg;
        dlg.m_pProperties = &props;
        const auto run = RunQueryDialog(dlg, [&](QDialog* d) {
            EXPECT_EQ(QStringLiteral("请选择查询条件(多个条件之间是与的关系)"), d->windowTitle());
            EXPECT_EQ(c.entries, Entries(d)) << c.conditions;
            Click(d, "2");
        });
        EXPECT_EQ(IDCANCEL, run.answer);
        EXPECT_EQ(c.conditions, props.GetString("Conditions", "")) << "cancel writes nothing";
    }
}

TEST(QueryConditions, OkWritesEveryEntryAndTheTickedOnes)
{
    Properties props;
    props.SetString("Conditions", "A>0||B=1||C=2");
    Query::CDlgQueryConditions dlg;
    dlg.m_pProperties = &props;
    auto run = RunQueryDialog(dlg, [](QDialog* d) {
        ConditionList(d)->item(0)->setCheckState(Qt::Checked);
        ConditionList(d)->item(2)->setCheckState(Qt::Checked);
        Click(d, "1");
    });
    EXPECT_EQ(IDOK, run.answer);
    EXPECT_EQ("A>0||B=1||C=2", props.GetString("Conditions", ""));
    EXPECT_EQ("(A>0)and (C=2)", props.GetString("Condition", ""));

    // None ticked: refused, nothing written.
    run = RunQueryDialog(dlg, [](QDialog* d) {
        for (int i = 0; i < ConditionList(d)->count(); ++i)
            ConditionList(d)->item(i)->setCheckState(Qt::Unchecked);
        Click(d, "1");
    });
    // OK with nothing ticked leaves the properties as the first run wrote them, and the run ends
    // as a cancel.
    EXPECT_EQ(IDCANCEL, run.answer);
    EXPECT_EQ(std::vector<std::string>{"没有选中条件!"}, run.messages);
    EXPECT_EQ("(A>0)and (C=2)", props.GetString("Condition", ""));

    // Deleting the selected entry; one ticked gives its condition alone.
    run = RunQueryDialog(dlg, [](QDialog* d) {
        // A>0 goes away, while the stored (A>0)and (C=2) still ticks C=2 on opening, so OK has one
        // entry to write.
        ConditionList(d)->setCurrentRow(0);
        Click(d, "4");
        Click(d, "1");
    });
    EXPECT_EQ(IDOK, run.answer);
    EXPECT_EQ("B=1||C=2", props.GetString("Conditions", ""));
    EXPECT_EQ("(C=2)", props.GetString("Condition", ""));
}

TEST(QueryConditions, LongConditionsSurvive)
{
    Properties props;
    // 1048576 characters in one entry. They are all x, so the condition (y) ticks only the second
    // entry and OK needs no further click.
    const std::string big(1 << 20, 'x');
    props.SetString("Conditions", (big + "||y").c_str());
    props.SetString("Condition", "(y)");
    Query::CDlgQueryConditions dlg;
    dlg.m_pProperties = &props;
    const auto run = RunQueryDialog(dlg, [](QDialog* d) {
        EXPECT_EQ(2, ConditionList(d)->count());
        Click(d, "1");
    });
    EXPECT_EQ(IDOK, run.answer);
    EXPECT_EQ(big + "||y", props.GetString("Conditions", ""));
}

}  // namespace

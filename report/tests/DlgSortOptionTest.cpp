/*
 * Runs the sort option dialog over three fixed candidates and checks the columns, directions and
 * messages it leaves. A test gives RunSortOption an action, which runs inside the modal loop
 * before OK is pressed; the results are copied out once DoModal has returned. Ticks and selection
 * are separate: buttons and keys act on the selected row, while OK returns the ticked ones in list
 * order.
 */
#include <string>
#include <vector>

#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "report/tests/ChoiceDialogSupport.h"
#include "report/ui/DlgSortOption.h"

using namespace ReportTest;

namespace {

// columns and ascending run in parallel: entry i of one belongs to entry i of the other. Both are
// empty after a refused OK and Cancel.
struct SortOptionRun {
    int answer = 0;
    std::vector<int> columns;
    std::vector<bool> ascending;
    std::vector<std::string> messages;
};

void TickSortRow(QTreeWidget* list, int row)
{
    list->topLevelItem(row)->setCheckState(0, Qt::Checked);
}

void SelectSortRow(QTreeWidget* list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
}

// Runs the dialog over the candidates A, B, C (columns 10, 11, 12); the
// action does what the user does, then OK is pressed and, should the dialog
// stay, Cancel.
SortOptionRun RunSortOption(std::function<void(QDialog*, QTreeWidget*)> action)
{
    RecordingMessageSink sink;
    Report::CDlgSortOption dlg;
    dlg.m_columns = {10, 11, 12};
    dlg.m_captions = {"A", "B", "C"};
    SortOptionRun run;
    WhenChoiceDialogModal([&](QDialog* d) {
        auto* list = ChoiceControl<QTreeWidget>(d, "1002");
        action(d, list);
        ClickChoiceButton(d, "1");
        // An accepted OK has already hidden the dialog. After a refused one, Cancel is needed or
        // DoModal would not return.
        if (d->isVisible())
            ClickChoiceButton(d, "2");
    });
    run.answer = dlg.DoModal();
    run.columns = dlg.m_sortColumns;
    run.ascending = dlg.m_ascending;
    run.messages = sink.Texts();
    return run;
}

}  // namespace

TEST(DlgSortOption, ReturnsTheTickedColumnsInListOrderWithTheirDirections)
{
    const SortOptionRun run = RunSortOption([](QDialog* d, QTreeWidget* list) {
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("B"));
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("升序"));
        // The names' column shows: the list is laid out before its widths.
        EXPECT_EQ(list->header()->sectionSize(0), list->viewport()->width() - list->header()->sectionSize(1));
        EXPECT_GE(list->header()->sectionSize(0), 100);
        // Ticks C and A, then moves C up twice, giving C, A, B. Button 1480 makes C descending, so
        // the result is 12 descending, then 10 ascending; the tick order does not matter.
        TickSortRow(list, 2);
        TickSortRow(list, 0);
        SelectSortRow(list, 2);
        ClickChoiceButton(d, "1027");
        ClickChoiceButton(d, "1027");
        ClickChoiceButton(d, "1027");  // already at the top: nothing
        ClickChoiceButton(d, "1480");
        // B was set to descending but stays unticked.
        SelectSortRow(list, 2);
        ClickChoiceButton(d, "1480");
    });
    EXPECT_EQ(run.answer, IDOK);
    EXPECT_EQ(run.columns, (std::vector<int>{12, 10}));
    EXPECT_EQ(run.ascending, (std::vector<bool>{false, true}));
    EXPECT_TRUE(run.messages.empty());
}

TEST(DlgSortOption, KeysActOnTheSelectedRowWhereverTheFocusIs)
{
    const SortOptionRun run = RunSortOption([](QDialog* d, QTreeWidget* list) {
        for (int row : {0, 1, 2})
            TickSortRow(list, row);
        // B becomes descending and moves below C, giving A, C, B. A is then set to descending and
        // back to ascending, so the directions end as true, true, false.
        SelectSortRow(list, 1);
        QPushButton* up = ChoiceControl<QPushButton>(d, "1027");
        up->setFocus();
        QTest::keyClick(up, Qt::Key_D);
        EXPECT_EQ(d->focusWidget(), up) << "D must not move the focus to a button";
        QTest::keyClick(list, Qt::Key_Down);  // B goes to the bottom
        QTest::keyClick(list, Qt::Key_Down);  // already last: nothing
        SelectSortRow(list, 0);
        QTest::keyClick(list, Qt::Key_D);
        QTest::keyClick(list, Qt::Key_A);
        QTest::keyClick(list, Qt::Key_Up);  // first row: nothing
    });
    EXPECT_EQ(run.columns, (std::vector<int>{10, 12, 11}));
    EXPECT_EQ(run.ascending, (std::vector<bool>{true, true, false}));
}

TEST(DlgSortOption, RefusesOKWithNothingTicked)
{
    bool stayed = false;
    const SortOptionRun run = RunSortOption([&stayed](QDialog* d, QTreeWidget* list) {
        SelectSortRow(list, 0);
        ClickChoiceButton(d, "1480");
        // This OK is refused, and so is the one RunSortOption presses afterwards, which is why the
        // message is expected twice. Cancel then ends the run.
        ClickChoiceButton(d, "1");
        stayed = d->isVisible();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(run.answer, IDCANCEL);
    EXPECT_TRUE(run.columns.empty());
    EXPECT_TRUE(run.ascending.empty());
    EXPECT_EQ(run.messages, (std::vector<std::string>{"请选择排序项目", "请选择排序项目"}));
}

// The base table view in a main frame: its empty table, the commands of
// each kind by execute, undo and redo over the whole table, the guards, the
// zoom, the enter direction, the focus report and the bad inputs.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "client/tableviews/DirectPrintPreviewView.h"
#include "client/tableviews/ToolFindDlg.h"
#include "client/tableviews/tests/TableViewsTestSupport.h"
#include "client/frame/tests/BaseViewTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"

namespace {

using BaseViewTest::FakeDoc;
using BaseViewTest::MakeViewTable;
using BaseViewTest::TablePicture;
using BaseViewTest::ViewWindow;
using BaseViewTest::WhenViewDialog;

constexpr const char* kProtected = "表格被保护，不能修改!";

// Sets the selection and focus straight in the table, without going through the view. Both are
// given column first: CRect(1, 2, 2, 3) is columns 1 to 2 and rows 2 to 3, ends included, and
// CPoint(1, 2) is column 1, row 2, whereas GetCell takes the row first.
void SelectCells(CTable& table, CRect sel, CPoint focus)
{
    table.m_SelectedRange = sel;
    table.m_FocusCell = focus;
}

// Compares two windows over the same document, one opened before it has a table and one after. The
// first falls back to a table of its own, on which document commands are disabled although some
// still run; the second shows the document's table until ShowEmptyTable takes it away.
TEST(BaseView, WithoutADocumentTableItShowsItsOwnEmptyTable)
{
    FakeDoc doc;
    ViewWindow w(&doc);
    CTable* shown = w.view->GetTable();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(w.view->IsEmptyTable(shown));
    EXPECT_EQ(shown->GetTableID(), "NULLTABLE");
    EXPECT_EQ(shown->GetTableName(), "Empty Table");
    EXPECT_EQ(shown->GetRowCount(), 3) << "one data row under two header rows";
    EXPECT_EQ(shown->GetColumnCount(), 2);
    EXPECT_EQ(w.view->GetEditWnd()->GetTable(), shown);
    // State asks whether a command is offered, while Run carries it out whatever the state says;
    // several tests use both to tell the two apart.
    EXPECT_FALSE(w.State(33609).enabled);
    EXPECT_FALSE(w.State(33905).enabled) << "the row buttons need a document table";
    EXPECT_TRUE(w.State(33908).enabled) << "merge is always enabled";
    EXPECT_FALSE(w.State(57643).enabled);
    // Undo and the clipboard still have a table to act on.
    EXPECT_TRUE(w.Run(57643));
    EXPECT_TRUE(w.Run(57634));

    // The document gets a bare pointer, so the table is declared before the window that shows it
    // and is destroyed after it.
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow bound(&doc);
    EXPECT_EQ(bound.view->GetTable(), table.get());
    const CommandState save = bound.State(33609);
    EXPECT_TRUE(save.enabled);
    EXPECT_EQ(save.text.value_or(""), "另存为单表文件");
    bound.view->ShowEmptyTable();
    EXPECT_TRUE(bound.view->IsEmptyTable(bound.view->GetTable()));
    EXPECT_FALSE(bound.State(33609).enabled);
}

// Each command kind: executed, undone and redone, compared over the whole
// table; undo gives back exactly the table before, redo the table after.
TEST(BaseView, EachCommandKindUndoesAndRedoesExactly)
{
    // One row of the table below. The rectangle is left, top, right, bottom: merge with {1, 2, 2,
    // 3} joins the two-by-two block of columns 1 to 2 and rows 2 to 3.
    struct Case {
        unsigned id;
        CRect sel;
        CPoint focus;
        const char* what;
    };
    const Case cases[] = {
        {33905, {1, 3, 1, 3}, {1, 3}, "insert a row"},
        {33904, {2, 3, 2, 3}, {2, 3}, "insert a column"},
        {33907, {1, 3, 1, 3}, {1, 3}, "delete the focus row"},
        {33906, {2, 3, 2, 3}, {2, 3}, "delete the focus column"},
        {33908, {1, 2, 2, 3}, {1, 2}, "merge"},
        {33911, {1, 2, 2, 3}, {1, 2}, "left border only"},
        {33919, {1, 2, 3, 4}, {1, 2}, "no borders"},
        {32986, {1, 2, 3, 3}, {1, 2}, "align centre"},
        {32987, {1, 2, 3, 3}, {1, 2}, "align right"},
        {219, {1, 2, 1, 4}, {1, 2}, "hide rows"},
        {220, {1, 2, 3, 2}, {1, 2}, "hide columns"},
        {32930, {1, 3, 1, 4}, {1, 3}, "no-entry rows"},
        {32931, {1, 3, 2, 3}, {1, 3}, "no-entry columns"},
        {32935, {1, 3, 1, 3}, {1, 3}, "float template row"},
        {32775, {1, 2, 1, 4}, {1, 2}, "delete rows"},
        {32776, {1, 2, 3, 2}, {1, 2}, "delete columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document, table and window for each case keep the undo history down to the one
        // command under test.
        FakeDoc doc;
        auto table = MakeViewTable(4, 4);
        doc.table = table.get();
        ViewWindow w(&doc);
        SelectCells(*table, c.sel, c.focus);
        const std::string before = TablePicture(*table);
        ASSERT_TRUE(w.Run(c.id));
        const std::string after = TablePicture(*table);
        // Without a visible change the undo and redo comparisons below would pass for a command
        // that does nothing.
        EXPECT_NE(after, before);
        ASSERT_TRUE(w.State(57643).enabled);
        ASSERT_TRUE(w.Run(57643));
        EXPECT_EQ(TablePicture(*table), before);
        // A command that left two undo steps behind would still be undoable here.
        EXPECT_FALSE(w.State(57643).enabled) << "one command";
        ASSERT_TRUE(w.State(57644).enabled);
        ASSERT_TRUE(w.Run(57644));
        EXPECT_EQ(TablePicture(*table), after);
    }
}

// A task document with a database protects the structure, not the looks.
TEST(BaseView, OnATaskWithADatabaseTheStructureIsProtected)
{
    TableViewsTest::OpenDemoTask demo;
    ASSERT_TRUE(demo.doc.HasDatabase());
    CTable* balance = demo.doc.FindTable("T01");
    ASSERT_NE(balance, nullptr);
    demo.doc.SetCurrentTable(balance);
    ViewWindow w(&demo.doc);
    ASSERT_EQ(w.view->GetTable(), balance);
    SelectCells(*balance, CRect(1, 2, 2, 3), CPoint(1, 2));
    const std::string before = TablePicture(*balance);
    // Inserting a row, merging and marking no-entry rows stand for the structural commands. Each
    // runs under its own sink, so exactly one message per command is counted.
    for (unsigned id : {33905u, 33908u, 32930u}) {
        SCOPED_TRACE(id);
        RecordingMessageSink sink;
        // Run reports that the command was handled, which holds for a refusal as well; the
        // unchanged picture shows that nothing was done.
        ASSERT_TRUE(w.Run(id));
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_EQ(sink.Texts().front(), kProtected);
        EXPECT_EQ(TablePicture(*balance), before);
    }
    RecordingMessageSink sink;
    // Hiding rows changes only the looks, so it goes through on the protected task and can be
    // undone.
    ASSERT_TRUE(w.Run(219));
    EXPECT_TRUE(balance->IsRowHidden(2));
    ASSERT_TRUE(w.Run(57643));
    EXPECT_EQ(TablePicture(*balance), before);
    ASSERT_TRUE(w.Run(32985));
    // The two cells are opposite corners of the selection, columns 1 to 2 and rows 2 to 3.
    EXPECT_EQ(balance->GetCell(2, 1).GetStyle()->GetHoriAlign(), 0u);
    EXPECT_EQ(balance->GetCell(3, 2).GetStyle()->GetHoriAlign(), 0u);
    ASSERT_TRUE(w.Run(57643));
    EXPECT_EQ(TablePicture(*balance), before);
    EXPECT_TRUE(sink.Texts().empty());
}

// Checks both ways a change can start: editing in the grid, which the view stops by its answer to
// a notification, and commands, which refuse with a message. The picture taken before them must
// still match at the end.
TEST(BaseView, ReadOnlyRefusesChangesAndVetoesEditing)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 2, 2, 3), CPoint(1, 2));
    NotifyHeader editing{w.view->GetEditWnd()->GetWindow(), 318, TWN_EDITING};
    // An answer of 0 lets the editing begin and 1 vetoes it, so the same notification is sent
    // before and after the flag is set.
    EXPECT_EQ(w.view->OnChildNotify(editing, nullptr), 0);
    w.view->m_bReadOnly = 1;
    EXPECT_EQ(w.view->OnChildNotify(editing, nullptr), 1);
    const std::string before = TablePicture(*table);
    RecordingMessageSink sink;
    for (unsigned id : {33905u, 33909u, 32786u, 57637u, 32935u})
        ASSERT_TRUE(w.Run(id));
    // Five commands must give five equal messages, in one sink shared by the loop.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(5, kProtected));
    ASSERT_TRUE(w.Run(57635)) << "cut says nothing";
    // The count stays at five, which shows that cut was refused without a message.
    EXPECT_EQ(sink.Texts().size(), 5u);
    EXPECT_EQ(TablePicture(*table), before);
    EXPECT_EQ(w.view->GetToolFindView()->IsReadOnly(), true);
}

TEST(BaseView, BordersRepeatThroughTheSplitButton)
{
    FakeDoc doc;
    auto table = MakeViewTable(4, 4);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 2, 2, 3), CPoint(1, 2));
    // Writes a cell's borders as four digits in the order left, right, top, bottom, 1 for shown.
    // "0111" is therefore a cell without its left border.
    auto borders = [&](int r, int c) {
        const ZelkorTable::CellStyle* s = table->GetCell(r, c).GetStyle();
        return Format("%d%d%d%d", s->GetLeftBorder().Display ? 1 : 0, s->GetRightBorder().Display ? 1 : 0,
                      s->GetTopBorder().Display ? 1 : 0, s->GetBottomBorder().Display ? 1 : 0);
    };
    ASSERT_TRUE(w.Run(33915));
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(borders(r, c), "0111") << r << "," << c;
    // Row 4 lies just below the selected rows 2 to 3, so its cell must keep its four borders.
    EXPECT_EQ(borders(4, 1), "1111") << "outside the selection";
    EXPECT_EQ(w.view->GetLastBorderCommand(), 33915u);
    auto* format = w.frame->findChild<QToolBar*>(QStringLiteral("499"));
    ASSERT_NE(format, nullptr);
    QAction* split = nullptr;
    // The split button is recognised as the action that carries a menu; its object name is the
    // command it will repeat.
    for (QAction* action : format->actions())
        if (action->menu() != nullptr)
            split = action;
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->objectName(), QStringLiteral("33915"));

    // Turns the borders back on, checked at two opposite corners of the selection.
    ASSERT_TRUE(w.Run(33920));
    EXPECT_EQ(borders(2, 1), "1111");
    EXPECT_EQ(borders(3, 2), "1111");
    // Pressing the split button now repeats "隐藏左框线".
    ASSERT_TRUE(w.Run(33915));
    QAction* again = nullptr;
    for (QAction* action : format->actions())
        if (action->menu() != nullptr)
            again = action;
    ASSERT_NE(again, nullptr);
    w.Run(33920);
    // The action is looked up again after a border command instead of relying on the pointer found
    // before it.
    for (QAction* action : format->actions())
        if (action->menu() != nullptr)
            again = action;
    EXPECT_EQ(again->objectName(), QStringLiteral("33920"));
    // Moves to the single cell in column 3, row 4, outside the earlier selection, so its borders
    // start complete.
    SelectCells(*table, CRect(3, 4, 3, 4), CPoint(3, 4));
    w.Run(33912);
    for (QAction* action : format->actions())
        if (action->menu() != nullptr)
            again = action;
    ASSERT_EQ(again->objectName(), QStringLiteral("33912"));
    again->trigger();
    // Reads as right border shown, with left, top and bottom hidden.
    EXPECT_EQ(borders(4, 3), "0100") << "the split button ran 33912 through the route";
}

// Answers the size dialog for rows and then for columns. The whole insertion must count as one
// undo step however many rows it adds, and the choice between before and after the focus must
// place the old cells correctly.
TEST(BaseView, InsertsSeveralRowsAsOneCommand)
{
    FakeDoc doc;
    auto table = MakeViewTable(4, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 3, 1, 3), CPoint(1, 3));
    const std::string before = TablePicture(*table);
    const int rows = table->GetRowCount();
    // Armed before the command, because Run does not return until the modal dialog is closed.
    WhenViewDialog([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QStringLiteral("3"));
        // Asks for insertion after the focus row: row 3 stays, rows 4 to 6 are new and the old row
        // 4 ends up as row 7.
        dialog->findChild<QCheckBox*>(QStringLiteral("1008"))->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    ASSERT_TRUE(w.Run(32773));
    ASSERT_EQ(table->GetRowCount(), rows + 3);
    EXPECT_EQ(table->GetCell(3, 1).GetText(), "3,1") << "the focus row stays";
    for (int r = 4; r <= 6; ++r)
        EXPECT_EQ(table->GetCell(r, 1).GetText(), "") << "new row " << r;
    EXPECT_EQ(table->GetCell(7, 1).GetText(), "4,1");
    ASSERT_TRUE(w.Run(57643));
    EXPECT_EQ(TablePicture(*table), before);
    // One undo took back the three rows and left nothing further to undo.
    EXPECT_FALSE(table->CanUndo());

    // Columns: the dialog's own texts, at the focus column.
    WhenViewDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QCheckBox*>(QStringLiteral("1008"))->text(), QStringLiteral("在当前列后插入"));
        dialog->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    const int cols = table->GetColumnCount();
    ASSERT_TRUE(w.Run(32774));
    EXPECT_EQ(table->GetColumnCount(), cols + 2);
    // The text that stood in column 1 is now in column 3, so the two columns went in before the
    // focus column.
    EXPECT_EQ(table->GetCell(3, 3).GetText(), "3,1");
    // A cancelled dialog changes nothing.
    WhenViewDialog([](QDialog*) {});
    ASSERT_TRUE(w.Run(32773));
    EXPECT_EQ(table->GetColumnCount(), cols + 2);
    // The row count is the original one, since the row insertion was undone and the cancelled
    // dialog added nothing.
    EXPECT_EQ(table->GetRowCount(), rows);
}

// Deletes at and past the edges of the table. The focus and the selection must be pulled back to
// cells that still exist, and at least one row and one column must survive even when the selection
// covers everything.
TEST(BaseView, DeletingKeepsTheFocusAndSelectionInsideTheTable)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    // The last column with the focus in it: the focus moves to the new last.
    const int last = table->GetColumnCount() - 1;
    SelectCells(*table, CRect(last, 2, last, 2), CPoint(last, 2));
    ASSERT_TRUE(w.Run(33906));
    // With the old last column gone, its neighbour at last - 1 is the new last one and takes the
    // focus.
    EXPECT_EQ(table->m_FocusCell.x, last - 1);
    EXPECT_LE(table->m_SelectedRange.left, table->m_SelectedRange.right);
    EXPECT_EQ(table->m_SelectedRange.right, last - 1);

    // Every row selected, past the grid: one row is left, focus inside it.
    SelectCells(*table, CRect(0, 0, 2, 90), CPoint(1, 4));
    ASSERT_TRUE(w.Run(32775));
    EXPECT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(table->m_FocusCell.y, 0);
    // With one row left the selection shrinks to the cells that belong to the focus cell.
    EXPECT_EQ(table->m_SelectedRange, table->CellsOfCell(table->m_FocusCell));
    // The same for every column.
    SelectCells(*table, CRect(0, 0, 70, 0), CPoint(2, 0));
    ASSERT_TRUE(w.Run(32776));
    EXPECT_EQ(table->GetColumnCount(), 1);
    EXPECT_EQ(table->m_FocusCell, CPoint(0, 0));
    // The first undo brings the columns back and the second the rows, five again; the single
    // column deleted at the start stays deleted.
    ASSERT_TRUE(w.Run(57643));
    ASSERT_TRUE(w.Run(57643));
    EXPECT_EQ(table->GetRowCount(), 5);
}

// A flag command over a mixed selection does not flip each column by itself. It takes the focus
// column's flag, reverses it and gives that value to the whole selection, and the menu text offers
// the change before it is made.
TEST(BaseView, FlagsTakeTheOppositeOfTheFocusBox)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 4);
    doc.table = table.get();
    ViewWindow w(&doc);
    table->SetEmptyCol(2);
    ASSERT_TRUE(table->IsEmptyCol(2));
    // Columns 1 to 3 are selected and only column 2, where the focus is, carries the flag; so the
    // command must clear it in the three of them.
    SelectCells(*table, CRect(1, 2, 3, 2), CPoint(2, 2));
    EXPECT_EQ(w.State(32931).text.value_or(""), "设置填数列(&L)");
    ASSERT_TRUE(w.Run(32931));
    for (int c = 1; c <= 3; ++c)
        EXPECT_FALSE(table->IsEmptyCol(c)) << c;
    // The focus column is now unflagged, so the same command offers to set the flag again.
    EXPECT_EQ(w.State(32931).text.value_or(""), "设置不填数列(&L)");
    EXPECT_EQ(w.State(219).text.value_or(""), "隐藏行(&A)");
    ASSERT_TRUE(w.Run(219));
    EXPECT_EQ(w.State(219).text.value_or(""), "显示行(&A)");
    EXPECT_EQ(w.State(32837).text.value_or(""), "锁定表头");
}

// Runs the height dialog twice over rows 2 to 4, first with a value beyond the limit and then with
// a valid one. The refused value must leave the table untouched, and the valid one must reach the
// three rows as a single undo step.
TEST(BaseView, RowHeightsComeFromTheSizeDialog)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 2, 1, 4), CPoint(1, 2));
    const std::string before = TablePicture(*table);
    const int height = table->GetRowHeight(2, 0);
    WhenViewDialog([height](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("1022"));
        EXPECT_EQ(edit->text().toInt(), height) << "preset with the focus row's height";
        edit->setText(QStringLiteral("1001"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    // Takes up whatever message the refusal raises; its text is not checked.
    RecordingMessageSink refusals;
    ASSERT_TRUE(w.Run(32780));
    EXPECT_EQ(TablePicture(*table), before) << "1001 is refused";
    WhenViewDialog([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(QStringLiteral("40"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    ASSERT_TRUE(w.Run(32780));
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(table->GetRowHeight(r, 0), 40) << r;
    ASSERT_TRUE(w.Run(57643));
    EXPECT_EQ(TablePicture(*table), before);
}

// Enters zooms in the combo and reads back the table's two scales. A typed number is a percentage,
// while the fitting entry computes each scale from the view's size, with a special case for float
// tables and a lower bound for tiny windows.
TEST(BaseView, ZoomFollowsTheComboAndFitsTheWindow)
{
    FakeDoc doc;
    auto table = MakeViewTable(5, 5);
    doc.table = table.get();
    ViewWindow w(&doc);
    auto* combo = w.frame->findChild<QComboBox*>(QStringLiteral("1054"));
    ASSERT_NE(combo, nullptr);
    combo->setEditText(QStringLiteral("150"));
    ASSERT_TRUE(w.Run(1054));
    // 150 percent becomes a factor of 1.5 in both directions.
    EXPECT_DOUBLE_EQ(table->GetWndXScale(), 1.5);
    EXPECT_DOUBLE_EQ(table->GetWndYScale(), 1.5);
    {
        // An invalid entry leaves the scales as they were.
        RecordingMessageSink sink;
        combo->setEditText(QStringLiteral("-1"));
        ASSERT_TRUE(w.Run(1054));
        EXPECT_DOUBLE_EQ(table->GetWndXScale(), 1.5);
        EXPECT_EQ(sink.Texts().size(), 1u);
    }
    combo->setEditText(QStringLiteral("自适应"));
    ASSERT_TRUE(w.Run(1054));
    const QSize client = w.view->size();
    ASSERT_GT(client.width(), 500) << w.sub->size().width() << " " << w.child->size().width();
    // The fitted scale is the view's size less 100, times 5, over the table's size including its
    // header. A view 600 wide and a table 1000 wide in total give 500 * 5 / 1000 = 2.5.
    EXPECT_DOUBLE_EQ(table->GetWndXScale(),
                     (client.width() - 100) * 5.0 / (table->GetTotalWidth() + table->m_nRowHeaderWidth));
    EXPECT_DOUBLE_EQ(table->GetWndYScale(),
                     (client.height() - 100) * 5.0 / (table->GetTotalHeight() + table->m_nColHeaderHeight));

    // A float table keeps its height.
    table->SetFloatTemplateRow(3, true);
    ASSERT_TRUE(table->IsFloatTable());
    // The combo still holds the fitting entry, so running the command again computes the scales
    // anew for the float table.
    ASSERT_TRUE(w.Run(1054));
    EXPECT_DOUBLE_EQ(table->GetWndYScale(), 1.0);
    // Taken back so that the vertical scale is fitted again in the last step.
    table->SetFloatTemplateRow(3, false);

    // A window smaller than the margin gives the combo's smallest zoom.
    w.view->setFixedSize(60, 60);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.view->size(), QSize(60, 60));
    ASSERT_TRUE(w.Run(1054));
    EXPECT_DOUBLE_EQ(table->GetWndXScale(), 0.10);
    EXPECT_DOUBLE_EQ(table->GetWndYScale(), 0.10);
}

// Tests the button that steps through the directions and the menu commands that pick one directly.
// View, child frame and button icon have to agree after a step.
TEST(BaseView, EnterDirectionCyclesAndShowsOnTheButton)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    auto* format = w.frame->findChild<QToolBar*>(QStringLiteral("499"));
    ASSERT_NE(format, nullptr);
    QAction* button = format->findChild<QAction*>(QStringLiteral("1238"));
    ASSERT_NE(button, nullptr) << "the last button of the format bar";
    EXPECT_EQ(format->actions().back(), button);
    struct Case {
        int from;
        int to;
        unsigned icon;
    };
    // Pressed repeatedly from 4, the button gives 1, 2, 3, 0 and then 1 again, so 4 is left but
    // not reached by stepping. The start is set before each press, which makes the cases
    // independent of their order.
    for (const Case& c : {Case{4, 1, 1238}, Case{3, 0, 40449}, Case{0, 1, 1238}, Case{1, 2, 40448}, Case{2, 3, 40450}}) {
        w.view->SetTabOrder(c.from);
        ASSERT_TRUE(w.Run(1238));
        EXPECT_EQ(w.view->GetTabOrder(), c.to) << c.from;
        EXPECT_EQ(w.child->GetEnterDirection(), c.to);
        EXPECT_EQ(button->property("iconId").toUInt(), c.icon) << c.from;
    }
    // "向左" checks only itself and gives the button the left icon.
    ASSERT_TRUE(w.Run(32792));
    EXPECT_EQ(w.view->GetTabOrder(), 2);
    // Exactly one of the five commands may be checked; the comparison with id covers the checked
    // one and the four others at once.
    for (unsigned id = 32789; id <= 32793; ++id)
        EXPECT_EQ(w.State(id).checked.value_or(false), id == 32792) << id;
    EXPECT_EQ(button->property("iconId").toUInt(), 40448u);
    ASSERT_TRUE(w.Run(32789));
    EXPECT_EQ(w.view->GetTabOrder(), 4);
    EXPECT_TRUE(w.State(32789).checked.value_or(false));
    // The icon is still the one set by the command before, so automatic has no icon of its own
    // here.
    EXPECT_EQ(button->property("iconId").toUInt(), 40448u) << "automatic leaves the icon";
}

// Follows the status bar text through a filled cell, an emptied one and a change of table. The
// pane is refreshed by GoToCell and by OnInitialUpdate, so the test calls one of them after each
// change before reading it.
TEST(BaseView, TheFocusCellShowsInTheStatusBar)
{
    FakeDoc doc;
    auto table = MakeViewTable(4, 4);
    doc.table = table.get();
    ViewWindow w(&doc);
    int row = -1;
    int col = -1;
    // Searches for the label because it does not tell the cell's row and column in the grid. The
    // break leaves only the inner loop; the outer one stops because row is no longer negative.
    for (int r = 0; r < table->GetRowCount() && row < 0; ++r)
        for (int c = 0; c < table->GetColumnCount(); ++c)
            if (table->GetCellLabel(r, c) == "C3") {
                row = r;
                col = c;
                break;
            }
    ASSERT_GE(row, 0);
    table->GetCell(row, col).SetText("100");
    table->GetCell(row, col).SetDescription("货币资金");
    // GoToCell takes the column first, the reverse of GetCell.
    w.view->GoToCell(col, row);
    auto* pane = w.frame->statusBar()->findChild<QLabel*>(QStringLiteral("59137"));
    ASSERT_NE(pane, nullptr);
    // The form is label, slash, cell text, blank, description; with an empty cell the slash goes
    // along with the text.
    EXPECT_EQ(pane->text().toStdString(), "C3/100 货币资金");
    // An empty cell shows its label and the description's blank.
    table->GetCell(row, col).SetText("");
    w.view->GoToCell(col, row);
    EXPECT_EQ(pane->text().toStdString(), "C3 货币资金");

    // Another table shown: the pane speaks of its focus cell, not of the
    // last table's.
    auto other = MakeViewTable(2, 2);
    // A focus of -1, -1 is no cell, so the pane must become empty rather than keep the text of the
    // table shown before.
    other->m_FocusCell = CPoint(-1, -1);
    doc.table = other.get();
    w.view->OnInitialUpdate();
    EXPECT_EQ(pane->text().toStdString(), "");
    doc.table = table.get();
    w.view->OnInitialUpdate();
    // The first table kept its own focus cell, so its text returns without another GoToCell.
    EXPECT_EQ(pane->text().toStdString(), "C3 货币资金");
    // Takes the view off the document's tables before the locals are destroyed; the second table
    // was declared after the window and so goes before it.
    doc.table = nullptr;
    w.view->OnInitialUpdate();
}

// Starts with a table that cannot be summed, where the command is disabled and refuses with a
// message when run all the same. Turning on attribute 8 and marking a float template row makes it
// available.
TEST(BaseView, FloatSumColumnsNeedASummableTable)
{
    FakeDoc doc;
    auto table = MakeViewTable(4, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    EXPECT_FALSE(w.State(40793).enabled);
    {
        RecordingMessageSink sink;
        ASSERT_TRUE(w.Run(40793));
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_EQ(sink.Texts().front(), "该表的属性为不可汇总表");
    }
    table->SetAttribute(8, true);
    table->SetFloatTemplateRow(4, true);
    table->CreateRefTable();
    EXPECT_TRUE(w.State(40793).enabled);
    QString opened;
    // The name stays empty if no dialog opens, so the comparison below also proves that one did.
    WhenViewDialog([&opened](QDialog* dialog) { opened = dialog->objectName(); });
    ASSERT_TRUE(w.Run(40793));
    EXPECT_EQ(opened, QStringLiteral("353"));
}

// Works at the right edge of a table of one row and 65535 columns, with a selection reaching past
// both its last column and its last row.
TEST(BaseView, AWideTableAndASelectionPastTheGridStayInside)
{
    FakeDoc doc;
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "W", "宽表");
    table->OnNewTable(1, 65535, 0, 0);
    doc.table = table.get();
    ViewWindow w(&doc);
    auto* combo = w.frame->findChild<QComboBox*>(QStringLiteral("1054"));
    combo->setEditText(QStringLiteral("自适应"));
    ASSERT_TRUE(w.Run(1054));
    // Such a width would fit only at a far smaller scale, so the lower bound of 0.10 applies.
    EXPECT_DOUBLE_EQ(table->GetWndXScale(), 0.10);
    SelectCells(*table, CRect(65530, 0, 70000, 5), CPoint(65534, 0));
    ASSERT_TRUE(w.Run(32776));
    // The range 65530 to 70000 is cut to the last column, 65534; five columns go and 65530 remain,
    // numbered up to 65529.
    EXPECT_EQ(table->GetColumnCount(), 65530);
    EXPECT_EQ(table->m_FocusCell, CPoint(65529, 0));
    ASSERT_TRUE(w.Run(33920));
    // The border command runs over what is left of the selection, whose right end must not point
    // past the new last column.
    EXPECT_LE(table->m_SelectedRange.right, 65529);
}

// Covers what the child frame adds around the view: the flag that decides which frame the view
// takes as its parent, the title bar buttons of the subwindow, the table offered to the cell pane,
// and closing.
TEST(ChildFrame, FrameFlagCloseAndSubWindow)
{
    FakeDoc doc;
    auto table = MakeViewTable(2, 2);
    doc.table = table.get();
    ViewWindow w(&doc);
    EXPECT_EQ(w.child->GetEnterDirection(), 1);
    EXPECT_EQ(w.view->GetParentFrame(), w.child);
    // With flag 0 the view reports the main window as its parent frame, and with flag 1 the child
    // frame again.
    w.child->SetFrameFlag(0);
    EXPECT_EQ(w.view->GetParentFrame(), w.frame.get());
    w.child->SetFrameFlag(1);
    const Qt::WindowFlags flags = w.sub->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The cell pane shows the view's table; close goes through the main
    // window, which without a task closes itself.
    CTable* shown = nullptr;
    ZelkorTable::DictionFactory* dictions = nullptr;
    // Preset to 1 so that the 0 expected below must have been written by the call.
    int query = 1;
    ASSERT_TRUE(w.child->GetCellPropertyTable(shown, dictions, query));
    EXPECT_EQ(shown, table.get());
    EXPECT_EQ(query, 0);
    ASSERT_TRUE(w.frame->isVisible());
    ASSERT_TRUE(w.Run(40444));
    EXPECT_FALSE(w.frame->isVisible());
}

// Sends real key presses to the grid, so the whole way from shortcut to command is tested and not
// just the command.
TEST(BaseView, AcceleratorsRunThroughTheRoute)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 2, 1, 2), CPoint(1, 2));
    ASSERT_TRUE(w.Run(33905));
    // Counted after the insertion, so undo must give one row less and redo this number again.
    const int rows = table->GetRowCount();
    // Shortcuts reach a window only when it is active and the key goes to a widget in it, hence
    // the activation, the focus and the event round before the first key.
    QApplication::setActiveWindow(w.frame.get());
    QWidget* grid = w.view->GetEditWnd()->GetWindow();
    grid->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table->GetRowCount(), rows - 1) << "Ctrl+Z undid the insertion";
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(table->GetRowCount(), rows);
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A takes the data area.
    EXPECT_EQ(table->m_SelectedRange, table->GetDataAreaRect());
}

}  // namespace

namespace {

// Puts a plain command target in place of the table view and counts how often its print command
// runs. The preview's button must hand the printing to that target once and then close the
// preview.
TEST(DirectPrintPreview, ItsPrintButtonPrintsThroughTheViewAndCloses)
{
    CommandTarget printView;
    int printed = 0;
    printView.AddCommand(57607, [&printed] { ++printed; });
    int pages = 0;
    // The second argument draws the pages on the printer given to it; here it only counts its
    // calls.
    Quarne::CDirectPrintPreviewView preview(&printView, [&pages](QPrinter*) { ++pages; });
    preview.resize(600, 400);
    preview.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(preview.isVisible());
    QAction* print = preview.findChild<QAction*>(QStringLiteral("58116"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("打印(&P)"));
    print->trigger();
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(preview.isVisible());
}

}  // namespace

namespace {

// Goes both ways between cell and combo: moving the focus shows the cell's size, and choosing a
// size writes it to the selection while the face is kept.
TEST(BaseView, TheFontCombosShowAndSetTheFontOfTheSelection)
{
    FakeDoc doc;
    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    CCell& cell = table->GetCell(2, 1);
    LOGFONTA font = cell.GetFont();
    font.lfFaceName = "WenQuanYi Micro Hei";
    font.lfHeight = 14;
    // The font above is a local copy, so the cell changes only when it gets a new style built from
    // its old one with this font.
    cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), Properties(), &font));
    w.view->GoToCell(1, 2);
    auto* sizes = w.frame->findChild<QComboBox*>(QStringLiteral("40443"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("14"));

    SelectCells(*table, CRect(1, 2, 2, 3), CPoint(1, 2));
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("20")));
    // The command is run explicitly after the choice and reads the size from the combo.
    ASSERT_TRUE(w.Run(40443));
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(table->GetCell(r, c).GetFont().lfHeight, 20) << r << "," << c;
    EXPECT_EQ(table->GetCell(2, 1).GetFont().lfFaceName, "WenQuanYi Micro Hei") << "the face stays";
    // Row 4 is outside the selection; a newly made table supplies the height it must still have.
    EXPECT_EQ(table->GetCell(4, 1).GetFont().lfHeight, MakeViewTable(3, 3)->GetCell(4, 1).GetFont().lfHeight);
}

}  // namespace

// Checks when the two chart commands are offered and that both open the same dialog. One needs
// only a document table, the other also a selection of more than one cell.
TEST(BaseView, ChartCommandsOpenTheChartDialogOverTheSelection)
{
    FakeDoc doc;
    ViewWindow empty(&doc);
    EXPECT_FALSE(empty.State(40320).enabled) << "the view's own empty table";
    EXPECT_FALSE(empty.State(40387).enabled);

    auto table = MakeViewTable(3, 3);
    doc.table = table.get();
    ViewWindow w(&doc);
    SelectCells(*table, CRect(1, 2, 1, 2), CPoint(1, 2));
    // The same command turns from disabled to enabled when the selection grows from one column to
    // two.
    EXPECT_FALSE(w.State(40387).enabled) << "one cell";
    EXPECT_TRUE(w.State(40320).enabled);
    SelectCells(*table, CRect(1, 2, 2, 2), CPoint(1, 2));
    EXPECT_TRUE(w.State(40387).enabled) << "two cells";

    const std::string before = TablePicture(*table);
    for (unsigned id : {40387u, 40320u}) {
        std::string seen;
        // Armed anew for each command, since each run opens a dialog of its own; accepting it lets
        // Run return.
        WhenViewDialog([&seen](QDialog* dialog) {
            seen = dialog->objectName().toStdString() + " " + dialog->windowTitle().toStdString();
            dialog->accept();
        });
        EXPECT_TRUE(w.Run(id));
        // The expected text joins the dialog's object name and its title, and would be empty if no
        // dialog had opened.
        EXPECT_EQ(seen, "7000 图表") << id;
    }
    EXPECT_EQ(TablePicture(*table), before) << "a chart leaves the table as it was";
}

/*
 * Drives an editing grid with synthetic Qt mouse, key and input-method events and with direct
 * calls, then checks the cell texts, the undo steps, the selection and what the parent was told.
 * The fixture gives each test a fresh parent, table and window, and puts a probe in the place of
 * the date editor. Tests often write the focus and selection straight into the table, which the
 * window shares. Cell access takes the row first, while points and the fixture's Focus and Centre
 * take the column first; cell rectangles include their right and bottom edges.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/FakeClipboard.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandSetCellValue.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Table.h"
#include "table/editor/CellEditor.h"
#include "table/editor/CellEditorFactory.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/tests/GridTestSupport.h"

using ZelkorTable::CellEditorFactory;

// An editor that stands in for one the library adds elsewhere: a plain
// window that shows where it was opened.
class EditWndProbeEditor : public ZelkorTable::CellEditor {
public:
    // Has to run before ActiveEditor, which uses m_window unchecked. The Qt parent owns the
    // window, and the id becomes its object name, the way the tests look editors up.
    bool CreateEditor(QWidget* parent, unsigned id) override
    {
        m_window = new QWidget(parent);
        m_window->setObjectName(QString::number(id));
        m_window->hide();
        return true;
    }
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override
    {
        SetCell(table, row, col);
        m_window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        m_window->show();
        ++opened;
        return m_window;
    }
    // A fixed text, so a test can tell from the cell that the probe's value was stored.
    std::string GetValue() const override { return "2026-01-02"; }
    void StopCellEditing() override
    {
        m_window->hide();
        FireEditingStoped();
    }

    int opened = 0;

private:
    QWidget* m_window = nullptr;
};

// An editing grid of 600 x 400 pixels over a table of 10 rows and 5 columns.
class EditWndFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is made.
        GridTest::App();
        m_parent = std::make_unique<GridTest::RecordingParent>();
        m_table = GridTest::MakeTable(10, 5);
        m_wnd = std::make_unique<CTableEditWnd>();
        // A fatal failure in SetUp keeps the test body from running, while TearDown still does;
        // the table it uses is already made by then.
        ASSERT_TRUE(m_wnd->Create(m_parent.get(), 200));
        m_wnd->GetWindow()->setGeometry(0, 0, 600, 400);
        m_wnd->GetWindow()->show();
        m_wnd->SetTable(m_table.get());
        m_wnd->Init();
        m_wnd->GetWindow()->setFocus();
        // A probe in place of the date editor shows where it opens.
        m_wnd->GetCellEditorFactory()->RemoveCellEditor(CellEditorFactory::EDITOR_DATE);
        m_date = new EditWndProbeEditor();
        ASSERT_TRUE(m_date->CreateEditor(m_wnd->GetWindow(), CellEditorFactory::EDITOR_DATE));
        ASSERT_EQ(m_wnd->GetCellEditorFactory()->RegisterCellEditor(CellEditorFactory::EDITOR_DATE, m_date), 1);
    }
    void TearDown() override
    {
        // The window goes while its table and parent are still alive. The table then drops its
        // dictionary factory, which in one test was a local of the test body.
        m_wnd.reset();
        m_table->SetDictionFactory(nullptr);
    }
    // Writes the focus straight into the table, so SetFocusCell sends no notification. SetTabOrder
    // then brings the window's return anchor to the new focus cell, and the record is cleared last
    // so that it starts with the test's own events.
    void Focus(int col, int row)
    {
        m_table->m_FocusCell = CPoint(col, row);
        m_table->m_SelectedRange = m_table->CellsOfCell(CPoint(col, row));
        m_wnd->SetTabOrder(1);
        m_parent->Clear();
    }
    // The text editor is the line edit named "0"; findChild gives null if there is none.
    QLineEdit* TextEditor() const { return m_wnd->GetWindow()->findChild<QLineEdit*>("0"); }
    QPoint Centre(int col, int row) const { return GridTest::CellCentre(*m_wnd, *m_table, col, row); }
    std::vector<std::string> Row(int row, int cols = 5) const
    {
        std::vector<std::string> values;
        for (int col = 0; col < cols; ++col)
            values.push_back(m_table->GetCellValue(row, col));
        return values;
    }
    // Writes as many cells as it is given values and leaves the rest of the row alone. These
    // writes leave no undo step, which the fill test relies on when it checks CanUndo.
    void SetRow(int row, std::vector<const char*> values)
    {
        for (int col = 0; col < static_cast<int>(values.size()); ++col)
            m_table->SetCellValue(row, col, values[col]);
    }

    std::unique_ptr<GridTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<CTableEditWnd> m_wnd;
    EditWndProbeEditor* m_date = nullptr;  // the factory's
};

TEST_F(EditWndFixture, CreationMakesTheLibrarysEditorsUnderTheirKeys)
{
    for (const char* key : {"0", "1", "4"})
        EXPECT_NE(m_wnd->GetWindow()->findChild<QWidget*>(key), nullptr) << key;
    // A cell without any style of its own still gets an editor.
    EXPECT_NE(m_wnd->GetCellEditorFactory()->GetCellEditor(m_table.get(), 0, 0), nullptr);
}

TEST_F(EditWndFixture, TypingADigitOpensTheTextEditorWithIt)
{
    GridTest::StyleCell(*m_table, 2, 1, {{"a", "numeric"}, {"d", "2"}});
    m_table->SetCellValue(2, 1, "5");
    Focus(1, 2);
    QTest::keyClick(m_wnd->GetWindow(), '7');
    QLineEdit* edit = TextEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The typed digit replaces the old 5 instead of being added to it.
    EXPECT_EQ(edit->text(), "7");
    // Focus cleared the record, so the request to edit is the first thing the parent hears.
    EXPECT_EQ(m_parent->codes.front(), TWN_EDITING);

    // Escape leaves the cell as it was.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(m_table->GetCellValue(2, 1), "5");

    // Return stores the edit as one undo step and moves down.
    QTest::keyClick(m_wnd->GetWindow(), '8');
    QTest::keyClick(edit, '1');
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_table->GetCellValue(2, 1), "81");
    EXPECT_EQ(m_table->m_FocusCell, CPoint(1, 3));
    EXPECT_TRUE(m_wnd->GetWindow()->hasFocus());
    // One undo goes back to 5, not to a half-typed 8.
    m_table->Undo();
    EXPECT_EQ(m_table->GetCellValue(2, 1), "5");
}

TEST_F(EditWndFixture, ChineseFromAnInputMethodStartsTheEdit)
{
    GridTest::StyleCell(*m_table, 2, 2, {{"a", "text"}});
    Focus(2, 2);
    // Text from an input method arrives as a commit event and not as key presses, so the event is
    // sent by hand.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("中文"));
    QCoreApplication::sendEvent(m_wnd->GetWindow(), &commit);
    ASSERT_NE(TextEditor(), nullptr);
    EXPECT_EQ(TextEditor()->text(), QString::fromUtf8("中文"));
}

TEST_F(EditWndFixture, AClickOpensPickersButNotTheTextEditor)
{
    ZelkorTable::DictionFactoryImpl dictions;
    auto* diction = new ZelkorTable::DictionImpl("D1", "codes");
    diction->SetLevels({2});
    diction->AddDictItem("01", "一");
    dictions.AddDiction(diction);
    // The factory is a local and is gone before TearDown runs, which is why TearDown clears this
    // pointer.
    m_table->SetDictionFactory(&dictions);
    GridTest::StyleCell(*m_table, 1, 1, {{"a", "date"}});
    GridTest::StyleCell(*m_table, 1, 2, {{"l", "2"}});
    m_table->GetCell(1, 2).SetDictName("D1");

    // Column 3 has no picker, so a single click there opens nothing; the double click further down
    // uses the same cell.
    GridTest::Click(*m_wnd, Centre(3, 1));
    EXPECT_FALSE(TextEditor()->isVisible());
    GridTest::Click(*m_wnd, Centre(1, 1));
    EXPECT_EQ(m_date->opened, 1);
    GridTest::Click(*m_wnd, Centre(2, 1));
    auto* combo = m_wnd->GetWindow()->findChild<QComboBox*>("1");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_FALSE(TextEditor()->isVisible());
    // Opening the next editor stored the date editor's value.
    EXPECT_EQ(m_table->GetCellValue(1, 1), "2026-01-02");

    // A double click opens the text editor.
    GridTest::DoubleClick(*m_wnd, Centre(3, 1));
    EXPECT_TRUE(TextEditor()->isVisible());
}

TEST_F(EditWndFixture, AVetoOrAHostThatTakesTheClickOpensNothing)
{
    GridTest::StyleCell(*m_table, 1, 1, {{"a", "date"}});
    // A reply above 0 vetoes. The same reply has to stop the click, the double click, the typed
    // key and the fill.
    m_parent->replies[TWN_EDITING] = 1;
    GridTest::Click(*m_wnd, Centre(1, 1));
    GridTest::DoubleClick(*m_wnd, Centre(3, 1));
    QTest::keyClick(m_wnd->GetWindow(), 'x');
    EXPECT_EQ(m_date->opened, 0);
    EXPECT_FALSE(TextEditor()->isVisible());
    SetRow(0, {"1", "3", "", "", ""});
    m_wnd->AutoFillRect(CRect(0, 0, 1, 0), CRect(0, 0, 4, 0));
    // Without the veto this fill would run on as 5, 7, 9.
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "3", "", "", ""}));

    // The veto is taken away first, so that the parent's answer to the click is the one thing left
    // to stop the date editor.
    m_parent->replies.clear();
    m_parent->replies[NM_CLICK] = 1;
    GridTest::Click(*m_wnd, Centre(1, 1));
    EXPECT_EQ(m_date->opened, 0);
}

TEST_F(EditWndFixture, FillRunsASeriesOrCopiesTheFirstText)
{
    struct FillCase {
        std::vector<const char*> source;
        std::vector<std::string> filled;
    };
    // Two numbers set the step: 7.25 - 10 = -2.75 leads to 4.5, 1.75 and -1. One number is copied,
    // and if a source is no number the first text is copied, even over the second source cell. In
    // the last case the empty source cell itself is rewritten as 0.
    const FillCase cases[] = {
        {{"1", "3"}, {"1", "3", "5", "7", "9"}},
        {{"0.5", "1"}, {"0.5", "1", "1.5", "2", "2.5"}},
        {{"1.5"}, {"1.5", "1.5", "1.5", "1.5", "1.5"}},
        {{"a1", "b"}, {"a1", "a1", "a1", "a1", "a1"}},
        {{"10", "7.25"}, {"10", "7.25", "4.5", "1.75", "-1"}},
        {{"", "2"}, {"0", "2", "4", "6", "8"}},  // an empty text counts as 0
    };
    for (const FillCase& c : cases) {
        // SetRow writes just the cells it is given, so the results of the previous case are
        // cleared first.
        SetRow(0, {"", "", "", "", ""});
        SetRow(0, c.source);
        // The right edge is included: two source texts give columns 0 to 1.
        const int right = static_cast<int>(c.source.size()) - 1;
        m_wnd->AutoFillRect(CRect(0, 0, right, 0), CRect(0, 0, 4, 0));
        EXPECT_EQ(Row(0), c.filled) << c.source[0];
    }

    // Down a column the same way.
    for (int row = 0; row < 5; ++row)
        m_table->SetCellValue(row, 4, "");
    m_table->SetCellValue(0, 4, "2");
    m_table->SetCellValue(1, 4, "4");
    // Rows 0 and 1 hold 2 and 4, so the series runs 6, 8, 10 and row 4 ends with 10.
    m_wnd->AutoFillRect(CRect(4, 0, 4, 1), CRect(4, 0, 4, 4));
    EXPECT_EQ(m_table->GetCellValue(4, 4), "10");
}

TEST_F(EditWndFixture, FillSkipsCellsThatAreNotStoredAndUndoesInOneStep)
{
    SetRow(2, {"1", "3", "x", "", ""});
    // The skipped cell does not use up a term of the series: column 3 gets 5, not 7.
    m_table->GetCell(2, 2).SetAttribute(CCell::ATTR_STORE, false);
    m_wnd->AutoFillRect(CRect(0, 2, 1, 2), CRect(0, 2, 4, 2));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"1", "3", "x", "5", "7"}));
    m_table->Undo();
    EXPECT_EQ(Row(2), (std::vector<std::string>{"1", "3", "x", "", ""}));
    // The fill was the one undo step, although it changed two cells.
    EXPECT_FALSE(m_table->CanUndo());

    // In design mode every effective cell takes part.
    m_table->SetDesignMode(true);
    m_wnd->AutoFillRect(CRect(0, 2, 1, 2), CRect(0, 2, 4, 2));
    // Now column 2 is written as well and takes the 5, which moves the later terms one column on.
    EXPECT_EQ(Row(2), (std::vector<std::string>{"1", "3", "5", "7", "9"}));
}

TEST_F(EditWndFixture, DraggingTheFillHandleFillsTheCellsReached)
{
    SetRow(0, {"1", "3", "", "", ""});
    m_table->m_SelectedRange = CRect(0, 0, 1, 0);
    m_table->m_FocusCell = CPoint(0, 0);
    const CRect sel = m_table->GetRectOnCells(m_table->m_SelectedRange);
    // Two table units inside the bottom right corner of the selection, where the grid offers the
    // fill handle.
    const QPoint handle = GridTest::At(*m_wnd, CPoint(sel.right - 2, sel.bottom - 2));
    // A move without a button is enough for the grid to report the handle, before the drag begins.
    QTest::mouseMove(m_wnd->GetWindow(), handle);
    EXPECT_EQ(m_wnd->GetMouseState(), 4);
    GridTest::Drag(*m_wnd, handle, Centre(4, 0));
    // The selection grows from columns 0 to 1 to the column where the button was released.
    EXPECT_EQ(m_table->m_SelectedRange, CRect(0, 0, 4, 0));
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "3", "5", "7", "9"}));
}

TEST_F(EditWndFixture, AProtectedTableRefusesEveryChange)
{
    ZkTest::FakeClipboard clipboard;
    RecordingMessageSink sink;
    SetRow(1, {"a", "b", "", "", ""});
    // Run as a command, unlike the cells before it, so undo has a step it could take back and the
    // unchanged row shows that it was refused.
    m_table->Execute(new ZelkorTable::CommandSetCellValue(m_table.get(), 1, 2, "c"));
    m_table->m_SelectedRange = CRect(0, 1, 2, 1);
    m_table->m_FocusCell = CPoint(0, 1);
    // Set after the cells are filled, so the protection cannot get in the way of the preparation.
    m_table->SetReadOnly(true);

    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_Delete);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"a", "b", "c", "", ""}));
    for (unsigned id : {CTableEditWnd::ID_EDIT_CUT, CTableEditWnd::ID_EDIT_PASTE, CTableEditWnd::ID_EDIT_UNDO,
                        CTableEditWnd::ID_EDIT_REDO})
        EXPECT_TRUE(m_wnd->OnCommand(id));
    // Exactly four messages for the four commands, so the Delete key before them was refused
    // without one.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(4, "表格被保护，不能修改!"));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"a", "b", "c", "", ""}));
    QTest::keyClick(m_wnd->GetWindow(), 'x');
    EXPECT_FALSE(TextEditor()->isVisible());

    // Copying changes nothing and is allowed.
    sink.Clear();
    m_wnd->OnCommand(CTableEditWnd::ID_EDIT_COPY);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_FALSE(clipboard.Get("KW_TABLE_V5.0").empty());
}

TEST_F(EditWndFixture, ShortcutsRunTheEditCommands)
{
    ZkTest::FakeClipboard clipboard;
    SetRow(1, {"a", "b", "", "", ""});
    m_table->m_SelectedRange = CRect(0, 1, 1, 1);
    m_table->m_FocusCell = CPoint(0, 1);
    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_Delete);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"", "", "", "", ""}));
    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_Z, Qt::ControlModifier);
    // Both cells come back with one undo, so clearing a selection is a single step.
    EXPECT_EQ(Row(1), (std::vector<std::string>{"a", "b", "", "", ""}));
    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"", "", "", "", ""}));
    // Undone again, so that the copy below finds "a" and "b" and not empty cells.
    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_Z, Qt::ControlModifier);

    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_C, Qt::ControlModifier);
    // One selected cell is enough to paste into: the copied pair starts at the focus, column 2 of
    // row 4, and spills over into column 3.
    m_table->m_FocusCell = CPoint(2, 4);
    m_table->m_SelectedRange = CRect(2, 4, 2, 4);
    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_table->GetCellValue(4, 2), "a");
    EXPECT_EQ(m_table->GetCellValue(4, 3), "b");

    QTest::keyClick(m_wnd->GetWindow(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_table->m_SelectedRange, m_table->GetDataAreaRect());
    // Selecting everything also moves the focus from column 2, row 4 to the first cell.
    EXPECT_EQ(m_table->m_FocusCell, CPoint(0, 0));
}

TEST_F(EditWndFixture, WithoutEditorsNoCellIsEditedInPlace)
{
    // The new factory has no editor registered, so a double click, a direct call and a typed key
    // each find none for the cell.
    EXPECT_TRUE(m_wnd->SetCellEditorFactory(new CellEditorFactory()));
    GridTest::DoubleClick(*m_wnd, Centre(1, 1));
    EXPECT_EQ(m_wnd->EditCellAt(1, 1), nullptr);
    QTest::keyClick(m_wnd->GetWindow(), 'x');
    EXPECT_EQ(m_table->GetCellValue(1, 1), "");
}

TEST_F(EditWndFixture, AnEditWhoseCellWentAwayIsDropped)
{
    // Row 9 is the last of the ten rows, so once it is deleted the open edit points past the end
    // of the table.
    Focus(1, 9);
    QTest::keyClick(m_wnd->GetWindow(), 'q');
    ASSERT_TRUE(TextEditor()->isVisible());
    m_table->DeleteRow(9);
    // Stopping now must not store the "q" in another row or past the end.
    m_wnd->StopCellEditing();
    EXPECT_EQ(m_table->GetRowCount(), 9);
    // Neither the direct deletion nor the dropped edit leaves an undo step.
    EXPECT_FALSE(m_table->CanUndo());
}

TEST_F(EditWndFixture, RightClicksGoOnToTheParent)
{
    QTest::mouseClick(m_wnd->GetWindow(), Qt::RightButton, Qt::NoModifier, QPoint(150, 120));
    ASSERT_EQ(m_parent->mouse.size(), 1u);
    // The press is the last thing the parent hears of the click; nothing follows for the release.
    EXPECT_EQ(m_parent->codes.back(), WM_RBUTTONDOWN);
    // The point arrives in the grid's own pixels, the same as were clicked.
    EXPECT_EQ(m_parent->mouse[0].point, CPoint(150, 120));
}

/*
 * Takes a combo-box cell editor with a dictionary tree as its drop-down through whole edits, and
 * checks the listener's events, the final value and the keys passed to the parent. The cell
 * carries the name of a dictionary and the table a factory that holds it, so both must be set
 * before an edit starts. Start puts a value in the cell and opens the editor there; the test then
 * sends keys, clicks or focus events and looks at how the edit ended. Placement of the drop-down
 * is tested by itself, as arithmetic on rectangles.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QTest>
#include <QTreeWidget>

#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/editor/TreeComboboxCellEditor.h"
#include "table/editor/tests/EditorTestSupport.h"

using ZelkorTable::TreeComboboxCellEditor;

// A tree combo-box editor over cell (0, 0) of dictionary "D2": 100, 110,
// 111, 200 with length 3 and levels 1, 2, 3.
class TreeComboFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorTest::App();
        QCursor::setPos(790, 590);
        m_parent = std::make_unique<EditorTest::RecordingParent>();
        m_table = EditorTest::MakeTable();
        EditorTest::StyleCell(*m_table, 0, 0, {{"a", "text"}, {"l", "2"}});
        // This name has to match the one the dictionary is created with below, as the cell refers
        // to its dictionary by name only.
        m_table->GetCell(0, 0).SetDictName("D2");
        m_table->SetDictionFactory(&m_dictions);
        m_diction = new ZelkorTable::DictionImpl("D2", "tree");
        m_diction->SetLength(3);
        m_diction->SetLevels({1, 2, 3});
        for (const char* code : {"100", "110", "111", "200"})
            m_diction->AddDictItem(code, (std::string("项") + code).c_str());
        m_dictions.AddDiction(m_diction);
        m_editor = std::make_unique<TreeComboboxCellEditor>();
        ASSERT_TRUE(m_editor->CreateEditor(m_parent.get(), 2));
        // The clock stands still, so no pause ever separates typed characters in these tests.
        m_editor->GetTree().SetClock([] { return std::int64_t(1000); });
        m_editor->AddCellEditorListener(&m_listener);
    }
    // Runs even when SetUp failed. The only assertion there comes after the table is made, so
    // m_table is not null here.
    void TearDown() override { m_table->SetDictionFactory(nullptr); }
    // The value goes into the cell first because ActiveEditor is given only the table and the
    // position. A null result stays null through the cast, which lets a test check that no editor
    // opened.
    QComboBox* Start(const char* value, CRect rect = CRect(10, 10, 110, 30))
    {
        m_table->SetCellValue(0, 0, value);
        return static_cast<QComboBox*>(m_editor->ActiveEditor(m_table.get(), 0, 0, rect));
    }
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(m_editor->GetTree().GetWindow()); }

    ZelkorTable::DictionFactoryImpl m_dictions;
    // A plain pointer to the dictionary handed to the factory, kept so that a test can change its
    // select flag between edits.
    ZelkorTable::DictionImpl* m_diction = nullptr;
    std::unique_ptr<EditorTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<TreeComboboxCellEditor> m_editor;
    EditorTest::RecordingListener m_listener;
};

TEST_F(TreeComboFixture, ShowsTheCodeWithItsNameAndTakesTheTreesSelection)
{
    QComboBox* combo = Start("111");
    ASSERT_NE(combo, nullptr);
    // The id 2 given to CreateEditor serves as the combo's object name.
    EXPECT_EQ(combo, m_parent->findChild<QComboBox*>("2"));
    EXPECT_EQ(combo->currentText().toStdString(), "111 项111");
    // Opening the editor already selects the cell's code in the tree, although the tree stays
    // hidden until it is dropped.
    EXPECT_EQ(m_editor->GetTree().GetSelectedCode(), "111");
    EXPECT_FALSE(Tree()->isVisible());

    // Typing selects through the tree; the field follows.
    QTest::keyClick(combo, Qt::Key_2);
    EXPECT_EQ(combo->currentText().toStdString(), "200 项200");
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:200"}));
    // Tab does two things: it stops the edit and is then handed to the parent, which can act on
    // it.
    EXPECT_EQ(m_parent->keys, (std::vector<int>{Qt::Key_Tab}));

    // Up ends the edit too; a value that is no code shows as it is.
    combo = Start("9");
    // The field shows the code, a space and the name. There is no name for 9, so the text ends
    // with the space.
    EXPECT_EQ(combo->currentText().toStdString(), "9 ");
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(m_listener.events.back(), "stop:9");
    EXPECT_EQ(m_parent->keys.back(), Qt::Key_Up);
}

TEST_F(TreeComboFixture, LeafOnlyParentsKeepThePreviousValue)
{
    m_diction->SetSelectFlag(1);
    Start("111");
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item100 = tree->topLevelItem(0);
    // Child rows are made only when a branch opens. This one exists because Start selected 111,
    // which opened 100 on the way.
    tree->setCurrentItem(item100->child(0));  // 110, a parent
    // The tree itself lets a parent be selected. The leaf-only rule takes effect when the edit
    // stops, where 110 is dropped and 111 kept.
    EXPECT_EQ(m_editor->GetTree().GetSelectedCode(), "110");
    m_editor->StopCellEditing();
    EXPECT_EQ(m_editor->GetValue(), "111");

    Start("111");
    Tree()->setCurrentItem(Tree()->topLevelItem(1));  // 200, a leaf
    m_editor->StopCellEditing();
    EXPECT_EQ(m_editor->GetValue(), "200");

    // Without the flag a parent is taken.
    m_diction->SetSelectFlag(0);
    Start("111");
    Tree()->setCurrentItem(Tree()->topLevelItem(0));
    m_editor->StopCellEditing();
    EXPECT_EQ(m_editor->GetValue(), "100");
}

TEST_F(TreeComboFixture, DownDropsTheTreeAndFocusElsewhereEndsTheEdit)
{
    QComboBox* combo = Start("100");
    QTest::keyClick(combo, Qt::Key_Down);
    QTreeWidget* tree = Tree();
    ASSERT_TRUE(tree->isVisible());
    // The field is only 100 wide, from 10 to 110, so the drop-down has its own least width of 340.
    EXPECT_EQ(tree->size(), QSize(340, 260));
    // The tree is placed in screen coordinates, so the field's lower edge is mapped to them first;
    // the tree begins one pixel further down.
    EXPECT_EQ(tree->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y() + 1);
    EXPECT_TRUE(m_listener.events.empty());

    // Enter in the tree closes it and the edit goes on; Escape cancels.
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(m_listener.events.empty());
    // With 100 itself selected its branch stays closed, so Down passed over 110 and landed on the
    // next visible row, 200.
    EXPECT_EQ(m_editor->GetTree().GetSelectedCode(), "200");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"cancel"}));

    // The tree losing the focus to another window stops the edit (1025).
    combo = Start("100");
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(tree->isVisible());
    // The pointer is still where SetUp put it, away from the field, so this counts as leaving the
    // editor. With the pointer on the field the edit would go on, as the toggle test shows.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &out);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(m_listener.events.back(), "stop:100");
}

TEST(TreeComboDropDown, BelowTheFieldOrAboveAndRightAlignedAtTheScreenEdge)
{
    const CSize screen(800, 600);
    // The field is given as left, top, right and bottom, the result as left, top, width and
    // height. Below the field the tree starts at 120 + 1 = 121 and ends at 381, well within 600.
    EXPECT_EQ(TreeComboboxCellEditor::CalcDropDownRect(CRect(100, 100, 180, 120), screen),
              CRect(100, 121, 340, 260));
    // Below the field it would end at 521 + 260 = 781, past 600, so it goes above: 500 - 1 - 260 =
    // 239.
    EXPECT_EQ(TreeComboboxCellEditor::CalcDropDownRect(CRect(100, 500, 180, 520), screen),
              CRect(100, 239, 340, 260));
    // From 600 it would reach 940, past 800, so its right edge is put at the field's: 700 - 340 =
    // 360.
    EXPECT_EQ(TreeComboboxCellEditor::CalcDropDownRect(CRect(600, 100, 700, 120), screen),
              CRect(360, 121, 340, 260));
    // A field wider than the drop-down gives it its width.
    EXPECT_EQ(TreeComboboxCellEditor::CalcDropDownRect(CRect(0, 100, 500, 120), screen), CRect(0, 121, 500, 260));
}

TEST_F(TreeComboFixture, MissingDictionaryShowsNothing)
{
    // Two ways to lack a dictionary are tried: a name the factory does not hold, then no factory
    // at all. Neither may open an editor or notify the listener.
    m_table->GetCell(0, 0).SetDictName("NONE");
    EXPECT_EQ(Start("1"), nullptr);
    m_table->SetDictionFactory(nullptr);
    EXPECT_EQ(Start("1"), nullptr);
    EXPECT_TRUE(m_listener.events.empty());
}

TEST(TreeComboLifetime, EditorOutlivesItsParentWindow)
{
    EditorTest::App();
    auto parent = std::make_unique<EditorTest::RecordingParent>();
    TreeComboboxCellEditor editor;
    ASSERT_TRUE(editor.CreateEditor(parent.get(), 2));
    // Deleting the parent deletes its child widgets too. The editor must then report null for both
    // windows, and stopping an edit must not touch them.
    parent.reset();
    EXPECT_EQ(editor.GetWindow(), nullptr);
    EXPECT_EQ(editor.GetTree().GetWindow(), nullptr);
    editor.StopCellEditing();
}

TEST_F(TreeComboFixture, APressOnTheFieldTogglesTheTree)
{
    QComboBox* combo = Start("100");
    QTest::mouseClick(combo, Qt::LeftButton);
    QTreeWidget* tree = Tree();
    ASSERT_TRUE(tree->isVisible());
    // The pointer is on the field: the tree's losing the focus leaves the
    // drop-down to the field, which closes it; the edit goes on.
    QCursor::setPos(combo->mapToGlobal(combo->rect().center()));
    // If the loss of focus had closed the tree first, this same press would find it closed and
    // open it again.
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_TRUE(combo->isVisible());
}

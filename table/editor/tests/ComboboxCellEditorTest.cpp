/*
 * Drives the combo-box editor through real key events and checks which dictionary code it stores.
 * Each test fills "D1", opens the editor on cell (0, 0) with Start, presses keys or sets the
 * index, and then reads the value, the listener's events or the keys that reached the parent. Two
 * inputs stay under the test's control during an edit: the flag that decides whether codes are
 * listed, and the clock behind the type-ahead.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/editor/ComboboxCellEditor.h"
#include "table/editor/tests/EditorTestSupport.h"

using ZelkorTable::ComboboxCellEditor;

// A combo-box editor over cell (0, 0), whose dictionary "D1" holds the
// items given, with a clock the test moves.
class ComboEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorTest::App();
        m_parent = std::make_unique<EditorTest::RecordingParent>();
        m_table = EditorTest::MakeTable();
        EditorTest::StyleCell(*m_table, 0, 0, {{"a", "text"}, {"l", "2"}});
        m_table->GetCell(0, 0).SetDictName("D1");
        m_table->SetDictionFactory(&m_dictions);
        // The editor gets the flag's address, not its value, so a test can change the flag and see
        // the new listing at the next Start.
        m_editor = std::make_unique<ComboboxCellEditor>(&m_displayCode);
        // Type-ahead reads its time from m_now, so pauses are made by adding seconds instead of
        // waiting.
        m_editor->SetClock([this] { return m_now; });
        ASSERT_TRUE(m_editor->CreateEditor(m_parent.get(), 1));
        m_editor->AddCellEditorListener(&m_listener);
    }
    void TearDown() override { m_table->SetDictionFactory(nullptr); }
    void Items(std::initializer_list<std::pair<const char*, const char*>> items)
    {
        auto* diction = new ZelkorTable::DictionImpl("D1", "codes");
        diction->SetLevels({2});
        for (const auto& [code, name] : items)
            diction->AddDictItem(code, name);
        m_dictions.AddDiction(diction);
    }
    // Stores the value in the cell first, because the editor picks its starting entry from there.
    // The result is null when the editor cannot serve the cell.
    QComboBox* Start(const char* value = "")
    {
        m_table->SetCellValue(0, 0, value);
        return static_cast<QComboBox*>(m_editor->ActiveEditor(m_table.get(), 0, 0, CRect(0, 0, 100, 20)));
    }
    static std::vector<std::string> Texts(QComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }

    ZelkorTable::DictionFactoryImpl m_dictions;
    int m_displayCode = 1;
    std::int64_t m_now = 1000;
    std::unique_ptr<EditorTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    std::unique_ptr<ComboboxCellEditor> m_editor;
    EditorTest::RecordingListener m_listener;
};

TEST_F(ComboEditorFixture, ListsCodeAndNameByTheHostsFlagAndStoresTheCode)
{
    Items({{"01", "A"}, {"02", "B"}});
    QComboBox* combo = Start("02");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo, m_parent->findChild<QComboBox*>("1"));
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"01 A", "02 B"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Up moves from index 1 to index 0, so Tab stops the edit with "01" and is then handed to the
    // parent.
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:01"}));
    EXPECT_EQ(m_parent->keys, (std::vector<int>{Qt::Key_Tab}));

    m_displayCode = 0;
    combo = Start("01");
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"A", "B"}));
    combo->setCurrentIndex(1);
    m_editor->StopCellEditing();
    EXPECT_EQ(m_editor->GetValue(), "02");
}

// Both entries read "A", so looking the code up by the displayed text would give "01"; the value
// has to follow the index.
TEST_F(ComboEditorFixture, SameNamesStoreTheChosenEntrysCode)
{
    Items({{"01", "A"}, {"02", "A"}});
    m_displayCode = 0;
    QComboBox* combo = Start();
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(m_editor->GetValue(), "02");
}

// The typed characters add up to a code while the pause is at most two seconds. At 1000 "0" finds
// "01"; at 1002 "2" makes "02"; at 1003 that code is full, so "2" starts again and finds "21"; at
// 1006 the pause of 3 has dropped the "2", and "0" finds "01".
TEST_F(ComboEditorFixture, TypeAheadWithinTwoSeconds)
{
    Items({{"01", "A"}, {"02", "B"}, {"21", "C"}});
    QComboBox* combo = Start();
    QTest::keyClick(combo, '0');
    EXPECT_EQ(combo->currentIndex(), 0);
    m_now += 2;
    QTest::keyClick(combo, '2');
    EXPECT_EQ(combo->currentIndex(), 1);  // "02"
    m_now += 1;
    QTest::keyClick(combo, '2');  // "02" was complete: a new look-up
    EXPECT_EQ(combo->currentIndex(), 2);
    m_now += 3;
    QTest::keyClick(combo, '0');  // the pause starts over
    EXPECT_EQ(combo->currentIndex(), 0);
    QTest::keyClick(combo, '9');  // "09" finds nothing: the selection stays
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(ComboEditorFixture, EscapeAndMissingDictionariesStoreNothing)
{
    Items({{"01", "A"}});
    QComboBox* combo = Start("01");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"cancel"}));
    EXPECT_TRUE(m_parent->keys.empty());
    EXPECT_FALSE(combo->isVisible());

    m_table->GetCell(0, 0).SetDictName("NOPE");
    EXPECT_EQ(Start("01"), nullptr);
    m_table->SetDictionFactory(nullptr);
    EXPECT_EQ(Start("01"), nullptr);
    m_table->SetDictionFactory(&m_dictions);
    m_table->GetCell(0, 0).SetDictName("D1");
    auto* empty = new ZelkorTable::DictionImpl("D1", "empty");
    // The old "D1" goes first, so that the name leads to the empty dictionary from here on.
    m_dictions.DeleteDiction("D1");
    m_dictions.AddDiction(empty);
    // An empty dictionary still opens the editor, unlike a missing one. With no entry to select,
    // typing changes nothing and the stored value is empty, although the cell held "01".
    combo = Start("01");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 0);
    QTest::keyClick(combo, '0');
    m_editor->StopCellEditing();
    EXPECT_EQ(m_editor->GetValue(), "");
}

// The digits are matched against codes even when the list shows names alone. "0" then "2" must
// land on index 1; going by the name "A" would end on index 0.
TEST_F(ComboEditorFixture, NameOnlyTypeAheadSelectsTheEntryOfTheCodeFound)
{
    Items({{"01", "A"}, {"02", "A"}, {"21", "C"}});
    m_displayCode = 0;
    QComboBox* combo = Start();
    QTest::keyClick(combo, '0');
    QTest::keyClick(combo, '2');
    EXPECT_EQ(combo->currentIndex(), 1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(m_editor->GetValue(), "02");
}

/*
 * Tests the plain text editor and its design-mode relative by typing, committing and pasting into
 * the real line edit. Start stores a value in cell (0, 0), opens the editor there and returns its
 * edit; the tests then look at the text, the editor's value, the listener's events and the keys
 * the parent received. The first half covers what the edit lets in: number formats and widths in
 * GBK bytes. The second half covers how an edit ends, by navigation keys, by Escape or by the loss
 * of the parent window.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "table/Cell.h"
#include "table/editor/DefaultCellEditor.h"
#include "table/editor/DesignCellEditor.h"
#include "table/editor/tests/EditorTestSupport.h"

using ZelkorTable::DefaultCellEditor;

// A text editor over cell (0, 0) of a table, created under a recording parent.
class TextEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorTest::App();
        m_parent = std::make_unique<EditorTest::RecordingParent>();
        m_table = EditorTest::MakeTable();
        EditorTest::StyleCell(*m_table, 0, 0, {{"a", "text"}});
    }
    // Creates the window and adds the listener on the first call for an editor, and reuses both
    // afterwards, so a second Start does not double the events. The checks are EXPECT because
    // gtest's ASSERT cannot be used in a function that returns a value.
    QLineEdit* Start(DefaultCellEditor& editor, const std::string& value = {})
    {
        if (!editor.GetWindow()) {
            EXPECT_TRUE(editor.CreateEditor(m_parent.get(), 0));
            editor.AddCellEditorListener(&m_listener);
        }
        m_table->SetCellValue(0, 0, value.c_str());
        auto* edit = static_cast<QLineEdit*>(editor.ActiveEditor(m_table.get(), 0, 0, CRect(10, 20, 110, 40)));
        EXPECT_NE(edit, nullptr);
        EXPECT_EQ(m_parent->findChild<QLineEdit*>("0"), edit);
        return edit;
    }
    // Sends one key click per char, so each character passes the editor's checks on its own. Fit
    // for ASCII alone: a multi-byte character would be torn into bytes.
    static void Type(QLineEdit* edit, const std::string& keys)
    {
        for (char c : keys)
            QTest::keyClick(edit, c);
    }
    // Delivers the whole text in one event, as an input method does, so the editor has to judge
    // several characters together.
    static void Commit(QLineEdit* edit, const char* text)
    {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8(text));
        QCoreApplication::sendEvent(edit, &event);
    }

    std::unique_ptr<EditorTest::RecordingParent> m_parent;
    std::unique_ptr<CTable> m_table;
    EditorTest::RecordingListener m_listener;
};

namespace {

struct TypingCase {
    std::map<std::string, std::string> keys;
    const char* typed;
    const char* shown;
};

} // namespace

TEST_F(TextEditorFixture, NumericCellsRefuseWhatLeavesNoNumber)
{
    // Each key is judged by the text it would leave. With two decimals the 5 of "12.345" is
    // refused; with none the point of "1.5" is refused and the 5 still goes in, giving "15". A
    // lone sign or point stays, since a number can begin that way.
    const TypingCase cases[] = {
        {{{"a", "numeric"}, {"d", "2"}}, "12.345", "12.34"},
        {{{"a", "numeric"}, {"d", "0"}}, "1.5", "15"},
        {{{"a", "numeric"}, {"d", "2"}}, "-", "-"},
        {{{"a", "numeric"}, {"d", "2"}}, ".", "."},
        {{{"a", "numeric"}, {"d", "2"}}, "+", "+"},
        {{{"a", "numeric"}, {"d", "2"}}, "1a2,3", "123"},
        {{{"a", "numeric"}, {"d", "2"}}, "1..2", "1.2"},
        {{{"a", "numeric"}, {"d", "2"}}, "--1", "-1"},
        {{{"a", "text"}}, "1.2.3a", "1.2.3a"},
    };
    for (const TypingCase& c : cases) {
        // The editor of the row before has to take its window with it: Start looks up the child
        // named "0" and expects to find this row's edit.
        DefaultCellEditor editor;
        EditorTest::StyleCell(*m_table, 0, 0, c.keys);
        QLineEdit* edit = Start(editor);
        Type(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(TextEditorFixture, RefusedCharacterKeepsTheSelection)
{
    DefaultCellEditor editor;
    EditorTest::StyleCell(*m_table, 0, 0, {{"a", "numeric"}, {"d", "2"}});
    QLineEdit* edit = Start(editor, "12.5");
    EXPECT_EQ(edit->text().toStdString(), "12.50");  // stored numbers show with their decimals
    EXPECT_EQ(edit->selectedText(), edit->text());
    // The whole text is selected, so a key that was let in would replace it. A refused one must
    // leave both text and selection alone.
    QTest::keyClick(edit, 'x');
    EXPECT_EQ(edit->text().toStdString(), "12.50");
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(TextEditorFixture, CheckedWidthCountsGbkBytes)
{
    DefaultCellEditor editor;
    EditorTest::StyleCell(*m_table, 0, 0, {{"b", "4"}, {"c", "true"}});
    QLineEdit* edit = Start(editor);
    // Width 4 holds two Chinese characters of 2 bytes each, so the third one and the "a" are
    // refused. Backspace removes one character and frees 2 bytes, which "ab" then fills.
    Commit(edit, "中");
    Commit(edit, "文");
    Commit(edit, "字");
    Type(edit, "a");
    EXPECT_EQ(edit->text().toStdString(), "中文");
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, "ab");
    EXPECT_EQ(edit->text().toStdString(), "中ab");
}

TEST_F(TextEditorFixture, WidthKeepsTheLongestFittingPartOfCommitsAndPastes)
{
    struct Case {
        const char* width;
        const char* typedFirst;
        bool paste;  // else an input-method commit
        const char* input;
        const char* shown;
    };
    // A commit or paste that is too long is cut at the last whole character that fits. At width 5,
    // three characters of 2 bytes keep two, because the third would make 6; after "ab" one fits,
    // for 4 bytes in all. U+20000 takes 4 bytes, so "x" brings it to exactly 5, and at width 3
    // nothing of it goes in.
    const Case cases[] = {
        {"5", "", false, "中文字", "中文"},
        {"5", "", true, "中文字", "中文"},
        {"5", "ab", true, "中文字", "ab中"},
        {"4", "", false, "a中b", "a中b"},  // exactly the width
        {"5", "abcd", false, "中", "abcd"},  // nothing fits: the text stays
        {"5", "", false, "\xF0\xA0\x80\x80x中", "\xF0\xA0\x80\x80x"},  // U+20000 is 4 GBK bytes
        {"3", "", true, "\xF0\xA0\x80\x80", ""},  // never half a character
    };
    for (const Case& c : cases) {
        DefaultCellEditor editor;
        EditorTest::StyleCell(*m_table, 0, 0, {{"a", "text"}, {"b", c.width}, {"c", "true"}});
        QLineEdit* edit = Start(editor);
        Type(edit, c.typedFirst);
        if (c.paste) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            Commit(edit, c.input);
        }
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.input << " width " << c.width;
        // Both numbers count UTF-16 units, so they agree even for U+20000, which takes two.
        EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << c.input;
    }
}

TEST_F(TextEditorFixture, NavigationKeysEndTheEditAndGoToTheParent)
{
    DefaultCellEditor editor;
    QLineEdit* edit = Start(editor, "ab");
    // Start leaves the text selected; Home drops the selection and puts the caret at 0, where the
    // counting of moves begins.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right);  // caret 1: only moves
    QTest::keyClick(edit, Qt::Key_Left);   // caret 0 afterwards: only moves
    EXPECT_TRUE(m_listener.events.empty());
    QTest::keyClick(edit, Qt::Key_Left);   // at 0: ends
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:ab"}));
    EXPECT_EQ(m_parent->keys, (std::vector<int>{Qt::Key_Left}));
    EXPECT_FALSE(edit->isVisible());

    const int passed[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down};
    // Every Start reuses the editor's one window, so the edit pointer from the top of the test
    // stays valid through the loop.
    for (int key : passed) {
        m_parent->keys.clear();
        m_listener.events.clear();
        Start(editor, "x");
        QTest::keyClick(edit, static_cast<Qt::Key>(key));
        EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:x"})) << key;
        EXPECT_EQ(m_parent->keys, (std::vector<int>{key})) << key;
    }

    m_parent->keys.clear();
    m_listener.events.clear();
    Start(editor, "xy");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"stop:xy"}));
    EXPECT_EQ(m_parent->keys, (std::vector<int>{Qt::Key_Right}));
}

TEST_F(TextEditorFixture, CtrlEnterKeepsEditingAndEscapeStoresNothing)
{
    DefaultCellEditor editor;
    QLineEdit* edit = Start(editor, "old");
    // A first finished edit gives the editor the value "old", which the Escape further down must
    // not replace with what was typed.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(editor.GetValue(), "old");
    m_listener.events.clear();
    m_parent->keys.clear();

    Start(editor, "old");
    Type(edit, "new");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(editor.GetValue(), "old");
    EXPECT_TRUE(m_parent->keys.empty());
    EXPECT_FALSE(edit->isVisible());
    // Cancelling hides the window but keeps the cell's position and table available.
    EXPECT_EQ(editor.GetRow(), 0);
    EXPECT_EQ(editor.GetTable(), m_table.get());
}

TEST_F(TextEditorFixture, DesignEditorShowsAndTakesAnyText)
{
    ZelkorTable::DesignCellEditor editor;
    // As a numeric cell with no decimals and a checked width of 1, this would refuse nearly all of
    // the input below in the plain editor. The design editor ignores these limits.
    EditorTest::StyleCell(*m_table, 0, 0, {{"a", "numeric"}, {"d", "0"}, {"b", "1"}, {"c", "true"}});
    m_table->GetCell(0, 0).SetAttribute(CCell::ATTR_STORE, true);
    QLineEdit* edit = Start(editor, "1.5");
    EXPECT_EQ(edit->text().toStdString(), "1.5");
    // End drops the selection, so the typing is added to "1.5" instead of replacing it.
    QTest::keyClick(edit, Qt::Key_End);
    Type(edit, ".x");
    Commit(edit, "中");
    EXPECT_EQ(edit->text().toStdString(), "1.5.x中");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(editor.GetValue(), "1.5.x中");
}

TEST_F(TextEditorFixture, EditorOutlivesItsParentWindow)
{
    DefaultCellEditor editor;
    Start(editor, "a");
    // The parent deletes the edit along with itself. The editor then refuses to start again, yet a
    // stop still reaches the listener, with an empty value.
    m_parent.reset();
    EXPECT_EQ(editor.GetWindow(), nullptr);
    EXPECT_EQ(editor.ActiveEditor(m_table.get(), 0, 0, CRect()), nullptr);
    editor.StopCellEditing();
    EXPECT_EQ(m_listener.events.back(), "stop:");  // the text went with the window
}

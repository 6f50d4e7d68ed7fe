// The condition builder's cell editors: the plain condition editor and the
// dictionary check-tree editor of code-set cells.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "asset/commonlib/grid/CheckTreeCtrl.h"
#include "asset/commonlib/grid/DefaultConditionEditor.h"
#include "asset/commonlib/grid/TreeCheckBoxCellEditor.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/editor/tests/EditorTestSupport.h"

namespace {

using namespace Tessilon;

// Both fixtures call this before they create a widget; only a call that finds no application makes
// one. It is not deleted, so it serves every later test of the process, and the static argc and
// argv live as long as it does.
void ConditionEditorsApp()
{
    static int argc = 1;
    static char name[] = "tessilon_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Only the press is sent, no release. sendEvent delivers it before returning, so the tests can
// look at the result on the next line.
void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
}

// Qt's key codes for ASCII letters and digits equal the upper-case character, so 'x' is sent as
// 0x58, Key_X. Any other character goes as Key_unknown, and the text of the event alone carries
// it.
void TypeText(QWidget* to, const QString& text)
{
    for (QChar c : text)
        SendKey(to, c.isLetterOrNumber() && c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode())
                                                               : static_cast<int>(Qt::Key_unknown),
                Qt::NoModifier, QString(c));
}

// Chinese text reaches a widget as the commit of an input method, not as key presses, so a width
// check must hold on this path too.
void Commit(QWidget* to, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(to, &event);
}

// The tests edit cell (0,1) of a 2 by 2 table. The listener records how an edit ended and with
// which value, the parent records the keys handed on to it, and the tests compare both records.
class ConditionEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConditionEditorsApp();
        table = EditorTest::MakeTable(2, 2);
        EditorTest::StyleCell(*table, 0, 1, {{"l", "9"}});
        ASSERT_TRUE(editor.CreateEditor(&grid, 11));
        editor.AddCellEditorListener(&listener);
    }
    // The value is set before the editor opens, since the editor takes its text from the cell. The
    // result is null if no editor opens or if it is not a line edit.
    QLineEdit* Start(const char* value)
    {
        table->SetCellValue(0, 1, value);
        return qobject_cast<QLineEdit*>(editor.ActiveEditor(table.get(), 0, 1, CRect(10, 10, 110, 30)));
    }

    std::unique_ptr<CTable> table;
    EditorTest::RecordingParent grid;
    EditorTest::RecordingListener listener;
    CDefaultConditionEditor editor;
};

TEST_F(ConditionEditorTest, OpensSelectedAndLeavesAtTheEndsOfTheText)
{
    QLineEdit* edit = Start(">100");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), "11");
    EXPECT_EQ(edit->selectedText(), ">100");
    TypeText(edit, "2");
    EXPECT_EQ(edit->text(), "2") << "typing replaces the selection";
    TypeText(edit, "00");
    // The text is "200" with the cursor after the 2. The first Right moves to position 2 and the
    // second to 3, the end; only the third has nowhere to go, ends the edit and is passed on to
    // the parent.
    edit->setCursorPosition(1);
    SendKey(edit, Qt::Key_Right);
    EXPECT_TRUE(listener.events.empty()) << "in the middle Right only moves";
    SendKey(edit, Qt::Key_Right);
    SendKey(edit, Qt::Key_Right);
    EXPECT_EQ(listener.events, std::vector<std::string>({"stop:200"}));
    EXPECT_EQ(grid.keys, std::vector<int>({Qt::Key_Right}));
    EXPECT_FALSE(edit->isVisible());

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* event;  // nullptr: the edit goes on
    } keys[] = {{Qt::Key_Return, Qt::NoModifier, "stop:x"}, {Qt::Key_Tab, Qt::NoModifier, "stop:x"},
                {Qt::Key_Up, Qt::NoModifier, "stop:x"},     {Qt::Key_Down, Qt::NoModifier, "stop:x"},
                {Qt::Key_Escape, Qt::NoModifier, "cancel"}, {Qt::Key_Return, Qt::ControlModifier, nullptr}};
    // In each round "x" replaces the selected "old", so a stop reports "x" while Esc reports only
    // a cancel.
    for (const auto& k : keys) {
        listener.events.clear();
        edit = Start("old");
        TypeText(edit, "x");
        SendKey(edit, k.key, k.modifiers);
        if (k.event)
            EXPECT_EQ(listener.events, std::vector<std::string>({k.event})) << k.key;
        else
            EXPECT_TRUE(listener.events.empty()) << k.key;
        // Ctrl+Return leaves its editor open, so it is closed here. Whatever this call records is
        // cleared at the top of the next round.
        editor.CancelCellEditing();
    }
    EXPECT_EQ(table->GetCellValue(0, 1), "old") << "Esc keeps the old value";
}

TEST_F(ConditionEditorTest, ACheckedWidthCountsGbkBytes)
{
    // The width is 20 and the check is switched on by "c"; the ASSERT below makes sure the style
    // really took effect before anything is typed.
    EditorTest::StyleCell(*table, 0, 1, {{"l", "9"}, {"a", "text"}, {"b", "20"}, {"c", "true"}});
    ASSERT_TRUE(table->GetCell(0, 1).IsCheckWidth());
    QLineEdit* edit = Start("");
    ASSERT_NE(edit, nullptr);
    // Eleven characters of two GBK bytes offer 22 bytes. The tenth fills the 20, so the eleventh
    // must be dropped.
    for (int i = 0; i < 11; ++i)
        Commit(edit, QStringLiteral("设"));
    EXPECT_EQ(edit->text(), QString(10, QChar(u'设'))) << "20 bytes take 10 Chinese characters";
    edit->clear();
    edit->setText(QString());
    Start("");
    Commit(edit, QStringLiteral("abcdefghijklmnopqrs"));  // 19 bytes
    // 19 bytes and 2 more would be 21, so the character is refused; the single byte of "t" then
    // still fits and makes 20.
    Commit(edit, QStringLiteral("设"));
    EXPECT_EQ(edit->text().size(), 19) << "a character that would pass the width is refused whole";
    Commit(edit, QStringLiteral("t"));
    EXPECT_EQ(edit->text().size(), 20);
}

// A dictionary whose parents are the codes' shorter levels, as the asset
// code tables are laid out.
class LevelDiction : public ZelkorTable::DictionImpl {
public:
    using DictionImpl::DictionImpl;
    // The roots are the children of the empty code, so they follow the same rule: with levels 2,
    // 4, 6 they are the codes of length 2.
    void GetRootItems(std::vector<std::string>& out) const override { Children("", out); }
    void GetChildren(const char* code, std::vector<std::string>& out) const override { Children(code, out); }
    int GetChildrenCount(const char* code) const override
    {
        std::vector<std::string> out;
        Children(code, out);
        return static_cast<int>(out.size());
    }

private:
    // The first level longer than the parent gives the length of its children, and of those the
    // codes that begin with the parent are taken. For "01" with levels 2, 4, 6 the length is 4,
    // which gives 0101 and 0102. The levels must be in rising order for this to find the next one.
    void Children(const std::string& parent, std::vector<std::string>& out) const
    {
        const std::vector<int> levels = GetLevels();
        // Zero stays if no level is longer than the parent. For 010101 no code then has the wanted
        // length, so the deepest level has no children.
        std::size_t want = 0;
        for (int level : levels)
            if (static_cast<std::size_t>(level) > parent.size()) {
                want = static_cast<std::size_t>(level);
                break;
            }
        Properties all;
        GetAllItems(&all);
        for (const auto& [code, name] : all)
            if (code.size() == want && code.compare(0, parent.size(), parent) == 0)
                out.push_back(code);
    }
};

// Codes of levels 2, 4, 6: 01 总院 / 0101 设备处 / 010101 维修组, 0102 财务处;
// 02 分院 / 0201 检验科.
class CheckTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConditionEditorsApp();
        auto* diction = new LevelDiction("D6", "科室");
        diction->SetLength(6);
        diction->SetLevels({2, 4, 6});
        // With 0 a code of any level may be chosen, such as 01; the typing test sets 1 to allow
        // leaves only.
        diction->SetSelectFlag(0);
        for (const auto& [code, name] :
             std::vector<std::pair<const char*, const char*>>{{"01", "总院"}, {"0101", "设备处"}, {"010101", "维修组"},
                                                              {"0102", "财务处"}, {"02", "分院"}, {"0201", "检验科"}})
            diction->AddDictItem(code, name);
        dictions.AddDiction(diction);
        table = EditorTest::MakeTable(2, 2);
        EditorTest::StyleCell(*table, 0, 1, {{"l", "11"}});
        table->GetCell(0, 1).SetDictName("D6");
        table->SetDictionFactory(&dictions);
        ASSERT_TRUE(editor.CreateEditor(&grid, 13));
        editor.AddCellEditorListener(&listener);
        // The tree reads its time from the member now, so the tests move the clock by seconds
        // without waiting.
        editor.GetTree().SetClock([this] { return now; });
    }
    // The table holds a pointer to the fixture's factory, so it is detached before the members are
    // destroyed.
    void TearDown() override { table->SetDictionFactory(nullptr); }

    QWidget* Start(const char* value)
    {
        table->SetCellValue(0, 1, value);
        return editor.ActiveEditor(table.get(), 0, 1, CRect(10, 10, 110, 30));
    }
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(editor.GetTree().GetWindow()); }
    // The search covers the items that exist in the tree so far. Null therefore means that the
    // code is unknown or that its branch has not been loaded.
    QTreeWidgetItem* Item(const char* code)
    {
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if (CCheckTreeCtrl::ItemCode(*it) == code)
                return *it;
        return nullptr;
    }

    ZelkorTable::DictionFactoryImpl dictions;
    std::unique_ptr<CTable> table;
    EditorTest::RecordingParent grid;
    EditorTest::RecordingListener listener;
    CTreeCheckBoxCellEditor editor;
    std::int64_t now = 1000;
};

TEST_F(CheckTreeTest, TheValueChecksKnownCodesOnceAndForgetsTheOthers)
{
    // The value has a blank after a comma, a code the dictionary lacks and a repeated code; one
    // checked 0101 is all that may come of it.
    QWidget* combo = Start("0101, 9999,0101");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(editor.GetTree().GetCheckedCodes(), std::vector<std::string>({"0101"}));
    ASSERT_NE(Item("0101"), nullptr);
    EXPECT_EQ(Item("0101")->checkState(0), Qt::Checked);
    EXPECT_EQ(Item("010101"), nullptr) << "only the path to a code is loaded";
    EXPECT_EQ(Item("0201"), nullptr);
    EXPECT_EQ(editor.GetValue(), "0101, 9999,0101") << "until the value is rebuilt";

    SendKey(combo, Qt::Key_Down);
    EXPECT_TRUE(editor.GetDroppedState());
    EXPECT_EQ(Tree()->width(), 340);
    Item("01")->setCheckState(0, Qt::Checked);
    // The value lists the codes in the order they were checked, not in tree order: 0101 came with
    // the cell, 01 was checked after it.
    EXPECT_EQ(editor.GetValue(), "0101,01");
    Item("0101")->setCheckState(0, Qt::Unchecked);
    Item("01")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(editor.GetValue(), "") << "unchecking the last gives the empty value";
    Item("0102")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(editor.GetDisplayText(), "0102 财务处");
    // Return in the tree only closes the drop-down. The edit itself ends with the Tab sent to the
    // combo, which also reaches the parent.
    SendKey(Tree(), Qt::Key_Return);
    EXPECT_FALSE(editor.GetDroppedState());
    SendKey(combo, Qt::Key_Tab);
    EXPECT_EQ(listener.events, std::vector<std::string>({"stop:0102"}));
    EXPECT_EQ(grid.keys, std::vector<int>({Qt::Key_Tab}));
    // The checks are dropped when the edit stops, so the next cell does not inherit them.
    EXPECT_TRUE(editor.GetTree().GetCheckedCodes().empty());
}

TEST_F(CheckTreeTest, TypingNarrowsWithinTwoSecondsAndStartsAfreshAfterThree)
{
    ASSERT_NE(Start(""), nullptr);
    CCheckTreeCtrl& tree = editor.GetTree();
    tree.OnChar('0');
    EXPECT_EQ(tree.GetSelectedCode(), "01");
    now += 1;
    tree.OnChar('2');
    EXPECT_EQ(tree.GetSelectedCode(), "02") << "\"02\" within 2 s";
    now += 3;
    tree.OnChar('0');
    EXPECT_EQ(tree.GetSelectedCode(), "01") << "after 3 s \"0\" starts a new search";
    // The clock stands still from here, so the digits add up to one search: "0" grows to "010101",
    // and the selection goes down to that code.
    tree.OnChar('1');
    tree.OnChar('0');
    tree.OnChar('1');
    tree.OnChar('0');
    tree.OnChar('1');
    EXPECT_EQ(tree.GetSelectedCode(), "010101");
    tree.OnChar('9');
    EXPECT_EQ(tree.GetSelectedCode(), "010101") << "no code starts with 9: nothing moves";

    // Leaf-only: a level-1 code selects its first leaf.
    dictions.GetDictionByID("D6")->SetSelectFlag(1);
    // The editor is opened again after the flag has changed, and the clock moves 5 s so that the
    // digits typed before do not join the new search.
    ASSERT_NE(Start(""), nullptr);
    now += 5;
    tree.OnChar('0');
    tree.OnChar('1');
    // "01" has children, so the selection goes down through its first child 0101 to 010101, which
    // has none.
    EXPECT_EQ(tree.GetSelectedCode(), "010101");
}

TEST_F(CheckTreeTest, NoDictionaryNoEditor)
{
    // Three causes are tried in turn: no dictionary name, a name the factory does not know, and no
    // factory. The name is set back to D6 before the last, so that only the missing factory can
    // explain the null.
    table->GetCell(0, 1).SetDictName("");
    EXPECT_EQ(Start("01"), nullptr);
    table->GetCell(0, 1).SetDictName("none");
    EXPECT_EQ(Start("01"), nullptr);
    table->GetCell(0, 1).SetDictName("D6");
    table->SetDictionFactory(nullptr);
    EXPECT_EQ(Start("01"), nullptr);
}

}  // namespace

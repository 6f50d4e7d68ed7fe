/*
 * Drives a dictionary tree control by code lookups, typed characters, key presses and focus
 * events, and checks the selected code, the tree's rows and the commands that reach its parent.
 * Each test calls BuildTree before it selects anything, and calls it again after changing the
 * dictionary or its select flag. Time is a counter in the fixture, so a pause between two typed
 * characters is made by adding to it, not by waiting.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QTreeWidget>

#include "table/DictionImpl.h"
#include "table/editor/DictionTreeCtrl.h"
#include "table/editor/tests/EditorTestSupport.h"

using ZelkorTable::CDictionTreeCtrl;

// A tree over the dictionary 100, 110, 111, 200 (length 3, levels 1, 2, 3)
// that reports to a recording stand-in of its combo box.
class DictTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is constructed, so this comes
        // ahead of the combo and the tree.
        EditorTest::App();
        QCursor::setPos(790, 590);
        m_combo = std::make_unique<EditorTest::RecordingHookParent>();
        m_combo->resize(200, 30);
        // A fatal failure here makes gtest skip the test body, so the tests can use the tree's
        // window without checking it.
        ASSERT_TRUE(m_tree.Create(m_combo.get(), 0));
        m_tree.SetComboboxWnd(m_combo.get());
        // The lambda reads m_now at each call, so a test that raises m_now moves the control's
        // clock at once.
        m_tree.SetClock([this] { return m_now; });
        m_diction.SetLength(3);
        m_diction.SetLevels({1, 2, 3});
        for (const char* code : {"100", "110", "111", "200"})
            m_diction.AddDictItem(code, (std::string("项") + code).c_str());
    }
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(m_tree.GetWindow()); }
    // Reads one level only: the children of parent, or the top-level rows when parent is null. It
    // expands nothing, so a branch that was never opened gives an empty list.
    static std::vector<std::string> Labels(QTreeWidgetItem* parent, QTreeWidget* tree)
    {
        std::vector<std::string> labels;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            labels.push_back((parent ? parent->child(i) : tree->topLevelItem(i))->text(0).toStdString());
        return labels;
    }

    ZelkorTable::DictionImpl m_diction{"D2", "tree"};
    std::int64_t m_now = 1000;
    std::unique_ptr<EditorTest::RecordingHookParent> m_combo;
    // Declared last and so destroyed first, while the combo, the dictionary and the counter it was
    // given still exist.
    CDictionTreeCtrl m_tree;
};

TEST_F(DictTreeFixture, BuildsTheTopLevelAndSelectsTheCellsCodeQuietly)
{
    m_tree.BuildTree(&m_diction);
    QTreeWidget* tree = Tree();
    EXPECT_EQ(Labels(nullptr, tree), (std::vector<std::string>{"100 项100", "200 项200"}));
    // 100 has 110 below it, so it must show an expander even before any child row exists; 200 has
    // nothing below it.
    EXPECT_EQ(tree->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(tree->topLevelItem(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);  // filled when expanded

    // The row for 111 does not exist yet: selecting it has to fill and open 100 and then 110 on
    // the way down.
    m_tree.ActiveItem("111");
    EXPECT_EQ(m_tree.GetSelectedCode(), "111");
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    // Selecting by code sends the parent no command, unlike typing or moving with the keys.
    EXPECT_TRUE(m_combo->commands.empty());

    // Expanding again inserts nothing more.
    tree->collapseItem(tree->topLevelItem(0));
    tree->expandItem(tree->topLevelItem(0));
    EXPECT_EQ(Labels(tree->topLevelItem(0), tree), (std::vector<std::string>{"110 项110"}));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 1);

    // Rebuilding clears the selection; a code that is not there selects nothing.
    m_tree.BuildTree(&m_diction);
    m_tree.ActiveItem("300");
    EXPECT_EQ(m_tree.GetSelectedCode(), "");
}

TEST_F(DictTreeFixture, TypingSelectsByCodeAndLeafOnlyGoesDownToALeaf)
{
    m_diction.SetSelectFlag(1);
    m_tree.BuildTree(&m_diction);
    m_tree.ActiveItem("");
    m_tree.OnChar('1');
    // The text 1 finds 100, which is a parent, so with the flag set the selection goes on down
    // through 110 to 111, the first leaf. Only the final choice is reported, as a single command.
    EXPECT_EQ(m_tree.GetSelectedCode(), "111");
    EXPECT_EQ(m_combo->commands, (std::vector<unsigned>{CDictionTreeCtrl::CMD_SELCHANGED}));

    m_diction.SetSelectFlag(0);
    m_tree.BuildTree(&m_diction);
    m_tree.ActiveItem("");
    m_tree.OnChar('1');
    // Without the flag the first code that begins with the typed text is taken even if it is a
    // parent: 1 gives 100, 11 gives 110 and 111 gives itself.
    EXPECT_EQ(m_tree.GetSelectedCode(), "100");
    m_tree.OnChar('1');
    m_tree.OnChar('1');
    EXPECT_EQ(m_tree.GetSelectedCode(), "111");
    // The complete code emptied the typed text: 2 starts afresh.
    m_tree.OnChar('2');
    EXPECT_EQ(m_tree.GetSelectedCode(), "200");

    // 2 then 1 begins no code; after a pause 1 starts afresh.
    m_now += 3;
    m_tree.OnChar('1');
    EXPECT_EQ(m_tree.GetSelectedCode(), "100");
    // The clock has not moved since the last key, so this makes the text 11 and selects 110; the
    // same key after the next pause starts again at 100.
    m_tree.OnChar('1');
    EXPECT_EQ(m_tree.GetSelectedCode(), "110");
    m_now += 3;
    m_tree.OnChar('1');
    EXPECT_EQ(m_tree.GetSelectedCode(), "100");
    m_now += 3;
    // Text that begins no code is dropped at once.
    m_tree.OnChar('9');
    // Also typed without a pause: had the 9 been kept, the text would be 92 and 200 could not be
    // found.
    m_tree.OnChar('2');
    EXPECT_EQ(m_tree.GetSelectedCode(), "200");
}

TEST_F(DictTreeFixture, EnterClosesAndFocusElsewhereEndsTheEdit)
{
    m_tree.BuildTree(&m_diction);
    m_combo->show();
    m_tree.Display(CRect(0, 40, 340, 260));
    QTreeWidget* tree = Tree();
    EXPECT_TRUE(tree->isVisible());
    // The last two numbers of the rectangle are taken as width and height, not as right and
    // bottom: with its top at 40 the tree is still 260 high.
    EXPECT_EQ(tree->size(), QSize(340, 260));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(m_tree.GetSelectedCode(), "100");
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(tree->isVisible());
    // The one command comes from the Down key. Closing with Return adds none, whereas closing by
    // loss of focus is reported as CMD_CLOSED below.
    EXPECT_EQ(m_combo->commands, (std::vector<unsigned>{CDictionTreeCtrl::CMD_SELCHANGED}));

    m_tree.Display(CRect(0, 40, 340, 260));
    // The event is built by hand and sent straight to the tree, so the result does not depend on
    // the window system really moving the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &out);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(m_combo->commands.back(), CDictionTreeCtrl::CMD_CLOSED);
}

TEST_F(DictTreeFixture, OddDictionariesNeverCrash)
{
    // No dictionary, an empty one, codes deeper than the levels.
    m_tree.BuildTree(nullptr);
    m_tree.ActiveItem("1");
    m_tree.OnChar('1');
    EXPECT_EQ(m_tree.GetSelectedCode(), "");
    ZelkorTable::DictionImpl empty("E", "empty");
    m_tree.BuildTree(&empty);
    m_tree.OnChar('1');
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    // The deepest level ends at three characters, so a four-character code belongs to no level and
    // cannot be selected.
    m_diction.AddDictItem("1111", "too deep");
    m_tree.BuildTree(&m_diction);
    m_tree.ActiveItem("1111");
    EXPECT_EQ(m_tree.GetSelectedCode(), "");
    // This dictionary is given neither a length nor levels, and its one code must still be
    // selectable.
    ZelkorTable::DictionImpl flat("F", "flat");
    flat.AddDictItem("7", "seven");
    m_tree.BuildTree(&flat);
    m_tree.ActiveItem("7");
    EXPECT_EQ(m_tree.GetSelectedCode(), "7");

    ZelkorTable::DictionImpl big("B", "big");
    big.SetLength(6);
    big.SetLevels({2, 4, 6});
    for (int i = 0; i < 100000; ++i) {
        char code[16];
        // The three pairs of digits follow the levels 2, 4 and 6. For i = 94321 they are 9 + 10 =
        // 19, 943 % 100 = 43 and 21, which gives 194321, the code looked up below.
        std::snprintf(code, sizeof code, "%02d%02d%02d", i / 10000 + 10, i / 100 % 100, i % 100);
        big.AddDictItem(code, "x");
    }
    m_tree.BuildTree(&big);
    // Only six-digit codes were added, so ten rows means one for each first pair, 10 to 19, and
    // not one for each code.
    EXPECT_EQ(Tree()->topLevelItemCount(), 10);
    m_tree.ActiveItem("194321");
    EXPECT_EQ(m_tree.GetSelectedCode(), "194321");
}

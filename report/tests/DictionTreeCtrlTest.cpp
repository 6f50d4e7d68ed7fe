/*
 * Drives the dictionary tree control against an in-memory dictionary and reads the outcome from
 * its QTreeWidget. FillDiction loads the codes, BuildTree hands the dictionary to the control, and
 * expanding or selecting an item then makes the control ask for children, which CountingDiction
 * tallies in childCalls. Item texts are the code, a blank and the name, and the control gets the
 * code back from that text. DictionTreeProbe opens the protected operations, so tests can select
 * by code or insert children without going through the window.
 */
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "report/ui/DictionTreeCtrl.h"
#include "table/Diction.h"

namespace {

// A dictionary whose codes nest by prefix along the level lengths ("01" holds
// "0101" with levels 2, 4); it counts how often the tree asks for children,
// which shows the laziness.
class CountingDiction : public ZelkorTable::Diction {
public:
    std::string GetName() const override { return "test"; }
    void SetName(const char*) override {}
    std::string GetID() const override { return "T"; }
    void SetID(const char*) override {}
    // Derived from the last level, which is why SetLength can ignore its argument.
    int GetLength() const override { return m_levels.empty() ? 0 : m_levels.back(); }
    void SetLength(int) override {}
    int IsOnlyLeafSelectable() const override { return m_leafOnly; }
    void SetSelectFlag(int flag) override { m_leafOnly = flag; }
    std::vector<int> GetLevels() const override { return m_levels; }
    void SetLevels(const std::vector<int>& levels) override { m_levels = levels; }
    std::string GetItemName(const char* code) const override
    {
        auto it = m_items.find(code);
        return it == m_items.end() ? std::string() : it->second;
    }
    std::string GetItemCode(const char*) const override { return {}; }
    // A code that is already there keeps its first name, and the result is then 0.
    int AddDictItem(const char* code, const char* name) override { return m_items.emplace(code, name).second; }
    int SetDictionName(const char*, const char*) override { return 0; }
    void DeleteItem(const char*) override {}
    int GetSize() const override { return static_cast<int>(m_items.size()); }
    // Goes straight to Below, so building the first level leaves childCalls empty.
    void GetRootItems(std::vector<std::string>& out) const override { Below("", out); }
    std::vector<std::string> GetParentItems(const char*) const override { return {}; }
    void GetChildren(const char* code, std::vector<std::string>& out) const override
    {
        // Counted before the look-up, so a request for an unknown or empty code shows up as well.
        ++childCalls[code];
        Below(code, out);
    }
    // Not counted in childCalls: the tree may ask whether an item needs an expander without that
    // looking like a fetch of the children.
    int GetChildrenCount(const char* code) const override
    {
        std::vector<std::string> out;
        Below(code, out);
        return static_cast<int>(out.size());
    }
    std::string Find(const char*) const override { return {}; }
    void GetAllItems(IProperties*) const override {}

    // Mutable because GetChildren is const. Look for absent codes with count, as operator[] would
    // add an entry.
    mutable std::map<std::string, int> childCalls;

private:
    // The codes one level below the parent (the empty code: the roots).
    void Below(const std::string& parent, std::vector<std::string>& out) const
    {
        // Becomes the first level length greater than that of the parent: with levels 2 and 4, the
        // parent "01" gives 4. It stays 0 when the parent is already as long as the last level.
        std::size_t next = 0;
        for (int level : m_levels)
            if (static_cast<std::size_t>(level) > parent.size()) {
                next = static_cast<std::size_t>(level);
                break;
            }
        // A parent that is not in the dictionary has no children, even if longer codes begin with
        // it.
        if (next == 0 || (!parent.empty() && !m_items.count(parent)))
            return;
        // The map is sorted, so the codes with this prefix lie together and the walk can stop at
        // the first other one. The parent itself and deeper descendants share the prefix too, and
        // the length test drops them: with levels 2, 4 and 6, "01" yields "0101" but not "010101".
        for (auto it = m_items.lower_bound(parent); it != m_items.end() && it->first.compare(0, parent.size(), parent) == 0; ++it)
            if (it->first.size() == next)
                out.push_back(it->first);
    }

    std::map<std::string, std::string> m_items;
    std::vector<int> m_levels;
    int m_leafOnly = 0;
};

// Exposes the protected operations the generator uses.
class DictionTreeProbe : public Report::CDictionTreeCtrl {
public:
    using CDictionTreeCtrl::EnsureChildItenInserted;
    using CDictionTreeCtrl::SelectItemByCode;
};

// The levels must match the code lengths used. A code of another length is stored but not listed
// under any parent.
void FillDiction(CountingDiction& d, const std::vector<std::pair<const char*, const char*>>& items,
                 std::vector<int> levels = {2, 4})
{
    d.SetLevels(levels);
    for (const auto& [code, name] : items)
        d.AddDictItem(code, name);
}

QStringList DictionTreeTexts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

// Gives an empty string when nothing is current, which is what the cases with an empty expected
// text compare with.
QString DictionTreeCurrent(const QTreeWidget* tree)
{
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

}  // namespace

TEST(DictionTreeCtrl, BuildsTheFirstLevelAndInsertsChildrenOnceOnExpansion)
{
    CountingDiction d;
    FillDiction(d, {{"01", "资产"}, {"0101", "流动资产"}, {"02", "负债"}});
    DictionTreeProbe ctrl;
    QTreeWidget* tree = ctrl.GetSafeHwnd();
    ctrl.BuildTree(&d);

    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("01 资产"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("02 负债"));
    // The item has no child items yet, and Qt would by default draw no expander for it, so the
    // policy has to announce the children.
    EXPECT_EQ(first->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(tree->topLevelItem(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(first->childCount(), 0) << "children wait for the first expansion";
    EXPECT_TRUE(d.childCalls.empty());

    tree->show();
    // Expands twice with a collapse between, so that a second fetch would show as a count of 2 or
    // as doubled rows.
    first->setExpanded(true);
    first->setExpanded(false);
    first->setExpanded(true);
    EXPECT_EQ(DictionTreeTexts(first), QStringList{QStringLiteral("0101 流动资产")});
    EXPECT_EQ(d.childCalls["01"], 1);

    // A new build starts a new tree.
    ctrl.BuildTree(&d);
    // Asks the tree for its item again, because first belongs to the tree before the rebuild.
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    ctrl.BuildTree(nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // Building from null empties the tree but keeps the dictionary set before.
    EXPECT_EQ(ctrl.GetDiction(), &d);
}

TEST(DictionTreeCtrl, SwallowsArrowKeysAndTypedCharacters)
{
    CountingDiction d;
    FillDiction(d, {{"01", "资产"}, {"0101", "流动资产"}, {"02", "负债"}});
    DictionTreeProbe ctrl;
    QTreeWidget* tree = ctrl.GetSafeHwnd();
    ctrl.BuildTree(&d);
    tree->show();
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));

    // A plain QTreeWidget would move to "02" on Down and open "01" on Right, and typing 02 would
    // search for that item.
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_End})
        QTest::keyClick(tree, Qt::Key(key));
    QTest::keyClicks(tree, "02");
    EXPECT_EQ(DictionTreeCurrent(tree), QStringLiteral("01 资产"));
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    // Opening the item, even for a moment, would have left a request here.
    EXPECT_TRUE(d.childCalls.empty());
}

TEST(DictionTreeCtrl, SelectsAnItemByCode)
{
    // Here flag is the second argument of SelectItemByCode, and leafOnly goes into the dictionary.
    // The walk down to a leaf needs flag 0 together with leafOnly 1: from "01" over "0101" to
    // "010101".
    struct Case {
        const char* code;
        int flag;
        int leafOnly;
        const char* selected;  // "" for nothing selected
    };
    const Case cases[] = {
        {"0101", 1, 0, "0101 流动资产"},
        {"01", 1, 0, "01 资产"},
        {"01", 0, 1, "010101 现金"},  // only leaves: walk down to the first leaf
        {"01", 1, 1, "01 资产"},       // flag 1 takes the code itself
        {"0102", 1, 0, ""},            // not in the dictionary
        {"010", 1, 0, ""},             // matches no level prefix
        {"0101010", 1, 0, ""},         // deeper than the last level
        {"", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets its own dictionary and control, because a selection left from the case
        // before could count as a match and be kept.
        CountingDiction d;
        FillDiction(d, {{"01", "资产"}, {"0101", "流动资产"}, {"010101", "现金"}, {"02", "负债"}}, {2, 4, 6});
        d.SetSelectFlag(c.leafOnly);
        DictionTreeProbe ctrl;
        ctrl.BuildTree(&d);
        ctrl.SelectItemByCode(c.code, c.flag);
        EXPECT_EQ(DictionTreeCurrent(ctrl.GetSafeHwnd()).toStdString(), c.selected);
    }
}

TEST(DictionTreeCtrl, SelectingExpandsThePathAndKeepsAMatchingSelection)
{
    CountingDiction d;
    FillDiction(d, {{"01", "资产"}, {"0101", "流动资产"}, {"02", "负债"}});
    DictionTreeProbe ctrl;
    QTreeWidget* tree = ctrl.GetSafeHwnd();
    ctrl.BuildTree(&d);
    ctrl.SelectItemByCode("0101", 1);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(DictionTreeCurrent(tree), QStringLiteral("0101 流动资产"));
    // Selecting a nested code loads the children of "01" through the same single fetch as an
    // expansion by hand.
    EXPECT_EQ(d.childCalls["01"], 1);

    // A selected item whose text starts with the code stays selected.
    ctrl.SelectItemByCode("01", 1);
    EXPECT_EQ(DictionTreeCurrent(tree), QStringLiteral("0101 流动资产"));
    // An unknown code leaves the selection as it was.
    ctrl.SelectItemByCode("03", 1);
    EXPECT_EQ(DictionTreeCurrent(tree), QStringLiteral("0101 流动资产"));
}

TEST(DictionTreeCtrl, ToleratesItemsWithoutABlankAndLargeDictionaries)
{
    CountingDiction d;
    d.SetLevels({4, 6});
    // 2000 roots with 99 children each make 200,000 codes. The zero padding keeps each code at its
    // level length of 4 or 6.
    for (int root = 0; root < 2000; ++root) {
        char code[32];
        std::snprintf(code, sizeof code, "%04d", root);
        d.AddDictItem(code, "r");
        for (int child = 0; child < 99; ++child) {
            char sub[32];
            std::snprintf(sub, sizeof sub, "%04d%02d", root, child);
            d.AddDictItem(sub, "c");
        }
    }
    DictionTreeProbe ctrl;
    QTreeWidget* tree = ctrl.GetSafeHwnd();
    ctrl.BuildTree(&d);
    // Just the roots become items, which keeps the build small however many codes lie below.
    ASSERT_EQ(tree->topLevelItemCount(), 2000);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    // Splits into the root 1999 and its child 98, the last code in the dictionary, so the
    // selection has to load that one branch.
    ctrl.SelectItemByCode("199998", 1);
    EXPECT_EQ(DictionTreeCurrent(tree), QStringLiteral("199998 c"));

    // An item whose text has no blank has no code and thus no children.
    auto* stray = new QTreeWidgetItem(QStringList{QStringLiteral("0001")});
    // The tree takes ownership of the item, so the test does not delete it.
    tree->addTopLevelItem(stray);
    ctrl.EnsureChildItenInserted(stray);
    EXPECT_EQ(stray->childCount(), 0);
    EXPECT_EQ(d.childCalls.count(""), 0u);
}

TEST(DictionTreeCtrl, SurvivesItsParentWindowGoingFirst)
{
    auto* parent = new QWidget;
    DictionTreeProbe ctrl;
    // As a child of the parent widget, the tree is destroyed by Qt along with it, while the
    // control object lives on.
    ctrl.GetSafeHwnd()->setParent(parent);
    delete parent;
    // The control has to notice the loss and report null, not a pointer to the deleted widget.
    EXPECT_EQ(ctrl.GetSafeHwnd(), nullptr);
    CountingDiction d;
    // Building without a window must do no harm. There is nothing to compare: getting through this
    // call and the destructor of the control is the check.
    ctrl.BuildTree(&d);
}

// The drop-down of a code parameter: option lists as flat trees in text
// order, dictionary trees bound to the dictionary of their name, builders
// that outlive their replacement, the shown value rebuilt from the chosen
// codes on Enter or focus loss and left on Esc, and the place of the tree
// near the screen's edges.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "asset/query/tests/KestruneTestApp.h"
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"
#include "asset/query/ParameterTrees.h"
#include "asset/query/PropertyGridItemTree.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"

namespace {

using Kestrune::CXTPPropertyGridItemTree;
using Kestrune::ListTreeBuilder;
using Node = Tessilon::ITreeNodeBuilder::Node;

// Ids come back in the order GetRootNodes delivers them, with no sorting or removal of duplicates
// here. The comparisons that use this helper therefore check the builder's order as well as its
// contents.
std::vector<std::string> RootIds(Tessilon::ITreeNodeBuilder& builder)
{
    Tessilon::ITreeNodeBuilder::NodeList roots;
    builder.GetRootNodes(roots);
    std::vector<std::string> ids;
    for (const Node* node : roots)
        ids.push_back(node->id);
    return ids;
}

TEST(ParameterTrees, OptionListsAreFlatTreesInTextOrder)
{
    ListTreeBuilder builder;
    // "B" is given twice and out of order. Three nodes must remain: the repeat collapses, and the
    // Chinese option sorts after the ASCII letters.
    builder.SetItems({"B", "A", "B", "使用"});
    EXPECT_EQ(RootIds(builder), (std::vector<std::string>{"A", "B", "使用"}));
    EXPECT_EQ(builder.GetChildrenCount("A"), 0);
    // The option's text doubles as the node's id, so a chosen id can be written into the value as
    // it is.
    EXPECT_EQ(builder.GetNode("B")->text, "B");
}

TEST(ParameterTrees, AReplacedListBuilderStaysValidForItsItems)
{
    Kestrune::ListTreeBuilderRegistry registry;
    EXPECT_EQ(registry.Find("syzk"), nullptr);
    auto first = std::make_unique<ListTreeBuilder>();
    first->SetItems({"1", "2"});
    // The raw pointer is taken before std::move, because afterwards the unique_ptr can no longer
    // be relied on to hold the builder.
    ListTreeBuilder* earlier = first.get();
    registry.Register("syzk", std::move(first));
    auto second = std::make_unique<ListTreeBuilder>();
    second->SetItems({"3"});
    ListTreeBuilder* later = second.get();
    // Registering under a name already in use changes what Find returns, but must not destroy the
    // earlier builder: the check at the end reads through its raw pointer.
    registry.Register("syzk", std::move(second));
    EXPECT_EQ(registry.Find("syzk"), later);
    // An item made from the earlier builder still reads it (ASan watches).
    EXPECT_EQ(RootIds(*earlier), (std::vector<std::string>{"1", "2"}));
}

TEST(ParameterTrees, DictionaryTreesAreBoundToTheirDictionaryOnce)
{
    ZelkorTable::DictionFactoryImpl dictions;
    auto* kinds = new ZelkorTable::DictionImpl("1", "设备类别");
    // "02" is added before "01", so the expected "01", "02" below can only come from ordering by
    // code, not from the order of insertion.
    kinds->AddDictItem("02", "专用设备");
    kinds->AddDictItem("01", "通用设备");
    dictions.AddDiction(kinds);

    Kestrune::DictionTreeBuilderCache cache;
    Tessilon::DictionTreeBuilder* tree = cache.GetBuilder("设备类别", &dictions);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(cache.GetBuilder("设备类别", &dictions), tree) << "built once";
    Tessilon::ITreeNodeBuilder::NodeList roots;
    tree->GetRootNodes(roots);
    // ASSERT rather than EXPECT, because roots.front() is dereferenced next. The codes sit one
    // level below this single root, so they are fetched as its children.
    ASSERT_EQ(roots.size(), 1u) << "the dictionary's own item";
    Tessilon::ITreeNodeBuilder::NodeList codes;
    tree->GetChildren(roots.front()->id.c_str(), codes);
    std::vector<std::string> shown;
    for (const Node* node : codes)
        shown.push_back(Kestrune::CItemTreeCtrl::NodeCode(*node));
    EXPECT_EQ(shown, (std::vector<std::string>{"01", "02"}));

    // A name without a dictionary gives an empty tree, no failure.
    Tessilon::DictionTreeBuilder* none = cache.GetBuilder("无此字典", &dictions);
    // Callers get a usable builder even for an unknown name, so they can ask it for roots without
    // a null check.
    ASSERT_NE(none, nullptr);
    Tessilon::ITreeNodeBuilder::NodeList empty;
    none->GetRootNodes(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(ParameterTrees, TheTreeOpensLeftAndAboveNearTheScreensEdges)
{
    // The expected points fit a tree 250 wide and 200 high. Normally it opens at the item's left
    // edge, one pixel below it: 100 + 20 + 1 = 121. At x = 900 it would end at 1150, past 1024, so
    // its right edge moves to the item's, 1000 - 250 = 750. At y = 700 it would end beyond 768, so
    // it opens above, 700 - 201 = 499. The last case combines both shifts.
    const QSize screen(1024, 768);
    const struct {
        QRect item;
        QPoint at;
    } cases[] = {
        {QRect(100, 100, 300, 20), QPoint(100, 121)},
        {QRect(900, 100, 100, 20), QPoint(1000 - 250, 121)},  // right edge
        {QRect(100, 700, 300, 20), QPoint(100, 700 - 201)},   // bottom edge
        {QRect(900, 700, 100, 20), QPoint(750, 499)},
    };
    for (const auto& one : cases)
        EXPECT_EQ(CXTPPropertyGridItemTree::TreePlacement(one.item, screen), one.at) << one.item.x() << "," << one.item.y();
}

// Binds one tree item of a shown grid to a three-option list and records each value the grid
// reports as changed. Tests open the pop-up through the item, act on its window, then compare the
// item's text with the recorded changes.
class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KestruneTest::App();
        options.SetItems({"03", "01", "02"});
        PropertyGridItem* category = grid.AddCategory(QStringLiteral("参数集合"));
        item = grid.AddItem(category, 40631, PropertyGridItem::Tree, QStringLiteral("使用状况"));
        // The value is copied at the moment of the change, so a test can tell one commit from
        // several even when the final text is the same.
        grid.onValueChanged = [this](PropertyGridItem& changed) { changes.push_back(changed.GetValue()); };
        grid.resize(300, 200);
        grid.show();
        tree = std::make_unique<CXTPPropertyGridItemTree>(&grid, item);
        // The second argument turns on multiselect, which gives the options the check boxes that
        // OpenAndTick sets.
        tree->SetTreeBuilder(&options, true);
    }

    // Opens the tree and ticks the option of the text.
    QTreeWidget* OpenAndTick(const char* text)
    {
        // EXPECT is used throughout because this function returns a value, and the ASSERT macros
        // only compile in functions returning void.
        EXPECT_TRUE(tree->OnInplaceButtonDown());
        QTreeWidget* window = tree->GetOpenTree()->GetWindow();
        const QList<QTreeWidgetItem*> found = window->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.empty())
            found.front()->setCheckState(0, Qt::Checked);
        return window;
    }

    // The application comes before the grid.
    struct App {
        // Members are constructed in declaration order, before SetUp runs. Without this first
        // member the grid, a widget, would be built before any QApplication exists, which Qt does
        // not allow.
        App() { KestruneTest::App(); }
    } app;
    ListTreeBuilder options;
    PropertyGrid grid;
    PropertyGridItem* item = nullptr;
    // Declared after the builder and the grid it points to, so it is destroyed before both of
    // them.
    std::unique_ptr<CXTPPropertyGridItemTree> tree;
    std::vector<QString> changes;
};

TEST_F(DropDownTest, EnterShowsTheCodesInOrderAndEscLeavesTheText)
{
    // The trailing commas leave empty pieces that must vanish. "03" opens ticked, "01" is added,
    // and Enter writes "01,03" in option order, not in the order of ticking.
    item->SetValue(QStringLiteral("03,,"));
    QTreeWidget* window = OpenAndTick("01");
    EXPECT_EQ(window->topLevelItem(0)->text(0), QStringLiteral("01")) << "options in text order";
    EXPECT_EQ(window->topLevelItem(2)->checkState(0), Qt::Checked) << "03 from the value";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(item->GetValue(), QStringLiteral("01,03"));
    EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("01,03")});
    EXPECT_EQ(tree->GetOpenTree(), nullptr);
    // Lets work queued by the closing pop-up run before the tree is opened again.
    QApplication::processEvents();

    window = OpenAndTick("02");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(item->GetValue(), QStringLiteral("01,03")) << "Esc keeps the text";
    // Esc drops only the write to the item: the set of chosen codes already holds "02", while the
    // text and the list of changes stay as they were.
    EXPECT_EQ(tree->GetSelectedCodes().count("02"), 1u) << "the tick stays in the item's set";
    EXPECT_EQ(changes.size(), 1u);
    QApplication::processEvents();

    // A click elsewhere closes the pop-up as Enter does.
    window = OpenAndTick("02");
    // hide() closes the window without a key press, so it takes the committing path and all three
    // codes reach the text.
    window->hide();
    EXPECT_EQ(item->GetValue(), QStringLiteral("01,02,03"));
    QApplication::processEvents();
}

TEST_F(DropDownTest, WithoutMultiselectThereAreNoCheckBoxesAndTypedValuesAreCleaned)
{
    // Binds the same builder again, replacing the multiselect binding made in SetUp.
    tree->SetTreeBuilder(&options, false);
    ASSERT_TRUE(tree->OnInplaceButtonDown());
    QTreeWidget* window = tree->GetOpenTree()->GetWindow();
    // An unticked box would still return a valid state, Unchecked. Only an item that has no box at
    // all returns an invalid QVariant for this role.
    EXPECT_FALSE(window->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    QTest::keyClick(window, Qt::Key_Escape);
    QApplication::processEvents();

    item->SetValue(QStringLiteral("03,,01,"));
    // Works with no pop-up open: the typed "03,,01," loses its empty pieces and is put in order,
    // giving "01,03".
    tree->TakeTypedValue();
    EXPECT_EQ(item->GetValue(), QStringLiteral("01,03"));
}

TEST_F(DropDownTest, AnItemThatGoesClosesItsTree)
{
    ASSERT_TRUE(tree->OnInplaceButtonDown());
    // The item is destroyed while its pop-up is still open, so its destructor has to deal with the
    // window. Processing events afterwards would expose anything still reaching the destroyed
    // item. Nothing was ticked, so the value stays empty.
    tree.reset();
    QApplication::processEvents();
    EXPECT_EQ(item->GetValue(), QString());
}

}  // namespace

// The unit and node tree controls and the unit selection dialog, over a
// unit hierarchy in memory.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

#include "UnitPickerSupport.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"
#include "asset/commonlib/database/ui/DlgSelectUnit.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/commonlib/database/ui/UnitSelTree.h"
#include "asset/commonlib/database/ui/UnitShowTreeCtrl.h"
#include "platform/ui/MessageSink.h"
#include "table/editor/tests/EditorTestSupport.h"

namespace {

// One application for the whole program, destroyed after the last test
// (the other tests of the program find it made).
class UnitPickerApp : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv for as long as it lives, hence the static
    // variables. An application that already exists is left in place, and TearDown() then has
    // nothing to destroy.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tessilon_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

// The initializer registers the environment before main() starts the tests, and GoogleTest takes
// ownership and deletes it. The variable itself is never read.
[[maybe_unused]] ::testing::Environment* const g_UnitPickerApp =
    ::testing::AddGlobalTestEnvironment(new UnitPickerApp);

using Tessilon::CNodeTreeCtrl;
using Tessilon::CUnitShowTreeCtrl;
using Tessilon::CUnitTreeCtrl;
using Tessilon::ITreeNodeBuilder;
using UnitPickerTest::PickerUnits;
using IdSet = std::set<std::string>;
using IdList = std::vector<int>;

std::vector<std::string> TopTexts(QTreeWidget* tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return texts;
}

// Matches the start of the text on any level, so a code alone finds "0102000000 财务处". Items exist
// only once their level has been inserted; a unit under a level not yet opened gives null.
QTreeWidgetItem* FindText(QTreeWidget* tree, const char* text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::fromUtf8(text), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class UnitTreeTest : public ::testing::Test {
protected:
    PickerUnits units;
    QWidget parent;
};

TEST_F(UnitTreeTest, ShowsUnitsLevelByLevelWithTheInventoryFirst)
{
    CUnitTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 7, false));
    ASSERT_FALSE(tree.Create(&parent, 7, false));
    tree.BuildTree(&units, true);
    QTreeWidget* window = tree.GetWindow();
    EXPECT_EQ(window->objectName().toStdString(), "7");
    EXPECT_EQ(TopTexts(window),
              std::vector<std::string>({"0000000000 库存", "0100000000 总院", "0200000000 分院"}));
    EXPECT_EQ(window->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    QTreeWidgetItem* top = window->topLevelItem(1);
    EXPECT_EQ(top->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "before its children exist";
    EXPECT_EQ(top->childCount(), 0);
    // The first opening inserts the children. Closing and opening again must find them there and
    // not append a second pair, which would make four.
    top->setExpanded(true);
    top->setExpanded(false);
    top->setExpanded(true);
    ASSERT_EQ(top->childCount(), 2) << "expanding twice inserts once";
    EXPECT_EQ(top->child(1)->text(0).toStdString(), "0102000000 财务处");
    EXPECT_EQ(top->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(CUnitTreeCtrl::ItemUnit(top->child(1)), 3);
}

TEST_F(UnitTreeTest, SelectsByCodeOpeningTheLevelsAbove)
{
    CUnitTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 0, false));
    tree.BuildTree(&units, false);
    EXPECT_EQ(tree.GetSelCode(), nullptr);
    struct Case {
        const char* code;
        int result;
        const char* selected;  // the selected code afterwards
    };
    // The cases share one tree and build on each other: a code that is not found leaves the
    // selection alone, so the three failures still show 0100000000 from the empty code before
    // them.
    const Case cases[] = {
        {"0101010000", 1, "0101010000"},  // three levels down
        {"0101010000", 1, "0101010000"},  // already selected
        {"", 1, "0100000000"},            // the first top-level unit
        {"0000000000", 0, "0100000000"},  // no inventory item, and zeros are never found
        {"0300000000", 0, "0100000000"},
        {"12345678901", 0, "0100000000"},  // longer than a code
        {"0201000000", 1, "0201000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.SelectOneItem(c.code), c.result) << c.code;
        const char* selected = tree.GetSelCode();
        EXPECT_STREQ(selected ? selected : "", c.selected) << c.code;
    }
}

TEST_F(UnitTreeTest, AnEmptyCodeSelectsTheInventoryWhenItIsShown)
{
    CUnitTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 0, false));
    tree.BuildTree(&units, true);
    // Another unit is selected first, so that the empty code has to move the selection and cannot
    // pass by finding it in place.
    ASSERT_EQ(tree.SelectOneItem("0201000000"), 1);
    EXPECT_EQ(tree.SelectOneItem(""), 1);
    const char* selected = tree.GetSelCode();
    EXPECT_STREQ(selected ? selected : "", "0000000000");
    EXPECT_EQ(tree.SelectOneItem(""), 1) << "already selected";
    // Zeros named as a code are still not walked to.
    ASSERT_EQ(tree.SelectOneItem("0201000000"), 1);
    EXPECT_EQ(tree.SelectOneItem("0000000000"), 0);
}

TEST_F(UnitTreeTest, ImageOfANatureOrOfAParent)
{
    EXPECT_EQ(CUnitTreeCtrl::GetImageIndex(1, "3"), 6);
    // With 0 as first argument the nature gives the index, 3 for "3"; with 1 the same nature gave
    // 6. A number out of range, a null pointer and a negative number fall back to 0.
    EXPECT_EQ(CUnitTreeCtrl::GetImageIndex(0, "3"), 3);
    EXPECT_EQ(CUnitTreeCtrl::GetImageIndex(0, "7"), 0);
    EXPECT_EQ(CUnitTreeCtrl::GetImageIndex(0, nullptr), 0);
    EXPECT_EQ(CUnitTreeCtrl::GetImageIndex(0, "-2"), 0);
}

class ShowTreeTest : public UnitTreeTest {
protected:
    void SetUp() override
    {
        UnitTreeTest::SetUp();
        // The combo is both the tree's parent window and the receiver of its commands. The tree is
        // built here without any check set, so each test starts from empty boxes.
        ASSERT_TRUE(tree.Create(&combo, 0, true, true));
        tree.SetComboboxWnd(&combo);
        tree.BuildTree(&units, true);
    }
    QTreeWidget* Window() { return tree.GetWindow(); }
    // False also when the item does not exist, so an EXPECT_FALSE on a level that was never
    // inserted would pass without proving anything.
    bool Checked(const char* text)
    {
        QTreeWidgetItem* item = FindText(Window(), text);
        return item && item->checkState(0) == Qt::Checked;
    }
    // A click on the item's box.
    void Flip(const char* text)
    {
        QTreeWidgetItem* item = FindText(Window(), text);
        ASSERT_NE(item, nullptr) << text;
        // Changing the state raises the same item signal as a click, so the control's own handling
        // of parents, children and commands runs.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    // Declared before the tree and therefore destroyed after it: the tree must not outlive its
    // parent and the target of its commands.
    EditorTest::RecordingHookParent combo;
    CUnitShowTreeCtrl tree;
};

TEST_F(ShowTreeTest, CheckingKeepsTheOrderAndNeverMixesTheInventoryWithUnits)
{
    tree.SetItemCheck({"3", "5"});
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({3, 5}));
    // The test has opened no level, yet the boxes of these second-level units can be found and are
    // checked.
    EXPECT_TRUE(Checked("0102000000"));
    EXPECT_TRUE(Checked("0201000000"));
    EXPECT_FALSE(Checked("0200000000"));

    Flip("0200000000 分院");
    // 5 lies below 分院 and is already checked, so it keeps its place and only 4 is appended. The
    // single command below belongs to this click; SetItemCheck() sent none.
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({3, 5, 4}));
    EXPECT_EQ(combo.commands, std::vector<unsigned>({CUnitShowTreeCtrl::CMD_CHANGED}));

    Flip("0000000000 库存");
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({0}));
    EXPECT_FALSE(Checked("0102000000"));
    EXPECT_FALSE(Checked("0201000000"));

    Flip("0100000000 总院");  // checks the units below it first
    // Children go before their parent: 6 before 2, then 3, and 1 last. Unchecking 设备处 takes out 2
    // and 6 below it but leaves the parent 1 checked, hence 3, 1.
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({6, 2, 3, 1}));
    EXPECT_FALSE(Checked("0000000000"));
    Flip("0101000000 设备处");
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({3, 1}));
    EXPECT_FALSE(Checked("0101010000"));
}

TEST_F(ShowTreeTest, SetItemCheckPassesOverWhatIsNoId)
{
    // Empty text, letters, a lone sign, digits followed by a letter and a number too large for int
    // add nothing, and 3 is kept once.
    tree.SetItemCheck({"", " 3 ", "abc", "99999999999", "5x", "3", "-"});
    EXPECT_EQ(tree.m_vecCheckedIds, IdList({3}));
    std::vector<std::string> many;
    // The ids 100 to 10099 belong to no unit but are kept. With "2" that makes 10001, not 10002,
    // so the 3 of the earlier call was replaced and not added to.
    for (int i = 0; i < 10000; ++i)
        many.push_back(std::to_string(i + 100));
    many.push_back("2");
    tree.SetItemCheck(many);
    EXPECT_EQ(tree.m_vecCheckedIds.size(), 10001u);
    EXPECT_TRUE(Checked("0101000000"));
    EXPECT_TRUE(combo.commands.empty()) << "the program's checks report nothing";
}

TEST_F(ShowTreeTest, EnterGivesTheFocusBackAndSelectionsAreReported)
{
    tree.Display(CRect(10, 10, 340, 260));
    QTreeWidget* window = Window();
    EXPECT_TRUE(window->isVisible());
    // The last two numbers passed to Display() come back as width and height, not as the right and
    // bottom edges.
    EXPECT_EQ(window->geometry(), QRect(10, 10, 340, 260));
    window->setCurrentItem(window->topLevelItem(2));
    EXPECT_EQ(combo.commands, std::vector<unsigned>({CUnitShowTreeCtrl::CMD_CHANGED}));
    // A tree widget by default jumps to an item whose text starts with the typed characters, which
    // would change the selection and send another command.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window, &typed);
    EXPECT_EQ(window->currentItem(), window->topLevelItem(2)) << "characters select nothing";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(combo.commands.size(), 1u) << "closing by key is no loss of focus";
}

// Nodes A (children "", B, D) and B (child C); "" is a node without id.
class TinyBuilder : public ITreeNodeBuilder {
public:
    // The nodes are filled in completely before they are linked, because assigning a whole Node
    // would wipe its children. The links are pointers into the map, whose elements do not move
    // when others are added; a copy of the builder would still point into the original.
    TinyBuilder()
    {
        for (const char* id : {"A", "", "B", "C", "D"})
            nodes[id] = Node{id, std::string("node ") + id, "", {}, {}};
        for (const char* child : {"", "B", "D"}) {
            nodes[child].parentId = "A";
            nodes["A"].children.push_back(&nodes[child]);
        }
        nodes["C"].parentId = "B";
        nodes["B"].children.push_back(&nodes["C"]);
    }
    void Build() override {}
    void GetRootNodes(NodeList& out) override { out.push_back(&nodes["A"]); }
    Node* GetNode(const char* id) override
    {
        auto it = nodes.find(id);
        return it == nodes.end() ? nullptr : &it->second;
    }
    void GetAllNodes(NodeVector& out) override
    {
        for (auto& [id, node] : nodes)
            out.push_back(&node);
    }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 2; }
    // Counts the reads so that a test can tell inserted children from children read again.
    // GetChildrenCount() leaves the counter alone, so asking whether a node needs an expansion
    // mark does not disturb it.
    void GetChildren(const char* id, NodeList& out) override
    {
        ++childCalls;
        if (Node* node = GetNode(id))
            out = node->children;
    }
    int GetChildrenCount(const char* id) override
    {
        Node* node = GetNode(id);
        return node ? static_cast<int>(node->children.size()) : 0;
    }
    std::map<std::string, Node> nodes;
    int childCalls = 0;
};

TEST_F(UnitTreeTest, NodeTreeInsertsChildrenOnceAndKeepsAFlatCheckedSet)
{
    TinyBuilder builder;
    CNodeTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 5, true));
    IdSet checked;
    tree.Init(&builder, nullptr);
    tree.BuildTree();
    QTreeWidgetItem* root = tree.GetWindow()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    root->setExpanded(true);
    root->setExpanded(false);
    root->setExpanded(true);
    EXPECT_EQ(builder.childCalls, 1);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator) << "D has none";

    // Without a set there is nowhere to record the check, and the call has to pass without effect.
    tree.ToggleCheck(root);  // no set yet
    tree.SetSelUnitSet(&checked);
    tree.ToggleCheck(root->child(0));
    EXPECT_TRUE(checked.empty()) << "a node without id";
    root->child(1)->setCheckState(0, Qt::Checked);  // the user's click on B
    EXPECT_EQ(checked, IdSet({"B"}));
    tree.ToggleCheck(root->child(1));
    EXPECT_TRUE(checked.empty());

    // C is found although B was never opened in this test, so the selection reaches below the
    // levels the user has seen. The node without id is left out here as well.
    tree.SelectAllLeaf(root);
    EXPECT_EQ(checked, IdSet({"C", "D"})) << "B has children: left out, its descendants in";
    tree.SelectAllChild(root);
    EXPECT_EQ(checked, IdSet({"B", "C", "D"}));
    // Emptied so that C cannot remain from the step before and hide whether the next call stops at
    // the direct children.
    checked.clear();
    tree.SelectDirectChild(root);
    EXPECT_EQ(checked, IdSet({"B", "D"}));

    tree.GetWindow()->collapseAll();
    // C lies two levels down under closed nodes, so its ancestors have to be found through the
    // builder first. An unknown id afterwards leaves the current item where it is.
    tree.SetCurrentUnit("C");
    ASSERT_NE(tree.GetWindow()->currentItem(), nullptr);
    EXPECT_EQ(tree.GetWindow()->currentItem()->text(0).toStdString(), "node C");
    tree.SetCurrentUnit("nowhere");
    EXPECT_EQ(tree.GetWindow()->currentItem()->text(0).toStdString(), "node C");
}

// A builder whose server has gone away: reading children or counting them
// throws the client library's error until the server is back.
// A builder whose server has gone away: reading children or counting them
// throws the client library's error until the server is back.
class LostServerBuilder : public TinyBuilder {
public:
    void GetChildren(const char* id, NodeList& out) override
    {
        if (lost)
            throw mysqlpp::BadQuery("Server has gone away", 2006);
        TinyBuilder::GetChildren(id, out);
    }
    int GetChildrenCount(const char* id) override
    {
        if (lost && countsLost)
            throw mysqlpp::BadQuery("Server has gone away", 2006);
        return TinyBuilder::GetChildrenCount(id);
    }
    // With this flag alone, reading children fails while counting them still works, so a tree can
    // be drawn but not opened. Counting fails only with both flags set, and clearing this one
    // brings everything back even if countsLost stays true.
    bool lost = false;
    bool countsLost = false;
};

TEST_F(UnitTreeTest, NodeTreeShowsALostServerAndStaysUsable)
{
    RecordingMessageSink sink;
    LostServerBuilder builder;
    CNodeTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&parent, 5, true));
    IdSet checked;
    tree.SetSelUnitSet(&checked);
    tree.Init(&builder, nullptr);
    tree.BuildTree();
    QTreeWidgetItem* root = tree.GetWindow()->topLevelItem(0);
    ASSERT_NE(root, nullptr);

    builder.lost = true;
    root->setExpanded(true);  // a signal: nothing may leave it
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Server has gone away"});
    EXPECT_FALSE(root->isExpanded()) << "closed again, to be read on the next opening";
    EXPECT_EQ(root->childCount(), 0);
    root->setCheckState(0, Qt::Checked);
    EXPECT_EQ(checked, IdSet({"A"})) << "the check boxes still answer";

    // A rebuild that fails tells its caller and leaves the tree drawing
    // and its boxes answering.
    builder.countsLost = true;
    // Called directly, BuildTree() lets the error through, unlike the expansion above, which is
    // shown in the sink. The old items are already gone by then, so the tree is left empty.
    EXPECT_THROW(tree.BuildTree(), mysqlpp::BadQuery);
    EXPECT_TRUE(tree.GetWindow()->updatesEnabled());
    EXPECT_EQ(tree.GetWindow()->topLevelItemCount(), 0);

    builder.lost = false;
    tree.BuildTree();
    // The rebuild replaced the items, so the old root pointer must not be used again. The set is
    // not part of the tree and still holds A.
    root = tree.GetWindow()->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 3);
    root->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(checked, IdSet({"A", "B"}));
    // Only the failed expansion was shown; the failed rebuild threw and left the report to its
    // caller.
    EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_F(UnitTreeTest, UnitSelTreeShowsTheSetInItsBoxes)
{
    Tessilon::UnitTreeBuilder builder;
    builder.Init(&units, nullptr, nullptr, true);
    builder.Build();
    Tessilon::CUnitSelTree tree;
    ASSERT_TRUE(tree.Create(&parent, 0, true));
    // The set is filled and handed over before BuildTree(), so the boxes must take their state
    // from it as the items are made. The control works on the caller's set, which has to outlive
    // it.
    IdSet checked{"4"};
    tree.SetSelUnitSet(&checked);
    tree.Init(&builder, nullptr);
    tree.BuildTree();
    QTreeWidget* window = tree.GetWindow();
    ASSERT_EQ(TopTexts(window), std::vector<std::string>({"库存", "总院", "分院"}));
    EXPECT_EQ(window->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(window->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(window->topLevelItem(1)->icon(0).isNull());
}

TEST_F(UnitTreeTest, SelectUnitDialogStartsWithEverythingTicked)
{
    RecordingMessageSink sink;
    // 77 is no unit of the hierarchy: ticking everything adds to the set and does not replace it,
    // so the id stays until the button 1028 empties the set.
    IdSet chosen{"77"};
    Tessilon::CDlgSelectUnit dialog;
    dialog.SetSelUnitSet(&chosen);
    EXPECT_FALSE(dialog.OnInitDialog()) << "before Init";
    dialog.Init(&units);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(chosen, IdSet({"0", "1", "2", "3", "4", "5", "6", "77"}));
    QTreeWidget* tree = dialog.GetSafeHwnd()->findChild<QTreeWidget*>(QStringLiteral("2009"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);

    // Buttons are found by object name, which is the control id as text. The assertion ends only
    // this lambda, so a missing button is reported without a null pointer being used, and the test
    // goes on.
    auto click = [&](const char* id) {
        auto* button = dialog.GetSafeHwnd()->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    };
    click("1028");
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // No item is current yet, so there is no unit whose subordinates could be ticked and the
    // dialog asks for one.
    click("1029");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"请选择节点."}));
    tree->setCurrentItem(tree->topLevelItem(1));
    click("1029");
    EXPECT_EQ(chosen, IdSet({"2", "3"})) << "the direct subordinates, not the unit";
    chosen.clear();
    click("1030");
    EXPECT_EQ(chosen, IdSet({"2", "3", "6"}));
    tree->topLevelItem(2)->setCheckState(0, Qt::Checked);  // a click on 分院
    EXPECT_TRUE(chosen.count("4"));
}

TEST_F(UnitTreeTest, SelectUnitDialogShowsWhatTheUnitTableCannotGive)
{
    // A unit table that fails under the dialog: its error is shown and
    // nothing is ticked, never an exception out of a button's handler.
    struct FailingUnits : PickerUnits {
        // The two flags separate the read of the whole hierarchy, used for ticking everything,
        // from the read below one unit. The top level comes from the inherited method and keeps
        // working.
        bool failAll = false;
        bool failChildren = false;
        void GetAllUnits(std::vector<int>& out) override
        {
            if (failAll)
                throw mysqlpp::BadQuery("Illegal mix of collations");
            PickerUnits::GetAllUnits(out);
        }
        void GetChildren(int id, std::vector<int>& out) override
        {
            if (failChildren)
                throw mysqlpp::BadQuery("Lost connection");
            PickerUnits::GetChildren(id, out);
        }
    } failing;
    RecordingMessageSink sink;
    IdSet chosen;
    Tessilon::CDlgSelectUnit dialog;
    dialog.SetSelUnitSet(&chosen);
    dialog.Init(&failing);
    failing.failAll = true;
    // The dialog still opens, because its tree could be built; only the initial ticking failed,
    // and the set stays empty.
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"Illegal mix of collations"}));
    EXPECT_TRUE(chosen.empty());
    QTreeWidget* tree = dialog.GetSafeHwnd()->findChild<QTreeWidget*>(QStringLiteral("2009"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);

    auto click = [&](const char* id) {
        auto* button = dialog.GetSafeHwnd()->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    };
    sink.Clear();
    click("1027");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"Illegal mix of collations"}));
    EXPECT_TRUE(chosen.empty());

    // The failure is not remembered: the same button reads again and now ticks the six units and
    // the inventory.
    failing.failAll = false;
    click("1027");
    EXPECT_EQ(chosen, IdSet({"0", "1", "2", "3", "4", "5", "6"}));
    click("1028");
    tree->setCurrentItem(tree->topLevelItem(1));
    // Set only after the unit has been made current, so the error comes from the button's own
    // read. The set was emptied before, so a partly completed selection would show.
    failing.failChildren = true;
    sink.Clear();
    click("1030");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"Lost connection"}));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // One that cannot give even its top level: the dialog does not open.
    struct NoUnits : PickerUnits {
        void GetRootUnits(std::vector<int>&) override { throw mysqlpp::BadQuery("Table 'danwei' doesn't exist"); }
    } none;
    sink.Clear();
    Tessilon::CDlgSelectUnit closed;
    closed.SetSelUnitSet(&chosen);
    closed.Init(&none);
    EXPECT_FALSE(closed.OnInitDialog());
    // DoModal() tries the initialization again and gives up without waiting for the user. Each
    // attempt shows the error once, which is why the text appears twice.
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>({"Table 'danwei' doesn't exist", "Table 'danwei' doesn't exist"}));
}

}  // namespace

/*
 * Runs the unit tree and unit list widgets against a small in-memory builder, with no data source
 * behind them. The builder supplies linked nodes, the tree turns them into items as branches open,
 * and the list shows the nodes it is handed as rows. Ticks live in a set of codes that belongs to
 * the caller; giving one set to both controls makes them agree. A QApplication has to exist before
 * the first widget is made, so each widget test sees to that first.
 */
#include <map>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "report/ui/UnitImages.h"
#include "report/ui/UnitList.h"
#include "report/ui/UnitTree.h"
#include "report/unit/UnitSorter.h"

namespace {

using Node = ITreeNodeBuilder::Node;

// QApplication keeps references to argc and argv for its whole life, so they are static. The
// object is never deleted and serves all later tests, which is why a second call does nothing.
void EnsureControlsApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "report_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Nodes linked as given (code, parent), children in the order given, roots
// those whose parent is no node; links may form a cycle.
class FixedTreeBuilder : public IUnitTreeBuilder {
public:
    // Codes must be distinct: a repeated one would destroy the first node while m_order still
    // points to it.
    FixedTreeBuilder(std::initializer_list<std::pair<const char*, const char*>> units, int type = 0) : m_type(type)
    {
        for (const auto& [code, parent] : units) {
            auto& node = m_nodes[code];
            node = std::make_unique<Node>();
            node->code = code;
            node->name = std::string("单位") + code;
            node->parentCode = parent;
            m_order.push_back(node.get());
        }
        // Linking waits until all nodes exist, so a unit may be listed before its parent. An empty
        // parent code matches no node and leaves the unit a root.
        for (Node* node : m_order)
            if (Node* parent = GetNode(node->parentCode.c_str()))
                parent->children.push_back(node);
    }
    void Build() override {}
    void GetRootNodes(std::list<Node*>& nodes) override
    {
        // In a closed loop every node has a parent, so the usual rule would find no root and the
        // tree would stay empty. m_cycleRoots therefore offers every node as a root.
        for (Node* node : m_order)
            if (!GetNode(node->parentCode.c_str()) || m_cycleRoots)
                nodes.push_back(node);
    }
    Node* GetNode(const char* code) override
    {
        const auto found = m_nodes.find(code);
        return found == m_nodes.end() ? nullptr : found->second.get();
    }
    // Appends to what the caller already has, in the order the units were given.
    void GetAllNodes(std::vector<Node*>& nodes) override { nodes.insert(nodes.end(), m_order.begin(), m_order.end()); }
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return m_type; }
    void OnUnitChanged(const std::list<std::string>&, const std::list<std::string>&) override {}
    void OnUnitNameChanged(const char*, const char*) override {}
    bool m_cycleRoots = false;

private:
    int m_type;
    // Owns the nodes, while m_order and the child lists only point to them. The map sorts by code,
    // so the given order has to be kept separately.
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
    std::vector<Node*> m_order;
};

// Orders siblings by descending code.
struct ReversingSorter : IUnitSorter {
    void Sort(std::vector<Node*>& nodes) override
    {
        std::sort(nodes.begin(), nodes.end(), [](Node* a, Node* b) { return a->code > b->code; });
    }
};
struct ReversingProvider : CallBackUnitSorter {
    IUnitSorter* NewUnitSorter() override { return new ReversingSorter(); }
};

// Returns the codes in the order shown. A branch that was never opened has no items yet and gives
// an empty list.
std::vector<std::string> ChildCodes(QTreeWidgetItem* item)
{
    std::vector<std::string> codes;
    for (int i = 0; i < item->childCount(); ++i)
        codes.push_back(Report::CNodeTreeCtrl::ItemNode(item->child(i))->code);
    return codes;
}

}  // namespace

TEST(UnitImages, TheLastCharacterChoosesTheKindAndTheTickTheCell)
{
    const struct {
        const char* code;
        // Case matters, as H is 7 and h is 8. An empty code has no last character and also ends up
        // at 8.
        int kind;
    } kinds[] = {{"100000", 0}, {"100001", 1}, {"100004", 4}, {"100007", 5},
                 {"100009", 6}, {"10000H", 7}, {"10000h", 8}, {"", 8}};
    std::set<std::string> ticked{"100007", "10000h"};
    for (const auto& k : kinds) {
        EXPECT_EQ(Report::UnitKindIndex(k.code), k.kind) << k.code;
        // Without ticks the cell is 2 * kind + 1, so kind 4 uses cell 9. With ticks it is the kind
        // itself, plus 9 when the code is in the set: 100007 has kind 5 and gets 14. A null set
        // counts as nothing ticked.
        EXPECT_EQ(Report::UnitImageIndex(k.code, false, &ticked), 2 * k.kind + 1) << k.code;
        EXPECT_EQ(Report::UnitImageIndex(k.code, true, &ticked), k.kind + (ticked.count(k.code) ? 9 : 0)) << k.code;
        EXPECT_EQ(Report::UnitImageIndex(k.code, true, nullptr), k.kind);
    }
    const QImage strip = Report::UnitImageStrip();
    EXPECT_EQ(strip.size(), QSize(576, 16));
}

TEST(UnitTree, BranchesOpenOnceAndTheFirstUnitOfAGroupLeads)
{
    EnsureControlsApplication();
    FixedTreeBuilder builder{{"100009", ""}, {"100001", "100009"}, {"110000", "100009"}, {"120000", "100009"},
                             {"200000", ""}};
    Report::CUnitTree tree;
    // The sorter applies to the roots too, so 200000 comes first and 100009 is top-level item 1.
    tree.Init(0, &builder, new ReversingProvider());
    tree.BuildTree();
    QTreeWidget* view = tree.GetSafeHwnd();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    QTreeWidgetItem* group = view->topLevelItem(1);
    EXPECT_EQ(Report::CNodeTreeCtrl::ItemNode(group)->code, "100009");
    EXPECT_EQ(group->text(0).toStdString(), "单位100009");
    EXPECT_EQ(group->childCount(), 0) << "children wait for the branch to open";
    // Opening, closing and opening again must fill the branch once; a second fill would list the
    // children twice.
    group->setExpanded(true);
    group->setExpanded(false);
    group->setExpanded(true);
    // Descending order alone would give 120000, 110000, 100001. The tree then moves 100001 to the
    // front of its group.
    EXPECT_EQ(ChildCodes(group), (std::vector<std::string>{"100001", "120000", "110000"}));

    // Ticking needs a set; the tree and a list given one set agree.
    tree.ToggleCheck(group->child(1));
    std::set<std::string> ticked;
    tree.SetSelUnitSet(&ticked);
    tree.ToggleCheck(group->child(1));
    EXPECT_EQ(ticked, std::set<std::string>{"120000"});
    Report::CUnitList list;
    list.Init(1);
    list.SetSelUnitSet(&ticked);
    std::vector<Node*> rows;
    builder.GetAllNodes(rows);
    list.BuildList(rows);
    EXPECT_EQ(list.GetSafeHwnd()->model()->rowCount(), 5);
    // Rows follow the builder's order, so row 3 is 120000 and row 2 is 110000. Both are of kind 0,
    // and the tick made in the tree adds 9 to the first.
    EXPECT_EQ(list.GetRowImage(3), 9);
    EXPECT_EQ(list.GetRowImage(2), 0);
    // Unticking in the list removes the code from the shared set, so the change holds for the tree
    // as well.
    list.ToggleCheck(3);
    EXPECT_TRUE(ticked.empty());
    EXPECT_EQ(list.GetSafeHwnd()->columnWidth(0), 110);
    EXPECT_EQ(list.GetSafeHwnd()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "名称");
}

TEST(UnitTree, CurrentUnitsOpenTheirPathAndLoopsEnd)
{
    EnsureControlsApplication();
    FixedTreeBuilder builder{{"A", ""}, {"B", "A"}, {"C", "B"}, {"D", "C"}};
    Report::CUnitTree tree;
    tree.Init(0, &builder, nullptr);
    tree.BuildTree();
    // No branch has been opened yet, so the items for B, C and D do not exist. The tree has to
    // open A, B and C in turn to reach D.
    tree.SetCurrentUnit("D");
    QTreeWidgetItem* current = tree.GetSafeHwnd()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Report::CNodeTreeCtrl::ItemNode(current)->code, "D");
    // An unknown code leaves the current item as it was.
    tree.SetCurrentUnit("nowhere");
    EXPECT_EQ(tree.GetSafeHwnd()->currentItem(), current);

    // Three levels below A: its leaves-only tick leaves out B, which has
    // children, and takes everything deeper.
    std::set<std::string> ticked;
    tree.SetSelUnitSet(&ticked);
    tree.SelectAllLeaf(tree.GetSafeHwnd()->topLevelItem(0));
    EXPECT_EQ(ticked, (std::set<std::string>{"C", "D"}));
    // With both flags false, the ticks on everything below A are taken away again.
    tree.SelectChildItems(Report::CNodeTreeCtrl::ItemNode(tree.GetSafeHwnd()->topLevelItem(0)), false, false);
    EXPECT_TRUE(ticked.empty());

    // X and Y are each other's parent, so both walking up to find the path and walking down to
    // tick would go round for ever unless the tree stops at a unit it has met.
    FixedTreeBuilder cycle{{"X", "Y"}, {"Y", "X"}};
    cycle.m_cycleRoots = true;
    Report::CUnitTree looped;
    looped.Init(1, &cycle, nullptr);
    looped.BuildTree();
    looped.SetCurrentUnit("X");  // ends
    std::set<std::string> all;
    looped.SetSelUnitSet(&all);
    // Each unit is ticked once and the walk ends, although the children lead from X to Y and back
    // to X.
    looped.SelectAllChild(looped.GetSafeHwnd()->topLevelItem(0));
    EXPECT_EQ(all.size(), 2u);
}

TEST(UnitTree, TheContextMenuGreysWhatTheBuilderCannotDo)
{
    EnsureControlsApplication();
    const struct {
        int type;
        bool sum, check;
    } cases[] = {{0, true, true}, {1, false, false}, {2, true, false}, {5, false, false}};
    // Type 0 allows both commands, type 2 only the first, and types 1 and 5 neither.
    for (const auto& c : cases) {
        FixedTreeBuilder builder({{"A", ""}}, c.type);
        Report::CUnitTree tree;
        tree.Init(0, &builder, nullptr);
        // Until a menu ID is set there is no context menu, and callers get null.
        EXPECT_EQ(tree.CreateContextMenu(), nullptr);
        tree.SetPopupMenuID(1014);
        std::unique_ptr<QMenu> menu = tree.CreateContextMenu();
        ASSERT_NE(menu, nullptr);
        // Commands that are not possible stay in the menu greyed out, so there are two entries for
        // every type. The check stops the test before the entries are indexed.
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text().toStdString(), "节点汇总(&N)");
        EXPECT_EQ(menu->actions()[0]->isEnabled(), c.sum) << c.type;
        EXPECT_EQ(menu->actions()[1]->isEnabled(), c.check) << c.type;
    }
}

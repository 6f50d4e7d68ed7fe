/*
 * Tests the unit tree builder against a unit manager held in memory, and checks how XML attributes
 * are read into a map. Each tree test fills a vector of units, lets the builder read it in Build,
 * then compares codes, names and child order as plain strings. The fake's vector is public: a test
 * changes it directly and then tells the builder, so manager and tree can be made to differ on
 * purpose. The builder keeps a pointer to the fake, which therefore has to be declared before it.
 */
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "platform/xml/SaxReader.h"
#include "report/ui/DefaultUnitTreeBuilder.h"
#include "report/ui/SAXAttributeMap.h"
#include "report/unit/IUnitManager.h"
#include "table/Properties.h"

namespace {

// Units in cover-table order: code, name, parent. While the builder asks
// for names it also notes the range of the progress bar on the screen.
class TreeFakeUnits : public IUnitManager {
public:
    // An empty parent marks a root. The parent may also name a code that no unit has, which is how
    // the tests make orphans.
    struct Unit {
        std::string code, name, parent;
    };
    explicit TreeFakeUnits(std::vector<Unit> units) : m_units(std::move(units)) {}

    int GetKeyLen() override { return 1; }
    // The calls that would change units do nothing here and only return a fixed result. Tests edit
    // m_units instead.
    int AddUnit(const char*) override { return 0; }
    int DeleteUnit(const char*) override { return 0; }
    int UpdateUnit(const char*, const char*) override { return 0; }
    void GetAllUnits(std::vector<std::string>& units) override
    {
        for (const Unit& unit : m_units)
            units.push_back(unit.code);
    }
    int GetUnitCount() const override { return static_cast<int>(m_units.size()); }
    // With a code listed twice this still answers 1, while GetUnitCount counts both entries.
    int IsUnitExisted(const char* key) override { return Find(key) ? 1 : 0; }
    void GetProperties(const char*, Properties&) override {}
    std::string GetProperty(const char*, const char*) override { return {}; }
    void SetProperties(const char*, const Properties&) override {}
    int ModifyParentUnit(const char*, const char*) override { return 1; }
    // An unknown key gives the same empty string as a root, so the answer alone does not tell the
    // two apart.
    std::string GetParentUnit(const char* key) override
    {
        const Unit* unit = Find(key);
        return unit ? unit->parent : std::string();
    }
    int SetParentUnit(const char*, const char*) override { return 0; }
    // Being called in the middle of Build makes this the place to look at the progress bar, which
    // may be gone once Build returns.
    std::string GetUnitName(const char* key) override
    {
        // Only visible top-level windows count. When none holds a bar, m_nRange keeps the value of
        // the last one seen.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* bar = widget->findChild<QProgressBar*>(); bar && widget->isVisible())
                m_nRange = bar->maximum() - bar->minimum();
        const Unit* unit = Find(key);
        return unit ? unit->name : std::string();
    }
    int SetUnitName(const char*, const char*) override { return 0; }
    std::string GetUnitReportType(const char*) override { return {}; }
    int SetUnitReportType(const char*, const char*) override { return 0; }
    std::string GetGroupUnit(const char*) override { return {}; }
    int SetGroupUnit(const char*, const char*) override { return 0; }

    // The first entry with the code wins, so a later duplicate can never supply a name or parent.
    // The pointer goes into m_units and is good only until that vector changes.
    const Unit* Find(const std::string& key) const
    {
        for (const Unit& unit : m_units)
            if (unit.code == key)
                return &unit;
        return nullptr;
    }
    std::vector<Unit> m_units;
    // Stays -1 until a bar has been seen, so a test that expects a range also fails when no bar
    // was shown.
    int m_nRange = -1;
};

// Keeps the order of the list, so comparisons with it check the sorting as well as the members.
std::vector<std::string> Codes(const std::list<ITreeNodeBuilder::Node*>& nodes)
{
    std::vector<std::string> codes;
    for (const ITreeNodeBuilder::Node* node : nodes)
        codes.push_back(node->code);
    return codes;
}

std::vector<std::string> Roots(ITreeNodeBuilder& builder)
{
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    return Codes(roots);
}

// Every node reachable from the roots, each once: a loop in the children
// would repeat a node.
std::vector<std::string> Reachable(ITreeNodeBuilder& builder)
{
    std::list<ITreeNodeBuilder::Node*> pending;
    builder.GetRootNodes(pending);
    std::vector<std::string> seen;
    // The limit of 100 ends the walk if the children form a loop. The result then holds 100 codes
    // and fails the comparison instead of hanging the test.
    while (!pending.empty() && seen.size() < 100) {
        ITreeNodeBuilder::Node* node = pending.front();
        pending.pop_front();
        seen.push_back(node->code);
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    // Sorted so that the result does not depend on the order of the walk. A node reached twice
    // still shows up twice.
    std::sort(seen.begin(), seen.end());
    return seen;
}

using Codes_ = std::vector<std::string>;

// The tree as text: every node in code order with its name, parent code and
// children, then the roots.
std::string Shape(ITreeNodeBuilder& builder)
{
    // Reads only the builder's nodes and not the manager, so the text stays the same when just the
    // units change.
    std::vector<ITreeNodeBuilder::Node*> all;
    builder.GetAllNodes(all);
    std::string text;
    for (const ITreeNodeBuilder::Node* node : all) {
        text += node->code + "[" + node->name + "]^" + node->parentCode + ":";
        for (const std::string& child : Codes(node->children))
            text += child + ",";
        text += "\n";
    }
    for (const std::string& root : Roots(builder))
        text += root + " ";
    return text;
}

}  // namespace

TEST(DefaultUnitTreeBuilder, ChildrenInCodeOrderWithOrphansAsRoots)
{
    // C, A and B are listed out of order to show that the children get sorted, and X names a
    // parent Q that is no unit.
    TreeFakeUnits units({{"R", "总部", ""}, {"C", "丙", "R"}, {"A", "甲", "R"}, {"B", "乙", "R"}, {"X", "孤", "Q"}});
    CDefaultUnitTreeBuilder builder(&units, "");
    builder.Build();
    EXPECT_EQ(Roots(builder), (Codes_{"R", "X"}));
    ASSERT_NE(builder.GetNode("R"), nullptr);
    EXPECT_EQ(Codes(builder.GetNode("R")->children), (Codes_{"A", "B", "C"}));
    EXPECT_EQ(builder.GetNode("A")->name, "甲");
    EXPECT_EQ(builder.GetNode("nope"), nullptr);
    // Five units plus one make a range of 6.
    EXPECT_EQ(units.m_nRange, 6);
    EXPECT_EQ(builder.GetBuilderType(), 0);
    std::vector<ITreeNodeBuilder::Node*> all;
    builder.GetAllNodes(all);
    EXPECT_EQ(all.size(), 5u);
}

TEST(DefaultUnitTreeBuilder, SelectedUnitsUnderAnUnselectedParentAreRoots)
{
    // A is left out of the selection below, so B and C lose their parent in the tree and move up
    // to the roots.
    TreeFakeUnits units({{"A", "甲", ""}, {"B", "乙", "A"}, {"C", "丙", "A"}});
    CDefaultUnitTreeBuilder builder(&units, "");
    std::set<std::string> selected{"B", "C", "Z"};  // Z is no unit: skipped
    builder.SetSelUnits(&selected);
    builder.Build();
    EXPECT_EQ(Roots(builder), (Codes_{"B", "C"}));
    EXPECT_EQ(units.m_nRange, 4);  // three selected codes plus one

    // The set is changed in place without another SetSelUnits. The new range, two codes plus one,
    // shows that the builder reads the caller's set at Build, so the set must live that long.
    selected = {"B", "C"};
    builder.Build();
    EXPECT_EQ(units.m_nRange, 3);

    std::set<std::string> none;  // an empty set is no restriction
    builder.SetSelUnits(&none);
    builder.Build();
    EXPECT_EQ(Roots(builder), (Codes_{"A"}));
}

TEST(DefaultUnitTreeBuilder, ParentCyclesEndAsRootsAndEveryNodeIsReached)
{
    // S names itself; A and B name each other; C hangs under the cycle.
    TreeFakeUnits units({{"S", "", "S"}, {"A", "", "B"}, {"B", "", "A"}, {"C", "", "A"}, {"D", "", "C"}});
    CDefaultUnitTreeBuilder builder(&units, "");
    builder.Build();
    // Both members of the cycle become roots and neither is a child of the other, while C stays
    // under A and D under C. Each of the five nodes is thus reached once.
    EXPECT_EQ(Roots(builder), (Codes_{"A", "B", "S"}));
    EXPECT_TRUE(builder.GetNode("S")->children.empty());
    EXPECT_EQ(Codes(builder.GetNode("A")->children), (Codes_{"C"}));
    EXPECT_EQ(Reachable(builder), (Codes_{"A", "B", "C", "D", "S"}));
}

TEST(DefaultUnitTreeBuilder, UnitChangesAndRenames)
{
    TreeFakeUnits units({{"A", "甲", ""}, {"B", "乙", "A"}, {"C", "丙", "A"}});
    CDefaultUnitTreeBuilder builder(&units, "");
    builder.Build();

    // The manager is changed first, because OnUnitChanged fetches the data of the added codes from
    // it.
    units.m_units[1].name = "新乙";
    units.m_units.push_back({"D", "丁", "C"});
    // B in both lists: removed once, made again from the manager.
    builder.OnUnitChanged({"B"}, {"B", "D"});
    EXPECT_EQ(builder.GetNode("B")->name, "新乙");
    EXPECT_EQ(Codes(builder.GetNode("C")->children), (Codes_{"D"}));

    // C is still in the fake's vector, yet its node goes: the removed list decides, not the
    // manager. D loses its parent and becomes a root.
    builder.OnUnitChanged({"C"}, {});
    EXPECT_EQ(builder.GetNode("C"), nullptr);
    EXPECT_EQ(Roots(builder), (Codes_{"A", "D"}));

    // The fake still holds the old name of A, so the new one can only come from the argument.
    // Renaming an unknown code does nothing and makes no node.
    builder.OnUnitNameChanged("A", "首");
    builder.OnUnitNameChanged("nope", "x");
    EXPECT_EQ(builder.GetNode("A")->name, "首");
    EXPECT_EQ(builder.GetNode("nope"), nullptr);
}

// Hundreds of units, so the nodes span several allocations, with nodes
// replaced both among those Build made and among those a change made.
TEST(DefaultUnitTreeBuilder, LargeTreeSurvivesChangesAndRebuilds)
{
    std::vector<TreeFakeUnits::Unit> list;
    // Counting down hands the units over in reverse, so the ascending order checked below has to
    // come from the builder.
    for (int i = 299; i >= 0; --i) {
        char code[16];
        std::snprintf(code, sizeof code, "U%03d", i);
        // The first three units are roots and the others hang under the root given by i % 3: U004
        // goes under U001, U150 under U000.
        list.push_back({code, code, i < 3 ? "" : std::string(code).substr(0, 1) + "00" + std::to_string(i % 3)});
    }
    list.push_back({"U150", "again", "U000"});  // met twice: the first one counts
    TreeFakeUnits units(std::move(list));
    CDefaultUnitTreeBuilder builder(&units, "");
    builder.Build();

    std::vector<ITreeNodeBuilder::Node*> all;
    builder.GetAllNodes(all);
    // The fake lists 301 entries, but the second U150 makes no node of its own.
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all.front()->code, "U000");
    EXPECT_EQ(all.back()->code, "U299");
    EXPECT_EQ(Roots(builder), (Codes_{"U000", "U001", "U002"}));
    // The children of U001 are 4, 7 and so on to 298, which is (298 - 4) / 3 + 1 = 99.
    EXPECT_EQ(builder.GetNode("U001")->children.size(), 99u);
    EXPECT_EQ(builder.GetNode("U150")->name, "U150");

    // U150 is already in the tree and is not in the removed list, so adding it must replace its
    // node. The second call replaces the node that the first one made.
    builder.OnUnitChanged({"U004"}, {"U150"});
    builder.OnUnitChanged({}, {"U150"});
    EXPECT_EQ(builder.GetNode("U004"), nullptr);
    EXPECT_EQ(builder.GetNode("U150")->parentCode, "U000");
    EXPECT_EQ(builder.GetNode("U001")->children.size(), 98u);

    // U004 was removed from the tree only. The manager still has it, so a new Build brings it back
    // and U001 has 99 children again.
    builder.Build();
    all.clear();
    builder.GetAllNodes(all);
    EXPECT_EQ(all.size(), 300u);
    EXPECT_EQ(builder.GetNode("U001")->children.size(), 99u);
}

// A new unit with units moved under it: the tree is the one a new Build
// makes; where the builder cannot tell that tree, it refuses and the tree
// stays as it was.
TEST(DefaultUnitTreeBuilder, UnitsMovedUnderANewUnitMakeTheTreeOfANewBuild)
{
    // D and E wait as roots for the absent parents X and N. E is never listed as moved, but
    // belongs under N as soon as N exists.
    const std::vector<TreeFakeUnits::Unit> before{
        {"B", "乙", ""}, {"A", "甲", ""}, {"C", "丙", "A"}, {"D", "丁", "X"}, {"S", "", "S"}, {"E", "戊", "N"}};
    TreeFakeUnits units(before);
    CDefaultUnitTreeBuilder builder(&units, "");
    builder.Build();
    units.m_units.push_back({"N", "新", ""});
    for (TreeFakeUnits::Unit& unit : units.m_units)
        if (unit.code == "A" || unit.code == "B" || unit.code == "D")
            unit.parent = "N";

    using Moved = std::vector<std::pair<std::string, std::string>>;
    // Taken after the units changed but without a new Build, so it is the old tree that each
    // refusal must leave untouched.
    const std::string shape = Shape(builder);
    std::set<std::string> selected{"A", "B"};
    // Each row breaks one condition of OnUnitsMoved. The extra units go into the manager alone, so
    // that it has more units than the tree accounts for.
    const struct {
        const char* what;
        std::string added;
        Moved moved;
        bool select;
        int extraUnits;
    } refused[] = {
        {"a moved code the tree lacks", "N", {{"B", "N"}, {"Q", "N"}}, false, 0},
        {"a code moved twice", "N", {{"B", "N"}, {"A", "N"}, {"B", "N"}}, false, 0},
        {"an added unit already there", "A", {{"B", "A"}}, false, 0},
        {"a tree behind its units", "N", {{"B", "N"}}, false, 1},
        {"a selection", "N", {{"B", "N"}}, true, 0},
    };
    for (const auto& c : refused) {
        for (int i = 0; i < c.extraUnits; ++i)
            units.m_units.push_back({"Z" + std::to_string(i), "", ""});
        builder.SetSelUnits(c.select ? &selected : nullptr);
        EXPECT_FALSE(builder.OnUnitsMoved(c.added, c.moved)) << c.what;
        EXPECT_EQ(Shape(builder), shape) << c.what;
        // Drops the extra units of this row but keeps N, the one unit beyond the original six.
        units.m_units.resize(before.size() + 1);
    }
    // The last row left a selection set, which would make the call below refuse too.
    builder.SetSelUnits(nullptr);

    // The moved units are given as B, A, D, yet the children must come out sorted, with E among
    // them.
    ASSERT_TRUE(builder.OnUnitsMoved("N", {{"B", "N"}, {"A", "N"}, {"D", "N"}}));
    CDefaultUnitTreeBuilder fresh(&units, "");
    fresh.Build();
    EXPECT_EQ(Shape(builder), Shape(fresh));
    EXPECT_EQ(Roots(builder), (Codes_{"N", "S"}));
    EXPECT_EQ(Codes(builder.GetNode("N")->children), (Codes_{"A", "B", "D", "E"}));
}

TEST(SAXAttributeMap, MapsLocalNamesAndKeepsEntriesAlreadyThere)
{
    std::map<std::string, std::string> read;
    // ASSERT_TRUE returns from the enclosing function, here the lambda, so a failed parse does not
    // end the test itself. The sink gets the map through a pointer because a local struct cannot
    // use the function's variables.
    const auto parse = [&](const char* xml) {
        struct Sink : Xml::SaxSink {
            std::map<std::string, std::string>* map;
            void StartElement(std::string_view, std::span<const Xml::SaxAttribute> attributes) override
            {
                ReadSAXAttributes(attributes, *map);
            }
            void EndElement(std::string_view) override {}
            void Characters(std::string_view) override {}
        } sink;
        sink.map = &read;
        ASSERT_TRUE(Xml::SaxReader::ParseBytes(xml, sink));
    };
    parse(R"(<e version="2" name="n" code="c"/>)");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.begin()->first, "code");
    EXPECT_EQ(std::next(read.begin())->first, "name");
    EXPECT_EQ(read.rbegin()->first, "version");

    read = {{"name", "kept"}};
    // The prefix is dropped, so q:code and p:code compete for one key and the first, 1, stays. The
    // entry already in the map beats p:name, Name differs from name by case, and the xmlns
    // declarations add nothing.
    parse(R"(<e xmlns:p="urn:p" xmlns:q="urn:q" p:name="first" q:code="1" p:code="2" Name="upper" empty="" v="汉字"/>)");
    EXPECT_EQ(read, (std::map<std::string, std::string>{
                        {"Name", "upper"}, {"code", "1"}, {"empty", ""}, {"name", "kept"}, {"v", "汉字"}}));

    read.clear();
    parse("<e/>");
    EXPECT_TRUE(read.empty());
    // Well-formed XML cannot hold an attribute without a name, so this one is built by hand and
    // passed straight to the function.
    Xml::SaxAttribute nameless{{}, {}, "v"};
    ReadSAXAttributes(std::span(&nameless, 1), read);
    EXPECT_TRUE(read.empty());
}

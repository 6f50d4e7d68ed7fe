// The trees of a code dictionary and of a list of strings.

#include <gtest/gtest.h>

#include "client/tableviews/ArrayTreeBuilder.h"
#include "client/tableviews/DictTreeBuilder.h"
#include "table/DictionImpl.h"

namespace {

using Node = ITreeNodeBuilder::Node;

// Takes the names in list order, so a comparison also checks how siblings are sorted.
std::vector<std::string> Texts(const std::list<Node*>& nodes)
{
    std::vector<std::string> out;
    for (const Node* node : nodes)
        out.push_back(node->name);
    return out;
}

// Levels 1 and 3 (a parent's code is padded with "0"): "100" 工业 › "101"
// 制造业, "102" 采矿业; "200" 服务业 › "201" 零售.
std::unique_ptr<ZelkorTable::DictionImpl> Industry()
{
    auto diction = std::make_unique<ZelkorTable::DictionImpl>("HY", "行业");
    diction->SetLength(3);
    diction->SetLevels({1, 3});
    for (const auto& [code, name] : {std::pair<const char*, const char*>{"100", "工业"}, {"101", "制造业"},
                                     {"102", "采矿业"}, {"200", "服务业"}, {"201", "零售"}})
        diction->AddDictItem(code, name);
    return diction;
}

TEST(CodeTreeBuilders, ADictionaryGivesItsLevelsAsTree)
{
    auto diction = Industry();
    Quarne::CDictTreeBuilder builder(diction.get());
    std::vector<Node*> all;
    builder.GetAllNodes(all);
    EXPECT_TRUE(all.empty()) << "no nodes before Build";
    // Both passes expect the same tree: a rebuild must neither double the nodes nor leave "101"
    // pointing at an old one.
    for (int pass = 0; pass < 2; ++pass) {
        builder.Build();  // the second build frees the first one's nodes
        std::list<Node*> roots;
        builder.GetRootNodes(roots);
        ASSERT_EQ(Texts(roots), (std::vector<std::string>{"100 工业", "200 服务业"}));
        EXPECT_EQ(Texts(roots.front()->children), (std::vector<std::string>{"101 制造业", "102 采矿业"}));
        EXPECT_EQ(Texts(roots.back()->children), (std::vector<std::string>{"201 零售"}));
        Node* child = builder.GetNode("101");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->code, "101");
        EXPECT_EQ(child->parentCode, "100");
    }
    // The getters append, so the list is emptied before the count is taken.
    all.clear();
    builder.GetAllNodes(all);
    // Roots and children come in one flat list: two industries at the top and three below them,
    // from "100" to "201".
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front()->code, "100");
    EXPECT_EQ(all.back()->code, "201");
    // A code that is not in the dictionary and a null pointer both give null rather than a
    // failure.
    EXPECT_EQ(builder.GetNode("3"), nullptr);
    EXPECT_EQ(builder.GetNode(nullptr), nullptr);
    // The lists are appended to.
    std::list<Node*> roots{nullptr};
    builder.GetRootNodes(roots);
    // The null entry put in beforehand plus the two roots makes three.
    EXPECT_EQ(roots.size(), 3u);
}

TEST(CodeTreeBuilders, SharedMeaningsGiveOneCodeButTwoEntries)
{
    ZelkorTable::DictionImpl diction("D", "d");
    diction.SetLength(1);
    // Two codes share one meaning. Looking up "2" still finds a node, but that node carries code
    // "1" and the name "1 同", so a caller must not expect the code it asked for.
    diction.AddDictItem("1", "同");
    diction.AddDictItem("2", "同");
    Quarne::CDictTreeBuilder builder(&diction);
    builder.Build();
    ASSERT_NE(builder.GetNode("2"), nullptr);
    EXPECT_EQ(builder.GetNode("2")->code, "1");
    EXPECT_EQ(builder.GetNode("2")->name, "1 同");
    // An empty dictionary and none at all give no nodes.
    ZelkorTable::DictionImpl empty("E", "e");
    // One builder gets a dictionary without items, the other a null pointer; Build has to cope
    // with both.
    Quarne::CDictTreeBuilder none(&empty), missing(nullptr);
    none.Build();
    missing.Build();
    std::list<Node*> roots;
    none.GetRootNodes(roots);
    missing.GetRootNodes(roots);
    EXPECT_TRUE(roots.empty());
}

TEST(CodeTreeBuilders, AStringListGivesOneRootPerDistinctString)
{
    // This builder has its nodes once constructed; no Build call is needed, unlike with the
    // dictionary's.
    Quarne::CArrayTreeBuilder empty({});
    std::list<Node*> roots;
    empty.GetRootNodes(roots);
    EXPECT_TRUE(roots.empty());
    // Four strings give three roots: the second "女" falls together with the first, while the empty
    // string counts as an entry of its own.
    Quarne::CArrayTreeBuilder builder({"女", "男", "女", ""});
    builder.GetRootNodes(roots);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(builder.GetNode("男")->name, "男");
    // An empty parent code marks a node as a root.
    EXPECT_TRUE(builder.GetNode("男")->parentCode.empty());
    EXPECT_EQ(builder.GetBuilderType(), 4);
}

}  // namespace

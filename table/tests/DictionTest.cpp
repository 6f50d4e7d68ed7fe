// Code dictionaries: the hierarchy that level lengths give to codes, item
// lookups, deletion of whole branches, and the registry by ID and name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"

using ZelkorTable::Diction;
using ZelkorTable::DictionFactoryImpl;
using ZelkorTable::DictionImpl;

namespace {

using Codes = std::vector<std::string>;

Codes Roots(const Diction& d)
{
    Codes out;
    d.GetRootItems(out);
    return out;
}

Codes Children(const Diction& d, const char* code)
{
    Codes out;
    d.GetChildren(code, out);
    return out;
}

DictionImpl Hierarchical(int length, std::vector<int> levels)
{
    DictionImpl d("D1", "地区");
    d.SetLength(length);
    d.SetLevels(levels);
    return d;
}

TEST(DictionTest, AddingADeepCodeCreatesItsAncestorNodes)
{
    DictionImpl d = Hierarchical(3, {1, 2, 3});
    EXPECT_EQ(d.AddDictItem("111", "甲乙丙"), 1);

    EXPECT_EQ(Roots(d), Codes({"100"}));
    EXPECT_EQ(Children(d, "100"), Codes({"110"}));
    EXPECT_EQ(Children(d, "110"), Codes({"111"}));
    EXPECT_EQ(d.GetChildrenCount("111"), 0);
    EXPECT_EQ(d.GetItemName("100"), "");  // a node, not an item
    EXPECT_EQ(d.GetSize(), 1);
    EXPECT_TRUE(d.GetParentItems("111").empty());

    d.AddDictItem("100", "甲");
    d.AddDictItem("110", "甲乙");
    EXPECT_EQ(d.GetParentItems("111"), Codes({"100", "110"}));
    EXPECT_EQ(d["111"], "甲乙丙");
}

TEST(DictionTest, DeletingACodeRemovesItsWholeBranch)
{
    DictionImpl d = Hierarchical(3, {1, 2, 3});
    for (const char* code : {"100", "110", "111", "112", "200"})
        d.AddDictItem(code, code);

    d.DeleteItem("100");
    EXPECT_EQ(Roots(d), Codes({"200"}));
    EXPECT_EQ(d.GetSize(), 1);
    EXPECT_EQ(d.GetItemName("111"), "");
    EXPECT_EQ(d.GetChildrenCount("100"), 0);

    // Deleting something unknown changes nothing.
    d.DeleteItem("999");
    EXPECT_EQ(d.GetSize(), 1);
}

TEST(DictionTest, CodesLongerThanTheDeepestLevelHangUnderIt)
{
    DictionImpl d = Hierarchical(3, {1, 2});
    d.AddDictItem("111", "x");
    EXPECT_EQ(Children(d, "110"), Codes({"111"}));
    d.DeleteItem("111");
    EXPECT_TRUE(Children(d, "110").empty());
    EXPECT_EQ(Roots(d), Codes({"100"}));
}

// Upper levels stored by their short codes ("1" over "101") are the parents
// themselves, whatever order the codes come in; no padded "100" appears.
TEST(DictionTest, ShortCodesOfUpperLevelsAreTheParents)
{
    const Codes inOrder{"1", "101", "102", "2", "201"};
    for (const Codes& order : {inOrder, Codes(inOrder.rbegin(), inOrder.rend())}) {
        DictionImpl d = Hierarchical(3, {1, 3});
        for (const std::string& code : order)
            d.AddDictItem(code.c_str(), code.c_str());
        EXPECT_EQ(Roots(d), Codes({"1", "2"}));
        EXPECT_EQ(Children(d, "1"), Codes({"101", "102"}));
        EXPECT_EQ(Children(d, "2"), Codes({"201"}));
        EXPECT_EQ(d.GetChildrenCount("100"), 0);
        EXPECT_EQ(d.GetParentItems("102"), Codes({"1"}));
    }

    // A short code whose upper levels are missing stands at the top, and
    // moves under its upper level once that is added.
    DictionImpl lone = Hierarchical(3, {1, 2, 3});
    lone.AddDictItem("12", "x");
    EXPECT_EQ(Roots(lone), Codes({"12"}));
    EXPECT_EQ(lone.GetChildrenCount("100"), 0);
    lone.AddDictItem("1", "y");
    EXPECT_EQ(Roots(lone), Codes({"1"}));
    EXPECT_EQ(Children(lone, "1"), Codes({"12"}));

    DictionImpl deep = Hierarchical(5, {1, 3, 5});
    for (const char* code : {"10101", "101", "1", "10102"})
        deep.AddDictItem(code, code);
    EXPECT_EQ(Roots(deep), Codes({"1"}));
    EXPECT_EQ(Children(deep, "1"), Codes({"101"}));
    EXPECT_EQ(Children(deep, "101"), Codes({"10101", "10102"}));
    EXPECT_EQ(deep.GetParentItems("10102"), Codes({"1", "101"}));
    deep.DeleteItem("101");
    EXPECT_EQ(deep.GetSize(), 1);
    EXPECT_TRUE(Children(deep, "1").empty());
}

TEST(DictionTest, LengthsCountTheBytesOfTheGbkForm)
{
    // "甲乙" is four bytes in GBK (six in UTF-8): a full code of length 4.
    DictionImpl d = Hierarchical(4, {2, 4});
    d.AddDictItem("甲乙", "x");
    d.AddDictItem("甲00", "y");
    EXPECT_EQ(Roots(d), Codes({"甲00"}));
    EXPECT_EQ(Children(d, "甲00"), Codes({"甲乙"}));
    EXPECT_EQ(d.GetParentItems("甲乙"), Codes({"甲00"}));
}

TEST(DictionTest, FlatDictionariesAndCodesOfTheWrongLength)
{
    // Levels {2} or none: everything is top-level, in ascending order.
    for (const std::vector<int>& levels : {std::vector<int>{2}, std::vector<int>{}}) {
        DictionImpl d = Hierarchical(2, levels);
        d.AddDictItem("20", "b");
        d.AddDictItem("10", "a");
        EXPECT_EQ(Roots(d), Codes({"10", "20"}));
    }

    // Length left at 1: six-character codes are top-level until the length
    // is set and the levels are set again.
    DictionImpl d;
    d.SetLevels({2, 4, 6});
    d.AddDictItem("110101", "x");
    EXPECT_EQ(Roots(d), Codes({"110101"}));
    d.SetLength(6);
    EXPECT_EQ(Roots(d), Codes({"110101"}));  // the length alone rebuilds nothing
    d.SetLevels({2, 4, 6});
    EXPECT_EQ(Roots(d), Codes({"110000"}));
    EXPECT_EQ(Children(d, "110100"), Codes({"110101"}));
}

TEST(DictionTest, ItemsAndLookups)
{
    DictionImpl d = Hierarchical(3, {1, 2, 3});
    EXPECT_EQ(d.AddDictItem("112", "乙"), 1);
    EXPECT_EQ(d.AddDictItem("112", "丙"), 0);  // the first name stays
    EXPECT_EQ(d.GetItemName("112"), "乙");
    d.AddDictItem("111", "乙");

    EXPECT_EQ(d.GetItemCode("乙"), "111");  // the lowest code of that name
    EXPECT_EQ(d.GetItemCode("丁"), "");
    EXPECT_EQ(d.SetDictionName("999", "x"), 0);
    EXPECT_EQ(d.GetSize(), 2);
    EXPECT_EQ(d.SetDictionName("111", "甲"), 1);
    EXPECT_EQ(d.GetItemName("111"), "甲");

    EXPECT_EQ(d.Find("11"), "111");
    EXPECT_EQ(d.Find(""), "111");
    EXPECT_EQ(d.Find("1111"), "");
    EXPECT_EQ(d.Find("2"), "");

    Properties all;
    d.GetAllItems(&all);
    EXPECT_EQ(all.GetCount(), 2u);
    EXPECT_EQ(all.GetString("111", ""), "甲");
}

TEST(DictionTest, BulkAddAndClear)
{
    DictionImpl d = Hierarchical(3, {1, 2, 3});
    d.SetSelectFlag(0);
    d.AddDictItem("100", "旧");
    Properties items;
    items.SetString("100", "新");
    items.SetString("110", "乙");
    d.AddDictItems(items);
    EXPECT_EQ(d.GetItemName("100"), "旧");  // existing codes are skipped
    EXPECT_EQ(d.GetItemName("110"), "乙");

    d.ClearDictItems();
    EXPECT_EQ(d.GetSize(), 0);
    EXPECT_TRUE(Roots(d).empty());
    EXPECT_TRUE(d.GetLevels().empty());
    EXPECT_EQ(d.IsOnlyLeafSelectable(), 1);
    EXPECT_EQ(d.GetID(), "");
    EXPECT_EQ(d.GetLength(), 3);  // kept
}

TEST(DictionFactoryTest, RegistryByIdAndName)
{
    DictionFactoryImpl factory;
    Diction* first = factory.CreateDiction();
    first->SetID("D2");
    first->SetName("行业");
    factory.AddDiction(first);
    factory.AddDiction(new DictionImpl("D1", "地区"));
    factory.AddDiction(new DictionImpl("", "无标识"));

    EXPECT_EQ(factory.GetDictionByID("D2"), first);
    EXPECT_EQ(factory.GetDiction("行业"), first);
    EXPECT_EQ(factory.GetDiction("无此"), nullptr);
    EXPECT_EQ(factory.GetDictionByID("D9"), nullptr);
    std::vector<Diction*> all = factory.GetAllDictions();
    ASSERT_EQ(all.size(), 2u);  // the one without an ID is not listed
    EXPECT_EQ(all[0]->GetID(), "D1");

    // A second dictionary under the same ID replaces (and frees) the first;
    // under sanitizers a leak or double free of either would show.
    factory.AddDiction(first);
    auto* second = new DictionImpl("D2", "新行业");
    factory.AddDiction(second);
    EXPECT_EQ(factory.GetDictionByID("D2"), second);
    EXPECT_EQ(factory.GetDiction("行业"), nullptr);

    factory.DeleteDiction("D1");
    factory.DeleteDiction("D1");
    EXPECT_EQ(factory.GetDictionByID("D1"), nullptr);

    // A dictionary whose ID changed after it was added moves, it is not
    // owned twice.
    second->SetID("D3");
    factory.AddDiction(second);
    EXPECT_EQ(factory.GetDictionByID("D3"), second);
    EXPECT_EQ(factory.GetDictionByID("D2"), nullptr);

    factory.ClearAll();
    EXPECT_TRUE(factory.GetAllDictions().empty());
}

class WatchedDiction : public DictionImpl {
public:
    WatchedDiction(const char* id, bool* freed) : DictionImpl(id, ""), m_freed(freed) {}
    ~WatchedDiction() override { *m_freed = true; }

private:
    bool* m_freed;
};

TEST(DictionFactoryTest, ReplacedDictionaryIsFreedAndIdsSortAsGbk)
{
    DictionFactoryImpl factory;
    bool firstFreed = false, secondFreed = false;
    factory.AddDiction(new WatchedDiction("吧", &firstFreed));
    factory.AddDiction(new WatchedDiction("吧", &secondFreed));
    EXPECT_TRUE(firstFreed);
    EXPECT_FALSE(secondFreed);

    // 啊 (B0 A1) before 吧 (B0 C9) in GBK, the other way round in UTF-8.
    factory.AddDiction(new DictionImpl("啊", ""));
    factory.AddDiction(new DictionImpl("B", ""));
    std::vector<std::string> ids;
    for (Diction* d : factory.GetAllDictions())
        ids.push_back(d->GetID());
    EXPECT_EQ(ids, (std::vector<std::string>{"B", "啊", "吧"}));
}

} // namespace

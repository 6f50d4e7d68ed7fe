/*
 * Checks the built-in country dictionary, which needs no database. It starts empty, and listing
 * the roots, loading or adding an item fills it with 240 fixed rows, while lookups leave it empty.
 * Once filled it answers in the order of its table, and edits to its codes have no effect.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/database/DictionGB.h"
#include "table/Properties.h"

namespace {

using CountryCodes = std::vector<std::string>;

TEST(DictionGB, EmptyUntilFilled)
{
    DictionGB countries;
    EXPECT_EQ(countries.GetSize(), 0);
    EXPECT_EQ(countries.GetItemName("156"), "");
    EXPECT_EQ(countries.GetItemCode("中国"), "");
    EXPECT_EQ(countries.Find(""), "");
    EXPECT_EQ(countries.GetSize(), 0) << "lookups fill nothing";

    // GetRootItems appends to the list it is given, so the entry already there stays in front: 1 +
    // 240 = 241.
    CountryCodes out = {"first"};
    countries.GetRootItems(out);
    ASSERT_EQ(out.size(), 241u);
    EXPECT_EQ(CountryCodes(out.begin(), out.begin() + 4), CountryCodes({"first", "156", "410", "891"}));
    EXPECT_EQ(out.back(), "000");
    EXPECT_EQ(countries.GetSize(), 240);
}

TEST(DictionGB, LooksUpInTableOrder)
{
    DictionGB countries;
    countries.LoadAllCodes(false);
    struct Case {
        const char* code;
        const char* name;
    };
    const Case rows[] = {
        {"156", "中国"},     {"158", "中国台湾"}, {"000", "未知"},   {"374", "巴勒斯坦"},
        {"040", "奥地利"},   {"008", "阿尔巴尼亚"}, {"140", "中非"},  {"166", "科科斯(基林)群岛"},
        {"238", "马尔维纳斯群岛(福克兰群岛)"},
    };
    for (const Case& c : rows) {
        EXPECT_EQ(countries.GetItemName(c.code), c.name) << c.code;
        EXPECT_EQ(countries.GetItemCode(c.name), c.code) << c.name;
        EXPECT_EQ(countries.IsHasCode(c.code), 1) << c.code;
    }
    EXPECT_EQ(countries.GetItemName("999"), "");
    EXPECT_EQ(countries.GetItemName("40"), "") << "codes keep their leading zeros";
    EXPECT_EQ(countries.IsHasCode("999"), 0);

    // Find returns the first code in table order that begins with the text, and here the name
    // field holds that expected code. "0" gives 040 although 008 is smaller, the empty text gives
    // the first row, 156, and "9" matches nothing.
    const Case finds[] = {{"8", "891"}, {"", "156"}, {"0", "040"}, {"00", "008"}, {"9", ""}};
    for (const Case& c : finds)
        EXPECT_EQ(countries.Find(c.code), c.name) << c.code;

    Properties all;
    countries.GetAllItems(&all);
    EXPECT_EQ(all.GetCount(), 240u);
    EXPECT_EQ(all.GetString("410", "?"), "韩国");
}

TEST(DictionGB, IsFlatAndFixed)
{
    DictionGB countries;
    countries.SetName("国别");
    countries.SetID("10");
    countries.SetLength(3);
    // Levels and select flag are fixed and read back as {1} and 1, whereas name, ID and length
    // keep what was set.
    countries.SetLevels({2, 4});
    countries.SetSelectFlag(0);
    EXPECT_EQ(countries.GetName(), "国别");
    EXPECT_EQ(countries.GetID(), "10");
    EXPECT_EQ(countries.GetLength(), 3);
    EXPECT_EQ(countries.GetLevels(), std::vector<int>({1}));
    EXPECT_EQ(countries.IsOnlyLeafSelectable(), 1);

    // The return value is 1 although nothing is added; the call merely fills the table. Loading
    // twice afterwards must not double the 240 rows.
    EXPECT_EQ(countries.AddDictItem("999", "新国"), 1);
    EXPECT_EQ(countries.GetSize(), 240);
    EXPECT_EQ(countries.GetItemName("999"), "");
    countries.LoadAllCodes(true);
    countries.LoadAllCodes(false);
    EXPECT_EQ(countries.GetSize(), 240);
    countries.DeleteItem("156");
    countries.SetShow("156", 0);
    EXPECT_EQ(countries.SetDictionName("156", "改名"), 0);
    EXPECT_EQ(countries.GetItemName("156"), "中国");
    EXPECT_EQ(countries.GetShow("156"), 1);
    EXPECT_EQ(countries.IsCustomItem("156"), 0);
    EXPECT_EQ(countries.GetSize(), 240);

    // In a flat dictionary a code is the whole of its own ancestor list and has no children.
    EXPECT_EQ(countries.GetParentItems("840"), CountryCodes({"840"}));
    EXPECT_EQ(countries.GetChildrenCount("840"), 0);
    CountryCodes out;
    countries.GetChildren("840", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(countries.SaveCode("156"), 1) << "no table to write";

    DictionGB copy(countries);
    EXPECT_EQ(copy.GetItemName("156"), "中国");
}

}  // namespace

/*
 * Checks that the unit key set reads back sorted and without duplicates however its keys were
 * inserted, also when more are added after a read.
 */
#include "plugins/template/UnitKeySet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZvTemplate::CUnitKeySet;

// The brackets make an empty key visible: a set holding only "" gives "[]", an empty set gives "".
std::string Joined(const CUnitKeySet& keys)
{
    std::string joined;
    for (const ZvTemplate::ChosenUnit& unit : keys)
        joined += "[" + unit.code + "]";
    return joined;
}

TEST(UnitKeySetTest, KeysGivenInAnyOrderAreReadOnceInOrder)
{
    CUnitKeySet keys;
    for (const char* key : {"110000", "120000", "120000", "100009", "130000", "110000", ""})
        keys.insert(key);
    EXPECT_EQ(Joined(keys), "[][100009][110000][120000][130000]");
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_TRUE(keys.contains(""));
    EXPECT_EQ(keys.count("120000"), 1u);
    EXPECT_FALSE(keys.contains("1100"));
    EXPECT_FALSE(keys.contains("140000"));
    // Keys compare as text, not as numbers: "115" falls between "110000" and "120000", and "2"
    // lies behind "130000".
    EXPECT_EQ(keys.lower_bound("115")->code, "120000");
    EXPECT_EQ(keys.lower_bound("2"), keys.end());

    // Read once, then given more: in order at the end, and out of order.
    keys.insert("140000");
    // This key belongs in the middle, after the set has already been read in order once, so the
    // order must be restored.
    keys.insert("105000");
    keys.insert("140000");
    EXPECT_EQ(Joined(keys), "[][100009][105000][110000][120000][130000][140000]");
    EXPECT_TRUE(keys.contains("105000"));
    keys.clear();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(Joined(keys), "");
}

}  // namespace

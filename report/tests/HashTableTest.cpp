#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "report/ui/HashTable.h"

namespace {

// Exposes the bucket of a key.
class BucketProbe : public CHashTable {
public:
    using CHashTable::CHashTable;
    using CHashTable::Hash;
};

std::vector<std::pair<std::string, int>> HashTableEntries(CHashTable& table)
{
    std::vector<std::pair<std::string, int>> entries;
    std::string key;
    int value = 0;
    for (int more = table.FindFirst(key, value); more; more = table.FindNext(key, value))
        entries.emplace_back(key, value);
    return entries;
}

}  // namespace

TEST(HashTable, BucketsAsTheOldClientComputedThem)
{
    EXPECT_EQ(CHashTable(10).GetBucketCount(), 31);
    EXPECT_EQ(CHashTable(30).GetBucketCount(), 31);
    EXPECT_EQ(CHashTable(53).GetBucketCount(), 53);
    EXPECT_EQ(CHashTable().GetBucketCount(), 31);

    struct Row {
        int buckets, caseSensitive;
        const char* key;
        int bucket;
    };
    const Row rows[] = {
        {31, 1, "AB", 4},  // (65 x 31 + 66) mod 31
        {31, 0, "AB", 5},  // lower-cased: 98 mod 31
        {31, 0, "ab", 5},
        {53, 1, "T01", static_cast<int>(((84u * 53 + 48) * 53 + 49) % 53)},
        // Wrapping modulo 2^32 over a long key.
        {31, 1, "ABCDEFGHIJ", [] {
             std::uint32_t h = 0;
             for (char c : std::string("ABCDEFGHIJ"))
                 h = h * 31 + static_cast<unsigned char>(c);
             return static_cast<int>(h % 31);
         }()},
        // GBK bytes: "表" is B1 ED; the trail byte is no letter to fold.
        {31, 0, "表", static_cast<int>((0xB1u * 31 + 0xED) % 31)},
        {31, 0, "", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BucketProbe(row.buckets, row.caseSensitive).Hash(row.key), row.bucket) << row.key;
    EXPECT_EQ(BucketProbe().Hash(nullptr), -1);
}

TEST(HashTable, RepeatedKeysNewestFirst)
{
    CHashTable table(53, 0);
    table.Add("T01", 1);
    table.Add("t01", 2);  // the same key in a table that ignores case
    table.Add("T02", 3);
    table.Add("", 9);
    table.Add(nullptr, 9);
    EXPECT_EQ(table.GetItemCount(), 3);

    int value = 0;
    EXPECT_EQ(table.Search("T01", &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(table.Search("T02", nullptr), 1);
    EXPECT_EQ(table.Search("T03", &value), 0);
    EXPECT_EQ(table.Search("", &value), 0);

    EXPECT_EQ(table.Delete("T01", value), 1);
    EXPECT_EQ(value, 2);  // the newer one only
    EXPECT_EQ(table.Search("t01", &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(table.Delete("T01", value), 1);
    EXPECT_EQ(table.Delete("T01", value), 0);
    EXPECT_EQ(table.GetItemCount(), 1);

    CHashTable exact(31, 1);
    exact.Add("AB", 1);
    EXPECT_EQ(exact.Search("ab", &value), 0);
    EXPECT_EQ(exact.Search("AB", &value), 1);
    // Case folding leaves double-byte characters alone: GBK 81 41 and 81 61
    // differ only in a trail byte that looks like a letter.
    CHashTable folding;
    folding.Add(Text::GbkToUtf8("\x81\x41").c_str(), 7);
    EXPECT_EQ(folding.Search(Text::GbkToUtf8("\x81\x61").c_str(), &value), 0);
    EXPECT_EQ(folding.Search(Text::GbkToUtf8("\x81\x41").c_str(), &value), 1);
    folding.Add("数据A", 8);
    EXPECT_EQ(folding.Search("数据a", &value), 1);
    EXPECT_EQ(value, 8);
}

TEST(HashTable, IterationAndCopy)
{
    CHashTable empty;
    std::string key;
    int value = 0;
    EXPECT_EQ(empty.FindFirst(key, value), 0);
    EXPECT_EQ(empty.FindNext(key, value), 0);

    // "a" (97) and "B" (66) share bucket 4 of 31 in a case-sensitive table;
    // "b" (98) is in bucket 5.
    CHashTable table(31, 1);
    table.Add("a", 1);
    table.Add("b", 2);
    table.Add("B", 3);
    const std::vector<std::pair<std::string, int>> expected = {{"B", 3}, {"a", 1}, {"b", 2}};
    EXPECT_EQ(HashTableEntries(table), expected);
    EXPECT_EQ(table.FindNext(key, value), 0);  // after the end

    // A copy keeps its own size and rule and reverses each chain.
    CHashTable copy(31, 1);
    copy.Add("old", 0);
    copy.Copy(table);
    const std::vector<std::pair<std::string, int>> copied = {{"a", 1}, {"B", 3}, {"b", 2}};
    EXPECT_EQ(HashTableEntries(copy), copied);
    CHashTable folded(31, 0);
    folded.Copy(table);
    EXPECT_EQ(folded.GetItemCount(), 3);
    EXPECT_EQ(folded.Search("A", &value), 1);

    copy.Copy(copy);  // copying itself keeps the entries
    EXPECT_EQ(copy.GetItemCount(), 3);

    // Deleting the entry an iteration stands on ends that iteration.
    ASSERT_EQ(table.FindFirst(key, value), 1);
    EXPECT_EQ(table.Delete(key.c_str(), value), 1);
    EXPECT_EQ(table.FindNext(key, value), 0);

    table.Destroy();
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_EQ(table.FindFirst(key, value), 0);
    table.Add("again", 5);
    EXPECT_EQ(HashTableEntries(table).size(), 1u);
}

TEST(HashTable, LongChainsAreFreedWithoutRecursion)
{
    CHashTable table(31, 1);
    for (int i = 0; i < 200000; ++i)
        table.Add("k", i);
    EXPECT_EQ(table.GetItemCount(), 200000);
    table.Destroy();
    EXPECT_EQ(table.GetItemCount(), 0);
}

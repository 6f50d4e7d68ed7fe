/*
 * Checks a B-tree both as bytes and as an ordered set of key and record pairs. The layout tests
 * read little-endian fields straight out of a saved image, where an information block comes first
 * and the nodes follow it. The random tests keep a std::set beside the tree, make the same changes
 * to both and compare results, counts and full scans, while CheckTree judges the structure.
 * Further tests feed damaged images to the loader and go through real files. Random generators
 * start from fixed seeds, so a failing step number can be reached again with the same standard
 * library.
 */
#include "dbf/BTree.h"
#include "dbf/BTreeNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using EntryList = std::vector<std::pair<std::string, int>>;

// Node n of an image starts at kInfo + n * kNode, so a tree of a single leaf is 1024 + 512 = 1536
// bytes long.
constexpr int kInfo = 1024;
constexpr int kNode = 512;

// Reads a little-endian 16-bit field. The casts matter where char is signed: bytes E2 01 must give
// 0x01E2 = 482, and a sign-extended E2 would set all the higher bits.
unsigned Get16(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Joins two 16-bit halves, low half first: bytes 09 00 00 01 give 0x01000009, which in a leaf
// entry reads as prefix 1 and record 9.
std::uint32_t Get32(const std::string& b, std::size_t at)
{
    return Get16(b, at) | static_cast<std::uint32_t>(Get16(b, at + 2)) << 16;
}

// Uses EXPECT because the ASSERT macros return without a value and so can't stand in a function
// that returns one. After a failed write the caller goes on with whatever bytes hold.
std::string Image(CBTree& tree)
{
    std::string bytes;
    EXPECT_EQ(tree.WriteImage(bytes), 1);
    return bytes;
}

// A failed ASSERT here leaves only this helper. The calling test is marked as failed but goes on
// with its next line.
void ExpectSound(const CBTree& tree)
{
    std::string problem;
    ASSERT_TRUE(tree.CheckTree(&problem)) << problem;
}

// Every entry in order through the prefix scan with the empty prefix.
std::vector<std::pair<std::string, int>> Entries(CBTree& tree)
{
    std::vector<std::pair<std::string, int>> out;
    std::string key;
    int rec = 0;
    for (int ok = tree.FindFirst("", key, rec); ok; ok = tree.FindNext(key, rec))
        out.emplace_back(key, rec);
    return out;
}

TEST(BTreeLayoutTest, TwoKeysGiveTheWorkedRootLeaf)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(2, {}, 0), 1);
    ASSERT_EQ(tree.AddKey("A1", 7), 1);
    std::string one = Image(tree);
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kInfo + kNode));
    // An entry costs a 4-byte word plus the key bytes it doesn't share with the key before. One
    // key of K = 2 leaves 512 - 24 - 4 - 2 = 482 bytes; A2 shares its A with A1, takes 4 + 1 more
    // and leaves 477.
    EXPECT_EQ(Get16(one, kInfo + 12), 482u);
    ASSERT_EQ(tree.AddKey("A2", 9), 1);
    std::string b = Image(tree);
    const std::size_t node = kInfo;
    EXPECT_EQ(static_cast<unsigned char>(b[node]), 3);           // root leaf
    EXPECT_EQ(Get16(b, node + 2), 2u);                           // entries
    EXPECT_EQ(Get16(b, node + 12), 477u);                        // free bytes
    EXPECT_EQ(static_cast<unsigned char>(b[node + 23]), 4);
    EXPECT_EQ(Get32(b, node + 24), 7u);                          // prefix 0, record 7
    EXPECT_EQ(Get32(b, node + 28), (1u << 24) | 9u);             // prefix 1, record 9
    // Key bytes are packed from the end of the node downwards: A1 fills bytes 510 and 511, and the
    // one byte of A2 that isn't shared goes below it at 509.
    EXPECT_EQ(b.substr(node + 510, 2), "A1");
    EXPECT_EQ(b[node + 509], '2');
    EXPECT_NE(Get32(b, 0), 0u);                                  // root marker
    EXPECT_EQ(Get32(b, 8), 2u);
    EXPECT_EQ(Get16(b, 12), 2u);
    ExpectSound(tree);
}

// Keys of K = 20 that share no leading byte.
std::string Distinct20(int i)
{
    // The keys ascend with i, which the callers rely on to append at the right edge: i = 89 starts
    // with bytes 21 7A and i = 90 with 22 21.
    std::string key(20, 'x');
    key[0] = static_cast<char>(0x21 + i / 90);
    key[1] = static_cast<char>(0x21 + i % 90);
    return key;
}

TEST(BTreeLayoutTest, LeafSplitsWhenTheTwentyFirstKeyArrives)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(20, {}, 0), 1);
    // Keys whose first bytes differ share no prefix: 24 bytes each.
    for (int i = 0; i < 20; ++i) {
        std::string key(20, static_cast<char>('a' + i));
        ASSERT_EQ(tree.AddKey(key, i + 1), 1);
        ExpectSound(tree);
    }
    std::string full = Image(tree);
    ASSERT_EQ(full.size(), static_cast<std::size_t>(kInfo + kNode));
    // Twenty entries of 4 + 20 bytes use 480 of the 488 bytes after the leaf's header. The 8 left
    // can't take another 24, so the next key has to split the leaf.
    EXPECT_EQ(Get16(full, kInfo + 12), 8u);
    ASSERT_EQ(tree.AddKey(std::string(20, 'z'), 21), 1);
    ExpectSound(tree);
    std::string split = Image(tree);
    // The split adds two nodes, not one: the new right leaf and an internal root above both
    // halves.
    ASSERT_EQ(split.size(), static_cast<std::size_t>(kInfo + 3 * kNode));
    EXPECT_EQ(static_cast<unsigned char>(split[kInfo]), 1);      // internal root
    EXPECT_EQ(Get16(split, kInfo + 2), 2u);
    EXPECT_EQ(static_cast<unsigned char>(split[kInfo + kNode]), 2);
    EXPECT_EQ(Get16(split, kInfo + kNode + 2), 10u);             // first half stays
    // The key of z bytes sorts after the twenty from a to t, so it joins the right half: 10 moved
    // entries and the new one make 11.
    EXPECT_EQ(Get16(split, kInfo + 2 * kNode + 2), 11u);         // rest, then the new key
}

TEST(BTreeLayoutTest, FullInternalNodeKeepsNineAndMovesEight)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(20, {}, 0), 1);
    // Ascending keys fill leaves of 10 (each split leaves 10 behind); the
    // root takes 17 leaves, the 18th splits it.
    int i = 0;
    // Counts leaves through the root: an internal root has one entry for each child, and a root
    // leaf counts as 1. For the still empty tree the image ends at kInfo, where std::string yields
    // a zero byte, so the answer is 1 there too. This holds only while the root's children are
    // leaves.
    auto leaves = [&] {
        std::string b = Image(tree);
        return static_cast<unsigned char>(b[kInfo]) == 1 ? static_cast<int>(Get16(b, kInfo + 2)) : 1;
    };
    while (leaves() < 17) {
        ASSERT_EQ(tree.AddKey(Distinct20(i), i + 1), 1);
        ++i;
    }
    std::string before = Image(tree);
    ASSERT_EQ(static_cast<unsigned char>(before[kInfo]), 1);
    // The node after the root is its first child. Its kind is 2 as long as the children are leaves
    // and turns 0, an internal node that isn't the root, once the root has split.
    while (static_cast<unsigned char>(Image(tree)[kInfo + kNode]) != 0) {  // until the root splits
        ASSERT_EQ(tree.AddKey(Distinct20(i), i + 1), 1);
        ++i;
        ExpectSound(tree);
    }
    std::string b = Image(tree);
    EXPECT_EQ(Get16(b, kInfo + 2), 2u);                          // new root of two
    EXPECT_EQ(Get16(b, kInfo + kNode + 2), 9u);                  // kept
    // An image stores a subtree whole before its next sibling: the root is node 0, its first child
    // node 1, that child's nine leaves nodes 2 to 10, so the second child is node 11.
    const std::size_t second = kInfo + (2 + 9) * kNode;          // after the first subtree
    EXPECT_EQ(static_cast<unsigned char>(b[second]), 0);
    EXPECT_EQ(Get16(b, second + 2), 9u);                         // 8 moved + the pending entry
    ExpectSound(tree);
}

TEST(BTreeFileTest, EmptiedTreeSavesAsTheInformationBlockOnly)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(8, {3, 4}, 0), 1);
    ASSERT_EQ(tree.AddKey("ABC", 1), 1);
    ASSERT_EQ(tree.DeleteKey("ABC"), 1);
    ExpectSound(tree);
    std::string b = Image(tree);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kInfo));
    // A zero root marker says that no nodes follow. The key length and the owner values stay in
    // the block, which is why the loaded tree below takes keys without another SetInfo.
    EXPECT_EQ(Get32(b, 0), 0u);
    EXPECT_EQ(Get32(b, 16), 2u);
    EXPECT_EQ(Get32(b, 20), 3u);
    EXPECT_EQ(Get32(b, 24), 4u);

    std::vector<std::uint32_t> values;
    int repeat = -1;
    CBTree loaded;
    ASSERT_EQ(loaded.ReadImage(b, values, &repeat), 1);
    EXPECT_EQ(values, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(repeat, 0);
    EXPECT_EQ(loaded.AddKey("X", 1), 1);  // set up again
}

// Keys of a small space with shared prefixes and varying lengths, so that
// leaves compress, split, empty and are freed at every level.
std::string RandomKey(std::mt19937& rng, int space)
{
    // The same n gives the same key and different n give different keys, so a small space makes
    // repeats frequent. For n = 123 the key is U1-23 followed by 123 % 23 = 8 letters e, 13 bytes
    // in all. Even n = 99999 stays within 29 bytes, below the key length of 40 its callers set.
    int n = std::uniform_int_distribution<int>(0, space - 1)(rng);
    std::string key = "U" + std::to_string(n / 100) + "-" + std::to_string(n % 100);
    key.append(static_cast<std::size_t>(n % 23), static_cast<char>('a' + n % 7));
    return key;
}

// Makes 100000 random adds and deletes on the tree and on the model, and compares the result of
// each one. The first half adds 70 times in 100 so that the tree grows; the second half adds 30
// times in 100 so that it shrinks and gives nodes back.
void RunAgainstSet(bool permitRepeat)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(40, {1}, permitRepeat), 1);
    std::set<std::pair<std::string, int>> model;
    std::mt19937 rng(permitRepeat ? 11 : 7);
    const int steps = 100000;
    for (int step = 0; step < steps; ++step) {
        const bool growing = step < steps / 2;
        const bool add = std::uniform_int_distribution<int>(0, 99)(rng) < (growing ? 70 : 30);
        std::string key = RandomKey(rng, permitRepeat ? 150 : 400);
        // With repeats, three record numbers over 150 keys make equal pairs common, which
        // exercises the refusal. Without repeats the number follows from the key.
        int rec = permitRepeat ? std::uniform_int_distribution<int>(1, 3)(rng) : 1 + static_cast<int>(key.size());
        // Record numbers here start at 1, so the pair of key and 0 sorts before every entry of
        // that key. The result is the key's entry with the lowest record number, if the key is
        // there at all.
        auto first = model.lower_bound({key, 0});
        bool present = first != model.end() && first->first == key;
        // A look-up before most changes, as a record's key is looked up
        // before it is added: the change after it must not trust its walk.
        int found = 0;
        if (step % 3 != 0) {
            ASSERT_EQ(tree.LookUp(key, found), present ? 1 : 0) << "step " << step;
        }
        if (add) {
            // With repeats only the same pair of key and record is refused; without them the key
            // alone decides, whatever the record number.
            bool expected = permitRepeat ? !model.count({key, rec}) : !present;
            ASSERT_EQ(tree.AddKey(key, rec), expected ? 1 : 0) << "step " << step;
            if (expected)
                model.insert({key, rec});
        } else {
            // Deleting by key takes one entry, the one with the lowest record number. The model
            // erases first for that reason, and erasing another entry of the key would make the
            // two drift apart.
            ASSERT_EQ(tree.DeleteKey(key), present ? 1 : 0) << "step " << step;
            if (present)
                model.erase(first);
        }
        ASSERT_EQ(tree.GetKeyNum(), static_cast<int>(model.size()));
        std::string problem;
        ASSERT_TRUE(tree.CheckTree(&problem)) << "step " << step << ": " << problem;
        if (step % 5000 == 0) {
            auto entries = Entries(tree);
            ASSERT_EQ(entries, EntryList(model.begin(), model.end()));
        }
        // Halfway, with the tree at its fullest phase behind it, it is saved and loaded into
        // itself. The remaining steps then run on the loaded nodes, so a load that only looks
        // right would show up in later changes.
        if (step == steps / 2) {
            std::string bytes = Image(tree);
            std::vector<std::uint32_t> values;
            int repeat = -1;
            ASSERT_EQ(tree.ReadImage(bytes, values, &repeat), 1);
            EXPECT_EQ(repeat, permitRepeat ? 1 : 0);
            EXPECT_EQ(values, std::vector<std::uint32_t>{1});
            ASSERT_EQ(Entries(tree), EntryList(model.begin(), model.end()));
        }
    }
}

TEST(BTreeRandomTest, AddsAndDeletesAgreeWithSet) { RunAgainstSet(false); }
TEST(BTreeRandomTest, DuplicateKeysAgreeWithSet) { RunAgainstSet(true); }

// Every leaf of the tree's image is what a full encoding of its entries
// writes (zero header past the kind and count, the mark, every prefix the
// longest shared with the key before, the free bytes exact): keys added in
// order, written in place at the end of their leaf, must leave those bytes.
void ExpectLeavesAsEncoded(CBTree& tree, int keyLength)
{
    using namespace BTreeLayout;
    const std::string bytes = Image(tree);
    int leaves = 0;
    for (std::size_t at = kInfo; at + kNode <= bytes.size(); at += kNode) {
        const std::string image = bytes.substr(at, kNode);
        // Kinds 2 and 3 are the leaf and the root leaf; the lower kinds 0 and 1 are internal
        // nodes, which have another layout and are passed over.
        if (static_cast<unsigned char>(image[0]) < kLeaf)
            continue;
        ++leaves;
        const int n = static_cast<int>(Get16(image, 2));
        std::vector<std::string> keys;
        std::vector<std::uint32_t> recs;
        std::size_t top = kNode;
        for (int i = 0; i < n; ++i) {
            const std::uint32_t word = Get32(image, kLeafEntries + 4 * static_cast<std::size_t>(i));
            // The top byte of an entry word is the length of the shared prefix and the low 24 bits
            // are the record number. Only the rest of the key is stored, so each key is rebuilt
            // from the one before it, and the entries have to be read in order from the first.
            const std::size_t prefix = word >> 24;
            top -= static_cast<std::size_t>(keyLength) - prefix;
            keys.push_back((i ? keys.back().substr(0, prefix) : std::string()) +
                           image.substr(top, static_cast<std::size_t>(keyLength) - prefix));
            recs.push_back(word & kMaxRecNo);
        }
        // Starts from zeros, so the unused header bytes and the gap between the entry words and
        // the key bytes must be zero in the image too. The kind and the count are copied over and
        // not judged here.
        std::string encoded(kNode, '\0');
        encoded[0] = image[0];
        encoded[2] = image[2];
        encoded[3] = image[3];
        encoded[kLeafMark] = 4;
        top = kNode;
        for (int i = 0; i < n; ++i) {
            std::size_t prefix = 0;
            // Bounded by the key length because repeated keys can be equal in full. Such an entry
            // has prefix = K and stores no key bytes, only its word.
            while (i && prefix < static_cast<std::size_t>(keyLength) && keys[i][prefix] == keys[i - 1][prefix])
                ++prefix;
            top -= static_cast<std::size_t>(keyLength) - prefix;
            encoded.replace(top, keyLength - prefix, keys[i], prefix, keyLength - prefix);
            const std::uint32_t word = recs[i] | static_cast<std::uint32_t>(prefix) << 24;
            for (int b = 0; b < 4; ++b)
                encoded[kLeafEntries + 4 * i + b] = static_cast<char>(word >> (8 * b));
        }
        // The gap between the last entry word and the lowest key byte. In the leaf of A1 and A2
        // above, top is 509, and 509 - 24 - 2 * 4 = 477.
        const std::size_t free = top - kLeafEntries - 4 * static_cast<std::size_t>(n);
        encoded[kLeafFreeWord] = static_cast<char>(free);
        encoded[kLeafFreeWord + 1] = static_cast<char>(free >> 8);
        ASSERT_EQ(image, encoded) << "the leaf at " << at;
    }
    // Keeps the check from passing on a tree that never split or has no leaves at all.
    EXPECT_GT(leaves, 1);
}

TEST(BTreeLayoutTest, KeysAddedInOrderGiveTheLeavesAFullEncodingWrites)
{
    // The key functions must ascend with i, and equal keys need ascending record numbers, or the
    // adds would no longer land at the end. In the second case a longer run of k sorts later
    // because k is above the digits: k1499 comes before kk1000. Its record numbers count down from
    // 0xFFFFFF, the largest that fits, so the top of the 24 bits is used as well.
    struct Case {
        const char* what;
        int keyLength;
        bool permitRepeat;
        std::string (*key)(int);
        int (*rec)(int);
    };
    const Case cases[] = {
        {"rows of units", 16, false, [](int i) { return "U" + std::to_string(100000 + i / 20) + std::to_string(100000000 + i % 20); },
         [](int i) { return i + 1; }},
        {"keys shorter than the key length", 14, false, [](int i) { return std::string(static_cast<std::size_t>(1 + i / 500), 'k') + std::to_string(i % 500 + 1000); },
         [](int i) { return 0xFFFFFF - i; }},
        {"repeated keys", 8, true, [](int i) { return "D" + std::to_string(i / 7 + 100); },
         [](int i) { return i % 7 + 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBTree tree;
        ASSERT_EQ(tree.SetInfo(c.keyLength, {}, c.permitRepeat), 1);
        int count = 0;
        for (; count < 3000; ++count)
            ASSERT_EQ(tree.AddKey(c.key(count), c.rec(count)), 1) << count;
        ExpectSound(tree);
        ExpectLeavesAsEncoded(tree, c.keyLength);
        // After a load (the leaves as another writer may have left them) and
        // after deletes, the keys added in order still give those bytes.
        std::vector<std::uint32_t> values;
        int repeat = 0;
        // Image makes its own copy of the bytes before ReadImage replaces the tree, so the tree
        // can be loaded from itself.
        ASSERT_EQ(tree.ReadImage(Image(tree), values, &repeat), 1);
        // In the repeated case seven values of i share a key. A stride of 11 is wider than that,
        // so no key loses more than one of its seven entries.
        for (int i = 0; i < 3000; i += 11)
            ASSERT_EQ(tree.DeleteKey(c.key(i)), 1) << i;
        for (; count < 4500; ++count)
            ASSERT_EQ(tree.AddKey(c.key(count), c.rec(count)), 1) << count;
        ExpectSound(tree);
        ExpectLeavesAsEncoded(tree, c.keyLength);
    }
}

// Leaves split wherever keys arrive: both halves of every split, and the
// leaves that later inserts and deletes rewrite, keep the bytes a full
// encoding writes and the keys they were given.
TEST(BTreeLayoutTest, KeysAddedInAnyOrderGiveTheLeavesAFullEncodingWrites)
{
    for (const bool permitRepeat : {false, true}) {
        SCOPED_TRACE(permitRepeat ? "repeated keys" : "unique keys");
        CBTree tree;
        ASSERT_EQ(tree.SetInfo(40, {}, permitRepeat), 1);
        std::set<std::pair<std::string, int>> model;
        std::mt19937 rng(permitRepeat ? 5 : 3);
        for (int step = 0; step < 4000; ++step) {
            const std::string key = RandomKey(rng, 3000);
            const int rec = permitRepeat ? std::uniform_int_distribution<int>(1, 4)(rng) : 1 + step;
            // What counts as present differs by mode: the exact pair with repeats, and the key
            // under any record number without them.
            const bool present = permitRepeat ? model.count({key, rec}) != 0
                                              : model.lower_bound({key, 0}) != model.end() &&
                                                    model.lower_bound({key, 0})->first == key;
            // Every fourth step is a delete. If the drawn key isn't in the model the step does
            // nothing, so each DeleteKey made here must succeed.
            if (step % 4 == 3 && !model.empty()) {
                auto gone = model.lower_bound({key, 0});
                if (gone != model.end() && gone->first == key) {
                    ASSERT_EQ(tree.DeleteKey(key), 1) << step;
                    model.erase(gone);
                }
                continue;
            }
            ASSERT_EQ(tree.AddKey(key, rec), present ? 0 : 1) << step;
            if (!present)
                model.insert({key, rec});
        }
        ExpectSound(tree);
        ASSERT_EQ(Entries(tree), EntryList(model.begin(), model.end()));
        ExpectLeavesAsEncoded(tree, 40);
    }
}

// A record's key is looked up before it is added; keys that come after every
// other key go to the end of the rightmost leaf without a search. Deletes of
// the last key, keys added below the last one and leaf splits in between
// must each leave the place of the next key to the search again.
TEST(BTreeSearchTest, KeysLookedUpAndAddedInOrderKeepTheTreeSound)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(20, {}, 0), 1);
    std::set<std::pair<std::string, int>> model;
    // The numbers have a fixed width, so the order of the strings is the order of i. Keys are 16
    // bytes long, which leaves room within K = 20 for the one-letter endings added below.
    auto key = [](int i) { return "U" + std::to_string(100000 + i / 20) + std::to_string(100000000 + i % 20); };
    // Looks the key up before the add, where it must be missing, and after it, where it must give
    // the new record number. The record goes into the model only after all of that has passed.
    auto add = [&](const std::string& k, int rec) {
        int found = 0;
        ASSERT_EQ(tree.LookUp(k, found), 0) << k;
        ASSERT_EQ(tree.AddKey(k, rec), 1) << k;
        ASSERT_EQ(tree.LookUp(k, found), 1) << k;
        EXPECT_EQ(found, rec) << k;
        model.insert({k, rec});
    };
    int rec = 0;
    for (int i = 0; i < 3000; ++i) {
        add(key(i), ++rec);
        if (i % 53 == 0) {
            // The last key goes; the next one lands where it was.
            ASSERT_EQ(tree.DeleteKey(key(i)), 1);
            model.erase({key(i), rec});
            // The x keeps the order: the new key sorts after key(i), whose place it takes, and
            // before key(i + 1), which differs in an earlier byte.
            add(key(i) + "x", ++rec);
        }
        if (i % 37 == 36)
            add(key(i - 30) + "y", ++rec);  // below the last key
        int found = 0;
        // The ending z sorts after key(i) and its x form, so this search runs past the last key.
        // It must miss, and the next add must still find its right place after it.
        ASSERT_EQ(tree.LookUp(key(i) + "z", found), 0);  // after every key, not there
        ASSERT_EQ(tree.GetKeyNum(), static_cast<int>(model.size()));
    }
    ExpectSound(tree);
    EXPECT_EQ(Entries(tree), EntryList(model.begin(), model.end()));
    ExpectLeavesAsEncoded(tree, 20);
}

// Keys that follow the last one take a short way to the end of the
// rightmost leaf. A tree loaded from its image before every add knows no
// last key and takes the general way: both trees must come out byte for
// byte the same, runs of ascending keys, keys below the last one, keys met
// again and keys of every length in the short ways' range included.
TEST(BTreeSearchTest, KeysAddedAfterTheLastOneGiveTheTreeTheGeneralInsertGives)
{
    struct Case {
        const char* what;
        int keyLength;
        bool permitRepeat;
    };
    const Case cases[] = {
        {"rows of units", 15, false}, {"eight bytes", 8, false}, {"sixteen bytes", 16, false},
        {"longer keys", 24, false},   {"repeated keys", 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBTree quick;
        CBTree general;
        ASSERT_EQ(quick.SetInfo(c.keyLength, {}, c.permitRepeat), 1);
        ASSERT_EQ(general.SetInfo(c.keyLength, {}, c.permitRepeat), 1);
        std::mt19937 rng(static_cast<unsigned>(c.keyLength));
        std::vector<std::string> added;
        for (int i = 0; i < 1200; ++i) {
            const std::string base = "U" + std::to_string(100000 + i / 20) + std::to_string(100000000 + i % 20);
            // Cutting to the key length makes repeats in the short cases: at 8 bytes the last
            // number shrinks to its leading 1, so twenty values of i in a row give one key. The
            // unique trees must refuse nineteen of them, and both trees must do so alike.
            std::string key = base.substr(0, static_cast<std::size_t>(c.keyLength));
            int rec = i + 1;
            const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
            if (pick == 0 && !added.empty())
                key = added[std::uniform_int_distribution<std::size_t>(0, added.size() - 1)(rng)];  // met again
            else if (pick == 1)
                key = key.substr(0, key.size() - 1);  // below the last key, shorter
            if (c.permitRepeat && pick == 2 && !added.empty())
                key = added.back();  // the last key with another record number
            int found = 0;
            const int present = quick.LookUp(key, found);
            std::vector<std::uint32_t> values;
            int repeat = 0;
            // Loading the tree from its own image before each add drops what it remembers between
            // calls. On the first round the image is the information block alone, and that loads
            // as an empty tree.
            ASSERT_EQ(general.ReadImage(Image(general), values, &repeat), 1);
            ASSERT_EQ(general.LookUp(key, found), present) << i;
            const int result = quick.AddKey(key, rec);
            ASSERT_EQ(general.AddKey(key, rec), result) << i;
            // Only accepted keys are kept, so the picks from this list draw keys that both trees
            // hold.
            if (result)
                added.push_back(key);
        }
        ExpectSound(quick);
        EXPECT_EQ(quick.GetKeyNum(), general.GetKeyNum());
        EXPECT_EQ(Image(quick), Image(general));
    }
}

TEST(BTreeRandomTest, CompressedTreeKeepsItsKeysAndShrinks)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(40, {}, 0), 1);
    std::mt19937 rng(3);
    std::set<std::string> model;
    for (int i = 0; i < 20000; ++i) {
        std::string key = RandomKey(rng, 100000);
        if (tree.AddKey(key, i + 1))
            model.insert(key);
    }
    int n = 0;
    for (auto it = model.begin(); it != model.end(); ++n) {
        // n counts positions in the sorted model, erased ones included, so one key in four
        // survives, spread evenly. Leaves end up thinly filled rather than empty, which leaves
        // CompressTree something to pack.
        if (n % 4 != 0) {
            ASSERT_EQ(tree.DeleteKey(*it), 1);
            it = model.erase(it);
        } else {
            ++it;
        }
    }
    ExpectSound(tree);
    std::size_t before = Image(tree).size();
    tree.CompressTree();
    ExpectSound(tree);
    // With a quarter of the keys left in packed leaves, the image must fall below half its size.
    // The bound is loose on purpose of the shared prefixes, which change when neighbours go.
    EXPECT_LT(Image(tree).size(), before / 2);
    std::vector<std::string> keys;
    for (auto& [key, rec] : Entries(tree))
        keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>(model.begin(), model.end()));
    // Still a working tree.
    ASSERT_EQ(tree.AddKey("U0-0", 1), model.count("U0-0") ? 0 : 1);
    ExpectSound(tree);

    // Deleting all but one key and packing leaves a single root leaf.
    while (tree.GetKeyNum() > 1) {
        std::string key;
        int rec = 0;
        ASSERT_EQ(tree.FindFirst("", key, rec), 1);
        ASSERT_EQ(tree.DeleteKey(key), 1);
    }
    tree.CompressTree();
    ExpectSound(tree);
    std::string b = Image(tree);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kInfo + kNode));
    EXPECT_EQ(static_cast<unsigned char>(b[kInfo]), 3);
    EXPECT_EQ(tree.TravelTree(), 1);
}

TEST(BTreeSearchTest, PrefixScanStopsAtTheFirstKeyWithoutThePrefix)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(4, {}, 0), 1);
    // Added out of order, so the scan below shows the tree's order and not the order of arrival.
    // 1199 and 1300 stand on either side of the prefix 12.
    for (const char* key : {"1300", "1199", "1201", "1200"})
        ASSERT_EQ(tree.AddKey(key, std::atoi(key)), 1);
    std::string key;
    int rec = 0;
    ASSERT_EQ(tree.FindFirst("12", key, rec), 1);
    EXPECT_EQ(key, "1200");
    EXPECT_EQ(rec, 1200);
    ASSERT_EQ(tree.FindNext(key, rec), 1);
    EXPECT_EQ(key, "1201");
    EXPECT_EQ(tree.FindNext(key, rec), 0);
    // A scan that has ended stays ended when it is asked again.
    EXPECT_EQ(tree.FindNext(key, rec), 0);
    EXPECT_EQ(tree.FindFirst("12345", key, rec), 0);  // longer than K
    EXPECT_EQ(tree.GetKeyCount("12"), 2);
    // The empty prefix counts as 0 here, although a scan with it visits every key. GetKeyNum gives
    // the total.
    EXPECT_EQ(tree.GetKeyCount(""), 0);
    EXPECT_EQ(tree.GetKeyNum(), 4);
    ASSERT_EQ(tree.LookUp("1199", rec), 1);
    EXPECT_EQ(rec, 1199);
    // LookUp wants the whole key; a prefix of a stored key isn't a match.
    EXPECT_EQ(tree.LookUp("119", rec), 0);
}

TEST(BTreeSearchTest, ScanGoesOnAfterTheTreeChanged)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(6, {}, 0), 1);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(tree.AddKey("K" + std::to_string(1000 + i), i + 1), 1);
    std::string key;
    int rec = 0;
    ASSERT_EQ(tree.FindFirst("K1", key, rec), 1);
    int seen = 1;
    // Deleting every key just returned, as DeleteAll-style callers do.
    do {
        ASSERT_EQ(tree.DeleteKey(key), 1);
    } while (tree.FindNext(key, rec) && ++seen);
    // All keys from K1000 to K1499 start with K1. A scan that lost its place when a delete moved
    // entries or freed a leaf would skip some and end below 500.
    EXPECT_EQ(seen, 500);
    EXPECT_EQ(tree.GetKeyNum(), 0);
    ExpectSound(tree);
}

TEST(BTreeSearchTest, DuplicatesIterateByRecordNumber)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(3, {}, 1), 1);
    EXPECT_EQ(tree.GetPermitRepeat(), 1);
    ASSERT_EQ(tree.AddKey("KEY", 5), 1);
    ASSERT_EQ(tree.AddKey("KEY", 3), 1);
    EXPECT_EQ(tree.AddKey("KEY", 3), 0);
    // Equal keys are ordered by record number, so 3 comes before 5 although it was added later.
    EXPECT_EQ(Entries(tree), (std::vector<std::pair<std::string, int>>{{"KEY", 3}, {"KEY", 5}}));
    EXPECT_EQ(tree.SetPermitRepeat(0), 0);  // only while the tree has no root

    CBTree unique;
    ASSERT_EQ(unique.SetInfo(3, {}, 0), 1);
    ASSERT_EQ(unique.AddKey("KEY", 5), 1);
    EXPECT_EQ(unique.AddKey("KEY", 3), 0);
    EXPECT_EQ(unique.GetKeyNum(), 1);
}

TEST(BTreeChangeTest, RefusesWhatItCannotHold)
{
    CBTree tree;
    EXPECT_EQ(tree.AddKey("A", 1), 0);  // not set up
    // The limits are a key length of 1 to 240 and at most six owner values. A refused SetInfo
    // leaves the tree not set up, so the AddKey after these calls still fails.
    EXPECT_EQ(tree.SetInfo(241, {}, 0), 0);
    EXPECT_EQ(tree.SetInfo(0, {}, 0), 0);
    EXPECT_EQ(tree.SetInfo(4, {1, 2, 3, 4, 5, 6, 7}, 0), 0);
    EXPECT_EQ(tree.AddKey("A", 1), 0);
    ASSERT_EQ(tree.SetInfo(240, {1, 2, 3, 4, 5, 6}, 0), 1);
    // Record numbers are kept in 24 bits: a larger one would point elsewhere.
    EXPECT_EQ(tree.AddKey("A", 16777216), 0);
    EXPECT_EQ(tree.AddKey("A", -1), 0);
    EXPECT_EQ(tree.AddKey("A", 16777215), 1);
    int rec = 0;
    ASSERT_EQ(tree.LookUp("A", rec), 1);
    EXPECT_EQ(rec, 16777215);
    // Long keys: two full keys per leaf.
    for (int i = 0; i < 50; ++i) {
        // Two entries of 4 + 240 bytes fill the 488 bytes of a leaf exactly. Keys i and i + 20
        // differ only in their last byte and then share 239 bytes, so full keys and nearly free
        // ones meet in the same tree. The first round also shows that record number 0 is accepted.
        std::string key(240, 'k');
        key[239] = static_cast<char>('A' + i);
        key[0] = static_cast<char>('B' + i % 20);
        ASSERT_TRUE(tree.AddKey(key, i));
        ExpectSound(tree);
    }
}

TEST(BTreeChangeTest, ModifyKeyKeepsTheRecordNumber)
{
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(4, {}, 0), 1);
    ASSERT_EQ(tree.AddKey("AAAA", 1), 1);
    ASSERT_EQ(tree.AddKey("BBBB", 2), 1);
    EXPECT_EQ(tree.ModifyKey("AAAA", "AAAA"), 1);
    EXPECT_EQ(tree.ModifyKey("AAAA", "BBBB"), 0);  // new key present
    EXPECT_EQ(tree.ModifyKey("CCCC", "DDDD"), 0);  // old key absent
    ASSERT_EQ(tree.ModifyKey("AAAA", "CCCC"), 1);
    int rec = 0;
    ASSERT_EQ(tree.LookUp("CCCC", rec), 1);
    EXPECT_EQ(rec, 1);
    EXPECT_EQ(tree.LookUp("AAAA", rec), 0);
    ExpectSound(tree);

    // With duplicates a refused add puts the old entry back.
    CBTree dup;
    ASSERT_EQ(dup.SetInfo(4, {}, 1), 1);
    ASSERT_EQ(dup.AddKey("AAAA", 1), 1);
    ASSERT_EQ(dup.AddKey("BBBB", 1), 1);
    // Both entries have record 1, so renaming AAAA would make a second pair of BBBB and 1, which
    // even a tree with repeats refuses.
    EXPECT_EQ(dup.ModifyKey("AAAA", "BBBB"), 0);
    ASSERT_EQ(dup.LookUp("AAAA", rec), 1);
    EXPECT_EQ(rec, 1);
    EXPECT_EQ(dup.GetKeyNum(), 2);
}

// A valid two-level image to damage.
std::string TwoLevelImage()
{
    CBTree tree;
    // Collects the results in made, since a function that returns a string can't use ASSERT; after
    // a failure the remaining adds are skipped. Sixty keys of 20 bytes don't fit one leaf, so the
    // image has a root with leaves below it.
    bool made = tree.SetInfo(20, {2}, 0);
    for (int i = 0; i < 60; ++i)
        made = made && tree.AddKey(Distinct20(i), i + 1);
    std::string b;
    made = made && tree.WriteImage(b);
    EXPECT_TRUE(made);
    return b;
}

TEST(BTreeFileTest, DamagedImagesAreRefused)
{
    const std::string good = TwoLevelImage();
    ASSERT_GT(good.size(), static_cast<std::size_t>(kInfo + 3 * kNode));
    // Copies the good image and changes one byte, so each case built with it has a single fault.
    // Fields of several bytes are changed in their low byte: 59 at offset 8 turns the key count of
    // 60 into 59.
    auto with = [&](std::size_t at, unsigned char byte) {
        std::string b = good;
        b[at] = static_cast<char>(byte);
        return b;
    };
    // Offsets beyond kInfo + kNode fall in the first leaf. Its second entry word is at 24 + 4,
    // with the prefix in the word's last byte, where 30 exceeds K = 20. Its first key fills bytes
    // 492 to 511, so 512 - 1 - 19 is that key's first byte, and 0x7F there puts it above the
    // second key.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than the information block", good.substr(0, 1000)},
        {"not a whole number of nodes", good.substr(0, 1100)},
        {"one node missing", good.substr(0, good.size() - kNode)},
        {"one node too many", good + std::string(kNode, '\0')},
        {"key length 0", with(12, 0)},
        {"key length 241", with(12, 241)},
        {"seven owner values", with(16, 7)},
        {"duplicates flag 2", with(14, 2)},
        {"root marker 0 with nodes", [&] { std::string b = good; std::memset(b.data(), 0, 4); return b; }()},
        {"wrong key count", with(8, 59)},
        {"root of leaf kind", with(kInfo, 2)},
        {"child of root kind", with(kInfo + kNode, 1)},
        {"unknown kind", with(kInfo + kNode, 9)},
        {"root entry count too big", with(kInfo + 2, 200)},
        {"root entry count 0", with(kInfo + 2, 0)},
        {"leaf free bytes", with(kInfo + kNode + 12, 1)},
        {"leaf prefix longer than K", with(kInfo + kNode + 24 + 4 + 3, 30)},
        {"leaf key out of order", with(kInfo + kNode + kNode - 1 - 19, 0x7F)},
        {"separator not the child's last key", with(kInfo + 12, 0x7E)},
    };
    for (const Case& c : cases) {
        CBTree tree;
        // The 99 is a marker: a refused load must leave the caller's values as they were.
        std::vector<std::uint32_t> values{99};
        int repeat = 5;
        EXPECT_EQ(tree.ReadImage(c.bytes, values, &repeat), 0) << c.what;
        EXPECT_EQ(values, std::vector<std::uint32_t>{99}) << c.what;
        EXPECT_EQ(tree.AddKey("A", 1), 0) << c.what << ": not set up after a refused load";
    }
    CBTree tree;
    std::vector<std::uint32_t> values;
    ASSERT_EQ(tree.ReadImage(good, values, nullptr), 1);
    EXPECT_EQ(tree.GetKeyNum(), 60);
    ExpectSound(tree);
}

TEST(BTreeFileTest, SavesAndLoadsFiles)
{
    std::string folder = ::testing::TempDir() + "btree_file_test";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/T.tdx";
    CBTree tree;
    ASSERT_EQ(tree.SetInfo(2, {5}, 0), 1);
    ASSERT_EQ(tree.AddKey("AB", 3), 1);
    ASSERT_EQ(tree.SaveBTree(file), 1);
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(kInfo + kNode));
    CBTree loaded;
    std::vector<std::uint32_t> values;
    int repeat = -1;
    ASSERT_EQ(loaded.LoadBTree(file, values, &repeat), 1);
    int rec = 0;
    ASSERT_EQ(loaded.LookUp("AB", rec), 1);
    EXPECT_EQ(rec, 3);
    EXPECT_EQ(loaded.LoadBTree(folder + "/missing.tdx", values, &repeat), 0);
    EXPECT_EQ(loaded.AddKey("AB", 1), 0);
    // Saving doesn't create folders, so a path through a missing one fails.
    EXPECT_EQ(tree.SaveBTree(folder + "/no/such/folder/T.tdx"), 0);

    tree.BreadthPriority(folder + "/dump.txt");
    std::string dump;
    {
        // Opened in binary mode so that the carriage return reaches the comparison on platforms
        // whose text mode would drop it.
        std::FILE* f = std::fopen((folder + "/dump.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[64];
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
        dump.assign(buffer, n);
    }
    EXPECT_EQ(dump, "0:AB\r\n");
    std::filesystem::remove_all(folder);
}

}  // namespace

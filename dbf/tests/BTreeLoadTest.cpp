// Loading tree files that span many read blocks: what was saved comes back,
// a damaged file is refused or loads as a sound tree, and files in the forms
// of other writers are taken in this tree's own form.

#include "dbf/BTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/TestSupport.h"

namespace {

using BTreeLoadEntries = std::vector<std::pair<std::string, int>>;

BTreeLoadEntries BTreeLoadAll(CBTree& tree)
{
    BTreeLoadEntries out;
    std::string key;
    int rec = 0;
    for (int ok = tree.FindFirst("", key, rec); ok; ok = tree.FindNext(key, rec))
        out.emplace_back(key, rec);
    return out;
}

void BTreeLoadWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class BTreeLoadTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return m_folder.File(name); }

    // A tree of count random keys of length 12 (digits and capitals).
    static void Fill(CBTree& tree, int count, int permitRepeat, unsigned seed)
    {
        ASSERT_EQ(tree.SetInfo(12, {3, 7}, permitRepeat), 1);
        std::mt19937 rng(seed);
        const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (int added = 0; added < count;) {
            std::string key(12, ' ');
            for (char& c : key)
                c = letters[rng() % 36];
            key.resize(6 + rng() % 7);  // shorter keys end in zero bytes
            added += tree.AddKey(key, 1 + static_cast<int>(rng() % 1000));
        }
    }

    ZkTest::TempDir m_folder;
};

TEST_F(BTreeLoadTest, FilesOfManyBlocksLoadAsSaved)
{
    for (int permitRepeat : {0, 1}) {
        SCOPED_TRACE(permitRepeat);
        CBTree tree;
        Fill(tree, 30000, permitRepeat, 11);
        const std::string file = File("big.tdx");
        ASSERT_EQ(tree.SaveBTree(file), 1);
        ASSERT_GT(std::filesystem::file_size(file), std::uintmax_t(8) * 65536) << "many read blocks";

        CBTree loaded;
        std::vector<std::uint32_t> values;
        int repeat = -1;
        ASSERT_EQ(loaded.LoadBTree(file, values, &repeat), 1);
        EXPECT_EQ(values, (std::vector<std::uint32_t> {3, 7}));
        EXPECT_EQ(repeat, permitRepeat);
        EXPECT_EQ(loaded.GetKeyNum(), 30000);
        std::string problem;
        EXPECT_TRUE(loaded.CheckTree(&problem)) << problem;
        EXPECT_EQ(BTreeLoadAll(loaded), BTreeLoadAll(tree));
        // Loading again into the same tree reuses its storage.
        ASSERT_EQ(loaded.LoadBTree(file, values, &repeat), 1);
        EXPECT_EQ(loaded.GetKeyNum(), 30000);
        EXPECT_EQ(loaded.AddKey("NEW KEY", 5), 1);
    }
}

TEST_F(BTreeLoadTest, DamagedFilesAreRefusedOrLoadSound)
{
    CBTree tree;
    Fill(tree, 12000, 0, 23);
    std::string good;
    ASSERT_EQ(tree.WriteImage(good), 1);
    ASSERT_GT(good.size(), 3u * 65536) << "the damage must reach later read blocks";
    const std::string file = File("damaged.tdx");
    std::mt19937 rng(5);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        const std::size_t at = round < 30 ? 12 : rng() % bytes.size();  // the key length, then anywhere
        bytes[at] = static_cast<char>(bytes[at] ^ (1 + rng() % 255));
        BTreeLoadWrite(file, bytes);
        CBTree loaded;
        std::vector<std::uint32_t> values;
        if (!loaded.LoadBTree(file, values, nullptr)) {
            ++refused;
            EXPECT_EQ(loaded.AddKey("A", 1), 0) << "not set up after a refused load";
            continue;
        }
        // Whatever is accepted is a tree that holds together.
        std::string problem;
        ASSERT_TRUE(loaded.CheckTree(&problem)) << "flip at " << at << ": " << problem;
        EXPECT_EQ(static_cast<int>(BTreeLoadAll(loaded).size()), loaded.GetKeyNum()) << "flip at " << at;
    }
    EXPECT_GT(refused, 30);
    // Cut at and around block boundaries.
    for (std::size_t size : {std::size_t(1024), std::size_t(65536), std::size_t(65536 + 512), good.size() - 512}) {
        BTreeLoadWrite(file, good.substr(0, size));
        CBTree loaded;
        std::vector<std::uint32_t> values;
        EXPECT_EQ(loaded.LoadBTree(file, values, nullptr), 0) << size;
    }
}

TEST_F(BTreeLoadTest, OtherWritersFormsAreTakenInThisTreesForm)
{
    // One root leaf of K = 4 as another writer left it: "AB" with a stray
    // byte after its end, and "ABCD" stored whole though it shares "AB".
    std::string bytes(1024 + 512, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(0, 1);            // root marker
    put32(8, 2);            // key count
    bytes[12] = 4;          // key length
    const std::size_t leaf = 1024;
    bytes[leaf] = 3;        // the root leaf
    bytes[leaf + 2] = 2;    // entries
    bytes[leaf + 12] = static_cast<char>((488 - 16) & 0xFF);  // free bytes
    bytes[leaf + 13] = static_cast<char>((488 - 16) >> 8);
    bytes[leaf + 23] = 4;
    put32(leaf + 24, 7);    // record 7, prefix 0
    put32(leaf + 28, 9);    // record 9, prefix 0
    bytes.replace(leaf + 508, 4, std::string("AB\0x", 4));
    bytes.replace(leaf + 504, 4, "ABCD");

    CBTree tree;
    std::vector<std::uint32_t> values;
    ASSERT_EQ(tree.ReadImage(bytes, values, nullptr), 1);
    std::string problem;
    EXPECT_TRUE(tree.CheckTree(&problem)) << problem;
    EXPECT_EQ(BTreeLoadAll(tree), (BTreeLoadEntries {{"AB", 7}, {"ABCD", 9}}));
    std::string saved;
    ASSERT_EQ(tree.WriteImage(saved), 1);
    EXPECT_EQ(saved.substr(leaf + 504, 8), std::string("\0\0CDAB\0\0", 8)) << "re-encoded";
    EXPECT_EQ(static_cast<unsigned char>(saved[leaf + 31]), 2u) << "the shared prefix is stored";
}

}  // namespace

/*
 * Exercises MnDbfIndex, which maps text keys to record numbers and keeps them in a .tdx file, over
 * a storage in memory. The index gets its storage first, and a successful Create or Open then
 * supplies the tree that the key calls need. Searches and AddKey leave their record number for
 * GetRecordNumber, so it has to be read before the next such call. Key changes stay in memory
 * until Flush or Close writes them.
 */
#include "dbf/DbfIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbf/MemoryStorage.h"

namespace {

TEST(DbfIndexTest, CreateAddFindAndReopen)
{
    DfMemoryStorage storage;
    MnDbfIndex index;
    index.SetStorage(storage);
    // The numbers are saved with the index and handed back by Open, as the reopened index shows.
    std::vector<std::uint32_t> keyFields{1, 2};
    ASSERT_EQ(index.Create("data", "T0001", "", "", "", keyFields, 7, 1), 1);
    EXPECT_EQ(index.GetIndexFileName(), "data/T0001.tdx");
    ASSERT_EQ(index.AddKey("U001007", 3), 1);
    EXPECT_EQ(index.AddKey("U001007", 9), 0);  // never duplicates, whatever Create was told
    EXPECT_EQ(index.GetRecordNumber(), 9);     // set whatever the result
    ASSERT_EQ(index.Find("U001007"), 1);
    EXPECT_EQ(index.GetRecordNumber(), 3);
    ASSERT_EQ(index.AddKey("U002001", 4), 1);
    // Counts the keys that begin with the given text, here both. The empty text counts as 0 and
    // not as all keys.
    EXPECT_EQ(index.GetSubKeyCount("U00"), 2);
    EXPECT_EQ(index.GetSubKeyCount(""), 0);
    std::string key;
    ASSERT_EQ(index.FindFirst("U002", key), 1);
    EXPECT_EQ(key, "U002001");
    EXPECT_EQ(index.GetRecordNumber(), 4);
    EXPECT_EQ(index.FindNext(key), 0);
    // Renaming moves the record number to the new key: U003001 still leads to record 4 after the
    // file is reopened.
    ASSERT_EQ(index.ModifyKey("U002001", "U003001"), 1);
    ASSERT_EQ(index.RemoveKey("U001007"), 1);
    EXPECT_FALSE(storage.HasFile("data/T0001.tdx"));  // nothing written before Close
    ASSERT_EQ(index.Close(), 1);
    EXPECT_EQ(storage.GetFile("data/T0001.tdx").size(), 1024u + 512u);

    MnDbfIndex reopened;
    reopened.SetStorage(storage);
    std::vector<std::uint32_t> values;
    ASSERT_EQ(reopened.Open("data", "t0001", "", values), 1);  // found in any case
    EXPECT_EQ(values, keyFields);
    EXPECT_EQ(reopened.GetKeyCount(), 1);
    ASSERT_EQ(reopened.Find("U003001"), 1);
    EXPECT_EQ(reopened.GetRecordNumber(), 4);
}

TEST(DbfIndexTest, MissingOrBadFileLeavesNoTree)
{
    DfMemoryStorage storage;
    MnDbfIndex index;
    index.SetStorage(storage);
    std::vector<std::uint32_t> values;
    EXPECT_EQ(index.Open("data", "T1", "", values), 0);
    // Without a tree the call returns 0, so a failed Open needs no separate guard before the key
    // calls.
    EXPECT_EQ(index.AddKey("A", 1), 0);
    storage.SetFile("data/T1.tdx", std::string(1100, '\0'));
    EXPECT_EQ(index.Open("data", "T1", "", values), 0);
    EXPECT_EQ(index.AddKey("A", 1), 0);
    // Seven key fields are refused, while the empty list used further down is accepted.
    std::vector<std::uint32_t> seven(7, 0);
    EXPECT_EQ(index.Create("data", "T1", "", "", "", seven, 4, 0), 0);
    EXPECT_EQ(index.Create("data", "../T1", "", "", "", values, 4, 0), 0);
    // Create succeeds even now because it writes nothing; the failure appears at Flush, whose
    // result therefore has to be checked.
    storage.SetWriteFailure(true);
    ASSERT_EQ(index.Create("data", "T1", "", "", "", values, 4, 0), 1);
    EXPECT_EQ(index.Flush(), 0);
}

}  // namespace

// Every change of which key leads to which record is counted, refused ones
// too; searches, walks and saves are not.
TEST(DbfIndexTest, CountsTheChangesOfItsKeys)
{
    DfMemoryStorage storage;
    MnDbfIndex index;
    index.SetStorage(storage);
    std::vector<std::uint32_t> keyFields{1};
    std::uint64_t last = index.GetChangeCount();
    // Compares with the count at the previous call and then moves that mark, so each step is
    // judged by itself.
    auto changed = [&] {
        const std::uint64_t now = index.GetChangeCount();
        const bool grew = now > last;
        last = now;
        return grew;
    };
    std::string key;
    // The order matters: the refused add needs the key from the step before, and the rename and
    // the remove each work on what is left.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"create", [&] { index.Create("data", "T", "", "", "", keyFields, 4, 0); }},
        {"add", [&] { index.AddKey("A001", 1); }},
        {"refused add", [&] { index.AddKey("A001", 2); }},
        {"rename", [&] { index.ModifyKey("A001", "A002"); }},
        {"remove", [&] { index.RemoveKey("A002"); }},
        {"open", [&] {
             // Open reads from the storage, so the index must be written there first.
             ASSERT_EQ(index.Flush(), 1);
             std::vector<std::uint32_t> values;
             ASSERT_EQ(index.Open("data", "T", "", values), 1);
         }},
        {"reset", [&] { index.ResetIndex(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        EXPECT_TRUE(changed()) << name;
    }
    std::vector<std::uint32_t> values;
    ASSERT_EQ(index.Open("data", "T", "", values), 1);
    ASSERT_EQ(index.AddKey("B001", 5), 1);
    // Called for its side effect: it takes the changes made by Open and AddKey into the mark, so
    // that the searches start from a clean count.
    changed();
    index.Find("B001");
    index.FindFirst("", key);
    index.FindNext(key);
    index.GetKeyCount();
    ASSERT_EQ(index.Flush(), 1);
    EXPECT_FALSE(changed()) << "searches, walks and saves";
}

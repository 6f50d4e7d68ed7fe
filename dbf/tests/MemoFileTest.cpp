// Memo texts of DfDbaseFile: blocks in the memo file, the memo cache, the
// memo file's name and a memo file that is missing or cannot be made.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include "DbfTestSupport.h"
#include "dbf/MemoryStorage.h"

namespace {

using namespace DbfTest;

// Fixture with an open table M.dbf on memory, whose records are 9 bytes long: the deletion flag,
// four bytes of CODE and a four-byte block number for NOTE. Tests write through file and then
// check both the text read back and the raw bytes in storage.
class MemoTest : public ::testing::Test {
protected:
    // Field numbers, which must follow the order of the AddField calls in SetUp.
    enum { CODE, NOTE };

    void SetUp() override
    {
        DfDbaseFile maker("M.dbf", storage);
        maker.AddField("CODE", 'C', 4, 0);
        maker.AddField("NOTE", 'M', 4, 0);
        ASSERT_EQ(maker.Save(0x30), 1);
        ASSERT_EQ(file.OpenDBF("M.dbf"), 1);
    }
    // Appends a record with the memo text through the cache.
    void AddWithMemo(const std::string& text)
    {
        // The memo text is set between GetCurrentBuffer and ReleaseCurrentBuffer, and Update ends
        // the append. A rewrite uses the same sequence after GotoRecord instead of AddByBuffer.
        ASSERT_EQ(file.AddByBuffer(), 1);
        file.GetCurrentBuffer();
        ASSERT_TRUE(file.SetMemoFieldValue(NOTE, text));
        file.ReleaseCurrentBuffer();
        file.Update();
    }
    // Takes the block number from the raw record, little-endian at offset 5, after the flag and
    // CODE. 0 means that the record has no memo.
    std::uint32_t BlockOf(unsigned long record)
    {
        file.GotoRecord(record);
        return Le32(std::string(reinterpret_cast<const char*>(file.GetCurrentRecord(0)), 9), 5);
    }
    // GetCurrentRecord(1) has to come first: it loads the memo that the record's block number
    // names, and GetMemoFieldValue then returns that text.
    std::string MemoOf(unsigned long record)
    {
        file.GotoRecord(record);
        file.GetCurrentRecord(1);
        return file.GetMemoFieldValue(NOTE);
    }
    std::string Memo() { return storage.GetFile("M.FPT"); }

    // Declared before file, which is constructed on it and must be destroyed first.
    DfMemoryStorage storage;
    DfDbaseFile file {storage};
};

TEST_F(MemoTest, TextsTakeWholeBlocksFromTheNextFreeOne)
{
    // Blocks are 64 bytes and the 512-byte file header fills blocks 0 to 7, so the first memo
    // starts at block 8. With its 8-byte memo header it needs 108 bytes, blocks 8 and 9, which
    // makes 10 the next free block and 10 * 64 = 640 the file size.
    AddWithMemo(std::string(100, 'a'));
    EXPECT_EQ(BlockOf(1), 8u);
    EXPECT_EQ(Be32(Memo(), 0), 10u) << "100 bytes and the memo header take two blocks";
    EXPECT_EQ(Memo().size(), 640u);
    // Block 8 starts at 8 * 64 = 512. The memo header there holds the type and then the length,
    // both big-endian, unlike the block number in the record.
    EXPECT_EQ(Be32(Memo(), 512), 1u) << "type text";
    EXPECT_EQ(Be32(Memo(), 516), 100u);

    // This is the boundary: 56 + 8 = 64 bytes fill block 10 exactly, while 57 + 8 = 65 spill over
    // into a second one, blocks 11 and 12.
    AddWithMemo(std::string(56, 'b'));
    EXPECT_EQ(BlockOf(2), 10u);
    EXPECT_EQ(Be32(Memo(), 0), 11u) << "56 bytes fit one block";
    AddWithMemo(std::string(57, 'c'));
    EXPECT_EQ(BlockOf(3), 11u);
    EXPECT_EQ(Be32(Memo(), 0), 13u) << "57 bytes need two";
    AddWithMemo("");
    EXPECT_EQ(BlockOf(4), 0u) << "an empty text takes no block";

    EXPECT_EQ(MemoOf(1), std::string(100, 'a'));
    EXPECT_EQ(MemoOf(3), std::string(57, 'c'));
    EXPECT_EQ(MemoOf(4), "");
}

TEST_F(MemoTest, ARewriteThatFitsStaysInPlace)
{
    AddWithMemo(std::string(50, 'a'));
    ASSERT_EQ(BlockOf(1), 8u);
    // The steps build on each other, so their order matters. 56 and 40 fit the single block 8. 57
    // needs two blocks and moves to the next free one, 9. 20 then stays at 9 and does not go back
    // to 8.
    struct Step {
        std::size_t length;
        std::uint32_t block;
    } steps[] = {{56, 8}, {40, 8}, {57, 9}, {20, 9}};
    for (const Step& s : steps) {
        file.GotoRecord(1);
        file.GetCurrentBuffer();
        ASSERT_TRUE(file.SetMemoFieldValue(NOTE, std::string(s.length, 'x')));
        file.ReleaseCurrentBuffer();
        file.Update();
        EXPECT_EQ(BlockOf(1), s.block) << s.length;
        EXPECT_EQ(MemoOf(1), std::string(s.length, 'x'));
    }
}

TEST_F(MemoTest, TextsRoundTripThroughCloseAndOpenInGbk)
{
    AddWithMemo("备注：第一行\r\n第二行");
    file.CloseDBF();
    // The round trip alone would also pass if the text were stored unconverted, so the file is
    // searched for the GBK bytes of 备注.
    EXPECT_NE(Memo().find("\xB1\xB8\xD7\xA2"), std::string::npos) << "stored as GBK";
    ASSERT_EQ(file.OpenDBF("M.dbf"), 1);
    EXPECT_EQ(MemoOf(1), "备注：第一行\r\n第二行");
}

TEST_F(MemoTest, AddRecordStoresTheMemoCacheAsNewMemos)
{
    // AddRecord takes the memo from the cache, so the cache is emptied first to keep an earlier
    // text out of the new record.
    file.ClearMemoFields();
    ASSERT_TRUE(file.SetMemoFieldValue(NOTE, "straight"));
    // Flag, CODE and a blank block number, 9 bytes in all. AddRecord puts its own number over the
    // blanks: 8 for the first record, and 0 for the second, whose cache is empty.
    std::string record = " U001    ";
    ASSERT_EQ(file.AddRecord(reinterpret_cast<const unsigned char*>(record.data())), 1);
    EXPECT_EQ(BlockOf(1), 8u);
    EXPECT_EQ(MemoOf(1), "straight");
    file.ClearMemoFields();
    ASSERT_EQ(file.AddRecord(reinterpret_cast<const unsigned char*>(record.data())), 1);
    EXPECT_EQ(BlockOf(2), 0u);
}

TEST_F(MemoTest, DamagedReferencesReadEmptyAndNeverPastTheFile)
{
    AddWithMemo("short");
    ASSERT_TRUE(file.Flush());  // the changes below are never written
    file.GotoRecord(1);
    unsigned char* record = file.GetCurrentRecord(0);
    // The file ends after block 8, at 576 bytes, so block 9 is the first one outside it. 999 and
    // 0xFFFFFFFF lie far beyond.
    for (std::uint32_t block : {999u, 0xFFFFFFFFu, 9u}) {
        record[5] = static_cast<unsigned char>(block);
        record[6] = static_cast<unsigned char>(block >> 8);
        record[7] = static_cast<unsigned char>(block >> 16);
        record[8] = static_cast<unsigned char>(block >> 24);
        // Loads the memo again, now by the block number just patched into the record.
        file.GetCurrentRecord(1);
        EXPECT_EQ(file.GetMemoFieldValue(NOTE), "") << block;
    }
    // A memo header whose length runs past the file gives what the file holds.
    file.CloseDBF();
    std::string memo = Memo();
    // The highest byte of the big-endian length, which becomes 0x7F000005.
    memo[516] = 0x7F;
    storage.SetFile("M.FPT", memo);
    ASSERT_EQ(file.OpenDBF("M.dbf"), 1);
    EXPECT_EQ(MemoOf(1).substr(0, 5), "short");
    // The text starts at 512 + 8 = 520 and the file ends at 576, which leaves 56 bytes: "short"
    // and the rest of its block.
    EXPECT_EQ(MemoOf(1).size(), 56u);
}

struct NameCase {
    const char* table;
    const char* memo;
};

class MemoNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MemoNameTest, EachTableHasItsOwnMemoFile)
{
    DfMemoryStorage storage;
    DfDbaseFile file(GetParam().table, storage);
    file.AddField("NOTE", 'M', 4, 0);
    ASSERT_EQ(file.Save(0x30), 1);
    EXPECT_TRUE(storage.HasFile(GetParam().memo)) << file.GetMemoFileName();
}

// Only a final .dbf, in either case, is replaced by .FPT. The folder, the case of the stem and a
// "dbf" elsewhere in the path stay, and another extension such as .dat is kept with .FPT added
// after it.
INSTANTIATE_TEST_SUITE_P(Names, MemoNameTest,
                         ::testing::Values(NameCase {"DATAB.DBF", "DATAB.FPT"}, NameCase {"t1.dbf", "t1.FPT"},
                                           NameCase {"task/T1_0.dbf", "task/T1_0.FPT"},
                                           NameCase {"dbf.d/DBF.dbf", "dbf.d/DBF.FPT"},
                                           NameCase {"T1.dat", "T1.dat.FPT"}));

TEST(MemoFileName, DataAndDatabKeepSeparateMemoFiles)
{
    DfMemoryStorage storage;
    // Each table stores its own name as its memo. Both are written before either is read, so a
    // shared memo file would show up as a wrong text in the second loop.
    for (const char* name : {"DATA.DBF", "DATAB.DBF"}) {
        DfDbaseFile maker(name, storage);
        maker.AddField("NOTE", 'M', 4, 0);
        ASSERT_EQ(maker.Save(0x30), 1);
        DfDbaseFile file(storage);
        ASSERT_EQ(file.OpenDBF(name), 1);
        ASSERT_TRUE(file.AddByBuffer());
        file.GetCurrentBuffer();
        ASSERT_TRUE(file.SetMemoFieldValue(0, name));
        file.ReleaseCurrentBuffer();
        file.Update();
    }
    for (const char* name : {"DATA.DBF", "DATAB.DBF"}) {
        DfDbaseFile file(storage);
        ASSERT_EQ(file.OpenDBF(name), 1);
        // No GotoRecord is needed, since opening a table that has records stands on the first one.
        file.GetCurrentRecord(1);
        EXPECT_EQ(file.GetMemoFieldValue(0), name);
    }
}

TEST(MemoFileName, AnOldSystemsMemoFileIsFoundUnlessItBelongsToAnotherTable)
{
    DfMemoryStorage storage;
    DfDbaseFile maker("DATAB.DBF", storage);
    maker.AddField("NOTE", 'M', 4, 0);
    ASSERT_EQ(maker.Save(0x30), 1);
    storage.SetFile("DATA.FPT", storage.GetFile("DATAB.FPT"));  // as the old system named it
    storage.RemoveFile("DATAB.FPT");
    {
        // The block closes this table before the files change and it is opened again.
        DfDbaseFile file(storage);
        ASSERT_EQ(file.OpenDBF("DATAB.DBF"), 1);
        EXPECT_EQ(file.GetMemoFileName(), "DATA.FPT");
    }
    // The mere presence of DATA.DBF changes the outcome: DATA.FPT now counts as that table's memo
    // file and is no longer taken for DATAB.DBF.
    storage.SetFile("DATA.DBF", storage.GetFile("DATAB.DBF"));
    DfDbaseFile file(storage);
#ifdef DBF_CLIENT_LINE
    EXPECT_EQ(file.OpenDBF("DATAB.DBF"), 0) << "DATA.FPT is DATA.DBF's";
#else
    ASSERT_EQ(file.OpenDBF("DATAB.DBF"), 1);
    EXPECT_EQ(file.GetMemoFileName(), "DATAB.FPT") << "DATA.FPT is DATA.DBF's: a new one is made";
#endif
}

TEST(MemoFileMissing, OpeningFailsOrCreatesItByBuild)
{
    DfMemoryStorage storage;
    DfDbaseFile maker("M.dbf", storage);
    maker.AddField("NOTE", 'M', 4, 0);
    ASSERT_EQ(maker.Save(0x30), 1);
    storage.RemoveFile("M.FPT");
    // Kept for the last check: whether the open fails or makes a memo file, the table's own bytes
    // must not change.
    const std::string table = storage.GetFile("M.dbf");

    DfDbaseFile file(storage);
#ifdef DBF_CLIENT_LINE
    EXPECT_EQ(file.OpenDBF("M.dbf"), 0);
    EXPECT_EQ(file.GetLastError(), "打开文件M.FPT失败!");
    EXPECT_FALSE(storage.HasFile("M.FPT"));
#else
    storage.SetWriteFailure(true);
    EXPECT_EQ(file.OpenDBF("M.dbf"), 0) << "a memo file that cannot be made fails the open";
    EXPECT_EQ(file.GetLastError(), "打开文件M.FPT失败!");
    storage.SetWriteFailure(false);
    // The same object opens the table after its failed attempt, so a failure must leave it usable.
    ASSERT_EQ(file.OpenDBF("M.dbf"), 1);
    EXPECT_EQ(storage.GetFile("M.FPT"), LoadHex("empty_memo_64.hex"));
#endif
    EXPECT_EQ(storage.GetFile("M.dbf"), table);
}

#ifdef DBF_CLIENT_LINE
TEST_F(MemoTest, ClientLineCountsAMemoUpToItsFirstZeroByte)
{
    // The explicit length 5 is needed, because a string built from the literal alone would already
    // end at the zero byte.
    AddWithMemo(std::string("ab\0cd", 5));
    EXPECT_EQ(MemoOf(1), "ab");
}
#endif

}  // namespace

// The bytes of table files: what Save writes, what OpenDBF accepts, and how
// it treats damaged and foreign files.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include "DbfTestSupport.h"
#include "KeyedTestSupport.h"
#include "dbf/DbfStorage.h"
#include "dbf/MemoryStorage.h"

namespace {

using namespace DbfTest;

// One table version with the sizes that Save must produce for the three fields of the test.
struct CreateCase {
    char version;
    const char* fixture;
    std::size_t fileSize;
    int headerLength;
};

class CreateTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateTest, WritesTheFixtureByteForByte)
{
    const CreateCase& c = GetParam();
    DfMemoryStorage storage;
    DfDbaseFile file("T1.dbf", storage);
    file.AddField("NAME", 'C', 10, 0);
    file.AddField("AMOUNT", 'N', 12, 2);
    file.AddField("DAY", 'D', 8, 0);
    // Save writes the complete empty table, but the object is not open afterwards; the checks
    // further down need the OpenDBF call first.
    ASSERT_EQ(file.Save(c.version), 1);

    std::string expected = LoadHex(c.fixture);
    // The header carries the date of writing, so the stored fixture gets today's date before the
    // comparison.
    StampToday(expected);
    std::string written = storage.GetFile("T1.dbf");
    // Checked first and fatally, so a wrong size is reported as such before the contents are
    // compared.
    ASSERT_EQ(written.size(), c.fileSize);
    EXPECT_EQ(written, expected);
    // Without an 'M' field no memo file is created.
    EXPECT_FALSE(storage.HasFile("T1.FPT"));

    ASSERT_EQ(file.OpenDBF("T1.dbf"), 1);
    EXPECT_EQ(file.GetHeaderLength(), c.headerLength);
    // One byte for the deletion mark plus the fields: 1 + 10 + 12 + 8 = 31. The displacements
    // below are the running sums, so the first field starts at 1 and not at 0.
    EXPECT_EQ(file.GetRecordLength(), 31);
    EXPECT_EQ(file.GetTotalCount(), 0u);
    ASSERT_EQ(file.GetFieldCount(), 3);
    EXPECT_EQ(file.GetFields()[0].displacement, 1u);
    EXPECT_EQ(file.GetFields()[1].displacement, 11u);
    EXPECT_EQ(file.GetFields()[2].displacement, 23u);
}

// For 0x03 the header is 32 bytes, one 32-byte descriptor for each of the three fields and an end
// mark: 32 + 96 + 1 = 129. Version 0x30 has 263 more bytes, which makes 392. In both files the end
// byte behind the empty record area adds one.
INSTANTIATE_TEST_SUITE_P(Versions, CreateTest,
                         ::testing::Values(CreateCase {0x03, "create_c10_n12_d8_v03.hex", 130, 129},
                                           CreateCase {0x30, "create_c10_n12_d8_v30.hex", 393, 392}));

TEST(DbaseFileCreate, MemoTableMarksItsHeaderAndCreatesTheMemoFile)
{
    DfMemoryStorage storage;
    // The memo file takes the folder and base name of the table, with the extension FPT in
    // capitals, whatever the case of the table's own extension.
    DfDbaseFile file("data/T1_0.dbf", storage);
    file.AddField("VALUE", 'B', 8, 0);
    file.AddField("NOTE", 'M', 10, 0);
    ASSERT_EQ(file.Save(0x30), 1);
    std::string expected = LoadHex("memo_b8_n12_m10_v30.hex");
    StampToday(expected);
    EXPECT_EQ(storage.GetFile("data/T1_0.dbf"), expected);
    EXPECT_EQ(storage.GetFile("data/T1_0.FPT"), LoadHex("empty_memo_64.hex"));
}

TEST(DbaseFileCreate, RefusesWithoutNameAndWhileAnotherOpenerHoldsTheFile)
{
    DfMemoryStorage storage;
    DfDbaseFile unnamed(storage);
    unnamed.AddField("A", 'C', 1, 0);
    // Without a name there is nowhere to write, so Save fails before it can reach the storage and
    // reports that the file name is empty.
    EXPECT_EQ(unnamed.Save(0x03), 0);
    EXPECT_EQ(unnamed.GetLastError(), "文件名为空");

    MakeTable(storage, "T1.dbf", 2);
    // Compared again after the holder has closed, so the check covers both the refused Save and a
    // close without changes.
    std::string before = storage.GetFile("T1.dbf");
    DfDbaseFile holder(storage);
    ASSERT_EQ(holder.OpenDBF("T1.dbf"), 1);
    DfDbaseFile creator("T1.dbf", storage);
    creator.AddField("A", 'C', 1, 0);
    EXPECT_EQ(creator.Save(0x03), 0);
    EXPECT_EQ(creator.GetLastError(), "打开文件T1.dbf失败!");
    holder.CloseDBF();
    EXPECT_EQ(storage.GetFile("T1.dbf"), before);
}

// A table and its memo file are replaced as a pair: whichever of the two
// cannot be written, both old files stay as they were (a new table is not
// written at all).
TEST(DbaseFileCreate, FailedSaveLeavesTheOldTableAndMemoFileTogether)
{
    // Four rounds: an existing pair and a new table, each with a write failure on the table and on
    // the memo file.
    for (bool existing : {true, false}) {
        for (const std::string failing : {"T1.dbf", "T1.FPT"}) {
            KeyedTest::FailingStorage storage;
            // The wrapped storage is looked at directly, to see the files as they are behind the
            // simulated failures.
            DfMemoryStorage& files = storage.Inner();
            // The old pair holds a record and a memo text, so replacing either file by an empty
            // one would change the bytes compared below.
            if (existing) {
                DfDbaseFile maker("T1.dbf", storage);
                maker.AddField("CODE", 'C', 4, 0);
                maker.AddField("NOTE", 'M', 4, 0);
                ASSERT_EQ(maker.Save(0x30), 1);
                ASSERT_EQ(maker.OpenDBF("T1.dbf"), 1);
                ASSERT_EQ(maker.AddByBuffer(), 1);
                // The memo text is set while the current buffer is held, between this call and
                // ReleaseCurrentBuffer; Update then writes the record that refers to it.
                maker.GetCurrentBuffer();
                ASSERT_EQ(maker.SetMemoFieldValue(1, "kept"), 1);
                maker.ReleaseCurrentBuffer();
                maker.Update();
                // A table that is still open makes Save fail for that reason alone, so it has to
                // be closed before the failure under test is switched on.
                maker.CloseDBF();
            }
            const std::string table = files.GetFile("T1.dbf");
            const std::string memo = files.GetFile("T1.FPT");
            // Switched on after the old pair has been written, since the maker uses the same
            // storage.
            storage.FailWritesTo(failing);
            DfDbaseFile file("T1.dbf", storage);
            file.AddField("CODE", 'C', 4, 0);
            file.AddField("NOTE", 'M', 4, 0);
            EXPECT_EQ(file.Save(0x30), 0) << failing;
            EXPECT_EQ(file.GetLastError(), "打开文件" + failing + "失败!");
            // Comparing the contents alone would not tell a missing file from an empty one, so
            // existence is checked separately for the new table.
            EXPECT_EQ(files.HasFile("T1.dbf"), existing) << failing;
            EXPECT_EQ(files.HasFile("T1.FPT"), existing) << failing;
            EXPECT_EQ(files.GetFile("T1.dbf"), table) << failing;
            EXPECT_EQ(files.GetFile("T1.FPT"), memo) << failing;
        }
    }
}

// --- opening ----------------------------------------------------------------

TEST(DbaseFileOpen, AcceptsOnlyVersions03And30)
{
    for (int version : {0x03, 0x30, 0x83, 0xF5, 0x00, 0x8B}) {
        DfMemoryStorage storage;
        MakeTable(storage, "T.dbf", 1);
        std::string bytes = storage.GetFile("T.dbf");
        // The first byte of the file is its version; the rest stays a valid table, so the outcome
        // depends on this byte alone.
        bytes[0] = static_cast<char>(version);
        storage.SetFile("T.dbf", bytes);
        DfDbaseFile file(storage);
        bool accepted = version == 0x03 || version == 0x30;
        EXPECT_EQ(file.OpenDBF("T.dbf"), accepted ? 1 : 0) << version;
        EXPECT_EQ(file.GetLastError(), accepted ? "" : "打开文件T.dbf失败!");
        EXPECT_EQ(storage.GetFile("T.dbf"), bytes) << "a refused file is not written";
    }
}

TEST(DbaseFileOpen, RecordCountIsCheckedAgainstTheFileSize)
{
    // The number of records follows from the size. With 12 records and the end byte the file has
    // 129 + 12 * 31 + 1 = 502 bytes, and the 373 behind the header hold 12 whole records, so the
    // header's 10 gives way. Too large a count is lowered the same way, and the end byte may be
    // missing.
    struct Case {
        std::uint32_t headerCount;
        int wholeRecords;
        bool endByte;
        unsigned long expected;
    } cases[] = {
        {10, 12, true, 12},   // count says 10, the file holds 12 whole records
        {10, 10, true, 10},   // exactly 10 records and the end byte
        {10, 10, false, 10},  // no end byte
        {11, 10, false, 10},  // one record missing: more than one byte off
        {5000000, 3, true, 3},
        {0, 3, true, 3},
    };
    for (const Case& c : cases) {
        DfMemoryStorage storage;
        MakeTable(storage, "T.dbf", c.wholeRecords);
        std::string bytes = storage.GetFile("T.dbf");
        // The record count is stored in four bytes at offset 4, lowest byte first.
        SetLe32(bytes, 4, c.headerCount);
        // Cuts the file right behind the last record, so that the end byte is present just where
        // the case asks for it.
        bytes.resize(129 + 31 * c.wholeRecords);
        if (c.endByte)
            bytes.push_back('\x1A');
        storage.SetFile("T.dbf", bytes);
        DfDbaseFile file(storage);
        ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
        EXPECT_EQ(file.GetTotalCount(), c.expected) << c.headerCount;
        EXPECT_EQ(file.GetRecordCount(), c.expected);
        file.CloseDBF();
        EXPECT_EQ(storage.GetFile("T.dbf"), bytes) << "reading alone writes nothing";
    }
}

TEST(DbaseFileOpen, CorrectedCountReachesTheFileAtTheNextWriteBack)
{
    DfMemoryStorage storage;
    MakeTable(storage, "T.dbf", 12);
    std::string bytes = storage.GetFile("T.dbf");
    // The header now says 10 while the file holds 12 records. Opening corrects the number in
    // memory alone, as the test above shows.
    SetLe32(bytes, 4, 10);
    storage.SetFile("T.dbf", bytes);
    DfDbaseFile file(storage);
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    // A real change is needed to cause the write. The first record is current right after opening,
    // so no move is necessary.
    file.SetFieldValue(0, "X");
    file.Update();
    file.CloseDBF();
    EXPECT_EQ(Le32(storage.GetFile("T.dbf"), 4), 12u);
}

// Every prefix of a valid file, and single flipped header bytes, either fail
// to open or read the records that are whole; the sanitizers watch the reads.
TEST(DbaseFileOpen, TruncatedAndCorruptedFilesNeverReadPastTheirBytes)
{
    DfMemoryStorage source;
    DfDbaseFile maker("M.dbf", source);
    maker.AddField("NAME", 'C', 10, 0);
    maker.AddField("AMOUNT", 'N', 12, 2);
    maker.AddField("WHEN", 'T', 8, 0);
    maker.AddField("VALUE", 'B', 8, 0);
    maker.AddField("NOTE", 'M', 4, 0);
    ASSERT_EQ(maker.Save(0x30), 1);
    ASSERT_EQ(maker.OpenDBF("M.dbf"), 1);
    // The record is written first and then given its memo text. The names are not ASCII, so the
    // damaged copies below also pass through the GBK conversion.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(maker.AddByBuffer());
        maker.SetFieldValue(0, "名称" + std::to_string(i));
        maker.SetFieldValue(3, i * 1.5);
        maker.Update();
        maker.GetCurrentBuffer();
        ASSERT_TRUE(maker.SetMemoFieldValue(4, std::string(100, 'm')));
        maker.ReleaseCurrentBuffer();
    }
    maker.CloseDBF();
    const std::string table = source.GetFile("M.dbf");
    const std::string memo = source.GetFile("M.FPT");
    // The header length is at offset 8 and the record length at offset 10, two bytes each. Taking
    // them from the file keeps the expected counts right if fields are added.
    const int headerLength = static_cast<int>(Le16(table, 8));
    const int recordLength = static_cast<int>(Le16(table, 10));

    // Opens a copy of the given bytes in a storage of its own and reads every field of every
    // record as text, number and variant. The count it returns is asked for after CloseDBF, so the
    // object must keep it beyond the close.
    auto readAll = [&](const std::string& bytes, const std::string& memoBytes) {
        DfMemoryStorage storage;
        storage.SetFile("M.dbf", bytes);
        storage.SetFile("M.FPT", memoBytes);
        DfDbaseFile file(storage);
        if (file.OpenDBF("M.dbf") == 1) {
            for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
                file.GetCurrentRecord(1);
                for (int f = 0; f < file.GetFieldCount(); ++f) {
                    std::string text;
                    double number;
                    Variant value;
                    file.GetFieldValue(f, text);
                    file.GetFieldValue(f, &number);
                    file.GetFieldValue(f, value);
                }
                // A flipped header byte can change the number or type of the fields.
                // GetMemoFieldValue throws for a field it cannot use, so it is called just while
                // field 4 is still a memo; the count is tested first to keep the index valid.
                if (file.GetFieldCount() == 5 && file.GetFields()[4].type == 'M')
                    file.GetMemoFieldValue(4);
            }
            file.CloseDBF();
        } else {
            // A refused file must come with a message.
            EXPECT_FALSE(file.GetLastError().empty());
        }
        // Neither reading nor refusing may change the table, however damaged it is.
        EXPECT_EQ(storage.GetFile("M.dbf"), bytes);
        return file.GetTotalCount();
    };

    for (std::size_t size = 0; size <= table.size(); ++size) {
        unsigned long count = readAll(table.substr(0, size), memo);
        // A file one byte short of its count still opens with it (the end
        // byte may be missing); otherwise only whole records count.
        if (size + 1 == table.size()) {
            EXPECT_EQ(count, 3u);
        } else if (size >= static_cast<std::size_t>(headerLength)) {
            // A record is 1 + 10 + 12 + 8 + 8 + 4 = 43 bytes long: 43 to 85 bytes behind the
            // header count as one record, 86 as two. For files shorter than the header no count is
            // expected; there the checks in readAll have to suffice.
            EXPECT_EQ(count, (size - headerLength) / recordLength) << size;
        }
    }
    // Flips the lowest bit, the highest bit and then all bits of every header byte. No result is
    // expected, because some bytes leave the table valid and others make it unreadable.
    for (std::size_t at = 0; at < static_cast<std::size_t>(headerLength); ++at) {
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bytes = table;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            readAll(bytes, memo);
        }
    }
    // The table stays whole while its memo file is cut, so the references in the records point
    // past the end of the shorter files.
    for (std::size_t size = 0; size <= memo.size(); size += 7)
        readAll(table, memo.substr(0, size));
}

TEST(DbaseFileOpen, HeaderLengthPastTheFileOrFieldsPastTheRecordFail)
{
    DfMemoryStorage storage;
    MakeTable(storage, "T.dbf", 1);
    const std::string good = storage.GetFile("T.dbf");

    std::string longHeader = good;
    longHeader[8] = static_cast<char>(0xF0);
    longHeader[9] = 0x01;  // 496 bytes of header in a file of 161
    std::string shortRecord = good;
    shortRecord[10] = 20;  // fields need 31 bytes
    std::string noRecord = good;
    // With records of zero bytes the number of records could not be worked out from the size, so
    // such a table has to be refused.
    noRecord[10] = 0;
    noRecord[11] = 0;
    std::string oneDescriptor = good;
    // 65 bytes are the 32 of the header, one descriptor of 32 and the end mark, so one field
    // remains. It needs less than the 31 bytes of the record, which is accepted; fields needing
    // more are not.
    oneDescriptor[8] = 65;  // two 32-byte slots: the last field falls out
    oneDescriptor[9] = 0;

    for (const std::string* bytes : {&longHeader, &shortRecord, &noRecord}) {
        storage.SetFile("T.dbf", *bytes);
        DfDbaseFile file(storage);
        EXPECT_EQ(file.OpenDBF("T.dbf"), 0);
        EXPECT_EQ(file.IsOpen(), 0);
    }
    storage.SetFile("T.dbf", oneDescriptor);
    DfDbaseFile file(storage);
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    EXPECT_EQ(file.GetFieldCount(), 1);
}

TEST(DbaseFileOpen, EmptyNameMissingFileAndSecondOpenerFail)
{
    DfMemoryStorage storage;
    DfDbaseFile file(storage);
    EXPECT_EQ(file.OpenDBF(""), 0);
    EXPECT_EQ(file.GetLastError(), "文件名为空");
    EXPECT_EQ(file.OpenDBF("missing.dbf"), 0);
    EXPECT_EQ(file.GetLastError(), "打开文件missing.dbf失败!");

    MakeTable(storage, "T.dbf", 1);
    // The successful open also shows that the two failures before it left the object usable.
    ASSERT_EQ(file.OpenDBF("t.DBF"), 1) << "found ignoring case";
    DfDbaseFile second(storage);
    // An open table is held exclusively, even against a reader in the same process, until
    // CloseDBF.
    EXPECT_EQ(second.OpenDBF("T.dbf"), 0);
    file.CloseDBF();
    EXPECT_EQ(second.OpenDBF("T.dbf"), 1);
}

TEST(DbaseFileOpen, FilesOnDiskAreLockedAgainstASecondOpener)
{
    TempFolder folder;
    const std::string path = folder.File("Unit.dbf");
    // Without a storage argument the object works on files on disk, so the locks here are those of
    // the file system and not those of the memory storage.
    DfDbaseFile maker(path);
    maker.AddField("CODE", 'C', 6, 0);
    maker.AddField("NOTE", 'M', 4, 0);
    ASSERT_EQ(maker.Save(0x30), 1);

    DfDbaseFile first;
    ASSERT_EQ(first.OpenDBF(path), 1) << first.GetLastErrorDetail();
    ASSERT_EQ(first.AddByBuffer(), 1);
    first.SetFieldValue(0, "U001");
    // Writes the changed record back before the table is closed; the second opener reads it from
    // the disk.
    first.Update();
    DfDbaseFile second;
    EXPECT_EQ(second.OpenDBF(path), 0);
    first.CloseDBF();
    ASSERT_EQ(second.OpenDBF(path), 1);
    std::string code;
    second.GetFieldValue(0, code);
    EXPECT_EQ(code, "U001");

    // The memo file alone held by someone else keeps the table from opening.
    second.CloseDBF();
    FileException::Cause cause = FileException::none;
    // Holds the memo file for as long as the returned pointer lives; the reset below gives it up.
    auto memo = DfStorage::Files().OpenExclusive(folder.File("Unit.FPT"), cause);
    ASSERT_TRUE(memo);
    DfDbaseFile third;
    EXPECT_EQ(third.OpenDBF(path), 0);
    // The message names the memo file, not the table that was asked for, so the caller learns
    // which one is held.
    EXPECT_EQ(third.GetLastError(), "打开文件" + folder.File("Unit.FPT") + "失败!");
    memo.reset();
    EXPECT_EQ(third.OpenDBF(path), 1) << "the failed open left the table unlocked";
}

}  // namespace

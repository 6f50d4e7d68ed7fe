// Appending a record straight to the file from a caller's buffer: the
// buffer's own length bounds what is read.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DbfTestSupport.h"
#include "dbf/MemoryStorage.h"

namespace {

TEST(RecordBufferTest, ABufferIsReadNoFurtherThanItsEnd)
{
    // The table of DbfTestSupport: NAME C(10), AMOUNT N(12,2), DAY D(8).
    const std::string blank(31, ' ');
    struct Case {
        const char* name;
        std::string buffer;  // copied into a heap block of exactly its size
        bool zeroTerminated;
        std::string stored;
    };
    const Case cases[] = {
        {"one zero byte: a blank record", std::string(1, '\0'), true, blank},
        {"a short zero-terminated record", std::string(" R7\0", 4), true, " R7" + blank.substr(3)},
        {"a short record and its size", " R8", false, " R8" + blank.substr(3)},
        {"a longer record and its size", " R9" + std::string(40, 'x'), false, " R9" + std::string(28, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DfMemoryStorage storage;
        DbfTest::MakeTable(storage, "T.dbf", 2);
        DfDbaseFile file(storage);
        ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
        // A heap block of exactly the buffer's size, so that the sanitizer
        // sees a read past it.
        auto block = std::make_unique<char[]>(c.buffer.size());
        std::copy(c.buffer.begin(), c.buffer.end(), block.get());
        const int added = c.zeroTerminated
                              ? file.AddRecord(static_cast<const char*>(block.get()))
                              : file.AddRecord(reinterpret_cast<const unsigned char*>(block.get()), c.buffer.size());
        ASSERT_EQ(added, 1);
        EXPECT_EQ(file.GetRecNum(), 1u) << "the current record stays";
        EXPECT_EQ(file.GetTotalCount(), 3u);
        file.CloseDBF();
        const std::string bytes = storage.GetFile("T.dbf");
        EXPECT_EQ(DbfTest::Le32(bytes, 4), 3u);
        EXPECT_EQ(bytes.substr(129 + 2 * 31), c.stored + "\x1A");
    }
}

// The caller that appends a blank record fills it afterwards as the last one.
TEST(RecordBufferTest, ABlankRecordIsFilledAsTheLastRecord)
{
    DfMemoryStorage storage;
    DbfTest::MakeTable(storage, "T.dbf", 1);
    DfDbaseFile file(storage);
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    const char zero[1] = {0};
    ASSERT_EQ(file.AddRecord(zero), 1);
    ASSERT_EQ(file.MoveEnd(), 1);
    EXPECT_EQ(file.GetRecNum(), 2u);
    file.SetFieldValue(0, "NEW");
    file.SetFieldValue(1, 4.5);
    file.Update();
    file.CloseDBF();
    ASSERT_EQ(file.OpenDBF("T.dbf"), 1);
    ASSERT_EQ(file.GotoRecord(2), 1);
    EXPECT_EQ(file.GetFieldValueByFieldName("NAME"), "NEW");
    double amount = 0;
    file.GetFieldValue(1, &amount);
    EXPECT_EQ(amount, 4.5);
}

}  // namespace

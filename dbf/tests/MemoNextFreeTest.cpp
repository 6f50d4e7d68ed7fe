// A memo file whose header names a wrong next free block: appends go after
// everything the file holds, never over stored memos, never far beyond the
// end, and a memo whose block number would not fit 32 bits is refused.

#include "dbf/DbaseFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "DbfTestSupport.h"
#include "dbf/MemoryStorage.h"

namespace {

// Memory files; the memo file can be made to report a length far beyond
// what it holds, and writes out there are counted and dropped.
class NextFreeStorage : public DfStorage {
public:
    std::uint64_t memoLength = 0;
    int farWrites = 0;
    DfMemoryStorage inner;

    std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) override
    {
        std::unique_ptr<DfStream> stream = inner.OpenExclusive(path, cause);
        if (!stream || path.size() < 4 || path.compare(path.size() - 4, 4, ".FPT") != 0)
            return stream;
        return std::make_unique<Stream>(std::move(stream), *this);
    }
    std::string Find(const std::string& path) override { return inner.Find(path); }
    bool Replace(const std::string& path, std::string_view bytes, std::string& error) override
    {
        return inner.Replace(path, bytes, error);
    }
    bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) override
    {
        return inner.ReplaceTogether(files, failed, error);
    }

private:
    class Stream : public DfStream {
    public:
        Stream(std::unique_ptr<DfStream> stream, NextFreeStorage& owner) : m_stream(std::move(stream)), m_owner(owner) {}
        std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override
        {
            return m_stream->ReadAt(offset, buffer, size);
        }
        void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override
        {
            if (offset > (1u << 20))
                ++m_owner.farWrites;
            else
                m_stream->WriteAt(offset, data, size);
        }
        std::uint64_t GetLength() override { return std::max(m_stream->GetLength(), m_owner.memoLength); }
        void SetLength(std::uint64_t length) override
        {
            if (length <= (1u << 20))
                m_stream->SetLength(length);
        }
        void Flush() override { m_stream->Flush(); }

    private:
        std::unique_ptr<DfStream> m_stream;
        NextFreeStorage& m_owner;
    };
};

class MemoNextFreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DfDbaseFile maker("M.dbf", storage);
        maker.AddField("CODE", 'C', 4, 0);
        maker.AddField("NOTE", 'M', 4, 0);
        ASSERT_EQ(maker.Save(0x30), 1);
    }
    void Open() { ASSERT_EQ(file.OpenDBF("M.dbf"), 1) << file.GetLastErrorDetail(); }
    // Appends a record straight to the file with the memo text.
    void Append(const std::string& text)
    {
        file.ClearMemoFields();
        file.SetMemoFieldValue(1, text);
        const unsigned char record[] = " CODE";
        ASSERT_EQ(file.AddRecord(record, sizeof record - 1), 1);
    }
    std::string MemoOf(unsigned long record)
    {
        file.GotoRecord(record);
        file.GetCurrentRecord(1);
        return file.GetMemoFieldValue(1);
    }
    std::uint32_t BlockOf(unsigned long record)
    {
        file.GotoRecord(record);
        return DbfTest::Le32(std::string(reinterpret_cast<const char*>(file.GetCurrentRecord(0)), 9), 5);
    }
    std::string Memo() { return storage.inner.GetFile("M.FPT"); }

    NextFreeStorage storage;
    DfDbaseFile file {storage};
};

TEST_F(MemoNextFreeTest, AppendsLandAtTheEndWhateverTheHeaderSays)
{
    // Three memos of 100 bytes take blocks 8-9, 10-11 and 12-13; next free 14.
    const std::string texts[] = {std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')};
    Open();
    for (const std::string& text : texts)
        Append(text);
    file.CloseDBF();
    const std::string good = Memo();
    ASSERT_EQ(good.size(), 14u * 64);
    ASSERT_EQ(DbfTest::Be32(good, 0), 14u);

    // Inside the stored memos, far beyond the end, inside the header.
    for (std::uint32_t word : {9u, 0x2000000Fu, 3u, 0u}) {
        SCOPED_TRACE(word);
        std::string damaged = good;
        for (int i = 0; i < 4; ++i)
            damaged[i] = static_cast<char>(word >> (24 - 8 * i));
        storage.inner.SetFile("M.FPT", damaged);
        storage.inner.SetFile("M.dbf", storage.inner.GetFile("M.dbf").substr(0, 392 + 3 * 9) + "\x1A");
        Open();
        Append(std::string(70, 'n'));  // two blocks
        EXPECT_EQ(BlockOf(4), 14u);
        for (unsigned long r = 1; r <= 3; ++r)
            EXPECT_EQ(MemoOf(r), texts[r - 1]) << "record " << r;
        EXPECT_EQ(MemoOf(4), std::string(70, 'n'));
        file.CloseDBF();
        EXPECT_EQ(Memo().size(), 16u * 64) << "grown by the memo's blocks only";
        EXPECT_EQ(DbfTest::Be32(Memo(), 0), 16u);
        EXPECT_EQ(Memo().substr(64, 14 * 64 - 64), good.substr(64, 14 * 64 - 64)) << "stored memos untouched";
    }
}

TEST_F(MemoNextFreeTest, MemosBeyondThirtyTwoBitBlocksAreRefused)
{
    // The file seems to end 8 blocks before block 2^32.
    storage.memoLength = (std::uint64_t(0xFFFFFFFF) - 7) * 64;
    Open();
    Append(std::string(7 * 64 - 8, 'x'));  // seven blocks: the last one is 0xFFFFFFFE
    EXPECT_EQ(BlockOf(1), 0xFFFFFFF8u);
    EXPECT_EQ(storage.farWrites, 1) << "the memo went to the far end";
    for (std::size_t size : {std::size_t(1), std::size_t(64)}) {
        file.ClearMemoFields();
        file.SetMemoFieldValue(1, std::string(size, 'y'));
        const unsigned char record[] = " CODE";
        EXPECT_THROW(file.AddRecord(record, sizeof record - 1), FileException) << size;
        EXPECT_EQ(file.GetTotalCount(), 1u) << "no record refers to a wrapped block";
    }
    EXPECT_EQ(DbfTest::Be32(Memo(), 0), 0xFFFFFFFFu);
}

}  // namespace

#include "dbf/MemoFile.h"

#include <algorithm>
#include <vector>

#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"

DBF_CORE_BEGIN

std::string DfMemoFile::MakeEmpty(std::uint32_t blockSize)
{
    std::uint32_t nextFree = (kHeaderSize + blockSize - 1) / blockSize;
    std::string bytes(static_cast<std::size_t>(nextFree) * blockSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    FieldCodec::WriteBe32(p, nextFree);
    p[6] = static_cast<unsigned char>(blockSize >> 8);
    p[7] = static_cast<unsigned char>(blockSize);
    return bytes;
}

DfMemoFile::DfMemoFile(std::unique_ptr<DfStream> stream, std::string name)
    : m_stream(std::move(stream)), m_strName(std::move(name))
{
}

DfMemoFile::~DfMemoFile() = default;

bool DfMemoFile::ReadHeader()
{
    unsigned char header[kHeaderSize];
    if (m_stream->ReadAt(0, header, sizeof header) != sizeof header)
        return false;
    m_nNextFree = FieldCodec::ReadBe32(header);
    m_nBlockSize = std::uint32_t(header[6]) << 8 | header[7];
    if (m_nBlockSize == 0)
        return false;
    // The header's word is not trusted: one inside the memos already stored
    // would make the next append overwrite them, one beyond the end would
    // grow the file by the gap. Appends go after everything the file holds,
    // never into the header.
    std::uint64_t end = std::max(BlocksFor(kHeaderSize), BlocksFor(m_stream->GetLength()));
    m_nNextFree = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, kMaxBlock));
    return true;
}

std::string DfMemoFile::Read(std::uint32_t block)
{
    if (block < 1)
        return {};
    std::uint64_t offset = std::uint64_t(block) * m_nBlockSize;
    std::uint64_t length = m_stream->GetLength();
    unsigned char header[8];
    if (offset >= length || m_stream->ReadAt(offset, header, sizeof header) != sizeof header)
        return {};
    // A damaged length cannot make the read run past the file.
    std::uint64_t size = std::min<std::uint64_t>(FieldCodec::ReadBe32(header + 4), length - offset - 8);
    std::string text(static_cast<std::size_t>(size), '\0');
    text.resize(m_stream->ReadAt(offset + 8, text.data(), text.size()));
    return text;
}

std::uint32_t DfMemoFile::Append(std::string_view text)
{
    std::uint32_t block = m_nNextFree;
    std::uint64_t blocks = BlocksFor(8 + std::uint64_t(text.size()));
    // Block numbers and lengths are 32-bit words: a memo that does not fit
    // them is refused rather than wrapped onto earlier memos.
    if (text.size() > kMaxBlock - 8 || std::uint64_t(block) + blocks > kMaxBlock)
        throw FileException(FileException::diskFull, m_strName,
                            m_strName + ": the memo file cannot hold a memo of " + std::to_string(text.size()) +
                                " bytes at block " + std::to_string(block));
    std::vector<unsigned char> memo(8 + text.size());
    FieldCodec::WriteBe32(memo.data(), 1);
    FieldCodec::WriteBe32(memo.data() + 4, static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), memo.begin() + 8);
    m_stream->WriteAt(std::uint64_t(block) * m_nBlockSize, memo.data(), memo.size());
    // Pads the last block; the file never becomes shorter.
    const std::uint64_t length = (std::uint64_t(block) + blocks) * m_nBlockSize;
    if (length > m_stream->GetLength())
        m_stream->SetLength(length);
    m_nNextFree = static_cast<std::uint32_t>(block + blocks);
    unsigned char next[4];
    FieldCodec::WriteBe32(next, m_nNextFree);
    m_stream->WriteAt(0, next, sizeof next);
    return block;
}

std::uint32_t DfMemoFile::Store(std::uint32_t oldBlock, std::string_view text)
{
    if (text.empty())
        return 0;
    if (oldBlock == 0 || oldBlock >= m_nNextFree)
        return Append(text);
    unsigned char header[8];
    std::uint64_t offset = std::uint64_t(oldBlock) * m_nBlockSize;
    if (m_stream->ReadAt(offset, header, sizeof header) != sizeof header)
        return Append(text);
    // The room of the old memo, counted from its text length as the old
    // system counted it; it never reaches past the blocks the memo holds.
    std::uint64_t room = BlocksFor(FieldCodec::ReadBe32(header + 4)) * m_nBlockSize;
    bool insideFile = oldBlock + BlocksFor(8 + std::uint64_t(text.size())) <= m_nNextFree;
    if (8 + std::uint64_t(text.size()) > room || !insideFile)
        return Append(text);
    std::vector<unsigned char> memo(8 + text.size());
    std::copy(header, header + 4, memo.begin());
    FieldCodec::WriteBe32(memo.data() + 4, static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), memo.begin() + 8);
    m_stream->WriteAt(offset, memo.data(), memo.size());
    return oldBlock;
}

void DfMemoFile::Flush() { m_stream->Flush(); }

DBF_CORE_END

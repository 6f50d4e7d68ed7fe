#pragma once

// The FoxPro memo file (.FPT) beside a table: a 512-byte header (next free
// block and block size, big-endian) and memos that start at block boundaries,
// each an 8-byte header (type, length, big-endian) and the text bytes.
// Internal to the library; DfDbaseFile owns one while its table is open.
//
// Blocks of replaced memos are never reused, as every reader of these files
// expects. Memo references from a damaged table are checked against the file:
// a memo outside it reads as empty, and no read goes past its end.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

class DfStream;

class DfMemoFile {
public:
    static constexpr std::uint32_t kHeaderSize = 512;
    static constexpr std::uint32_t kDefaultBlockSize = 64;
    static constexpr std::uint64_t kMaxBlock = 0xFFFFFFFFu;

    // The bytes of an empty memo file of the given block size.
    static std::string MakeEmpty(std::uint32_t blockSize);

    // name is the file's path, for the texts of failures.
    explicit DfMemoFile(std::unique_ptr<DfStream> stream, std::string name = {});
    ~DfMemoFile();

    // Reads the header; false when it is short or its block size is 0. The
    // next free block is the end of the file (the header's word may be
    // damaged).
    bool ReadHeader();
    std::uint32_t GetNextFree() const { return m_nNextFree; }
    std::uint32_t GetBlockSize() const { return m_nBlockSize; }

    // The text of the memo at block (empty for block 0 or outside the file).
    std::string Read(std::uint32_t block);
    // Stores a text (GBK bytes) for a field whose old memo is at oldBlock (0
    // for none) and returns the block to store in the field: 0 for an empty
    // text; the old block when the text fits where the old one was; else a
    // new memo at the end.
    std::uint32_t Store(std::uint32_t oldBlock, std::string_view text);
    // Appends a new memo after everything the file holds; its block. A memo
    // whose block number or length would not fit 32 bits throws
    // FileException (diskFull).
    std::uint32_t Append(std::string_view text);
    void Flush();

private:
    std::uint64_t BlocksFor(std::uint64_t bytes) const { return (bytes + m_nBlockSize - 1) / m_nBlockSize; }

    std::unique_ptr<DfStream> m_stream;
    std::uint32_t m_nNextFree = 0;
    std::uint32_t m_nBlockSize = kDefaultBlockSize;
    std::string m_strName;
};

DBF_CORE_END

/*
 * Stores one table as several DBF files, since a part holds a limited number of fields: each part
 * repeats the common fields and adds its own slice of the data fields, and a small description
 * file keeps the counts and lengths. Record n of the table is record n of every part, so appends
 * and rewrites go to all parts and are taken back when one refuses. Part 0 leads the navigation
 * and the others follow it. With write-behind on, changes are held until FlushAppends, which turns
 * to WriteAgain to repeat them one by one when the block write fails.
 */
#include "dbf/SplitTable.h"
#include "dbf/SplitTableWalk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dbf/DbaseFile.h"
#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"
#include "platform/fs/Path.h"

DBF_CORE_BEGIN

namespace {

// Two 32-bit words, the block size and a count, come before the block.
constexpr std::size_t kDescriptionFile = 8 + MnSplitTable::kDescriptionBlock;
constexpr char kPartVersion = 0x30;


}  // namespace

MnSplitTable::MnSplitTable(DbfLine line) : m_pStorage(&DfStorage::Files()), m_line(line) {}
// The storage is borrowed by address and must outlive the table, whose destructor still closes the
// parts.
MnSplitTable::MnSplitTable(DbfLine line, DfStorage& storage) : m_pStorage(&storage), m_line(line) {}

MnSplitTable::~MnSplitTable() { Close(); }

// Parts are numbered from 0: part 2 of table T is T_2.dbf.
std::string MnSplitTable::PartFileName(const std::string& folder, const std::string& name, int part)
{
    return Path::Join(folder, name + "_" + std::to_string(part) + ".dbf");
}

std::string MnSplitTable::DescriptionFileName(const std::string& folder, const std::string& name)
{
    return Path::Join(folder, name + ".fdi");
}

// The result is true even when held changes could not be written; a caller that must know calls
// Flush first. A second call finds nothing to do.
bool MnSplitTable::Close()
{
    // Parts that close write what they hold but cannot report a failure.
    static_cast<void>(SetWriteBehind(false));
    m_slices.clear();
    m_parts.clear();
    m_pFirst = nullptr;
    m_bOpen = false;
    return true;
}

// Writes little-endian words: the block size and 4, then at bytes 8 to 23 the part count, common
// count, common length and data length. The rest of the block stays zero.
void MnSplitTable::WriteDescription(const std::string& path, const Description& description)
{
    unsigned char bytes[kDescriptionFile] = {};
    FieldCodec::WriteLe32(bytes, kDescriptionBlock);
    FieldCodec::WriteLe32(bytes + 4, 4);
    FieldCodec::WriteLe32(bytes + 8, description.partCount);
    FieldCodec::WriteLe32(bytes + 12, description.commonCount);
    FieldCodec::WriteLe32(bytes + 16, description.commonLength);
    FieldCodec::WriteLe32(bytes + 20, description.dataLength);
    // Find may return the path in another letter case; replacing that file avoids a second
    // description beside it.
    std::string existing = m_pStorage->Find(path);
    std::string error;
    if (!m_pStorage->Replace(existing.empty() ? path : existing,
                             std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), error))
        throw FileException(FileException::accessDenied, path, error.empty() ? "cannot create " + path : error);
}

// Reads the description; a file that cannot be opened or whose header word is
// below 1 throws, one of the wrong size or block size is refused.
bool MnSplitTable::ReadDescription(const std::string& path, Description& description)
{
    std::string found = m_pStorage->Find(path);
    FileException::Cause cause = FileException::fileNotFound;
    std::unique_ptr<DfStream> file = found.empty() ? nullptr : m_pStorage->OpenExclusive(found, cause);
    if (!file)
        throw FileException(cause, path, "cannot open " + path);
    // The spare byte exposes a file that is too long: it reads as kDescriptionFile + 1 bytes and
    // fails the size test below.
    unsigned char bytes[kDescriptionFile + 1] = {};
    std::size_t got = file->ReadAt(0, bytes, sizeof bytes);
    if (got < 8 || FieldCodec::ReadLe32(bytes + 4) < 1)
        throw FileException(FileException::genericException, path, "bad description file " + path);
    if (got != kDescriptionFile || FieldCodec::ReadLe32(bytes) != kDescriptionBlock)
        return false;
    description.partCount = FieldCodec::ReadLe32(bytes + 8);
    description.commonCount = FieldCodec::ReadLe32(bytes + 12);
    description.commonLength = FieldCodec::ReadLe32(bytes + 16);
    description.dataLength = FieldCodec::ReadLe32(bytes + 20);
    // The common fields must leave room for at least one data field in a part, and the other
    // limits keep the later conversions to int and long in range.
    return description.commonCount < static_cast<std::uint32_t>(kMaxPartFields) &&
           description.partCount <= 0xFFFF && description.dataLength <= 0xFFFFFF &&
           description.commonLength <= 0xFFFF;
}

bool MnSplitTable::Create(const std::string& folder, const std::string& name, const DBASE_FIELD* common,
                          long commonCount, const DBASE_FIELD* data, long dataCount)
{
    if (m_bOpen)
        Close();
    // With commonCount equal to kMaxPartFields the slice size would be 0 and the loop over the
    // parts would never advance.
    if (commonCount < 0 || commonCount >= kMaxPartFields || dataCount < 0 || !Path::IsSafeName(name))
        return false;
    Description description;
    description.commonCount = static_cast<std::uint32_t>(commonCount);
    for (long i = 0; i < commonCount; ++i)
        description.commonLength += common[i].length;
    // Were the limit 10 fields, 3 common fields would leave 7 data fields to a part, and 16 data
    // fields would make parts of 7, 7 and 2.
    const long sliceSize = kMaxPartFields - commonCount;
    DfDbaseFile scratch(m_line, *m_pStorage);
    int part = 0;
    for (long next = 0; next < dataCount; next += sliceSize, ++part) {
        scratch.RemoveAllFields();
        scratch.SetFileName(PartFileName(folder, name, part));
        for (long i = 0; i < commonCount; ++i)
            scratch.AddField(common[i]);
        for (long i = next; i < std::min(dataCount, next + sliceSize); ++i)
            scratch.AddField(data[i]);
        if (!scratch.Save(kPartVersion))
            return false;
    }
    description.partCount = static_cast<std::uint32_t>(part);
    for (long i = 0; i < dataCount; ++i)
        description.dataLength += data[i].length;
    // The description is written only after every part is saved, and Open then puts the new table
    // through the same checks as any other. Without data fields the part count is 0.
    WriteDescription(DescriptionFileName(folder, name), description);
    return Open(folder, name);
}

// A table that is already open is closed before anything is checked, so after a failed Open no
// table is open, the earlier one included.
bool MnSplitTable::Open(const std::string& folder, const std::string& name)
{
    if (m_bOpen)
        Close();
    if (!Path::IsSafeName(name))
        return false;
    Description description;
    if (!ReadDescription(DescriptionFileName(folder, name), description))
        return false;

    // Parts are opened into a list of their own: a part that is missing or
    // does not fit the description leaves the table closed and untouched.
    std::vector<std::unique_ptr<DfDbaseFile>> parts;
    std::vector<Slice> slices;
    long offset = 0;
    for (std::uint32_t i = 0; i < description.partCount; ++i) {
        auto part = std::make_unique<DfDbaseFile>(m_line, *m_pStorage);
        if (!part->OpenDBF(PartFileName(folder, name, static_cast<int>(i))))
            return false;
        const CDbfFieldArray& fields = part->GetFields();
        // A part must hold at least one data field after the common ones.
        if (fields.GetSize() <= static_cast<int>(description.commonCount))
            return false;
        long common = 0;
        long width = 0;
        // The first commonCount fields add to common, the rest to width. With 2 common fields,
        // lengths 4, 6, 10 and 20 give common 10 and width 30, so the record needs at least 41
        // bytes with its flag. A longer record is accepted.
        for (int f = 0; f < fields.GetSize(); ++f)
            (f < static_cast<int>(description.commonCount) ? common : width) += fields[f].length;
        if (common != static_cast<long>(description.commonLength) ||
            part->GetRecordLength() < 1 + common + width)
            return false;
        // Slices follow each other without gaps in the data record: widths 30 and 12 give {0, 30}
        // and {30, 12}, and the description must then state a data length of 42.
        slices.push_back({offset, width});
        offset += width;
        parts.push_back(std::move(part));
    }
    if (offset != static_cast<long>(description.dataLength))
        return false;

    m_description = description;
    m_nDataLength = static_cast<long>(description.dataLength);
    m_parts = std::move(parts);
    m_slices = std::move(slices);
    m_partRecords.clear();  // made again for these parts' layout
    m_pFirst = m_parts.empty() ? nullptr : m_parts.front().get();
    m_bOpen = true;
    return true;
}

// Lists the fields part by part, so the common fields appear once for every part. The memo methods
// below number fields in this same order. On a closed table the caller's list is left as it is.
void MnSplitTable::GetFields(CDbfFieldArray& fields)
{
    if (!m_bOpen)
        return;
    fields.RemoveAll();
    for (const auto& part : m_parts)
        for (const DBASE_FIELD& field : part->GetFields())
            fields.Add(field);
}

unsigned long MnSplitTable::GetTotalCount() const { return m_pFirst ? m_pFirst->GetTotalCount() : 0; }

// Builds a full record for each part in buffers kept between calls, appends them together and
// leaves all parts on the new record. A null data or common is written as zeros, so that nothing
// of the previous record remains in a reused buffer.
bool MnSplitTable::AddRecord(long* recNo, const unsigned char* data, const unsigned char* common)
{
    if (!m_bOpen)
        return false;
    // A table without data fields has no part to store a record in; the call succeeds with the
    // number -1.
    if (!m_pFirst) {
        if (recNo)
            *recNo = -1;
        return true;
    }
    const std::size_t commonLength = m_description.commonLength;
    m_partRecords.resize(m_parts.size());
    std::vector<const unsigned char*>& records = m_partPointers;
    records.resize(m_parts.size());
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        std::vector<unsigned char>& buffer = m_partRecords[i];
        // Only the flag, the common bytes and the slice are written: the
        // bytes past them stay the zeros the buffer was made with.
        const auto length = static_cast<std::size_t>(m_parts[i]->GetRecordLength());
        if (buffer.size() != length)
            buffer.assign(length, 0);
        buffer[0] = ' ';
        if (common)
            std::memcpy(buffer.data() + 1, common, commonLength);
        else
            std::memset(buffer.data() + 1, 0, commonLength);
        // With 10 common bytes and the slice {30, 12}, data bytes 30 to 41 go to buffer bytes 11
        // to 22, after the flag and the common part.
        if (data)
            std::memcpy(buffer.data() + 1 + commonLength, data + m_slices[i].offset,
                        static_cast<std::size_t>(m_slices[i].width));
        else
            std::memset(buffer.data() + 1 + commonLength, 0, static_cast<std::size_t>(m_slices[i].width));
        records[i] = buffer.data();
    }
    if (!AppendToParts(records))
        return false;
    // Records are numbered from 1 and appended last, so the new count is the new record's number.
    const long added = static_cast<long>(m_pFirst->GetTotalCount());
    for (auto& part : m_parts)
        part->GotoRecord(static_cast<unsigned long>(added));
    // The held bytes of part 0 alone decide when to flush, but the flush covers all parts.
    if (m_bWriteBehind && m_pFirst->GetAppendedBytes() >= kWriteBehindBytes && !FlushAppends())
        return false;
    if (recNo)
        *recNo = added;
    return true;
}

// Appends one record to every part or to none. Each element of records must be as long as its
// part's record.
bool MnSplitTable::AppendToParts(const std::vector<const unsigned char*>& records)
{
    const unsigned long before = m_pFirst->GetTotalCount();
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        DfDbaseFile& part = *m_parts[i];
        bool added = false;
        try {
            // The count is tested as well as the result: a part out of step with part 0 would give
            // the record a different number.
            added = part.AddRecord(records[i], static_cast<std::size_t>(part.GetRecordLength())) != 0 &&
                    part.GetTotalCount() == before + 1;
        } catch (const FileException&) {
        }
        if (!added) {
            // Take the record back from every part that may hold it, the
            // refusing one included: its write may have reached the file in
            // part.
            for (std::size_t j = 0; j <= i; ++j) {
                // Caught for each part, so that a failure here does not keep the remaining parts
                // from being cut back.
                try {
                    m_parts[j]->SetTotalCount(before);
                } catch (const FileException&) {
                }
            }
            return false;
        }
    }
    return true;
}

// On a closed table, turning it off succeeds and turning it on fails.
bool MnSplitTable::SetWriteBehind(bool on)
{
    if (!m_bOpen)
        return !on;
    if (!on) {
        // The flush has to come first: it does nothing once m_bWriteBehind is false, and
        // WriteAgain leaves write-behind on in the parts, which the loop then turns off.
        const bool flushed = FlushAppends();
        for (auto& part : m_parts)
            part->SetWriteBehind(false);
        m_bWriteBehind = false;
        return flushed;
    }
    if (m_bWriteBehind)
        return true;
    // All parts or none: the parts must hold the same records.
    bool all = !m_parts.empty();
    for (auto& part : m_parts) {
        part->SetWriteBehind(true);
        all = all && part->IsWriteBehind();
    }
    if (!all)
        for (auto& part : m_parts)
            part->SetWriteBehind(false);
    m_bWriteBehind = all;
    // Records up to this number are in the files; WriteRecord may hold their rewrites, while later
    // ones are still held appends.
    m_nFlushed = GetTotalCount();
    return all;
}

// Returns true at once when write-behind is off, so Delete, WriteRecord and Flush call it without
// asking.
bool MnSplitTable::FlushAppends()
{
    if (!m_bWriteBehind)
        return true;
    bool written = true;
    try {
        // Every part's rewrites and block are kept until all are written, so
        // that a failure on a later part can still write them again.
        for (auto& part : m_parts)
            part->FlushAppended(true);
    } catch (const FileException&) {
        written = false;
    }
    if (written) {
        for (auto& part : m_parts) {
            part->DropAppended();
            part->DropRewrites();
        }
        m_nFlushed = GetTotalCount();
        m_rewrites.clear();
        m_rewriteBytes.clear();
        return true;
    }
    return WriteAgain();
}

// Repeats the held changes singly after a failed block write. The result is true when all of them
// went through after all; otherwise those made before the refused one stay and the later ones are
// dropped.
bool MnSplitTable::WriteAgain()
{
    const unsigned long flushed = m_nFlushed;
    const unsigned long held = GetTotalCount() - flushed;
    std::vector<std::vector<unsigned char>> blocks;
    bool whole = true;
    for (auto& part : m_parts) {
        std::uint64_t offset = 0;
        // The blocks are taken out before the next loop turns write-behind off and cuts the parts
        // back.
        blocks.push_back(part->TakeAppended(offset));
        part->DropRewrites();
        const std::size_t length = static_cast<std::size_t>(part->GetRecordLength());
        // A block is usable only if it holds exactly the held records plus one byte and starts
        // right after the flushed ones. With a header of 296 bytes, 100 flushed records of 50
        // bytes and 3 held, that is 151 bytes at offset 5296.
        whole = whole && (held == 0 || (blocks.back().size() == held * length + 1 &&
                                        offset == std::uint64_t(part->GetHeaderLength()) + std::uint64_t(flushed) * length));
    }
    // What reached the files of the block goes; the table is cut back to
    // the records written before it, and the held changes follow one by one
    // in the order they were made, as writes one at a time make them.
    bool cut = true;
    for (auto& part : m_parts) {
        part->SetWriteBehind(false);
        part->DiscardCache();
        try {
            if (held > 0)
                part->SetTotalCount(flushed);
        } catch (const FileException&) {
            cut = false;
        }
    }
    const std::vector<HeldRewrite> rewrites = std::move(m_rewrites);
    const std::vector<unsigned char> bytes = std::move(m_rewriteBytes);
    m_rewrites.clear();
    m_rewriteBytes.clear();
    const std::size_t recordBytes = PartRecordBytes();
    bool ok = true;
    std::size_t next = 0;  // the first rewrite not made
    std::vector<const unsigned char*> records(m_parts.size());
    // Each pass makes the rewrites due before the next append, then that append. With flushed =
    // 100 and held = 3, a rewrite noted at count 101 waits for n = 1, after record 101 is back.
    // The last pass, n = held, makes only rewrites.
    for (unsigned long n = 0; ok && n <= held; ++n) {
        // The old bytes are handed over too, because the files may already hold the new ones from
        // the failed block and could not supply them.
        for (; ok && next < rewrites.size() && rewrites[next].appended <= flushed + n; ++next)
            ok = WriteParts(rewrites[next].recNo, bytes.data() + rewrites[next].at + recordBytes,
                            bytes.data() + rewrites[next].at);
        if (!ok || n == held)
            break;
        for (std::size_t i = 0; i < m_parts.size(); ++i)
            records[i] = blocks[i].data() + n * static_cast<std::size_t>(m_parts[i]->GetRecordLength());
        ok = cut && whole && AppendToParts(records);
    }
    // Rewrites after the refused change may have reached the files in the
    // block: their records get their old bytes back, the latest first.
    for (std::size_t r = rewrites.size(); r > next; --r)
        Restore(rewrites[r - 1].recNo, m_parts.size(), bytes.data() + rewrites[r - 1].at);
    for (auto& part : m_parts) {
        part->SetWriteBehind(true);
        part->GotoRecord(part->GetTotalCount());
    }
    m_nFlushed = GetTotalCount();
    return ok;
}

// Sets part 0's cache to about 64 KB of records for the length of a walk: 200-byte records give
// 65536 / 200 = 327. Both max calls matter, one against division by a zero length, the other to
// keep at least one record.
MnSplitTable::WalkWindow::WalkWindow(DfDbaseFile& first)
    : m_file(first), m_old(first.SetCacheNum(std::max(1, (1 << 16) / std::max(1, first.GetRecordLength()))))
{
}

// Runs on every way out of the walk, an exception from visit included, so the earlier cache size
// comes back.
MnSplitTable::WalkWindow::~WalkWindow() { m_file.SetCacheNum(m_old); }

// Only part 0 is moved; the other parts stay where they were. The walk ends, with false, as soon
// as visit returns false, and a table without parts gives true with no visit.
bool MnSplitTable::ForEachLive(const std::function<bool(unsigned long)>& visit)
{
    if (!m_pFirst)
        return true;
    WalkWindow window(*m_pFirst);
    bool agreed = true;
    for (int live = m_pFirst->MoveFirst(); live && agreed; live = m_pFirst->StepNext())
        agreed = visit(m_pFirst->GetRecNum());
    return agreed;
}

// Finds for each range the part whose slice holds it whole, and its position in that part's
// record. With slices {0, 30} and {30, 12} and 10 common bytes, {34, 4} lies in part 1 at 1 + 10 +
// 34 - 30 = 15. {28, 4} crosses two slices and makes the call fail.
bool MnSplitTable::PlaceRanges(const std::vector<DataRange>& ranges, std::vector<RangePlace>& places) const
{
    places.clear();
    places.reserve(ranges.size());
    for (const DataRange& range : ranges) {
        std::size_t part = 0;
        while (part < m_slices.size()
               && !(range.at >= m_slices[part].offset && range.width >= 0
                    && range.at + range.width <= m_slices[part].offset + m_slices[part].width))
            ++part;
        if (part == m_slices.size())
            return false;
        places.push_back({part, static_cast<std::size_t>(1 + m_description.commonLength + range.at
                                                         - m_slices[part].offset)});
    }
    return true;
}

// The caller sizes records to the number of parts and bytes to the number of places. The pointers
// lead into the parts' current records, so they are to be used before a part moves on.
const unsigned char* const* MnSplitTable::RangesAt(unsigned long recNo, const std::vector<RangePlace>& places,
                                                   std::vector<const unsigned char*>& records,
                                                   std::vector<const unsigned char*>& bytes)
{
    // Part 0 stands on the record; the others are moved to it as ReadRecord
    // moves them, without its copy and memo reads.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if ((i > 0 && !m_parts[i]->GotoRecord(recNo)) || !(records[i] = m_parts[i]->GetCurrentRecord(0)))
            return nullptr;
    for (std::size_t i = 0; i < places.size(); ++i)
        bytes[i] = records[places[i].part] + places[i].at;
    return bytes.data();
}

bool MnSplitTable::ForEachLiveRanges(const std::vector<DataRange>& ranges,
                                     const std::function<bool(unsigned long, const unsigned char* const*)>& visit)
{
    return WalkLiveRanges(ranges, visit);
}

// Returns one range for each part, covering its whole slice, so PlaceRanges can place every one of
// them.
std::vector<MnSplitTable::DataRange> MnSplitTable::GetPartRanges() const
{
    std::vector<DataRange> ranges;
    ranges.reserve(m_slices.size());
    for (const Slice& slice : m_slices)
        ranges.push_back({slice.offset, slice.width});
    return ranges;
}

// Stops at the first part that refuses, so after false the parts may stand on different records.
bool MnSplitTable::GotoRecord(long recNo)
{
    if (!m_bOpen || recNo <= 0)
        return false;
    for (auto& part : m_parts)
        if (!part->GotoRecord(static_cast<unsigned long>(recNo)))
            return false;
    return true;
}

bool MnSplitTable::Delete(long recNo)
{
    // Held changes are written first, so the deletion comes after them in the files as well.
    if (!FlushAppends() || !GotoRecord(recNo))
        return false;
    try {
        for (auto& part : m_parts)
            if (!part->Delete())
                return false;
    } catch (const FileException&) {
        return false;
    }
    return true;
}

// Puts the data record together from the parts' slices. Either buffer may be null; data needs room
// for the description's dataLength. After false the buffers may be partly filled.
bool MnSplitTable::ReadRecord(long recNo, unsigned char* data, unsigned char* common, int withMemos)
{
    if (!GotoRecord(recNo))
        return false;
    const std::size_t commonLength = m_description.commonLength;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const unsigned char* record = m_parts[i]->GetCurrentRecord(withMemos);
        if (!record)
            return false;
        if (data)
            std::memcpy(data + m_slices[i].offset, record + 1 + commonLength,
                        static_cast<std::size_t>(m_slices[i].width));
        // The common bytes are stored alike in every part, so part 0 is enough.
        if (i == 0 && common)
            std::memcpy(common, record + 1, commonLength);
    }
    return true;
}

// Adds up whole part records, flags and repeated common bytes included: parts of 41 and 23 bytes
// give 64. This is the length of one old or new image in m_rewriteBytes.
std::size_t MnSplitTable::PartRecordBytes() const
{
    std::size_t bytes = 0;
    for (const auto& part : m_parts)
        bytes += static_cast<std::size_t>(part->GetRecordLength());
    return bytes;
}

// Appends to m_rewriteBytes the current record of every part, then its new
// bytes: each part's record with its slices of data and common.
void MnSplitTable::AddRecordBytes(const unsigned char* data, const unsigned char* common)
{
    const std::size_t commonLength = m_description.commonLength;
    const std::size_t total = PartRecordBytes();
    const std::size_t at = m_rewriteBytes.size();
    // An entry holds the old image and then the new one: with 64 bytes an image and at = 128, old
    // is 128 to 191 and new is 192 to 255. The pointers are taken after the resize, which may move
    // the buffer.
    m_rewriteBytes.resize(at + 2 * total);
    unsigned char* old = m_rewriteBytes.data() + at;
    unsigned char* buffer = old + total;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const std::size_t length = static_cast<std::size_t>(m_parts[i]->GetRecordLength());
        const unsigned char* record = m_parts[i]->GetCurrentRecord(0);
        if (!record)
            throw FileException(FileException::genericException, m_parts[i]->GetFileName(), "no current record");
        std::memcpy(old, record, length);
        // The new image starts as a copy, so a null data or common, and bytes past the slice, keep
        // their present values.
        std::memcpy(buffer, record, length);
        // A space is the flag of a live record, so rewriting a deleted record brings it back.
        buffer[0] = ' ';
        if (data)
            std::memcpy(buffer + 1 + commonLength, data + m_slices[i].offset,
                        static_cast<std::size_t>(m_slices[i].width));
        if (common)
            std::memcpy(buffer + 1, common, commonLength);
        old += length;
        buffer += length;
    }
}

// Holds the rewrite when write-behind is on and the files already have the record. A record that
// is still a held append must reach the files first, so the flush runs and the rewrite is then
// written directly.
bool MnSplitTable::WriteRecord(long recNo, const unsigned char* data, const unsigned char* common)
{
    if (m_bWriteBehind && recNo > 0 && static_cast<unsigned long>(recNo) <= m_nFlushed)
        return HoldRewrite(recNo, data, common);
    if (!FlushAppends() || !GotoRecord(recNo))
        return false;
    // After a successful flush no held rewrite refers to these bytes, so the buffer is free for
    // use here.
    m_rewriteBytes.clear();
    try {
        AddRecordBytes(data, common);
    } catch (const FileException&) {
        return false;
    }
    const bool written = WriteParts(recNo, m_rewriteBytes.data() + PartRecordBytes());
    m_rewriteBytes.clear();
    return written;
}

// With write-behind, a rewrite of a record that the files hold is held in
// every part; the held changes are written in order at the next flush.
bool MnSplitTable::HoldRewrite(long recNo, const unsigned char* data, const unsigned char* common)
{
    if (!GotoRecord(recNo))
        return false;
    const std::size_t at = m_rewriteBytes.size();
    try {
        AddRecordBytes(data, common);
    } catch (const FileException&) {
        // Drops a half-made entry, so that the buffer again ends with the last held rewrite.
        m_rewriteBytes.resize(at);
        return false;
    }
    // The record count of this moment fixes the rewrite's place among the held appends, which
    // WriteAgain needs to repeat the changes in order.
    m_rewrites.push_back({recNo, GetTotalCount(), at});
    const unsigned char* record = m_rewriteBytes.data() + at + PartRecordBytes();
    for (auto& part : m_parts) {
        part->HoldRewrite(static_cast<unsigned long>(recNo), record);
        record += part->GetRecordLength();
    }
    // Entries carry an old and a new image, so the doubled limit stands for kWriteBehindBytes of
    // new data. Below it the rewrite is only held, and true does not yet mean that it is written.
    return m_rewriteBytes.size() < 2 * kWriteBehindBytes || FlushAppends();
}

// Each part's record is written back to its file at once, so that a failed
// write is reported here and not lost in a later cache move. When a part
// cannot be written, its unwritten change is dropped and the parts written
// before it get their old bytes back, so the parts never disagree about a
// record (memo texts that were rewritten in place stay rewritten).
bool MnSplitTable::WriteParts(long recNo, const unsigned char* records, const unsigned char* old)
{
    if (!GotoRecord(recNo))
        return false;
    m_undo.resize(PartRecordBytes());
    std::size_t undoAt = 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        DfDbaseFile& part = *m_parts[i];
        const std::size_t length = static_cast<std::size_t>(part.GetRecordLength());
        try {
            // The old bytes of a part are saved just before it changes, at the same offset as its
            // new ones, so Restore finds them for all parts already written.
            std::memcpy(m_undo.data() + undoAt, old ? old + undoAt : part.GetCurrentRecord(0), length);
            part.Edit();
            std::memcpy(part.GetCurrentBuffer(), records + undoAt, length);
            part.ReleaseCurrentBuffer();
            part.Update();
            part.WriteBack();
        } catch (const FileException&) {
            part.DiscardCache();
            // Passing i leaves out the failed part, whose change was just dropped: a failure in
            // part 2 restores parts 0 and 1.
            Restore(recNo, i, m_undo.data());
            return false;
        }
        undoAt += length;
    }
    return true;
}

// Puts the bytes of undo (every part's record in turn) back into parts 0 to
// count - 1.
void MnSplitTable::Restore(long recNo, std::size_t count, const unsigned char* undo)
{
    std::size_t undoAt = 0;
    for (std::size_t i = 0; i < count; ++i) {
        DfDbaseFile& part = *m_parts[i];
        const std::size_t length = static_cast<std::size_t>(part.GetRecordLength());
        try {
            if (part.GotoRecord(static_cast<unsigned long>(recNo))) {
                std::memcpy(part.GetCurrentRecord(0), undo + undoAt, length);
                part.Update();
                part.WriteBack();
            }
        } catch (const FileException&) {
            part.DiscardCache();
        }
        // Moves on even when this part failed, or the next part would receive the wrong bytes.
        undoAt += length;
    }
    // Covers the parts from count on as well, so that all parts stand on the same record
    // afterwards.
    for (auto& part : m_parts)
        part->GotoRecord(static_cast<unsigned long>(recNo));
}

// In these four moves part 0 decides whether there is a record to go to, and Stop then brings the
// others along. When part 0 refuses, the others do not move.
bool MnSplitTable::MoveFirst() { return m_pFirst && m_pFirst->MoveFirst() && Stop(); }
bool MnSplitTable::MoveLast() { return m_pFirst && m_pFirst->MoveEnd() && Stop(); }
bool MnSplitTable::MovePrev() { return m_pFirst && m_pFirst->MovePrev() && Stop(); }
bool MnSplitTable::MoveNext() { return m_pFirst && m_pFirst->MoveNext() && Stop(); }

// Puts the other parts on part 0's record.
bool MnSplitTable::Stop()
{
    for (std::size_t i = 1; i < m_parts.size(); ++i)
        m_parts[i]->GotoRecord(m_pFirst->GetRecNum());
    return true;
}

bool MnSplitTable::IsEOF() const { return m_pFirst && m_pFirst->IsEOF(); }
bool MnSplitTable::IsBOF() const { return m_pFirst && m_pFirst->IsBOF(); }
// Gives -1 when there is no part to stand on, the same number AddRecord hands out in that case.
long MnSplitTable::GetRecNum() const { return m_pFirst ? static_cast<long>(m_pFirst->GetRecNum()) : -1; }

void MnSplitTable::ClearMemoFields()
{
    for (auto& part : m_parts)
        part->ClearMemoFields();
}

// The field number runs through all parts in the order of GetFields. With parts of 5 and 4 fields,
// field 6 becomes field 1 of part 1. A negative number, one past the last field, or a field the
// part rejects gives an empty text.
std::string MnSplitTable::GetMemoFieldValue(int field)
{
    for (auto& part : m_parts) {
        if (field < part->GetFieldCount()) {
            try {
                return field >= 0 ? part->GetMemoFieldValue(field) : std::string();
            } catch (const std::invalid_argument&) {
                return {};
            }
        }
        field -= part->GetFieldCount();
    }
    return {};
}

// Numbers the fields as GetMemoFieldValue does; a field that cannot be set gives false.
bool MnSplitTable::SetMemoFieldValue(int field, const std::string& text)
{
    for (auto& part : m_parts) {
        if (field < part->GetFieldCount()) {
            try {
                return field >= 0 && part->SetMemoFieldValue(field, text) != 0;
            } catch (const std::invalid_argument&) {
                return false;
            }
        }
        field -= part->GetFieldCount();
    }
    return false;
}

// A part that throws does not end the loop, so the remaining parts are still switched and the
// failure shows only in the result.
bool MnSplitTable::DeferRecordCount(bool defer)
{
    bool ok = true;
    for (auto& part : m_parts) {
        try {
            part->DeferRecordCount(defer);
        } catch (const FileException&) {
            ok = false;
        }
    }
    return ok;
}

bool MnSplitTable::Flush()
{
    // The table's held changes go first, then each part's own flush. Every part is tried even
    // after a failure, and one failure makes the result false.
    bool ok = FlushAppends();
    for (auto& part : m_parts) {
        try {
            if (!part->Flush())
                ok = false;
        } catch (const FileException&) {
            ok = false;
        }
    }
    return ok;
}

DBF_CORE_END

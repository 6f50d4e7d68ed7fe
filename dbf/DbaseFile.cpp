// Opening and closing, the record cache and the cursor of DfDbaseFile.

#include "dbf/DbaseFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dbf/DbfMessages.h"
#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"
#include "dbf/MemoFile.h"
#include "platform/text/Format.h"

// Keeps one window of consecutive records in memory and moves a 1-based cursor over the live
// records of an open table. A move finds its record in the window, or first writes the changed
// slots back and then loads another window. Appended and rewritten records can also be held
// outside the window: loads lay them over the bytes read from the file, and a write-back puts them
// into the file before the changed slots. Flush and CloseDBF write the header's record count after
// the records it counts. Window, cursor and held records share the same record numbering, so the
// order of these steps matters throughout.
DBF_CORE_BEGIN

namespace {

// The result becomes the detail text of a failed open; causes without a case of their own share
// the default text.
const char* CauseText(FileException::Cause cause)
{
    switch (cause) {
    case FileException::fileNotFound: return "file not found";
    case FileException::badPath: return "bad path";
    case FileException::accessDenied: return "access denied";
    case FileException::sharingViolation: return "held by another opener";
    default: return "cannot open";
    }
}

}  // namespace

DfDbaseFile::DfDbaseFile(DbfLine line) : m_pStorage(&DfStorage::Files()), m_line(line) {}

// Only remembers the name; OpenDBF still has to be called with one. The window holds a single
// record here, against ten in the forms without a name, until SetCacheNum changes it.
DfDbaseFile::DfDbaseFile(DbfLine line, std::string fileName)
    : m_pStorage(&DfStorage::Files()), m_line(line), m_strFileName(std::move(fileName)), m_nCacheCapacity(1)
{
}

DfDbaseFile::DfDbaseFile(DbfLine line, DfStorage& storage) : m_pStorage(&storage), m_line(line) {}

DfDbaseFile::DfDbaseFile(DbfLine line, std::string fileName, DfStorage& storage)
    : m_pStorage(&storage), m_line(line), m_strFileName(std::move(fileName)), m_nCacheCapacity(1)
{
}

DfDbaseFile::~DfDbaseFile()
{
    // A destructor cannot report a failed write-back; callers that must know
    // call CloseDBF first, which lets the FileException out.
    try {
        CloseDBF();
    } catch (const FileException&) {
    }
}

// Returns false so that a caller can record the failure and leave in one statement; in OpenDBF the
// false becomes the result 0.
bool DfDbaseFile::Fail(std::string text, std::string detail)
{
    m_strLastError = std::move(text);
    m_strLastErrorDetail = std::move(detail);
    return false;
}

// Writes nothing back, so callers that want to keep changes must flush first. The error texts
// survive, which lets OpenDBF reset after a failure and still report it. The fields, the header
// and the record counts also keep their last values, so they say nothing about whether a table is
// open.
void DfDbaseFile::ResetState()
{
    m_file.reset();
    m_memo.reset();
    m_strMemoFileName.clear();
    m_bOpen = false;
    m_bDirty = false;
    m_bCountPending = false;
    m_bDeferCount = false;
    m_bWriteBehind = false;
    m_appended.clear();
    m_appended.shrink_to_fit();
    DropRewrites();
    m_cache.clear();
    m_cache.shrink_to_fit();
    m_recordCopy.clear();
    m_nFirstCached = 0;
    m_nCachedCount = 0;
    m_nCurrentSlot = 0;
    m_nCurrent = 0;
}

int DfDbaseFile::OpenDBF(const std::string& fileName)
{
    // The old table is closed before the new name is tried, so a failed open leaves the object
    // closed rather than on its former table.
    if (m_bOpen)
        CloseDBF();
    m_strFileName = fileName;
    m_strLastError.clear();
    m_strLastErrorDetail.clear();
    if (fileName.empty())
        return Fail(DbfEmptyNameText());

    FileException::Cause cause = FileException::none;
    m_file = m_pStorage->OpenExclusive(fileName, cause);
    if (!m_file)
        return Fail(DbfOpenFailedText(fileName), CauseText(cause));
    try {
        // The memo file is looked for only once the header has been accepted. Either failure must
        // release the table file, which is held exclusively.
        if (!ReadHeader() || (m_bHasMemo && !OpenFPTIfNeeded())) {
            ResetState();
            return 0;
        }
    } catch (...) {
        ResetState();
        throw;
    }
    // The cache is sized by the record length, so it can be made only after ReadHeader. MoveFirst
    // does nothing until m_bOpen is set, hence the order. Its result is ignored: a table without
    // live records still opens with 1, with the cursor at 0.
    MakeCache();
    m_recordCopy.assign(static_cast<std::size_t>(m_nRecordLength), ' ');
    m_bOpen = true;
    MoveFirst();
    return 1;
}

// Checks everything on local values and assigns the members only at the end, so a header refused
// here leaves the previous field list and counts as they were.
bool DfDbaseFile::ReadHeader()
{
    const std::string& path = m_strFileName;
    const std::uint64_t size = m_file->GetLength();
    unsigned char header[32];
    if (m_file->ReadAt(0, header, sizeof header) != sizeof header)
        return Fail(DbfOpenFailedText(path), "shorter than a table header");
    if (header[0] != 0x03 && header[0] != 0x30)
        return Fail(DbfOpenFailedText(path), Format("version byte 0x%02X is not a table this system reads", header[0]));
    const unsigned headerLength = FieldCodec::ReadLe16(header + 8);
    const unsigned recordLength = FieldCodec::ReadLe16(header + 10);
    // At least one byte must follow the first 32, and the header must lie inside the file. The
    // second condition also keeps the subtraction of the header length from the file size below
    // from wrapping.
    if (headerLength < 33 || headerLength > size)
        return Fail(DbfOpenFailedText(path), Format("header length %u does not fit the file", headerLength));
    if (recordLength < 1)
        return Fail(DbfOpenFailedText(path), "record length 0");

    // Descriptors fill the header after its first 32 bytes up to the slot
    // that starts with 0x0D; the 263-byte area of version 0x30 ends there too.
    std::vector<unsigned char> area(headerLength - 32);
    if (m_file->ReadAt(32, area.data(), area.size()) != area.size())
        return Fail(DbfOpenFailedText(path), "header cut short");
    CDbfFieldArray fields;
    // Stops at the terminator or where no whole slot is left. With a header of 97 bytes the area
    // has 65, so slots 0 and 1 are read and slot 2, which would need 96, is not.
    for (std::size_t slot = 0; (slot + 1) * 32 <= area.size() && area[slot * 32] != 0x0D; ++slot) {
        const unsigned char* raw = area.data() + slot * 32;
        DBASE_FIELD field = MakeEmptyField();
        // Copies 10 of the 11 bytes; the last stays zero from MakeEmptyField, so the name is
        // terminated whatever the file holds.
        std::memcpy(field.name, raw, sizeof field.name - 1);
        field.type = static_cast<char>(raw[11]);
        field.length = raw[16];
        field.decimals = raw[17];
        field.flags = raw[18];
        fields.Add(field);
    }
    // The stored displacements are not trusted: fields lie one after the
    // other behind the deletion flag, and must fit the record.
    fields.CalcDisplacement(1);
    // Starts at 1 for the deletion flag: fields of 5 and 10 bytes need a record length of at least
    // 16. A longer record is accepted.
    std::uint64_t used = 1;
    for (const DBASE_FIELD& field : fields)
        used += field.length;
    if (used > recordLength)
        return Fail(DbfOpenFailedText(path), Format("fields of %llu bytes exceed the record length %u",
                                                   static_cast<unsigned long long>(used), recordLength));

    // A record count that the file size contradicts (by more than the end
    // byte) is replaced by the number of whole records in the file.
    std::uint64_t count = FieldCodec::ReadLe32(header + 4);
    const std::uint64_t data = size - headerLength;
    const std::uint64_t expected = count * recordLength;
    // Example with 20-byte records: a header count of 2 expects 40 bytes, and 40 or 41 are both
    // accepted. A count of 5 expects 100, so 45 bytes of data give 45 / 20 = 2 records.
    if ((data > expected ? data - expected : expected - data) > 1)
        count = data / recordLength;

    std::memcpy(m_header, header, sizeof header);
    m_nHeaderLength = static_cast<int>(headerLength);
    m_nRecordLength = static_cast<int>(recordLength);
    // Keeps the count as the header states it, even when it was corrected above. The difference
    // makes the next write-back of a changed window store the corrected count; opening alone
    // writes nothing.
    m_nFileRecordCount = FieldCodec::ReadLe32(header + 4);
    m_nRecordCount = static_cast<unsigned long>(count);
    m_fields = std::move(fields);
    BuildMemoCache();
    return true;
}

// On a failed write the object is still reset before the exception goes on, so the files are
// released and the unwritten changes are lost. Call Flush first if a failure must leave the table
// open.
int DfDbaseFile::CloseDBF()
{
    if (m_bOpen) {
        try {
            FlushAppended();
            BufferToFile();
            if (m_bCountPending)
                WriteRecordCount();
        } catch (...) {
            ResetState();
            throw;
        }
    }
    ResetState();
    return 1;
}

int DfDbaseFile::Flush()
{
    if (!m_bOpen)
        return 0;
    FlushAppended();
    BufferToFile();
    // Comes after both writes, because BufferToFile may itself leave the count pending while it is
    // deferred.
    if (m_bCountPending)
        WriteRecordCount();
    m_file->Flush();
    if (m_memo)
        m_memo->Flush();
    return 1;
}

int DfDbaseFile::WriteBack()
{
    if (!m_bOpen)
        return 0;
    BufferToFile();
    return 1;
}

void DfDbaseFile::DiscardCache()
{
    if (!m_bOpen)
        return;
    // Must be cleared, or the next window load would write the dropped change after all.
    m_bDirty = false;
    m_nFirstCached = 0;
    m_nCachedCount = 0;
    m_nCurrentSlot = 0;
    m_appended.clear();
    DropRewrites();
    // Records appended through the cache and never written are gone too.
    const std::uint64_t length = m_file->GetLength();
    const std::uint64_t whole =
        length > std::uint64_t(m_nHeaderLength) ? (length - m_nHeaderLength) / std::uint64_t(m_nRecordLength) : 0;
    // Only lowers the count. With a 97-byte header, 20-byte records and a file of 157 bytes, 3
    // whole records exist, so a count of 5 becomes 3. The cursor may then lie beyond the count.
    if (m_nRecordCount > whole)
        m_nRecordCount = static_cast<unsigned long>(whole);
}

// --- record cache -----------------------------------------------------------

std::uint64_t DfDbaseFile::RecordOffset(unsigned long n) const
{
    // Needs n of at least 1. The product is formed in 64 bits, so large tables do not overflow it.
    // Record 3 of a table with a 97-byte header and 20-byte records starts at 97 + 2 * 20 = 137.
    return std::uint64_t(m_nHeaderLength) + std::uint64_t(n - 1) * std::uint64_t(m_nRecordLength);
}

// Forgets unwritten changes, so an open table is written back first. It also returns a cache grown
// by a walk to the set capacity.
void DfDbaseFile::MakeCache()
{
    m_cache.assign(static_cast<std::size_t>(m_nCacheCapacity) * static_cast<std::size_t>(m_nRecordLength), ' ');
    m_nWalkWindow = 0;
    m_nFirstCached = 0;
    m_nCachedCount = 0;
    m_nCurrentSlot = 0;
    m_bDirty = false;
}

int DfDbaseFile::SetCacheNum(int n)
{
    int old = m_nCacheCapacity;
    m_nCacheCapacity = std::max(n, 1);
    if (m_bOpen) {
        // Has to precede MakeCache, which clears the dirty mark and the slots.
        BufferToFile();
        MakeCache();
    }
    return old;
}

// The window is half-open, so an empty one (count 0) contains no record.
int DfDbaseFile::IsOutBuffer(unsigned long n) const
{
    return (n < m_nFirstCached || n >= m_nFirstCached + m_nCachedCount) ? 1 : 0;
}

void DfDbaseFile::FileToBuffer(unsigned long first, unsigned long most)
{
    // Must run before m_nFirstCached changes, since the write-back computes file offsets from the
    // old window start.
    BufferToFile();
    m_nFirstCached = first;
    // The window counts as empty until the read has succeeded, so a read that throws leaves no
    // half-filled window behind. A first record outside the table leaves it empty too, which
    // IsLiveSlot reports as not live.
    m_nCachedCount = 0;
    if (first < 1 || first > m_nRecordCount)
        return;
    const unsigned long slots = static_cast<unsigned long>(m_cache.size() / std::size_t(m_nRecordLength));
    const unsigned long window = most == ~0UL ? static_cast<unsigned long>(m_nCacheCapacity) : std::max(most, 1UL);
    // The smallest of cache size, records left and wanted window. With capacity 10 and 23 records,
    // a load from record 21 takes 3.
    unsigned long count = std::min<unsigned long>({slots, m_nRecordCount - first + 1, window});
    std::size_t bytes = std::size_t(count) * std::size_t(m_nRecordLength);
    std::size_t got = ReadWithAppended(RecordOffset(first), m_cache.data(), bytes);
    // Only a file cut underneath the open table reads short; what is missing
    // reads as blank records.
    std::fill(m_cache.begin() + static_cast<std::ptrdiff_t>(got), m_cache.begin() + static_cast<std::ptrdiff_t>(bytes),
              ' ');
    m_nCachedCount = count;
}

// Example with capacity 10 and 100-byte records: from 0 the windows are 10, 20, 40 and so on up to
// 640, then 655 (65536 / 100). The upper bound is never below the capacity, as std::clamp
// requires.
unsigned long DfDbaseFile::NextWalkWindow()
{
    const unsigned long capacity = static_cast<unsigned long>(m_nCacheCapacity);
    const unsigned long most = std::max(capacity, static_cast<unsigned long>(kWalkBytes / std::size_t(m_nRecordLength)));
    m_nWalkWindow = std::clamp(m_nWalkWindow * 2, capacity, most);
    const std::size_t bytes = std::size_t(m_nWalkWindow) * std::size_t(m_nRecordLength);
    // Growing keeps the existing bytes, so changed slots can still be written back by the
    // FileToBuffer that follows. It may move the buffer, which invalidates pointers into the
    // cache.
    if (m_cache.size() < bytes)
        m_cache.resize(bytes, ' ');
    return m_nWalkWindow;
}

// Returns how many leading bytes of the buffer are valid, counting overlaid records, so it can
// exceed what the file itself supplied.
std::size_t DfDbaseFile::ReadWithAppended(std::uint64_t offset, void* buffer, std::size_t size)
{
    std::size_t got = m_file->ReadAt(offset, buffer, size);
    if (!m_rewritten.empty() && offset + size > std::uint64_t(m_nHeaderLength)) {
        // The held rewrites lie inside the file: each replaces what was read
        // of its record.
        const std::uint64_t length = std::uint64_t(m_nRecordLength);
        const std::uint64_t header = std::uint64_t(m_nHeaderLength);
        // The first record that reaches into the range: with a 97-byte header and 20-byte records,
        // offset 137 gives 40 / 20 + 1 = 3.
        const unsigned long first =
            offset <= header ? 1 : static_cast<unsigned long>((offset - header) / length + 1);
        auto at = std::lower_bound(m_rewritten.begin(), m_rewritten.end(), std::make_pair(first, std::size_t{0}));
        for (; at != m_rewritten.end(); ++at) {
            const std::uint64_t start = RecordOffset(at->first);
            if (start >= offset + size)
                break;
            const std::uint64_t from = std::max(offset, start);
            const std::uint64_t to = std::min(offset + size, start + length);
            // When the file read ended before this record, the gap is blanked, since the returned
            // length will cover it.
            if (from - offset > got)
                std::memset(static_cast<unsigned char*>(buffer) + got, ' ', static_cast<std::size_t>(from - offset) - got);
            std::memcpy(static_cast<unsigned char*>(buffer) + (from - offset),
                        m_rewrites.data() + at->second + (from - start), static_cast<std::size_t>(to - from));
            got = std::max<std::size_t>(got, static_cast<std::size_t>(to - offset));
        }
    }
    if (m_appended.empty())
        return got;
    // The held block starts inside the file or at its end; a file cut
    // underneath reads blank up to it, as FileToBuffer reads it.
    const std::uint64_t from = std::max(offset, m_nAppendedAt);
    const std::uint64_t to = std::min<std::uint64_t>(offset + size, m_nAppendedAt + m_appended.size());
    if (from >= to)
        return got;
    if (from - offset > got)
        std::memset(static_cast<unsigned char*>(buffer) + got, ' ', static_cast<std::size_t>(from - offset) - got);
    std::memcpy(static_cast<unsigned char*>(buffer) + (from - offset), m_appended.data() + (from - m_nAppendedAt),
                static_cast<std::size_t>(to - from));
    return std::max<std::size_t>(got, static_cast<std::size_t>(to - offset));
}

void DfDbaseFile::SetWriteBehind(bool on)
{
    // Flushes before the mode is turned off; if that throws, the mode stays on and the records
    // stay held.
    if (!on)
        FlushAppended();
    m_bWriteBehind = on && m_bOpen && !m_bHasMemo;
}

void DfDbaseFile::FlushAppended(bool keep)
{
    if (!m_file)
        return;
    if (!m_rewritten.empty()) {
        // Runs of consecutive records whose bytes lie in order, one write each.
        const std::size_t length = std::size_t(m_nRecordLength);
        auto run = m_rewritten.begin();
        while (run != m_rewritten.end()) {
            auto next = std::next(run);
            std::size_t count = 1;
            // Both conditions are needed because bytes lie in the order of arrival. Records 4, 5,
            // 6 held in that order go out in one write; held as 4, 6, 5 they take three.
            while (next != m_rewritten.end() && next->first == run->first + count &&
                   next->second == run->second + count * length) {
                ++next;
                ++count;
            }
            m_file->WriteAt(RecordOffset(run->first), m_rewrites.data() + run->second, count * length);
            run = next;
        }
        // Reached only after all runs were written. A failed write keeps all rewrites, and
        // repeating them puts the same bytes in the same places.
        if (!keep)
            DropRewrites();
    }
    if (m_appended.empty())
        return;
    m_file->WriteAt(m_nAppendedAt, m_appended.data(), m_appended.size());
    if (!keep)
        m_appended.clear();
}

// The record goes to one of three places: straight to the file, into the held appended block, or
// into the held rewrites. A number outside the table is ignored without an error.
void DfDbaseFile::HoldRewrite(unsigned long n, const unsigned char* record)
{
    if (!m_bOpen || n < 1 || n > m_nRecordCount)
        return;
    const std::size_t length = std::size_t(m_nRecordLength);
    const std::uint64_t offset = RecordOffset(n);
    if (!m_bWriteBehind) {
        m_file->WriteAt(offset, record, length);
    } else if (!m_appended.empty() && offset >= m_nAppendedAt) {
        // A record still held as appended changes in its block.
        std::memcpy(m_appended.data() + (offset - m_nAppendedAt), record, length);
    } else {
        // Record numbers above the last held one go to the end without a search; others are placed
        // by lower_bound, since ReadWithAppended and FlushAppended rely on ascending order.
        auto at = m_rewritten.end();
        if (!m_rewritten.empty() && m_rewritten.back().first >= n)
            at = std::lower_bound(m_rewritten.begin(), m_rewritten.end(), std::make_pair(n, std::size_t{0}));
        if (at != m_rewritten.end() && at->first == n) {
            // A record rewritten again reuses its bytes, so each number is held once and the last
            // content wins.
            std::memcpy(m_rewrites.data() + at->second, record, length);
        } else {
            m_rewritten.insert(at, {n, m_rewrites.size()});
            m_rewrites.insert(m_rewrites.end(), record, record + length);
        }
    }
    // A cached copy would show the old bytes; it is the record as the
    // file will hold it, so the window's state stays as it was.
    if (!IsOutBuffer(n))
        std::memcpy(m_cache.data() + std::size_t(n - m_nFirstCached) * length, record, length);
}

void DfDbaseFile::DropRewrites()
{
    m_rewritten.clear();
    m_rewrites.clear();
}

// The record count still includes the records taken, so the caller has to write the bytes at the
// returned offset. Held rewrites are not part of the result.
std::vector<unsigned char> DfDbaseFile::TakeAppended(std::uint64_t& offset)
{
    offset = m_nAppendedAt;
    std::vector<unsigned char> bytes;
    bytes.swap(m_appended);
    return bytes;
}

void DfDbaseFile::BufferToFile()
{
    if (!m_bDirty || !m_file)
        return;
    // Held records go first because the window was loaded with them laid over and may have been
    // changed since; flushed later, they would overwrite the newer slots.
    FlushAppended();
    // Only the changed slots: a record written alone costs one record's write.
    const std::size_t end = std::min<std::size_t>(m_nDirtyEnd, m_nCachedCount);
    if (m_nDirtyFirst < end) {
        const std::size_t length = std::size_t(m_nRecordLength);
        m_file->WriteAt(RecordOffset(m_nFirstCached + static_cast<unsigned long>(m_nDirtyFirst)),
                        m_cache.data() + m_nDirtyFirst * length, (end - m_nDirtyFirst) * length);
    }
    // In a run of appends the count waits for the run's end, as AddRecord's.
    if (m_nRecordCount != m_nFileRecordCount) {
        if (m_bDeferCount)
            m_bCountPending = true;
        else
            WriteRecordCount();
    }
    // Cleared only after the writes succeeded. A FileException leaves the window dirty, so the
    // next write-back tries again unless DiscardCache drops it.
    m_bDirty = false;
}

// Keeps one range, not a set: changing slots 3 and 7 gives [3, 8), and slots 4 to 6 are written
// again with their cached bytes. This is why HoldRewrite must keep cached copies current.
void DfDbaseFile::MarkDirty(std::size_t slot)
{
    if (!m_bDirty) {
        m_nDirtyFirst = slot;
        m_nDirtyEnd = slot + 1;
    } else {
        m_nDirtyFirst = std::min(m_nDirtyFirst, slot);
        m_nDirtyEnd = std::max(m_nDirtyEnd, slot + 1);
    }
    m_bDirty = true;
}

void DfDbaseFile::DeferRecordCount(bool defer)
{
    m_bDeferCount = defer;
    if (!defer && m_bCountPending && m_bOpen)
        WriteRecordCount();
}

void DfDbaseFile::WriteRecordCount()
{
    FieldCodec::WriteLe32(m_header + 4, static_cast<std::uint32_t>(m_nRecordCount));
    m_file->WriteAt(4, m_header + 4, 4);
    // Set after the write, so a failed one leaves the counts different and the next write-back of
    // a changed window tries again.
    m_nFileRecordCount = m_nRecordCount;
    m_bCountPending = false;
}

void DfDbaseFile::LoadWindowEndingAt(unsigned long n)
{
    unsigned long capacity = static_cast<unsigned long>(m_nCacheCapacity);
    // Puts record n at the end of the window, so that steps backward find their records loaded.
    // With capacity 10, record 25 loads 16 to 25; record 7 loads from 1.
    FileToBuffer(n > capacity ? n - capacity + 1 : 1);
}

// --- cursor -------------------------------------------------------------------

bool DfDbaseFile::IsLiveSlot(unsigned long n)
{
    if (IsOutBuffer(n))
        return false;  // the record could not be loaded
    // Besides testing the record, this points the current slot at it, deleted or not; field access
    // depends on that. A record that is not loaded leaves the slot unchanged.
    m_nCurrentSlot = n - m_nFirstCached;
    return CurrentSlot()[0] != '*';
}

bool DfDbaseFile::ScanForward()
{
    while (m_nCurrent < m_nRecordCount) {
        ++m_nCurrent;
        if (IsOutBuffer(m_nCurrent)) {
            // Only a step right past the window enlarges the next one. With capacity 10, a walk
            // from a fresh start loads records 1 to 10, 11 to 20, 21 to 40; any other load starts
            // the growth over.
            if (FollowsWindow(m_nCurrent)) {
                FileToBuffer(m_nCurrent, NextWalkWindow());
            } else {
                m_nWalkWindow = 0;
                FileToBuffer(m_nCurrent);
            }
        }
        if (IsLiveSlot(m_nCurrent))
            return true;
    }
    return false;
}

int DfDbaseFile::MoveFirst()
{
    if (!m_bOpen)
        return 0;
    m_nCurrent = 0;
    if (ScanForward())
        return 1;
    m_nCurrent = 0;
    return 0;
}

int DfDbaseFile::MoveNext()
{
    if (!m_bOpen)
        return 0;
    if (ScanForward())
        return 1;
    // One past the last record marks the end, so that MovePrev from here finds the last live
    // record and a further MoveNext stays at the end.
    m_nCurrent = m_nRecordCount + 1;
    return 0;
}

int DfDbaseFile::MovePrev()
{
    if (!m_bOpen)
        return 0;
    // Brings a cursor left far beyond a shrunken table back to just past its end, so the loop
    // starts at the last record.
    if (m_nCurrent > m_nRecordCount + 1)
        m_nCurrent = m_nRecordCount + 1;
    while (m_nCurrent > 1) {
        --m_nCurrent;
        if (IsOutBuffer(m_nCurrent))
            LoadWindowEndingAt(m_nCurrent);
        if (IsLiveSlot(m_nCurrent))
            return 1;
    }
    m_nCurrent = 0;
    return 0;
}

int DfDbaseFile::MoveEnd()
{
    if (!m_bOpen || m_nRecordCount == 0) {
        m_nCurrent = 0;
        return 0;
    }
    // Starts past the end and lets MovePrev skip deleted records at the tail.
    m_nCurrent = m_nRecordCount + 1;
    if (MovePrev())
        return 1;
    m_nCurrent = 0;
    return 0;
}

int DfDbaseFile::GotoRecord(unsigned long n)
{
    if (!m_bOpen || n == 0 || n > m_nRecordCount)
        return 0;
    m_nCurrent = n;
    if (IsOutBuffer(n)) {
        // The record right after the window goes on a walk forward and gets
        // the next window; a jump reads the record alone, so that records
        // visited far apart do not each cost a window.
        if (FollowsWindow(n)) {
            FileToBuffer(n, NextWalkWindow());
        } else {
            m_nWalkWindow = 0;
            FileToBuffer(n, 1);
        }
    }
    // A result of 0 can mean that n was refused, that it is deleted or that it could not be
    // loaded; only in the first case does the cursor stay where it was.
    return IsLiveSlot(n) ? 1 : 0;
}

int DfDbaseFile::IsBOF() const { return (m_nCurrent == 0 || m_nRecordCount == 0) ? 1 : 0; }

int DfDbaseFile::IsEOF() const
{
    // Position 0 counts as both beginning and end, so a table without live records answers 1 to
    // both questions after MoveFirst.
    return (m_nCurrent == 0 || m_nCurrent > m_nRecordCount || m_nRecordCount == 0) ? 1 : 0;
}

// Walks with the real cursor, so it can write back changes and replace the window; pointers into
// the cache do not survive it.
unsigned long DfDbaseFile::GetRecordCount()
{
    unsigned long remembered = m_nCurrent;
    unsigned long live = 0;
    for (int more = MoveFirst(); more; more = MoveNext())
        ++live;
    // A cursor just past the end is refused by GotoRecord, but a walk that found live records has
    // already ended there.
    if (remembered != 0)
        GotoRecord(remembered);
    return live;
}

DBF_CORE_END

// Whole records of DfDbaseFile: appending, deleting, raw reads and writes,
// cutting and compacting, and creating a new table file.

#include "dbf/DbaseFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "dbf/DbfMessages.h"
#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"
#include "dbf/MemoFile.h"
#include "platform/text/Format.h"

DBF_CORE_BEGIN

namespace {

constexpr unsigned char kEndOfFile = 0x1A;
constexpr unsigned long kMaxRecords = std::numeric_limits<std::uint32_t>::max();

}  // namespace

unsigned char* DfDbaseFile::GetCurrentBuffer()
{
    if (m_cache.empty())
        return nullptr;
    if (!m_bHasMemo)
        return CurrentSlot();
    std::memcpy(m_recordCopy.data(), CurrentSlot(), m_recordCopy.size());
    return m_recordCopy.data();
}

unsigned char* DfDbaseFile::GetCurrentRecord(int fetch)
{
    if (m_cache.empty())
        return nullptr;
    if (!m_bHasMemo || !fetch)
        return CurrentSlot();
    std::memcpy(m_recordCopy.data(), CurrentSlot(), m_recordCopy.size());
    FetchMemos(m_recordCopy.data());
    return m_recordCopy.data();
}

void DfDbaseFile::ReleaseCurrentBuffer()
{
    if (!m_bHasMemo || m_cache.empty())
        return;
    UpdateMemos(m_recordCopy.data(), CurrentSlot(), CurrentSlot());
}

int DfDbaseFile::Update()
{
    if (!m_bOpen)
        return 0;
    MarkDirty(m_nCurrentSlot);
    return 1;
}

int DfDbaseFile::AddByBuffer()
{
    if (!m_bOpen || m_nRecordCount >= kMaxRecords)
        return 0;
    // The new record joins the window only when the window ends at the last
    // record and has room; otherwise it starts a window of its own.
    bool newWindow = IsOutBuffer(m_nCurrent) || m_nCachedCount >= static_cast<unsigned long>(m_nCacheCapacity) ||
                     m_nFirstCached + m_nCachedCount - 1 != m_nRecordCount;
    if (newWindow) {
        BufferToFile();
        ++m_nRecordCount;
        m_nFirstCached = m_nRecordCount;
        m_nCachedCount = 0;
    } else {
        ++m_nRecordCount;
    }
    m_nCurrent = m_nRecordCount;
    m_nCurrentSlot = m_nCachedCount;
    std::memset(CurrentSlot(), ' ', static_cast<std::size_t>(m_nRecordLength));
    ++m_nCachedCount;
    MarkDirty(m_nCurrentSlot);
    return 1;
}

int DfDbaseFile::AddRecord(const unsigned char* record)
{
    return AddRecord(record, record ? static_cast<std::size_t>(m_nRecordLength) : 0);
}

int DfDbaseFile::AddRecord(const char* record)
{
    const std::size_t size = record ? ::strnlen(record, static_cast<std::size_t>(std::max(m_nRecordLength, 0))) : 0;
    return AddRecord(reinterpret_cast<const unsigned char*>(record), size);
}

int DfDbaseFile::AddRecord(const unsigned char* record, std::size_t size)
{
    if (!m_bOpen || m_nRecordCount >= kMaxRecords)
        return 0;
    const std::size_t length = static_cast<std::size_t>(m_nRecordLength);
    const std::uint64_t offset = RecordOffset(m_nRecordCount + 1);
    // With write-behind the record is made where the held block keeps it,
    // over the end byte of the record before, or as a new block once the one
    // held is written.
    unsigned char* copy = nullptr;
    std::vector<unsigned char> alone;
    if (m_bWriteBehind) {
        if (m_appended.empty() || offset + 1 != m_nAppendedAt + m_appended.size()) {
            FlushAppended();
            m_appended.clear();
            m_nAppendedAt = offset;
        } else {
            m_appended.pop_back();
        }
        const std::size_t at = m_appended.size();
        m_appended.resize(at + length + 1, ' ');
        copy = m_appended.data() + at;
    } else {
        alone.assign(length + 1, ' ');
        copy = alone.data();
    }
    if (record)
        std::memcpy(copy, record, std::min(size, length));
    for (MemoEntry& entry : m_memoCache) {
        const DBASE_FIELD& field = m_fields[entry.field];
        std::uint32_t block = entry.text.empty() || !m_memo ? 0 : m_memo->Append(entry.text);
        unsigned char bytes[4];
        FieldCodec::WriteLe32(bytes, block);
        std::memcpy(copy + field.displacement, bytes, std::min<std::size_t>(4, field.length));
    }
    copy[length] = kEndOfFile;
    if (!m_bWriteBehind)
        m_file->WriteAt(offset, copy, length + 1);
    std::memcpy(m_recordCopy.data(), copy, m_recordCopy.size());
    ++m_nRecordCount;
    // A record that follows the window joins it while the cache has room, as
    // the file now holds it, so that going to it reads nothing; the records
    // already in the window stay where they are.
    if (FollowsWindow(m_nRecordCount) && (std::size_t(m_nCachedCount) + 1) * length <= m_cache.size()) {
        std::memcpy(m_cache.data() + std::size_t(m_nCachedCount) * length, copy, length);
        ++m_nCachedCount;
    }
    // In a run of appends (DeferRecordCount) the header's count is written
    // once, when the run ends or at the next write-back; until then the
    // file's size tells the count, which is how a table whose writer was
    // killed opens.
    if (m_bDeferCount)
        m_bCountPending = true;
    else
        WriteRecordCount();
    return 1;
}

int DfDbaseFile::Delete()
{
    if (!m_bOpen || m_nCurrent == 0 || m_nCurrent > m_nRecordCount)
        return 0;
    if (IsOutBuffer(m_nCurrent))
        FileToBuffer(m_nCurrent);
    if (!IsOutBuffer(m_nCurrent)) {
        m_nCurrentSlot = m_nCurrent - m_nFirstCached;
        CurrentSlot()[0] = '*';
    }
    const unsigned char flag = '*';
    FlushAppended();
    m_file->WriteAt(RecordOffset(m_nCurrent), &flag, 1);
    return 1;
}

int DfDbaseFile::GetRecord(unsigned char* buffer)
{
    if (!buffer || m_nRecordLength <= 0)
        return 0;
    std::memset(buffer, ' ', static_cast<std::size_t>(m_nRecordLength));
    if (!m_bOpen || m_nCurrent == 0 || m_nCurrent > m_nRecordCount)
        return 0;
    ReadWithAppended(RecordOffset(m_nCurrent), buffer, static_cast<std::size_t>(m_nRecordLength));
    return 1;
}

void DfDbaseFile::SetTotalCount(unsigned long n)
{
    if (!m_bOpen)
        return;
    n = std::min(n, kMaxRecords);
    // Changes held for records that the cut removes must not come back with
    // a later write-back, so the window is written first and cut to match.
    FlushAppended();
    BufferToFile();
    if (m_nFirstCached > n)
        m_nCachedCount = 0;
    else if (m_nCachedCount > 0 && m_nFirstCached + m_nCachedCount - 1 > n)
        m_nCachedCount = n - m_nFirstCached + 1;
    std::uint64_t end = RecordOffset(n + 1);
    m_file->WriteAt(end, &kEndOfFile, 1);
    m_file->SetLength(end + 1);
    m_nRecordCount = n;
    WriteRecordCount();
}

int DfDbaseFile::GetMainCode(int n, char* flag, char* code)
{
    if (!m_bOpen)
        return 0;
    BufferToFile();
    if (n < 1 || static_cast<unsigned long>(n) > m_nRecordCount)
        return 0;
    std::vector<unsigned char> record(static_cast<std::size_t>(m_nRecordLength), ' ');
    ReadWithAppended(RecordOffset(static_cast<unsigned long>(n)), record.data(), record.size());
    if (flag)
        *flag = static_cast<char>(record[0]);
    if (code && m_fields.GetSize() > 0)
        std::memcpy(code, record.data() + m_fields[0].displacement, m_fields[0].length);
    return 1;
}

int DfDbaseFile::SetMainCode(int n, char flag, const char* code)
{
    if (!m_bOpen || n < 1)
        return 0;
    std::vector<unsigned char> record(static_cast<std::size_t>(m_nRecordLength), ' ');
    record[0] = static_cast<unsigned char>(flag);
    if (code && m_fields.GetSize() > 0)
        FieldCodec::WriteText(record.data() + m_fields[0].displacement, m_fields[0].length, code);
    const auto number = static_cast<unsigned long>(n);
    FlushAppended();
    m_file->WriteAt(RecordOffset(number), record.data(), record.size());
    // A cached copy of the record would put the old bytes back.
    if (!IsOutBuffer(number))
        std::memcpy(m_cache.data() + (number - m_nFirstCached) * m_nRecordLength, record.data(), record.size());
    m_nRecordCount = number;
    WriteRecordCount();
    return 1;
}

void DfDbaseFile::Fix()
{
    if (!m_bOpen)
        return;
    FlushAppended();
    BufferToFile();
    const std::size_t length = static_cast<std::size_t>(m_nRecordLength);
    const unsigned long chunk = std::max<unsigned long>(1, (1u << 16) / length);
    std::vector<unsigned char> in(chunk * length), out;
    out.reserve(in.size());
    unsigned long kept = 0, written = 0;
    bool moving = false;
    // Live records move down in file order; every write lands on records
    // already read, so nothing is overwritten before it is moved. Records
    // before the first deleted one stay where they are.
    for (unsigned long first = 1; first <= m_nRecordCount; first += chunk) {
        unsigned long count = std::min(chunk, m_nRecordCount - first + 1);
        std::size_t got = m_file->ReadAt(RecordOffset(first), in.data(), count * length);
        for (std::size_t r = 0; r < got / length; ++r) {
            const unsigned char* record = in.data() + r * length;
            if (record[0] == '*') {
                moving = true;
                continue;
            }
            ++kept;
            if (!moving)
                written = kept;
            else
                out.insert(out.end(), record, record + length);
        }
        if (out.size() >= in.size()) {
            m_file->WriteAt(RecordOffset(written + 1), out.data(), out.size());
            written = kept;
            out.clear();
        }
    }
    if (!moving)
        return;  // nothing was deleted
    if (!out.empty())
        m_file->WriteAt(RecordOffset(written + 1), out.data(), out.size());
    // The file ends after the kept records; the count comes last, so that a
    // table cut short by a crash still opens by its size.
    std::uint64_t end = RecordOffset(kept + 1);
    m_file->WriteAt(end, &kEndOfFile, 1);
    m_file->SetLength(end + 1);
    m_nRecordCount = kept;
    WriteRecordCount();
    MakeCache();
    MoveFirst();
}

// --- creating ---------------------------------------------------------------

int DfDbaseFile::Save(char version)
{
    std::memset(m_header, 0, sizeof m_header);
    m_strLastError.clear();
    m_strLastErrorDetail.clear();
    if (m_strFileName.empty())
        return Fail(DbfEmptyNameText());

    bool hasMemo = std::any_of(m_fields.begin(), m_fields.end(), [](const DBASE_FIELD& f) { return f.type == 'M'; });
    const std::uint64_t headerLength = 33 + 32 * std::uint64_t(m_fields.GetSize()) + (version == 0x30 ? 263 : 0);
    std::uint64_t recordLength = 1;
    for (const DBASE_FIELD& field : m_fields)
        recordLength += field.length;
    if (headerLength > 0xFFFF || recordLength > 0xFFFF)
        return Fail(DbfOpenFailedText(m_strFileName),
                    Format("%d fields do not fit a table header", m_fields.GetSize()));

    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    m_header[0] = static_cast<unsigned char>(version);
    m_header[1] = static_cast<unsigned char>(local.tm_year % 100);
    m_header[2] = static_cast<unsigned char>(local.tm_mon + 1);
    m_header[3] = static_cast<unsigned char>(local.tm_mday);
    FieldCodec::WriteLe16(m_header + 8, static_cast<std::uint16_t>(headerLength));
    FieldCodec::WriteLe16(m_header + 10, static_cast<std::uint16_t>(recordLength));
    m_header[28] = hasMemo ? 0x02 : 0x00;

    CalcFieldDisplacement();
    std::string bytes(reinterpret_cast<const char*>(m_header), sizeof m_header);
    bytes.reserve(static_cast<std::size_t>(headerLength) + 1);
    for (const DBASE_FIELD& field : m_fields) {
        unsigned char raw[32] = {};
        std::memcpy(raw, field.name, sizeof field.name);
        raw[10] = 0;
        raw[11] = static_cast<unsigned char>(field.type);
        FieldCodec::WriteLe32(raw + 12, field.displacement);
        raw[16] = field.length;
        raw[17] = field.decimals;
        raw[18] = field.flags;
        bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    bytes.push_back('\x0D');
    if (version == 0x30)
        bytes.append(263, '\0');
    bytes.push_back(static_cast<char>(kEndOfFile));

    // The table and its new empty memo file replace the old pair together:
    // a failure on either leaves both old files, so no old table is left
    // beside an emptied memo file. The table is renamed first: should the
    // memo file's rename still fail, the new table holds no memo reference.
    std::string found = m_pStorage->Find(m_strFileName);
    const std::string& path = found.empty() ? m_strFileName : found;
    const std::string memo = hasMemo ? DfMemoFile::MakeEmpty(DfMemoFile::kDefaultBlockSize) : std::string();
    std::vector<DfStorage::Image> files {{path, bytes}};
    if (hasMemo)
        files.push_back({GetMemoFileName(), memo});
    std::string failed, error;
    if (!m_pStorage->ReplaceTogether(files, failed, error))
        return Fail(DbfOpenFailedText(failed.empty() ? path : failed), error);
    m_nRecordCount = 0;
    m_nHeaderLength = static_cast<int>(headerLength);
    m_nRecordLength = static_cast<int>(recordLength);
    return 1;
}

DBF_CORE_END

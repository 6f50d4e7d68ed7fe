#pragma once

// MnSplitTable: a logical table kept as a set of DBF files, the parts, that
// hold the same records under the same record numbers. Each part holds the
// common fields (in this system always none) and a slice of at most 202
// fields of the data fields; a description file records the split:
//
//   <folder>/<name>_0.dbf   part 0, which numbers the records
//   <folder>/<name>_<n>.dbf part n >= 1
//   <folder>/<name>.fdi     424 bytes: 416, 4, then the 416-byte description
//                           block (part count, common field count, common
//                           length, data length, 400 zero bytes)
//
// An append that one part refuses is taken back from every part; a write
// reaches the files before WriteRecord reports success, and so does an
// append, except with write-behind (SetWriteBehind).
// A description file
// that cannot be opened or created, or whose header word is below 1, throws
// FileException; a truncated one, or one whose counts disagree with the
// parts, makes Open fail without changing anything on disk.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbf/DbfExport.h"
#include "dbf/RecordStore.h"

DBF_CORE_BEGIN

class DfDbaseFile;
class DfStorage;

class DBF_API MnSplitTable : public MnRecordStore {
public:
    static constexpr int kMaxPartFields = 202;
    static constexpr int kDescriptionBlock = 416;

    // Files on disk, or on the given storage, which must outlive the table.
    // The forms without a line take the line of the calling code's build.
#ifdef DBF_BUILD_NS
    MnSplitTable() : MnSplitTable(DBF_LINE) {}
    explicit MnSplitTable(DfStorage& storage) : MnSplitTable(DBF_LINE, storage) {}
#endif
    explicit MnSplitTable(DbfLine line);
    MnSplitTable(DbfLine line, DfStorage& storage);
    ~MnSplitTable() override;
    MnSplitTable(const MnSplitTable&) = delete;
    MnSplitTable& operator=(const MnSplitTable&) = delete;

    bool Open(const std::string& folder, const std::string& name) override;
    bool Create(const std::string& folder, const std::string& name, const DBASE_FIELD* common, long commonCount,
                const DBASE_FIELD* data, long dataCount) override;
    void GetFields(CDbfFieldArray& fields) override;
    bool Close() override;
    bool AddRecord(long* recNo, const unsigned char* data, const unsigned char* common) override;
    bool Delete(long recNo) override;
    bool ReadRecord(long recNo, unsigned char* data, unsigned char* common, int withMemos) override;
    bool WriteRecord(long recNo, const unsigned char* data, const unsigned char* common) override;

    bool GotoRecord(long recNo);
    bool MoveFirst();
    bool MoveLast();
    bool MovePrev();
    bool MoveNext();
    bool IsEOF() const;
    bool IsBOF() const;
    long GetRecNum() const;
    // Records in part 0, deleted ones included; 0 without parts.
    unsigned long GetTotalCount() const;
    // Calls visit with the number of every live record in order (part 0
    // decides), reading in large windows; stops and gives false as soon as
    // visit does. Move before using the current record again.
    bool ForEachLive(const std::function<bool(unsigned long)>& visit);
    // The same walk for a reader of a few bytes of each record (its key):
    // each range is a span of the record's data as ReadRecord lays it out,
    // and visit gets, for each, a pointer to those bytes where the table
    // holds them, valid until visit returns; no memo is read and nothing
    // copied. Every part is put on the record as ReadRecord puts it. At a
    // record a part does not hold, visit gets null pointers and the walk
    // stops there and gives false; a range outside one part's data (a part
    // holds whole fields) gives false at once, nothing visited or moved.
    struct DataRange {
        long at;
        long width;
    };
    bool ForEachLiveRanges(const std::vector<DataRange>& ranges,
                           const std::function<bool(unsigned long, const unsigned char* const*)>& visit);
    // The same walk calling visit directly, for readers whose work a record
    // is small beside the walk (defined in dbf/SplitTableWalk.h).
    template <typename Visit>
    bool WalkLiveRanges(const std::vector<DataRange>& ranges, Visit&& visit);
    // Each part's span of the record's data, in part order: ranges that
    // ForEachLiveRanges takes and that together are what ReadRecord copies.
    std::vector<DataRange> GetPartRanges() const;

    void ClearMemoFields();
    // Field indexes count over all parts' fields as GetFields lists them.
    std::string GetMemoFieldValue(int field);
    bool SetMemoFieldValue(int field, const std::string& text);
    bool Flush();
    // A run of appends writes each part's record count once
    // (DfDbaseFile::DeferRecordCount); false when ending it fails to write.
    bool DeferRecordCount(bool defer);
    // While on (tables without memo fields), appended records are held in
    // memory and written in large blocks: when a block is full, before any
    // other change (Delete, a rewrite of a held record), on FlushAppends,
    // Flush, Close and when write-behind ends. Rewrites (WriteRecord) of
    // records the files hold are held too, until the same points, and
    // written before the block. Held changes that cannot be written are
    // taken back and made again one at a time in their order, as without
    // write-behind: the table ends as writes one at a time that stopped at
    // the first refused change leave it (the records rewritten after it
    // keep their old bytes), and the flush is false. A caller that writes
    // index keys beside the records drops those of records past
    // GetTotalCount() then. Turning it off flushes; false when that fails.
    bool SetWriteBehind(bool on);
    bool IsWriteBehind() const { return m_bWriteBehind; }
    [[nodiscard]] bool FlushAppends();
    // Records the files are known to hold: GetTotalCount() at the last
    // successful flush of appended records.
    unsigned long GetFlushedCount() const { return m_nFlushed; }

    bool IsOpen() const { return m_bOpen; }
    long GetDataLength() const { return m_nDataLength; }
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }

    // The file names of a table.
    static std::string PartFileName(const std::string& folder, const std::string& name, int part);
    static std::string DescriptionFileName(const std::string& folder, const std::string& name);

private:
    struct Slice {
        long offset;
        long width;
    };
    struct Description {
        std::uint32_t partCount = 0;
        std::uint32_t commonCount = 0;
        std::uint32_t commonLength = 0;
        std::uint32_t dataLength = 0;
    };

    // A range's part and place in that part's record.
    struct RangePlace {
        std::size_t part;
        std::size_t at;
    };
    // False when a range lies outside one part's data.
    bool PlaceRanges(const std::vector<DataRange>& ranges, std::vector<RangePlace>& places) const;
    // Part 0's read window for a walk: large, and back to its size when the
    // walk ends, also by a throw.
    class WalkWindow {
    public:
        explicit WalkWindow(DfDbaseFile& first);
        ~WalkWindow();
        WalkWindow(const WalkWindow&) = delete;
        WalkWindow& operator=(const WalkWindow&) = delete;

    private:
        DfDbaseFile& m_file;
        int m_old;
    };
    // With part 0 on record recNo: the other parts put on it as ReadRecord
    // puts them, and each range's bytes in bytes; null when a part does not
    // hold the record.
    const unsigned char* const* RangesAt(unsigned long recNo, const std::vector<RangePlace>& places,
                                         std::vector<const unsigned char*>& records,
                                         std::vector<const unsigned char*>& bytes);

    bool ReadDescription(const std::string& path, Description& description);
    void WriteDescription(const std::string& path, const Description& description);
    bool Stop();
    // The bytes of a record in all parts together.
    std::size_t PartRecordBytes() const;
    void AddRecordBytes(const unsigned char* data, const unsigned char* common);
    bool HoldRewrite(long recNo, const unsigned char* data, const unsigned char* common);
    // Writes the parts' new records (every part's in turn) to record recNo
    // at once; a part that fails leaves the record in every part as it was,
    // or as old says it was (the files may hold part of a failed block).
    bool WriteParts(long recNo, const unsigned char* records, const unsigned char* old = nullptr);
    void Restore(long recNo, std::size_t count, const unsigned char* undo);
    // Appends one record, each part's bytes given whole (deletion flag
    // first); a part that refuses it takes it back from every part.
    bool AppendToParts(const std::vector<const unsigned char*>& records);
    // After a failed flush: the held rewrites and appends made again one at
    // a time, in their order, up to the first that fails.
    bool WriteAgain();

    DfStorage* m_pStorage;
    DbfLine m_line;
    long m_nDataLength = 0;
    bool m_bOpen = false;
    Description m_description;
    std::vector<std::unique_ptr<DfDbaseFile>> m_parts;
    DfDbaseFile* m_pFirst = nullptr;
    std::vector<Slice> m_slices;
    std::vector<unsigned char> m_undo;  // old part records during WriteRecord
    std::vector<std::vector<unsigned char>> m_partRecords;  // AddRecord's
    std::vector<const unsigned char*> m_partPointers;       // to them
    bool m_bWriteBehind = false;
    unsigned long m_nFlushed = 0;
    // Rewrites held with write-behind, in the order they were made: the
    // record, the record count then (the appends before it) and where its
    // old bytes lie in m_rewriteBytes, its new ones right after them.
    struct HeldRewrite {
        long recNo;
        unsigned long appended;
        std::size_t at;
    };
    std::vector<HeldRewrite> m_rewrites;
    std::vector<unsigned char> m_rewriteBytes;
    // A held block is flushed when one part holds this much.
    static constexpr std::size_t kWriteBehindBytes = std::size_t{1} << 20;
};

DBF_CORE_END

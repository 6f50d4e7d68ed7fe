#pragma once

// One dBASE table file with its FoxPro memo file.
//
// The file is read through a window of consecutive records in memory (the
// record cache); field reads and writes change the current record inside the
// window, Update marks the window modified and the next write-back (moving the
// window, Flush, CloseDBF) puts it into the file. A table and its memo file
// are opened without sharing: a second opener fails while the first holds
// them. A failed open never writes to the files.
//
// Text: the files hold GBK bytes; every text that enters or leaves this class
// (field values, string variants, memo texts, field names, conditions) is
// UTF-8. The conversion happens at the field access, losslessly (bytes that
// are no GBK survive a read-then-write). Widths stay byte-exact: a C(5) field
// holds 5 GBK bytes, and a longer text is cut without splitting a character.
//
// Record numbers are 1-based and count deleted records; field numbers are
// 0-based. Results are 1 for success and 0 for failure; a failure keeps its
// text in GetLastError (the class shows no message itself). Read and write
// errors of the files throw FileException.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbf/DbfExport.h"
#include "dbf/DbfFieldArray.h"
#include "platform/types/Variant.h"

DBF_CORE_BEGIN

class DfStorage;
class DfStream;
class DfMemoFile;
class DfFindCondition;

class DBF_API DfDbaseFile {
public:
    // Files on disk; the storage versions run on any DfStorage, which must
    // outlive the object. The forms without a line take the line of the
    // build that the calling code links.
#ifdef DBF_BUILD_NS
    DfDbaseFile() : DfDbaseFile(DBF_LINE) {}
    explicit DfDbaseFile(std::string fileName) : DfDbaseFile(DBF_LINE, std::move(fileName)) {}
    explicit DfDbaseFile(DfStorage& storage) : DfDbaseFile(DBF_LINE, storage) {}
    DfDbaseFile(std::string fileName, DfStorage& storage) : DfDbaseFile(DBF_LINE, std::move(fileName), storage) {}
#endif
    explicit DfDbaseFile(DbfLine line);
    DfDbaseFile(DbfLine line, std::string fileName);
    DfDbaseFile(DbfLine line, DfStorage& storage);
    DfDbaseFile(DbfLine line, std::string fileName, DfStorage& storage);
    virtual ~DfDbaseFile();
    DfDbaseFile(const DfDbaseFile&) = delete;
    DfDbaseFile& operator=(const DfDbaseFile&) = delete;

    // --- files ----------------------------------------------------------
    // Opens the table and its memo file, reads header and fields, and moves
    // to the first live record. Only versions 0x03 and 0x30 open. A record
    // count that disagrees with the file size by more than one byte is taken
    // from the size (whole records only). Opening an open object first
    // closes it.
    [[nodiscard]] int OpenDBF(const std::string& fileName);
    // Writes back the cache and closes both files; always 1.
    int CloseDBF();
    int IsOpen() const { return m_bOpen ? 1 : 0; }
    // Writes back the cache and flushes the files; 0 when not open.
    [[nodiscard]] int Flush();
    // Writes a modified cache back to the file without flushing it to disk;
    // 0 when not open. Lets a write error out as Flush does.
    int WriteBack();
    // Drops the cache without writing it back, so that a change whose write
    // failed cannot reach the file later (records appended through the cache
    // and not yet written go with it). The current record number stays; move
    // (GotoRecord) before using the record again. Held rewrites go too.
    void DiscardCache();
    int GetVersion() const { return m_header[0]; }
    int GetRecordLength() const { return m_nRecordLength; }
    int GetHeaderLength() const { return m_nHeaderLength; }
    unsigned long GetTotalCount() const { return m_nRecordCount; }
    int GetFieldCount() const { return m_fields.GetSize(); }
    // The field descriptors; displacements count from 1 (byte 0 of a record
    // is the deletion flag).
    const CDbfFieldArray& GetFields() const { return m_fields; }
    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(std::string fileName) { m_strFileName = std::move(fileName); }
    // The memo file in use, or the one that Save creates: see GetFPTFileName.
    std::string GetMemoFileName() const;

    // The text of the last failure ("文件名为空", "打开文件<path>失败!", ...)
    // and a technical detail of it (what was wrong with the file).
    const std::string& GetLastError() const { return m_strLastError; }
    const std::string& GetLastErrorDetail() const { return m_strLastErrorDetail; }

    // --- defining and creating (on a closed object) -----------------------
    void AddField(const DBASE_FIELD& field);
    // Name in UTF-8, stored as at most 10 GBK bytes; flags 0x04 for 'B'.
    void AddField(const char* name, char type, unsigned char length, unsigned char decimals);
    void RemoveAllFields() { m_fields.RemoveAll(); }
    void CalcFieldDisplacement() { m_fields.CalcDisplacement(1); }
    // Creates the table file named by the object's file name with the field
    // list and no records (and, when a field has type 'M', its empty memo
    // file first, block size 64). Each file is written to a temporary name
    // and renamed; a file that another opener holds is not replaced. Does not
    // open the table. 0 when the name is empty, a file cannot be written or
    // the fields do not fit a header.
    [[nodiscard]] int Save(char version);

    // --- cursor (1 when it ends on a live record) -------------------------
    int MoveFirst();
    int MoveNext();
    // MoveNext, with the steps to records the window holds taken here: a
    // walk calls into the file only where it needs the next window.
    int StepNext()
    {
        while (m_bOpen && m_nCurrent < m_nRecordCount && m_nCachedCount > 0 && m_nCurrent + 1 >= m_nFirstCached &&
               m_nCurrent + 1 < m_nFirstCached + m_nCachedCount) {
            m_nCurrentSlot = ++m_nCurrent - m_nFirstCached;
            if (CurrentSlot()[0] != '*')
                return 1;
        }
        return MoveNext();
    }
    int MovePrev();
    int MoveEnd();
    // Makes record n current also when it is deleted (then 0); n = 0 or
    // above the record count changes nothing.
    int GotoRecord(unsigned long n);
    int IsBOF() const;
    int IsEOF() const;
    unsigned long GetRecNum() const { return m_nCurrent; }
    // Live records; walks the table.
    unsigned long GetRecordCount();

    // --- record cache -----------------------------------------------------
    // Sets the capacity in records (at least 1) and returns the old one. On
    // an open table the cache is written back and replaced by an empty one;
    // move before reading fields again.
    int SetCacheNum(int n);
    // While set, AddRecord leaves the header's record count to the end of
    // the run (clearing it) or the next write-back; the file's size tells
    // the count meanwhile.
    void DeferRecordCount(bool defer);
    // While set (tables without memo fields only), appended records are held
    // in memory, one block of bytes, and written with one write when the
    // block is flushed: by FlushAppended, before any other write to the
    // file, and when the table is flushed or closed. Reads see the held
    // records. A failed flush lets its FileException out and keeps the
    // block, so that the caller can take it back (TakeAppended) and write
    // it again in its own way.
    void SetWriteBehind(bool on);
    bool IsWriteBehind() const { return m_bWriteBehind; }
    // Writes the held rewrites (HoldRewrite), then the held block; with keep
    // set both stay held too.
    void FlushAppended(bool keep = false);
    std::size_t GetAppendedBytes() const { return m_appended.size(); }
    // With write-behind on: record n of the file (up to the record count)
    // rewritten whole, record length bytes, deletion flag first. The record
    // is held, as appended ones are: reads see it at once, and it reaches
    // the file at the next flush of the held block, before the block, the
    // held records in record order and a run of consecutive ones with one
    // write. Without write-behind the record is written at once.
    void HoldRewrite(unsigned long n, const unsigned char* record);
    std::size_t GetRewrittenBytes() const { return m_rewrites.size(); }
    // Drops the held rewrites without writing them.
    void DropRewrites();
    // Drops the held block and gives its bytes and their place in the file.
    std::vector<unsigned char> TakeAppended(std::uint64_t& offset);
    // Drops the held block once it is written, keeping its buffer for the
    // next one.
    void DropAppended() { m_appended.clear(); }
    int IsOutBuffer(unsigned long n) const;

    // --- records ----------------------------------------------------------
    // The current record for changing: the cached record itself, or with memo
    // fields a copy that ReleaseCurrentBuffer puts back.
    unsigned char* GetCurrentBuffer();
    // The current record, deletion flag first; with memo fields and fetch 1 a
    // copy, with the record's memo texts loaded into the memo cache (the memo
    // fields of the copy keep their block numbers).
    unsigned char* GetCurrentRecord(int fetch);
    // GetCurrentRecord(0) for reading, without a call.
    const unsigned char* CurrentRecordBytes() const
    {
        return m_cache.empty() ? nullptr : m_cache.data() + m_nCurrentSlot * std::size_t(m_nRecordLength);
    }
    // With memo fields: stores the memo cache's texts, puts their block
    // numbers into the copy and copies it into the cache.
    void ReleaseCurrentBuffer();
    int Edit() { return 1; }
    int Update();
    int UpdateRecord() { return Update(); }
    // Appends a blank record through the cache and makes it current.
    [[nodiscard]] int AddByBuffer();
    // Appends a record straight to the file (record length bytes, deletion
    // flag first; null appends a blank record) with the memo cache's texts as
    // new memos; the current record does not change.
    [[nodiscard]] int AddRecord(const unsigned char* record);
    // The same for a record of size bytes: missing bytes are spaces, extra
    // bytes are ignored.
    [[nodiscard]] int AddRecord(const unsigned char* record, std::size_t size);
    // The form that callers hand a buffer of one zero byte to, to append a
    // blank record that they then fill as the current record after MoveEnd:
    // the buffer is a zero-terminated string, read up to its zero byte (at
    // most a record length) and never beyond; the rest is spaces.
    [[nodiscard]] int AddRecord(const char* record);
    [[nodiscard]] int Delete();
    int DeleteRecord() { return Delete(); }
    // Reads the current record from the file (not the cache) into buffer, of
    // record length bytes; 0 without a current record (buffer then spaces).
    [[nodiscard]] int GetRecord(unsigned char* buffer);
    // Cuts or extends the table to n records.
    void SetTotalCount(unsigned long n);
    // Record n's deletion flag and the bytes of its first field (not
    // terminated); 0 when n is not a record.
    int GetMainCode(int n, char* flag, char* code);
    // Writes record n as flag, code in the first field and spaces, and makes
    // n the record count.
    int SetMainCode(int n, char flag, const char* code);
    // Compacts the table: live records move down over deleted ones, the
    // record count becomes the live count, the file ends after them with
    // 0x1A; memo blocks stay where they are.
    void Fix();

    // --- fields of the current record -------------------------------------
    // Field whose name equals name ignoring ASCII case; -1 when none.
    int GetFieldOrder(const std::string& name) const;
    // 1 when a field name equals name ignoring case and surrounding spaces.
    int IsHisField(const std::string& name) const;

    // A field number at or above the field count gives 0; a negative one
    // throws std::invalid_argument.
    //   'B' double; 'C' 'D' 'L' text without trailing spaces; 'N' 'F' the
    //   decimal value; 'T' the date as "%Y%m%d" or "Invalid DateTime"; any
    //   other type ('M' included) an empty variant (result 1).
    int GetFieldValue(int field, Variant& value);
    //   'B' the double as "%f"; others the bytes up to the first zero byte
    //   without trailing white space.
    int GetFieldValue(int field, std::string& value);
    //   'B' the double; others the decimal value of the bytes (blank is 0).
    int GetFieldValue(int field, double* value);
    int GetFieldValue(const char* name, Variant& value);

    //   'B' the 8 bytes; others printf "%W.Df", cut to the width W.
    int SetFieldValue(int field, double value);
    //   'B' the decimal value of the text; others the text left-aligned,
    //   padded with spaces, cut to the width.
    int SetFieldValue(int field, const std::string& value);
    int SetFieldValue(int field, const char* value);
    //   A double variant into 'B', 'N' and 'F'; a string variant into 'C' and
    //   'D'. Anything else stores nothing and gives 0.
    int SetFieldValue(int field, const Variant& value);
    int SetFieldValue(const char* name, const Variant& value);

    // The named field as text (for 'N' and 'F' the stored number without
    // surrounding spaces, for 'B' as "%f"); empty for 'M' and unknown names.
    std::string GetFieldValueByFieldName(const std::string& name);
    // Stores the text as a string variant; the setter's result.
    int SetFieldValueByFieldName(const std::string& name, const std::string& value);

    // --- memo fields --------------------------------------------------------
    // The entry of the k-th 'M' field, k the number of 'M' fields among
    // fields 0 to field; a field outside the fields or without an 'M' field at
    // or before it throws std::invalid_argument.
    std::string GetMemoFieldValue(int field);
    [[nodiscard]] int SetMemoFieldValue(int field, const std::string& text);
    void ClearMemoFields();

    // --- searching ------------------------------------------------------------
    // From the first live record on, the first whose value of fieldName (as
    // GetFieldValueByFieldName gives it) begins with value.
    int FindFirst(const std::string& fieldName, const std::string& value);
    // The current record and the live records after it.
    int Find(const DfFindCondition& condition);
    int FindFirst(const DfFindCondition& condition);
    int FindNext(const DfFindCondition& condition);

protected:
    // The memo file name of a table path: the name without its ".dbf" ending
    // (any case) plus ".FPT", in the table's folder.
    static std::string GetFPTFileName(const char* tablePath);
    // The memo file name that the old system formed (upper-cased, trailing
    // '.', 'D', 'B' and 'F' removed), in the table's folder.
    static std::string GetLegacyFPTFileName(const char* tablePath);
    bool OpenFPTIfNeeded();
    void FetchMemos(const unsigned char* record);
    void UpdateMemos(unsigned char* record, const unsigned char* oldRecord, unsigned char* target);

private:
    struct MemoEntry {
        int field;
        std::uint32_t block;
        std::string text;  // GBK bytes
    };

    bool Fail(std::string text, std::string detail = {});
    bool ReadHeader();
    // Reads the window from the record first on: the cache's capacity, or
    // at most `most` records (no more than the cache holds).
    void FileToBuffer(unsigned long first, unsigned long most = ~0UL);
    // The records to read for the window that follows the current one on a
    // walk forward: twice the last walk window, from the cache's capacity up
    // to kWalkBytes of records, the cache grown to hold them. A walk thus
    // costs one read a large block, while a record visited alone, or a short
    // run, still reads what the capacity says.
    unsigned long NextWalkWindow();
    // Whether record n is the one right after the window (a step forward).
    bool FollowsWindow(unsigned long n) const { return m_nCachedCount > 0 && n == m_nFirstCached + m_nCachedCount; }
    void BufferToFile();
    // Reads from the file with the held rewritten and appended records laid
    // over.
    std::size_t ReadWithAppended(std::uint64_t offset, void* buffer, std::size_t size);
    void MarkDirty(std::size_t slot);
    void LoadWindowEndingAt(unsigned long n);
    bool IsLiveSlot(unsigned long n);
    // Moves on to the next live record after the current one; false at the end.
    bool ScanForward();
    void MakeCache();
    void BuildMemoCache();
    void ResetState();
    void WriteRecordCount();
    std::uint64_t RecordOffset(unsigned long n) const;
    const DBASE_FIELD* FieldForRead(int field) const;
    unsigned char* CurrentSlot() { return m_cache.data() + m_nCurrentSlot * m_nRecordLength; }
    MemoEntry& MemoEntryFor(int field);
    std::uint32_t StoreMemo(std::uint32_t oldBlock, const std::string& text);
    bool FindMemoFile(std::string& path);

    DfStorage* m_pStorage;
    DbfLine m_line;
    std::unique_ptr<DfStream> m_file;
    std::unique_ptr<DfMemoFile> m_memo;
    std::string m_strMemoFileName;
    std::string m_strFileName;
    std::string m_strLastError;
    std::string m_strLastErrorDetail;

    unsigned char m_header[32] = {};
    unsigned long m_nRecordCount = 0;      // in memory, deleted records included
    unsigned long m_nFileRecordCount = 0;  // as the file's header says
    int m_nHeaderLength = 0;
    int m_nRecordLength = 0;
    CDbfFieldArray m_fields;

    std::vector<unsigned char> m_cache;
    int m_nCacheCapacity = 10;
    static constexpr std::size_t kWalkBytes = std::size_t{1} << 16;
    unsigned long m_nWalkWindow = 0;  // records of the last walk window; 0 off a walk
    unsigned long m_nFirstCached = 0;
    unsigned long m_nCachedCount = 0;
    std::size_t m_nCurrentSlot = 0;
    unsigned long m_nCurrent = 0;
    bool m_bOpen = false;
    bool m_bDirty = false;
    // Records were appended since the header's count was last written.
    bool m_bCountPending = false;
    bool m_bDeferCount = false;
    // The slots of the window changed since it was last written: [first, end).
    std::size_t m_nDirtyFirst = 0;
    std::size_t m_nDirtyEnd = 0;

    // Appended records not yet written (SetWriteBehind), from m_nAppendedAt.
    bool m_bWriteBehind = false;
    std::vector<unsigned char> m_appended;
    std::uint64_t m_nAppendedAt = 0;
    // Records of the file rewritten and not yet written (HoldRewrite): the
    // record number and where its bytes lie in m_rewrites, by record number
    // (rewrites mostly come in that order and are added at the end).
    std::vector<std::pair<unsigned long, std::size_t>> m_rewritten;
    std::vector<unsigned char> m_rewrites;

    std::vector<unsigned char> m_recordCopy;
    std::vector<MemoEntry> m_memoCache;
    bool m_bHasMemo = false;
};

DBF_CORE_END

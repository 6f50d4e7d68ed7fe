#pragma once

// MnDatabase: the keyed table. Its records live in a split table set
// (MnSplitTable: <name>_0.dbf, <name>_<n>.dbf, <name>.fdi) and a persistent
// index (MnDbfIndex: <name>.tdx) maps each record's key to its record number.
// The key is made from the values of the key fields; the table is also a
// CTdoFieldSetter over its current record, whose buffer has no deletion flag
// (displacements from 0).
//
// Keys. In the asset-line build (Marsinth) the index holds the full form of a
// key: a first key field (the unit code) shorter than its width is filled to
// it with 0x01 bytes, the other key fields follow at their full width; Key()
// gives the display form without the fill. The client-line build (Corbelle,
// DBF_CLIENT_LINE) keeps keys exactly as the key fields spell them, and every
// table holds the period date in field 0 (P_DATE) and the unit code in field
// 1 (P_MAINCODE).
//
// Texts that cross this interface are UTF-8; the files and the index hold
// GBK bytes, and widths and key lengths count those bytes. A failure leaves
// its text in GetLastError; the class shows a message only when ReIndex
// cannot index a record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/DbaseField.h"
#include "dbf/DbfExport.h"
#include "dbf/DbfFieldArray.h"
#include "dbf/TdoFieldSetter.h"
#include "dbf/TdoTables.h"

DBF_CORE_BEGIN

class DfStorage;
class MnDbfIndex;
class MnSplitTable;

DBF_CORE_END

DBF_NAMESPACE_BEGIN

class DBF_API MnDatabase : public CTdoTables, public CTdoFieldSetter {
public:
    MnDatabase();
    // Files on the given storage, which must outlive the table.
    explicit MnDatabase(DfStorage& storage);
    // Closes an open table (saving its index).
    ~MnDatabase() override;
    MnDatabase(const MnDatabase&) = delete;
    MnDatabase& operator=(const MnDatabase&) = delete;

    // --- CTdoTables ---------------------------------------------------------
    int GetFieldCount() const override { return m_fields.GetSize(); }
    bool IsBOF() const override;
    bool IsEOF() const override;
    bool Move(long record) override;
    void AddNew() override;
    void Delete() override {}

    // --- further virtual operations, in slot order ------------------------
    virtual std::vector<unsigned char>& Fixed() { return m_record; }
    // Opens <folder>/<name>; the third argument (an index name) is ignored:
    // a table has one index. Lets a FileException out for a description file
    // that cannot be opened or is bad. An index that does not know every
    // live record, or knows records that are gone (the table's process was
    // killed before Close), is rebuilt from the records; GetLastError then
    // says so and the open succeeds.
    [[nodiscard]] virtual bool Open(const char* folder, const char* name, const char* indexName = nullptr);
    // Creates an empty table of the fields; the key is made of the named
    // fields in the given order (names compared exactly). Key names, their
    // total width (1 to 240) and count (1 to 6) are checked before any file
    // is written. The last argument has no effect.
    [[nodiscard]] virtual bool Create(const char* folder, const char* name, const DBASE_FIELD* fields, long count,
                        const std::vector<std::string>& keyFieldNames, int recreate = 1);
    virtual bool Find(const char* key);
#ifdef DBF_CLIENT_LINE
    virtual bool FindFirst(const char* prefix, std::string& key);
#else
    // With level non-zero the text is a whole unit code: only keys of that
    // unit match; with level 0 it is a plain prefix of the full keys.
    virtual bool FindFirst(const char* text, std::string& key, int level);
#endif
    virtual bool FindNext(std::string& key);
    // Record number of the key, 0 when absent; the current record stays.
    virtual int FindRec(const char* key);
    // Prefix walk over the index only; keys come back as the index holds them.
    virtual int FindRecFirst(const char* prefix, std::string& key);
    virtual int FindRecNext(std::string& key);
    // Every index key (its GBK bytes, as FindRecFirst("") and FindRecNext
    // find them before they give them as UTF-8) with its record number, in
    // key order, until visit returns false; visit must not change the table.
    // The place of FindRecNext stays where it is. False when the table is
    // not open.
    bool ForEachIndexKey(const std::function<bool(std::string_view key, int record)>& visit) const;
    virtual void CancelUpdate();

    // --- life of a table ----------------------------------------------------
    [[nodiscard]] bool Close();
    [[nodiscard]] bool Flush();
    [[nodiscard]] bool FlushIndex();
    [[nodiscard]] bool ClearAllData();
    // Between the two, appended records write the files' record counts once,
    // at the end (a table whose writer is killed meanwhile opens by its
    // files' sizes). EndAppends is false when a count cannot be written.
    // With writeBehind (tables without memo fields), appended records also
    // reach the files in large blocks, and rewritten ones with them
    // (MnSplitTable::SetWriteBehind): a write that fails shows at the next
    // flush point (an Update that fills a block, a rewrite of a held record,
    // a Delete, FlushAppends, EndAppends, Flush, Close), which is then false
    // and leaves the table, its index too, as writes one at a time that
    // stopped at the refused record leave it. A caller with writeBehind
    // stops at its first failure.
    void BeginAppends(bool writeBehind = false);
    [[nodiscard]] bool EndAppends();
    [[nodiscard]] bool FlushAppends();
    // Rebuilds the index from the records. Also works on a table whose open
    // failed on its index, when this object knew the key fields before.
    [[nodiscard]] bool ReIndex();
    const std::string& GetLastError() const { return m_strLastError; }

    // --- navigation ---------------------------------------------------------
    bool MoveFirst();
    // Past the last record the end flag is set and every field reads empty.
    bool MoveNext();
    bool MovePrev();
    bool MoveLast();
    // -1 (all bits set) when the table is not open.
    unsigned long GetCurRecordNum() const;
    // Calls visit with Key() of every record a walk from MoveFirst by
    // MoveNext lands on, in that order, reading the records in large windows;
    // the walk stops at a record that cannot be read, as that one does, and
    // ends past the last record. False when the table is not open.
    bool ForEachKey(const std::function<void(const std::string&)>& visit);
    // The walk from MoveFirst by MoveNext of a reader of some units' records:
    // wanted gets the unit text of every record the walk lands on (what
    // Unit() would hold there, trailing blanks kept), and visit is called on
    // each record it accepts, as the current record whose fields read as
    // after Move (GetFieldValue, GetCurRecordNum); Key(), Unit() and Date()
    // are not kept up during the walk. Other records are looked at only for
    // their unit's bytes. A record that cannot be read ends the walk with
    // the table as the MoveNext walk leaves it there; past the last record
    // the table is where that walk leaves it too. visit must not move or
    // change the table. False when the table is not open.
    bool ForEachRecordOf(const std::function<bool(std::string_view)>& wanted, const std::function<void()>& visit);
    // The same walk calling wanted and visit directly, for readers whose
    // work a record is small beside the walk (defined in dbf/DatabaseWalk.h).
    template <typename Wanted, typename Visit>
    bool WalkRecordsOf(Wanted&& wanted, Visit&& visit);

    // --- keys -------------------------------------------------------------
#ifdef DBF_CLIENT_LINE
    std::string& Key() { return m_strKey; }
#else
    std::string Key() const { return GetKeyValue(m_strKey); }
    std::string GetFullKeyValue(const std::string& key) const;
    std::string GetKeyValue(const std::string& fullKey) const;
    std::string GetFullMainCode(const std::string& code) const;
    std::string GetMainCode(const std::string& text) const;
#endif
    int GetKeyLen() const { return m_nKeyLength; }
    int GetCountOfKeyField() const { return static_cast<int>(m_keyFields.size()); }
    // The field orders the key is made of, in key order.
    const std::vector<std::uint32_t>& GetKeyFieldOrders() const { return m_keyFields; }
    int GetUnitCount();
    // The index's change count (MnDbfIndex::GetChangeCount): a reader that
    // keeps record numbers it found for keys knows by it when they may no
    // longer be what a search would find. Closing and opening change it.
    std::uint64_t GetKeyChangeCount() const;
    // Writes a key into the key fields of the current record.
    void SetKeyFields(const std::string& key);
    void EnsurePostionKey(const std::string& key);
#ifdef DBF_CLIENT_LINE
    int GetSubKeyCount(const std::string& prefix);
    int GetSubKeyList(const std::string& prefix, std::vector<std::string>& list);
#else
    int GetSubKeyCount(const std::string& text, int level);
    int GetSubKeyList(const std::string& text, std::vector<std::string>& list, int level);
#endif

    // --- editing ------------------------------------------------------------
    [[nodiscard]] bool AddRecord(const std::string& date, const std::string& unit);
    bool Edit();
    // Move and Edit with one read of the record: what Edit would read again
    // right after the move is the record as the move read it.
    bool MoveToEdit(long record);
    // Appends and indexes a new record (after AddNew/AddRecord) or writes the
    // current one back; false when the key exists, a record number would not
    // fit the index, or a write fails.
    [[nodiscard]] bool Update();
    // Update of a record read with Edit and kept with BackupRecord: nothing
    // is written when the record is still byte for byte its backup. `written`
    // tells which it was.
    [[nodiscard]] bool UpdateIfChanged(bool& written);
    [[nodiscard]] bool Delete(const std::string& key);
    [[nodiscard]] bool DeleteAll(const std::string& unit);
    void ClearRecords(int wholeUnits);
    [[nodiscard]] bool ModifyKey(const std::string& oldKey, const std::string& newKey, int indexOnly);
    // Points the key at another record number; on failure the old entry stays.
    [[nodiscard]] bool ModifyRecordNumOfKey(const std::string& key, int recNo);
    [[nodiscard]] bool ReplaceAll(const std::string& oldUnit, const std::string& newUnit);
    [[nodiscard]] bool CopyRecord(const std::string& key, MnDatabase* target, int all);

    // --- fields of the current record ---------------------------------------
    bool GetFieldInfo(int index, DBASE_FIELD& field) const;
    // Compared exactly as stored; -1 when absent.
    int GetFieldOrderFromName(const std::string& name) const;
    std::string GetFieldValueByFieldName(const std::string& name);
    std::string& Unit() { return m_strUnit; }
    std::string& Date() { return m_strDate; }
    std::string GetDBFileName() const { return m_strPath; }

    // --- backup record -----------------------------------------------------
    [[nodiscard]] bool BackupRecord();
    [[nodiscard]] bool ImportBackupRecord(const std::vector<unsigned char>& record);
    [[nodiscard]] bool RestoreRecord();
    bool BakGetFieldValue(int index, std::string& value);
    bool BakGetFieldValue(int index, double& value);
    bool BakGetFieldValue(int index, Variant& value);
    bool BakSetFieldValue(int index, const char* value);
    bool BakSetFieldValue(int index, double value);
    bool BakSetFieldValue(int index, const Variant& value);

    // --- rewrites that leave a record as it is --------------------------------
    // The rewrite of a record: MoveToEdit, BackupRecord, ClearData,
    // SetKeyFields(key), SetFieldValue(field, double) of some fields, then
    // UpdateIfChanged. A pattern is a record that such a rewrite has just
    // left byte for byte as it was (written false), kept with its key and
    // the fields the rewrite writes. It is usable when it can tell of other
    // records: in the client line, with a key of ASCII bytes, fields that
    // are 'B' fields and no key, date or unit field, and no memos.
    struct RewritePattern {
        std::vector<unsigned char> record;
        std::string key;
        std::vector<int> fields;
        bool usable = false;
    };
    void KeepRewritePattern(const std::string& key, const std::vector<int>& fields, RewritePattern& pattern) const;
    // Whether the same rewrite of another record, to a key of the same
    // length and with these values of the pattern's fields, would also
    // leave it as it is: told from the record's stored bytes, without a key
    // built or a text decoded. False when that cannot be told (a pattern not
    // usable, a key with bytes that are no ASCII, a record that cannot be
    // read or whose date or unit bytes are not the pattern's): the rewrite
    // itself then tells. The current record stays; the files' cursor is
    // left on the record read, as the rewrite's move leaves it, so that a
    // caller moves before it walks on.
    bool RewriteLeavesAsIs(long record, const std::string& key, const double* values, const RewritePattern& pattern,
                           std::vector<unsigned char>& scratch);

protected:
    bool Fetch(long flags) override;
    void GetKeyFromFields();
    // The last text FetchText decoded from a field: the field (-1: none), its
    // stored bytes and its text.
    struct TextMemo {
        int field = -1;
        std::string bytes;
        std::string text;
    };
    // A field's text as GetFieldValue gives it, into value; a run of records
    // of one unit (its rows lie together) decodes its unit and date once.
    void FetchText(int field, std::string& value, TextMemo& memo);
    std::string GetMemoFieldValue(int index) override;
    bool SetMemoFieldValue(int index, const std::string& text) override;
    std::string GetFieldsFileName(const char* folder, const char* name) const;

private:
    bool Fail(std::string text);
    // Writes the date and unit kept with the record into their fields, as
    // every write of a record does.
    void FillRecordFields();
    // The write of a text into a field of the record: a text written there
    // last time (a run of records of one unit) copies the bytes it wrote.
    void FillText(int field, const std::string& value, TextMemo& memo);
    // What Update does once FillRecordFields has run.
    [[nodiscard]] bool WriteFilledRecord();
    // Where a walk by MoveNext past the last record leaves the table: every
    // field empty, no key, unit or date.
    void LeavePastTheEnd();
    // What the record walk of WalkRecordsOf reads and where it ended.
    struct RecordsOfWalk;
    // False when the table walks by moves: a memo that cannot be read stops
    // a walk of moves, and a unit field of another type reads through
    // GetFieldValue.
    bool BeginRecordsOf(RecordsOfWalk& walk) const;
    // Where the record walk leaves the table, as the walk of moves does.
    void EndRecordsOf(const RecordsOfWalk& walk);
    // A unit's bytes that are no ASCII, in UTF-8 (into text).
    static std::string_view UnitText(std::string_view bytes, std::string& text);
    // After a cursor move of the store: makes its record current and reads it.
    bool Arrive(bool moved);
    // The state that Open and Create share once the files are in place.
    void BecomeOpen(std::vector<std::uint32_t> keyFields, int keyLength);
    // The key a search hands back: the full key in the client line, the
    // display form in the asset line.
#ifdef DBF_CLIENT_LINE
    std::string FoundKey() const { return m_strKey; }
#else
    std::string FoundKey() const { return Key(); }
#endif
    void AttachFields();
    bool Land(const std::string& foundKey);
    std::string KeyTextBytes() const;
    // Appends the bytes KeyTextBytes gives; true when one is no ASCII.
    bool AppendKeyTextBytes(std::string& text) const;
    std::string FullKeyBytes(const std::string& keyText) const;
    std::string SearchPrefix(const std::string& text, int level) const;
    std::vector<std::string> CollectKeys(const std::string& prefix);
    void WriteKeyPart(int field, std::string_view bytes);
    // The same into the bytes of a record of this table.
    static void WriteKeyPartAt(unsigned char* record, const DBASE_FIELD& field, std::string_view bytes);
    int FieldWidth(int field) const;
    int TailLength() const;
    bool OpenStoreForIndex();
    // ReIndex, with or without its message for a key that the index refuses;
    // refused (when given) counts those keys.
    bool Rebuild(bool tell, int* refused);
    bool IndexKnowsEveryRecord();
    // After a failed flush of held appends: the keys of the records that
    // the files no longer hold leave the index.
    void DropLostKeys();

    std::string m_strPath;
    std::string m_strFolder;
    std::string m_strName;
    std::unique_ptr<MnDbfIndex> m_index;
    std::unique_ptr<MnSplitTable> m_store;
    std::string m_strUnit;
    std::string m_strDate;
    std::string m_strKey;  // UTF-8; the full form in the asset-line build
    long m_nCurRecord = 0;
    std::vector<std::uint32_t> m_keyFields;
    int m_nKeyLength = 0;
    int m_nEditMode = 2;
    std::vector<unsigned char> m_record;
    std::vector<unsigned char> m_backup;
    // Keys of the records appended with write-behind since the last flush.
    std::vector<std::pair<long, std::string>> m_heldKeys;
    CDbfFieldArray m_fields;
    std::unordered_map<std::string, int> m_fieldOrders;  // name as stored, first order of it
#ifndef DBF_CLIENT_LINE
    int m_nFirstKeyField = 1;
#endif
    TextMemo m_unitMemo;
    TextMemo m_dateMemo;
    TextMemo m_unitWritten;
    TextMemo m_dateWritten;
    std::string m_strLastError;
};

DBF_NAMESPACE_END

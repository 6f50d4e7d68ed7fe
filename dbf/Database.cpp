// MnDatabase: life of a table, fields of the current record, backup record.

#include "dbf/Database.h"

#include <algorithm>
#include <cstring>

#include "dbf/BTreeNode.h"
#include "dbf/DatabaseText.h"
#include "dbf/DatabaseWalk.h"
#include "dbf/DbfIndex.h"
#include "dbf/DbfMessages.h"
#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"
#include "dbf/SplitTable.h"
#include "platform/fs/Path.h"

DBF_NAMESPACE_BEGIN

namespace {

// The text of an unknown key field name.
constexpr const char* kKeyFieldNotFound = "索引字段未找到!";
constexpr std::size_t kMaxKeyFields = 6;

}  // namespace

MnDatabase::MnDatabase() : MnDatabase(DfStorage::Files()) {}

MnDatabase::MnDatabase(DfStorage& storage)
    : m_index(std::make_unique<MnDbfIndex>()), m_store(std::make_unique<MnSplitTable>(storage))
{
    m_index->SetStorage(storage);
}

MnDatabase::~MnDatabase()
{
    // A destructor cannot report; callers that must know call Close first.
    if (m_bOpen)
        static_cast<void>(Close());
}

bool MnDatabase::Fail(std::string text)
{
    m_strLastError = std::move(text);
    return false;
}

// Takes the store's fields as the table's, with displacements from 0, and
// binds the field setter to the current record.
void MnDatabase::AttachFields()
{
    m_store->GetFields(m_fields);
    m_fields.CalcDisplacement(0);
    // Callers resolve field names per cell: a table of hundreds of fields is
    // looked up by a hash, the first field of a name winning as before.
    m_fieldOrders.clear();
    m_fieldOrders.reserve(static_cast<std::size_t>(m_fields.GetSize()));
    for (int i = 0; i < m_fields.GetSize(); ++i)
        m_fieldOrders.emplace(std::string(m_fields[i].Name()), i);
    m_record.assign(static_cast<std::size_t>(std::max(0L, m_store->GetDataLength())), ' ');
    m_backup.clear();
    Init(m_record.data(), m_fields.GetData(), m_fields.GetSize());
    m_unitMemo.field = -1;
    m_dateMemo.field = -1;
    m_unitWritten.field = -1;
    m_dateWritten.field = -1;
}

int MnDatabase::FieldWidth(int field) const
{
    return field >= 0 && field < m_fields.GetSize() ? m_fields[field].length : 0;
}

bool MnDatabase::Open(const char* folder, const char* name, const char*)
{
    // Opening closes the table open before; as always, a failure to write it
    // out does not stop the new open.
    if (m_bOpen)
        static_cast<void>(Close());
    m_strLastError.clear();
    if (!folder || !name || !Path::IsSafeName(name))
        return Fail(DbfOpenFailedText(name ? name : ""));
    m_strFolder = folder;
    m_strName = name;
    m_strPath = Path::Join(folder, name);

    std::vector<std::uint32_t> keyFields;
    if (!m_index->Open(m_strFolder, m_strName, {}, keyFields))
        return Fail(DbfOpenFailedText(m_strPath + ".tdx"));
    // A failed open changes nothing on disk: the index is dropped unsaved.
    bool opened = false;
    try {
        opened = m_store->Open(m_strFolder, m_strName);
    } catch (...) {
        m_index->ResetIndex();
        throw;
    }
    if (!opened) {
        m_index->ResetIndex();
        return Fail(DbfOpenFailedText(MnSplitTable::PartFileName(m_strFolder, m_strName, 0)));
    }
    AttachFields();

    int keyLength = 0;
    bool keysFit = !keyFields.empty() && keyFields.size() <= kMaxKeyFields;
    for (std::uint32_t field : keyFields) {
        keysFit = keysFit && field < static_cast<std::uint32_t>(m_fields.GetSize());
        keyLength += FieldWidth(static_cast<int>(field));
    }
    if (!keysFit || keyLength < 1 || keyLength > BTreeLayout::kMaxKeyLength) {
        m_index->ResetIndex();
        m_store->Close();
        return Fail(DbfOpenFailedText(m_strPath + ".tdx"));
    }
    BecomeOpen(std::move(keyFields), keyLength);
    if (!IndexKnowsEveryRecord()) {
        int refused = 0;
        const bool saved = Rebuild(false, &refused);
        m_strLastError = DbfIndexRebuiltText(m_strPath + ".tdx", refused, saved);
    }
    m_nCurRecord = m_store->GetRecNum();
    if (m_store->MoveFirst()) {
        m_nCurRecord = m_store->GetRecNum();
        Fetch(65535);
    }
    return true;
}

bool MnDatabase::Create(const char* folder, const char* name, const DBASE_FIELD* fields, long count,
                        const std::vector<std::string>& keyFieldNames, int)
{
    // Opening closes the table open before; as always, a failure to write it
    // out does not stop the new open.
    if (m_bOpen)
        static_cast<void>(Close());
    m_strLastError.clear();
    if (!folder || !name || !Path::IsSafeName(name) || count < 0 || (count > 0 && !fields))
        return Fail(DbfOpenFailedText(name ? name : ""));

    // Everything the index needs is checked before a file is written.
    std::vector<std::uint32_t> keyFields;
    int keyLength = 0;
    for (const std::string& keyName : keyFieldNames) {
        long found = -1;
        for (long i = 0; i < count && found < 0; ++i)
            if (fields[i].Name() == keyName)
                found = i;
        if (found < 0)
            return Fail(kKeyFieldNotFound);
        keyFields.push_back(static_cast<std::uint32_t>(found));
        keyLength += fields[found].length;
    }
    if (keyFields.empty() || keyFields.size() > kMaxKeyFields || keyLength < 1 || keyLength > BTreeLayout::kMaxKeyLength)
        return Fail(kKeyFieldNotFound);

    m_strFolder = folder;
    m_strName = name;
    m_strPath = Path::Join(folder, name);
    if (!m_store->Create(m_strFolder, m_strName, nullptr, 0, fields, count)) {
        m_store->Close();
        return Fail(DbfOpenFailedText(MnSplitTable::PartFileName(m_strFolder, m_strName, 0)));
    }
    if (!m_index->Create(m_strFolder, m_strName, {}, {}, {}, keyFields, keyLength, 0) || !m_index->Flush()) {
        m_index->ResetIndex();
        m_store->Close();
        return Fail(DbfOpenFailedText(m_strPath + ".tdx"));
    }
    AttachFields();
    BecomeOpen(std::move(keyFields), keyLength);
    m_nCurRecord = 0;
    return true;
}

void MnDatabase::BecomeOpen(std::vector<std::uint32_t> keyFields, int keyLength)
{
    m_keyFields = std::move(keyFields);
    m_nKeyLength = keyLength;
#ifndef DBF_CLIENT_LINE
    m_nFirstKeyField = static_cast<int>(m_keyFields[0]);
#endif
    m_bOpen = true;
    m_nEditMode = 2;
    m_strKey.clear();
    m_strUnit.clear();
}

bool MnDatabase::Close()
{
    if (!m_bOpen)
        return true;
    // Held appends first, so that the saved index knows only written records.
    const bool appendsWritten = FlushAppends();
    bool indexSaved = m_index->Close() != 0;
    bool partsFlushed = m_store->Flush();
    m_store->Close();
    m_index->ResetIndex();
    m_bOpen = false;
    m_backup.clear();
    // The key fields stay known, so that ReIndex can rebuild a damaged index.
    return indexSaved && partsFlushed && appendsWritten;
}

bool MnDatabase::Flush()
{
    if (!m_bOpen || !FlushAppends() || !m_index->Flush())
        return false;
    return m_store->Flush();
}

void MnDatabase::BeginAppends(bool writeBehind)
{
    if (!m_bOpen)
        return;
    static_cast<void>(m_store->DeferRecordCount(true));
    if (writeBehind)
        static_cast<void>(m_store->SetWriteBehind(true));
}

bool MnDatabase::EndAppends()
{
    if (!m_bOpen)
        return true;
    const bool written = FlushAppends();
    static_cast<void>(m_store->SetWriteBehind(false));
    return m_store->DeferRecordCount(false) && written;
}

bool MnDatabase::FlushAppends()
{
    if (!m_bOpen || m_store->FlushAppends()) {
        m_heldKeys.clear();
        return true;
    }
    DropLostKeys();
    return false;
}

void MnDatabase::DropLostKeys()
{
    const long total = static_cast<long>(m_store->GetTotalCount());
    for (const auto& [record, key] : m_heldKeys)
        if (record > total)
            m_index->RemoveKey(key);
    m_heldKeys.clear();
}

bool MnDatabase::FlushIndex() { return m_bOpen && m_index->Flush(); }

bool MnDatabase::ClearAllData()
{
    if (!m_bOpen)
        return false;
    CDbfFieldArray fields = m_fields;
    std::vector<std::string> keyNames;
    for (std::uint32_t field : m_keyFields)
        keyNames.emplace_back(m_fields[static_cast<int>(field)].Name());
    std::string folder = m_strFolder;
    std::string name = m_strName;
    static_cast<void>(Close());  // the files are made anew below
    m_keyFields.clear();
    return Create(folder.c_str(), name.c_str(), fields.GetData(), fields.GetSize(), keyNames, 1);
}

bool MnDatabase::IsBOF() const { return m_store->IsBOF(); }
bool MnDatabase::IsEOF() const { return m_store->IsEOF(); }

unsigned long MnDatabase::GetCurRecordNum() const
{
    return m_bOpen ? static_cast<unsigned long>(m_nCurRecord) : static_cast<unsigned long>(-1);
}

bool MnDatabase::Move(long record)
{
    if (!m_bOpen || !m_store->GotoRecord(record))
        return false;
    m_nCurRecord = record;
    return Fetch(65535);
}

bool MnDatabase::Arrive(bool moved)
{
    if (!moved)
        return false;
    m_nCurRecord = m_store->GetRecNum();
    return Fetch(65535);
}

bool MnDatabase::MoveFirst()
{
    return m_bOpen && Arrive(m_store->MoveFirst());
}

void MnDatabase::LeavePastTheEnd()
{
    ClearData();
    m_strKey.clear();
    m_strUnit.clear();
    m_strDate.clear();
}

bool MnDatabase::MoveNext()
{
    if (!m_bOpen)
        return false;
    if (!m_store->MoveNext()) {
        LeavePastTheEnd();
        return false;
    }
    return Arrive(true);
}

bool MnDatabase::ForEachKey(const std::function<void(const std::string&)>& visit)
{
    if (!m_bOpen)
        return false;
    // The key fields' places in the record, looked up once for the walk.
    struct KeyPart {
        std::size_t width;
        bool trimmed;
    };
    std::vector<KeyPart> parts;
    std::vector<MnSplitTable::DataRange> ranges;
    for (std::uint32_t index : m_keyFields) {
        const DBASE_FIELD& field = m_fields[static_cast<int>(index)];
        if (field.type == 'C' || field.type == 'D') {
            parts.push_back({field.length, field.type == 'C'});
            ranges.push_back({static_cast<long>(field.displacement), static_cast<long>(field.length)});
        }
    }
    // What Arrive and Fetch do on each record, reading only the key bytes:
    // no copy of the record, no memo, no unit field. The key's bytes are
    // those KeyTextBytes gives; a key of ASCII bytes (the usual unit code)
    // reads the same in UTF-8 and needs no converter.
#ifndef DBF_CLIENT_LINE
    std::string bytes;
#endif
    const bool walked = m_store->ForEachLiveRanges(ranges, [&](unsigned long recNo, const unsigned char* const* at) {
        m_nCurRecord = static_cast<long>(recNo);
        if (!at)
            return false;
#ifdef DBF_CLIENT_LINE
        std::string& key = m_strKey;
#else
        std::string& key = bytes;
#endif
        key.clear();
        unsigned char high = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto* text = reinterpret_cast<const char*>(at[i]);
            std::size_t end = 0;
            if (parts[i].trimmed) {
                // Up to a zero byte, then without the white space
                // std::isspace knows in the C locale.
                while (end < parts[i].width && text[end] != '\0')
                    ++end;
                while (end > 0 && (text[end - 1] == ' ' || (text[end - 1] >= '\t' && text[end - 1] <= '\r')))
                    --end;
            } else {
                end = parts[i].width;
            }
            for (std::size_t k = 0; k < end; ++k)
                high |= static_cast<unsigned char>(text[k]);
            key.append(text, end);
        }
#ifdef DBF_CLIENT_LINE
        if (high >= 0x80)
            m_strKey = DatabaseText::Utf8(m_strKey);
#else
        // 0x01, the fill of the full form, is ASCII too.
        if (high < 0x80)
            m_strKey = FullKeyBytes(bytes);
        else
            m_strKey = DatabaseText::Utf8(FullKeyBytes(bytes));
#endif
        visit(Key());
        return true;
    });
    // A record the parts do not all hold ends the walk on it as the read of
    // the whole record does, with what that read leaves in the record. (The
    // key fields lie in one part each, as every field does.)
    if (!walked) {
        (void)m_store->ReadRecord(m_nCurRecord, m_record.data(), nullptr, 1);
        return true;
    }
    // Where a walk past the end leaves the table.
    if (walked)
        LeavePastTheEnd();
    return true;
}

bool MnDatabase::ForEachRecordOf(const std::function<bool(std::string_view)>& wanted,
                                 const std::function<void()>& visit)
{
    return WalkRecordsOf(wanted, visit);
}

bool MnDatabase::BeginRecordsOf(RecordsOfWalk& walk) const
{
#ifdef DBF_CLIENT_LINE
    const int unitField = 1;
#else
    const int unitField = m_nFirstKeyField;
#endif
    const DBASE_FIELD* unit = unitField >= 0 && unitField < m_fields.GetSize() ? &m_fields[unitField] : nullptr;
    for (int f = 0; f < m_fields.GetSize(); ++f)
        if (m_fields[f].type == 'M')
            return false;
    if (!unit || (unit->type != 'C' && unit->type != 'D'))
        return false;
    walk.ranges = m_store->GetPartRanges();
    walk.parts = walk.ranges.size();
    walk.ranges.push_back({static_cast<long>(unit->displacement), static_cast<long>(unit->length)});
    walk.unitWidth = unit->length;
    walk.trimmed = unit->type == 'C';
    return true;
}

std::string_view MnDatabase::UnitText(std::string_view bytes, std::string& text)
{
    text = DatabaseText::Utf8(std::string(bytes));
    return text;
}

void MnDatabase::EndRecordsOf(const RecordsOfWalk& walk)
{
    if (walk.failed) {
        // What the walk of moves leaves at a record it cannot read: the last
        // record's key, unit and date, the record number and whatever of the
        // record the failed read copied.
        if (walk.last) {
            m_nCurRecord = walk.last;
            static_cast<void>(Fetch(65535));
        }
        m_nCurRecord = walk.failed;
        static_cast<void>(m_store->ReadRecord(m_nCurRecord, m_record.data(), nullptr, 1));
    } else if (walk.last) {
        LeavePastTheEnd();
    }
}

bool MnDatabase::MovePrev()
{
    return m_bOpen && Arrive(m_store->MovePrev());
}

bool MnDatabase::MoveLast()
{
    return m_bOpen && Arrive(m_store->MoveLast());
}

bool MnDatabase::Fetch(long flags)
{
    if (!m_bOpen || !m_store->ReadRecord(m_nCurRecord, m_record.data(), nullptr, (flags & 2) ? 1 : 0))
        return false;
    GetKeyFromFields();
#ifdef DBF_CLIENT_LINE
    FetchText(0, m_strDate, m_dateMemo);
    FetchText(1, m_strUnit, m_unitMemo);
#else
    FetchText(m_nFirstKeyField, m_strUnit, m_unitMemo);
#endif
    return true;
}

void MnDatabase::FetchText(int field, std::string& value, TextMemo& memo)
{
    // Texts and dates read from their bytes alone; a memo field is read anew.
    const DBASE_FIELD* info = field >= 0 && field < m_fields.GetSize() ? &m_fields[field] : nullptr;
    if (!info || (info->type != 'C' && info->type != 'D')) {
        value.clear();
        GetFieldValue(field, value);
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(m_record.data()) + info->displacement, info->length);
    // An ASCII text (a unit code, a date) is read from its bytes as
    // GetFieldValue reads it, for less than the memo's comparison and copies
    // cost; the memo keeps what it holds for the texts it saves converting.
    if (info->type == 'C'
        && std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        FieldCodec::ReadText(value, m_record.data() + info->displacement, info->length, true);
        return;
    }
    if (field == memo.field && bytes == memo.bytes) {
        value = memo.text;
        return;
    }
    value.clear();
    GetFieldValue(field, value);
    memo.field = field;
    memo.bytes.assign(bytes);
    memo.text = value;
}

int MnDatabase::GetUnitCount() { return m_bOpen ? m_index->GetKeyCount() : 0; }
std::uint64_t MnDatabase::GetKeyChangeCount() const { return m_index->GetChangeCount(); }

bool MnDatabase::GetFieldInfo(int index, DBASE_FIELD& field) const
{
    if (index < 0 || index >= m_fields.GetSize())
        return false;
    field = m_fields[index];
    return true;
}

int MnDatabase::GetFieldOrderFromName(const std::string& name) const
{
    const auto found = m_fieldOrders.find(name);
    return found == m_fieldOrders.end() ? -1 : found->second;
}

std::string MnDatabase::GetFieldValueByFieldName(const std::string& name)
{
    Variant value;
    GetFieldValue(name.c_str(), value);
    return value.IsEmpty() ? std::string() : value.ToString();
}

std::string MnDatabase::GetMemoFieldValue(int index)
{
    if (index < 0 || index >= m_fields.GetSize() || m_fields[index].type != 'M')
        return {};
    return m_store->GetMemoFieldValue(index);
}

bool MnDatabase::SetMemoFieldValue(int index, const std::string& text)
{
    if (index < 0 || index >= m_fields.GetSize() || m_fields[index].type != 'M')
        return false;
    return m_store->SetMemoFieldValue(index, text);
}

std::string MnDatabase::GetFieldsFileName(const char* folder, const char* name) const
{
    return Path::Join(folder ? folder : "", std::string(name ? name : "") + ".fds");
}

bool MnDatabase::BackupRecord()
{
    m_backup = m_record;
    return true;
}

bool MnDatabase::ImportBackupRecord(const std::vector<unsigned char>& record)
{
    if (record.size() != m_record.size())
        return false;
    m_backup = record;
    return true;
}

bool MnDatabase::RestoreRecord()
{
    if (m_backup.empty() || m_backup.size() != m_record.size())
        return false;
    std::copy(m_backup.begin(), m_backup.end(), m_record.begin());
    m_backup.clear();
    return Update();
}

namespace {

// Runs one typed access on the backup record instead of the current one.
template <class Call>
bool OnBackup(CTdoFieldSetter& setter, std::vector<unsigned char>& backup, Call call)
{
    if (backup.empty())
        return false;
    unsigned char* current = setter.GetRecordBuffer();
    setter.SetRecordBuffer(backup.data());
    bool result = call();
    setter.SetRecordBuffer(current);
    return result;
}

}  // namespace

bool MnDatabase::BakGetFieldValue(int index, std::string& value)
{
    return OnBackup(*this, m_backup, [&] { return GetFieldValue(index, value); });
}
bool MnDatabase::BakGetFieldValue(int index, double& value)
{
    return OnBackup(*this, m_backup, [&] { return GetFieldValue(index, value); });
}
bool MnDatabase::BakGetFieldValue(int index, Variant& value)
{
    return OnBackup(*this, m_backup, [&] { return GetFieldValue(index, value); });
}
bool MnDatabase::BakSetFieldValue(int index, const char* value)
{
    return OnBackup(*this, m_backup, [&] { return SetFieldValue(index, value); });
}
bool MnDatabase::BakSetFieldValue(int index, double value)
{
    return OnBackup(*this, m_backup, [&] { return SetFieldValue(index, value); });
}
bool MnDatabase::BakSetFieldValue(int index, const Variant& value)
{
    return OnBackup(*this, m_backup, [&] { return SetFieldValue(index, value); });
}

DBF_NAMESPACE_END

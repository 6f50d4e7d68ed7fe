// MnDatabase: adding, writing, deleting and re-keying records, and rebuilding
// the index from the records.

#include "dbf/Database.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "dbf/BTreeNode.h"
#include "dbf/DatabaseText.h"
#include "dbf/DbfIndex.h"
#include "dbf/ShortCopy.h"
#include "dbf/SplitTable.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

DBF_NAMESPACE_BEGIN

namespace {

using DatabaseText::Bytes;
using DatabaseText::Utf8;

// Float tables number their rows in the last 6 key characters.
constexpr std::size_t kRowDigits = 6;

}  // namespace

void MnDatabase::AddNew()
{
    if (!m_bOpen)
        return;
    ClearData();
    m_store->ClearMemoFields();
    m_nEditMode = 1;
}

bool MnDatabase::AddRecord(const std::string& date, const std::string& unit)
{
    m_strDate = date;
    m_strUnit = unit;
    AddNew();
    return true;
}

bool MnDatabase::Edit()
{
    if (!m_bOpen || !Fetch(65535))
        return false;
    m_nEditMode = 2;
    return true;
}

bool MnDatabase::MoveToEdit(long record)
{
    if (!Move(record))
        return false;
    m_nEditMode = 2;
    return true;
}

void MnDatabase::CancelUpdate()
{
    if (!m_bOpen)
        return;
    ClearData();
    m_nEditMode = 2;
}

void MnDatabase::FillRecordFields()
{
#ifdef DBF_CLIENT_LINE
    FillText(0, m_strDate, m_dateWritten);
    FillText(1, m_strUnit, m_unitWritten);
#else
    FillText(m_nFirstKeyField, m_strUnit, m_unitWritten);
#endif
}

void MnDatabase::FillText(int field, const std::string& value, TextMemo& memo)
{
    // Only texts and dates are plain bytes of the record; a memo is written anew.
    const DBASE_FIELD* info = field >= 0 && field < m_fields.GetSize() ? m_fields.GetData() + field : nullptr;
    if (!info || (info->type != 'C' && info->type != 'D') ||
        info->displacement + info->length > m_record.size()) {
        SetFieldValue(field, value);
        return;
    }
    unsigned char* at = m_record.data() + info->displacement;
    if (memo.field == field && memo.text == value && memo.bytes.size() == info->length) {
        ShortCopy::CopyFew(at, memo.bytes.data(), memo.bytes.size());
        return;
    }
    SetFieldValue(field, value);
    memo.field = field;
    memo.text = value;
    memo.bytes.assign(reinterpret_cast<const char*>(at), info->length);
}

bool MnDatabase::Update()
{
    if (!m_bOpen)
        return false;
    FillRecordFields();
    return WriteFilledRecord();
}

bool MnDatabase::WriteFilledRecord()
{
    if (m_nEditMode != 1) {
        if (m_store->WriteRecord(m_nCurRecord, m_record.data(), nullptr))
            return true;
        DropLostKeys();
        return false;
    }

#ifdef DBF_CLIENT_LINE
    // The key as GetKeyFromFields makes it; an ASCII key is its own GBK form.
    std::string key;
    key.reserve(static_cast<std::size_t>(m_nKeyLength));
    if (AppendKeyTextBytes(key)) {
        m_strKey = Utf8(key);
        key = Bytes(m_strKey);
    } else {
        m_strKey = key;
    }
#else
    GetKeyFromFields();
    std::string key = Bytes(m_strKey);
#endif
    // A key already present, or a record number the index cannot hold,
    // refuses the record before anything is appended.
    if (m_index->Find(key) || m_store->GetTotalCount() >= BTreeLayout::kMaxRecNo) {
        MoveLast();
        return false;
    }
    long added = 0;
    if (!m_store->AddRecord(&added, m_record.data(), nullptr)) {
        DropLostKeys();
        return false;
    }
    if (!m_index->AddKey(key, static_cast<int>(added))) {
        m_store->Delete(added);
        m_nCurRecord = added;
        MovePrev();
        return false;
    }
    if (m_store->IsWriteBehind()) {
        if (m_store->GetFlushedCount() >= static_cast<unsigned long>(added))
            m_heldKeys.clear();
        else
            m_heldKeys.emplace_back(added, std::move(key));
    }
    m_nCurRecord = added;
    m_nEditMode = 2;
    return true;
}

bool MnDatabase::UpdateIfChanged(bool& written)
{
    written = false;
    if (!m_bOpen)
        return false;
    if (m_nEditMode == 1 || m_backup.size() != m_record.size()) {
        written = true;
        return Update();
    }
    FillRecordFields();
    if (m_record == m_backup)
        return true;
    written = true;
    return WriteFilledRecord();
}

bool MnDatabase::Delete(const std::string& key)
{
    if (!m_bOpen || !FlushAppends())
        return false;
    const std::string full = FullKeyBytes(Bytes(key));
    if (!m_index->Find(full))
        return false;
    m_nCurRecord = m_index->GetRecordNumber();
    m_index->RemoveKey(full);
    // A key whose record is gone only leaves the index; a record that cannot
    // be marked keeps its key, so that index and files still agree.
    if (m_store->GotoRecord(m_nCurRecord) && !m_store->Delete(m_nCurRecord)) {
        m_index->AddKey(full, static_cast<int>(m_nCurRecord));
        return false;
    }
    if (!MoveNext())
        MovePrev();
    return true;
}

bool MnDatabase::DeleteAll(const std::string& unit)
{
    if (!m_bOpen)
        return false;
    std::vector<std::string> keys = CollectKeys(SearchPrefix(unit, 1));
    if (keys.empty())
        return false;
    for (const std::string& key : keys)
        if (!Delete(Utf8(key)))
            return false;
    return true;
}

// Deletes records until the index is empty. Each pass takes the first key of
// the index and deletes its unit (wholeUnits set) or the record by its own
// key; a pass that deletes nothing ends the loop.
void MnDatabase::ClearRecords(int wholeUnits)
{
    if (!m_bOpen)
        return;
    while (m_index->GetKeyCount() > 0) {
        const int before = m_index->GetKeyCount();
        std::string first;
        if (!m_index->FindFirst("", first))
            break;
        // Each step is judged by the keys it removed, not by its result.
        if (wholeUnits && Move(m_index->GetRecordNumber()) && !m_strUnit.empty())
            static_cast<void>(DeleteAll(m_strUnit));
        if (m_index->GetKeyCount() == before)
            static_cast<void>(Delete(Utf8(first)));
        if (m_index->GetKeyCount() == before)
            break;
    }
}

bool MnDatabase::ModifyKey(const std::string& oldKey, const std::string& newKey, int indexOnly)
{
    if (oldKey == newKey)
        return true;
#ifdef DBF_CLIENT_LINE
    if (m_fields.GetSize() < 2)
        return false;
#endif
    const std::string from = FullKeyBytes(Bytes(oldKey));
    const std::string to = FullKeyBytes(Bytes(newKey));
    if (!m_bOpen || !m_index->Find(from) || !Land(from) || !m_index->ModifyKey(from, to))
        return false;
    if (indexOnly)
        return true;
    if (!Edit()) {
        m_index->ModifyKey(to, from);
        return false;
    }
#ifdef DBF_CLIENT_LINE
    m_strUnit = Utf8(to.substr(0, static_cast<std::size_t>(FieldWidth(1))));
#else
    m_strUnit = Utf8(GetMainCode(to.substr(0, static_cast<std::size_t>(FieldWidth(m_nFirstKeyField)))));
#endif
    SetKeyFields(Utf8(to));
    m_strKey = Utf8(to);
    if (Update())
        return true;
    // The record keeps its old key in the files: so does the index.
    m_index->ModifyKey(to, from);
    Fetch(65535);
    return false;
}

bool MnDatabase::ModifyRecordNumOfKey(const std::string& key, int recNo)
{
    if (!m_bOpen)
        return false;
    const std::string full = FullKeyBytes(Bytes(key));
    if (!m_index->Find(full))
        return false;
    const int old = m_index->GetRecordNumber();
    m_index->RemoveKey(full);
    if (m_index->AddKey(full, recNo))
        return true;
    m_index->AddKey(full, old);
    return false;
}

bool MnDatabase::ReplaceAll(const std::string& oldUnit, const std::string& newUnit)
{
    if (oldUnit == newUnit)
        return true;
    if (!m_bOpen)
        return false;
#ifdef DBF_CLIENT_LINE
    const std::size_t unitWidth = static_cast<std::size_t>(FieldWidth(1));
    if (m_fields.GetSize() < 2 || Bytes(newUnit).size() > unitWidth)
        return false;
    const std::string oldBytes = Bytes(oldUnit);
    const std::string newBytes = Bytes(newUnit);
    std::vector<std::string> keys = CollectKeys(oldBytes);
#else
    // A unit code wider than its field would push the other key fields out.
    if (Bytes(newUnit).size() > static_cast<std::size_t>(FieldWidth(m_nFirstKeyField)))
        return false;
    const std::string newHead = Bytes(GetFullMainCode(newUnit));
    const std::size_t tail = static_cast<std::size_t>(TailLength());
    std::vector<std::string> keys = CollectKeys(SearchPrefix(oldUnit, 1));
#endif
    if (keys.empty())
        return false;
    for (const std::string& key : keys) {
        if (!m_index->Find(key) || !Land(key))
            return false;
#ifdef DBF_CLIENT_LINE
        const std::string renamed = newBytes + key.substr(oldBytes.size());
#else
        const std::string renamed = newHead + key.substr(key.size() - std::min(tail, key.size()));
#endif
        if (!m_index->ModifyKey(key, renamed))
            return false;
        SetKeyFields(Utf8(renamed));
        m_strKey = Utf8(renamed);
#ifdef DBF_CLIENT_LINE
        m_strUnit = Utf8(renamed.substr(0, unitWidth));
#else
        m_strUnit = newUnit;
#endif
        if (!Update()) {
            // This record keeps its old key in the files: so does the index.
            m_index->ModifyKey(renamed, key);
            Fetch(65535);
            return false;
        }
    }
    return true;
}

bool MnDatabase::CopyRecord(const std::string& key, MnDatabase* target, int all)
{
    if (!target || !m_bOpen)
        return false;
    // A record the target refuses must not be written over the target's
    // current record.
    auto copyCurrent = [&] {
        return target->AddRecord(m_strDate, m_strUnit) && BackupRecord() &&
               target->ImportBackupRecord(m_backup) && target->RestoreRecord();
    };
    if (!all) {
        if (target->FindRec(key.c_str()) || !Find(key.c_str()))
            return false;
        return copyCurrent();
    }
    for (const std::string& found : CollectKeys(SearchPrefix(key, 1)))
        if (m_index->Find(found) && Land(found))
            copyCurrent();
    return true;
}

// Opens only the store of a table whose index could not be opened, with the
// key fields this object knew before.
bool MnDatabase::OpenStoreForIndex()
{
    if (m_strPath.empty() || m_keyFields.empty() || !m_store->Open(m_strFolder, m_strName))
        return false;
    AttachFields();
    int keyLength = 0;
    for (std::uint32_t field : m_keyFields) {
        if (field >= static_cast<std::uint32_t>(m_fields.GetSize())) {
            m_store->Close();
            return false;
        }
        keyLength += FieldWidth(static_cast<int>(field));
    }
    m_nKeyLength = keyLength;
    return true;
}

bool MnDatabase::ReIndex() { return Rebuild(true, nullptr); }

bool MnDatabase::Rebuild(bool tell, int* refused)
{
    const bool wasOpen = m_bOpen;
    if (!wasOpen && !OpenStoreForIndex())
        return false;
    m_bOpen = true;
    auto finish = [&](bool result) {
        if (!wasOpen) {
            result = Close() && result;
        }
        return result;
    };
    if (!m_index->Create(m_strFolder, m_strName, {}, {}, {}, m_keyFields, m_nKeyLength, 0))
        return finish(false);

    const bool floatTable = GetFieldOrderFromName("P_FIX") >= 0 && GetFieldOrderFromName("P_FLOAT") >= 0;
    std::unordered_map<std::string, int> rowsOfPrefix;
    for (bool live = MoveFirst(); live; live = MoveNext()) {
        std::string key = Bytes(m_strKey);
        if (floatTable && key.size() >= kRowDigits) {
            std::string prefix = key.substr(0, key.size() - kRowDigits);
            if (std::atoi(key.c_str() + prefix.size()) != 0)
                key = prefix + Format("%0*d", static_cast<int>(kRowDigits), ++rowsOfPrefix[prefix]);
        }
        if (m_index->AddKey(key, static_cast<int>(m_nCurRecord)))
            continue;
        if (refused)
            ++*refused;
        if (tell) {
            std::string text = "文件:" + m_strPath + "重建索引时，增加关键字" + Utf8(key) + " 失败. \n" +
                               "下次是否继续提示此信息?";
            if (MessageBox(text, {}, MB_YESNO) == IDNO)
                tell = false;
        }
    }
    return finish(m_index->Flush() != 0);
}

// The index agrees with the records when every live record has exactly one
// key and no key names another record. A process killed after writing
// records and before Close leaves records that the saved index lacks, or
// keys of records it deleted since.
bool MnDatabase::IndexKnowsEveryRecord()
{
    const unsigned long total = m_store->GetTotalCount();
    std::vector<char> indexed(static_cast<std::size_t>(total) + 1, 0);
    long keys = 0;
    std::string key;
    for (int found = m_index->FindFirst({}, key); found; found = m_index->FindNext(key)) {
        const int recNo = m_index->GetRecordNumber();
        if (recNo < 1 || static_cast<unsigned long>(recNo) > total || indexed[static_cast<std::size_t>(recNo)])
            return false;
        indexed[static_cast<std::size_t>(recNo)] = 1;
        ++keys;
    }
    long live = 0;
    try {
        if (!m_store->ForEachLive([&](unsigned long recNo) {
                ++live;
                return indexed[recNo] != 0;
            }))
            return false;
    } catch (const FileException&) {
        return true;  // unreadable records: nothing to compare, reads will report it
    }
    return live == keys;
}

DBF_NAMESPACE_END

// MnDatabase: keys of records, their forms, and the searches over the index.
// The index and the record hold GBK bytes; callers speak UTF-8. Key lengths,
// field widths and the 0x01 fill count bytes of the GBK form.

#include "dbf/Database.h"

#include <cstring>

#include "dbf/DatabaseText.h"
#include "dbf/DbfIndex.h"
#include "dbf/ShortCopy.h"
#include "dbf/SplitTable.h"
#include "platform/text/Text.h"

DBF_NAMESPACE_BEGIN

namespace {

[[maybe_unused]] constexpr char kFill = 0x01;

using DatabaseText::Bytes;
using DatabaseText::Utf8;

#ifndef DBF_CLIENT_LINE
std::string CutAtFill(std::string text)
{
    std::size_t at = text.find(kFill);
    if (at != std::string::npos)
        text.resize(at);
    return text;
}
#endif

// Eight bytes at a time, the last word overlapping the one before: is any
// byte's high bit set (a byte no ASCII)?
bool HasHighByte(std::string_view text)
{
    const char* at = text.data();
    const std::size_t size = text.size();
    std::uint64_t high = 0;
    if (size >= 8) {
        std::uint64_t word;
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            std::memcpy(&word, at + i, sizeof word);
            high |= word;
        }
        std::memcpy(&word, at + size - 8, sizeof word);
        high |= word;
    } else {
        for (std::size_t i = 0; i < size; ++i)
            high |= static_cast<unsigned char>(at[i]);
    }
    return (high & 0x8080808080808080ULL) != 0;
}

// Where the first zero byte of a field is (its length when it has none),
// eight bytes at a time.
std::size_t ZeroAt(const char* bytes, std::size_t length)
{
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (ShortCopy::HasZeroByte(word))
            break;
    }
    while (at < length && bytes[at] != '\0')
        ++at;
    return at;
}

}  // namespace

int MnDatabase::TailLength() const
{
    int tail = 0;
    for (std::size_t i = 1; i < m_keyFields.size(); ++i)
        tail += FieldWidth(static_cast<int>(m_keyFields[i]));
    return tail;
}

// The key text of the current record in GBK bytes: each key field's text as
// the typed read gives it (character fields without trailing white space,
// dates as stored).
bool MnDatabase::AppendKeyTextBytes(std::string& text) const
{
    const std::size_t start = text.size();
    const DBASE_FIELD* fields = m_fields.GetData();
    const auto count = static_cast<std::uint32_t>(m_fields.GetSize());
    for (std::uint32_t index : m_keyFields) {
        // (A key field the table lacks throws, as the checked look-up does.)
        const DBASE_FIELD& field = index < count ? fields[index] : m_fields[static_cast<int>(index)];
        const char* bytes = reinterpret_cast<const char*>(m_record.data()) + field.displacement;
        std::size_t end = 0;
        if (field.type == 'C') {
            // Up to a zero byte, then without the white space std::isspace
            // knows in the C locale.
            end = ZeroAt(bytes, field.length);
            while (end > 0 && (bytes[end - 1] == ' ' || (bytes[end - 1] >= '\t' && bytes[end - 1] <= '\r')))
                --end;
        } else if (field.type == 'D') {
            end = field.length;
        }
        text.append(bytes, end);
    }
    return HasHighByte(std::string_view(text).substr(start));
}

std::string MnDatabase::KeyTextBytes() const
{
    std::string text;
    text.reserve(static_cast<std::size_t>(m_nKeyLength));
    AppendKeyTextBytes(text);
    return text;
}

#ifdef DBF_CLIENT_LINE

std::string MnDatabase::FullKeyBytes(const std::string& keyText) const { return keyText; }

std::string MnDatabase::SearchPrefix(const std::string& text, int) const { return Bytes(text); }

// A key of ASCII bytes (the usual one) reads the same in UTF-8: it is made
// in place, without a converter.
void MnDatabase::GetKeyFromFields()
{
    m_strKey.clear();
    if (AppendKeyTextBytes(m_strKey))
        m_strKey = Utf8(m_strKey);
}

// An ASCII key (the usual one) is its own GBK form and reads back the same
// in UTF-8: it is written without a converter or a copy.
void MnDatabase::SetKeyFields(const std::string& key)
{
    const bool ascii = !HasHighByte(key);
    const std::string converted = ascii ? std::string() : Bytes(key);
    const std::string_view all = ascii ? std::string_view(key) : std::string_view(converted);
    std::size_t at = 0;
    const DBASE_FIELD* fields = m_fields.GetData();
    const auto count = static_cast<std::uint32_t>(m_fields.GetSize());
    for (std::uint32_t field : m_keyFields) {
        const std::string_view part = at < all.size() ? all.substr(at, field < count ? fields[field].length : 0)
                                                      : std::string_view();
        if (field < count) {
            at += fields[field].length;
            WriteKeyPartAt(m_record.data(), fields[field], part);
        } else {
            // (A key field the table lacks has no width; writing it throws.)
            WriteKeyPart(static_cast<int>(field), part);
        }
    }
    // The parts one after the other: the key up to the fields' widths (the
    // key may be this table's own).
    const std::string_view written = all.substr(0, std::min(at, all.size()));
    if (ascii && &key == &m_strKey) {
        m_strKey.resize(written.size());
    } else if (ascii) {
        m_strKey.clear();
        m_strKey.append(written.data(), written.size());
    } else {
        m_strKey = Utf8(std::string(written));
    }
}

#else

std::string MnDatabase::FullKeyBytes(const std::string& s) const
{
    const std::size_t length = static_cast<std::size_t>(m_nKeyLength);
    if (s.size() >= length)
        return s;
    const std::size_t tail = std::min(static_cast<std::size_t>(TailLength()), s.size());
    std::string full = s.substr(0, s.size() - tail);
    full.append(length - s.size(), kFill);
    full.append(s, s.size() - tail, tail);
    return full;
}

std::string MnDatabase::GetFullKeyValue(const std::string& key) const { return Utf8(FullKeyBytes(Bytes(key))); }

std::string MnDatabase::GetKeyValue(const std::string& fullKey) const
{
    std::string bytes = Bytes(fullKey);
    const std::size_t tail = std::min(static_cast<std::size_t>(TailLength()), bytes.size());
    return Utf8(CutAtFill(bytes.substr(0, bytes.size() - tail)) + bytes.substr(bytes.size() - tail));
}

std::string MnDatabase::GetFullMainCode(const std::string& code) const
{
    std::string bytes = Bytes(code);
    const std::size_t width = static_cast<std::size_t>(m_keyFields.empty() ? 0 : FieldWidth(m_keyFields[0]));
    if (bytes.size() < width)
        bytes.append(width - bytes.size(), kFill);
    return Utf8(bytes);
}

std::string MnDatabase::GetMainCode(const std::string& text) const { return CutAtFill(text); }

std::string MnDatabase::SearchPrefix(const std::string& text, int level) const
{
    return level ? Bytes(GetFullMainCode(text)) : Bytes(text);
}

void MnDatabase::GetKeyFromFields() { m_strKey = Utf8(FullKeyBytes(KeyTextBytes())); }

// An ASCII key (the usual one; the fill is ASCII too) is its own GBK form
// and reads back the same in UTF-8: it is written without a converter.
void MnDatabase::SetKeyFields(const std::string& key)
{
    const bool ascii = !HasHighByte(key);
    const std::string full = FullKeyBytes(ascii ? key : Bytes(key));
    const std::string_view all(full);
    m_strKey.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_keyFields.size(); ++i) {
        int field = static_cast<int>(m_keyFields[i]);
        std::size_t width = static_cast<std::size_t>(FieldWidth(field));
        std::string_view part = at < all.size() ? all.substr(at, width) : std::string_view();
        at += width;
        if (i > 0)
            part = part.substr(0, part.find(kFill));
        WriteKeyPart(field, part);
        m_strKey.append(part);
    }
    if (!ascii)
        m_strKey = Utf8(m_strKey);
}

#endif

// The text write of a key part: the field is blanked and gets the bytes,
// cut at its width. Only character and date fields take text.
void MnDatabase::WriteKeyPart(int field, std::string_view bytes)
{
    WriteKeyPartAt(m_record.data(), m_fields[field], bytes);
}

void MnDatabase::WriteKeyPartAt(unsigned char* record, const DBASE_FIELD& f, std::string_view bytes)
{
    if (f.type != 'C' && f.type != 'D')
        return;
    unsigned char* at = record + f.displacement;
    // A key part is short: fixed-size moves, not the library's block copy.
    // An empty part may have no bytes at all.
    const std::size_t copied = std::min<std::size_t>(bytes.size(), f.length);
    ShortCopy::CopyFew(at, bytes.data(), copied);
    ShortCopy::FillFew(at + copied, ' ', f.length - copied);
}

// Makes the record of the key the index has just found current; when it
// cannot be read the record current before is taken back.
bool MnDatabase::Land(const std::string& foundKey)
{
    long previous = m_nCurRecord;
    m_nCurRecord = m_index->GetRecordNumber();
    if (!m_store->GotoRecord(m_nCurRecord) || !Fetch(65535)) {
        m_nCurRecord = previous;
        if (previous > 0 && m_store->GotoRecord(previous))
            Fetch(65535);
        return false;
    }
    m_strKey = Utf8(foundKey);
    return true;
}

bool MnDatabase::Find(const char* key)
{
    if (!m_bOpen || !key)
        return false;
    std::string full = FullKeyBytes(Bytes(key));
    return m_index->Find(full) && Land(full);
}

#ifdef DBF_CLIENT_LINE
bool MnDatabase::FindFirst(const char* prefix, std::string& key)
{
    const int level = 0;
    const char* text = prefix;
#else
bool MnDatabase::FindFirst(const char* text, std::string& key, int level)
{
#endif
    if (!m_bOpen || !text)
        return false;
    std::string found;
    if (!m_index->FindFirst(SearchPrefix(text, level), found) || !Land(found))
        return false;
    key = FoundKey();
    return true;
}

bool MnDatabase::FindNext(std::string& key)
{
    if (!m_bOpen)
        return false;
    std::string found;
    if (!m_index->FindNext(found) || !Land(found))
        return false;
    key = FoundKey();
    return true;
}

int MnDatabase::FindRec(const char* key)
{
    if (!m_bOpen || !key)
        return 0;
    return m_index->Find(FullKeyBytes(Bytes(key))) ? m_index->GetRecordNumber() : 0;
}

int MnDatabase::FindRecFirst(const char* prefix, std::string& key)
{
    std::string found;
    if (!m_bOpen || !prefix || !m_index->FindFirst(Bytes(prefix), found))
        return 0;
    key = Utf8(found);
    return m_index->GetRecordNumber();
}

bool MnDatabase::ForEachIndexKey(const std::function<bool(std::string_view key, int record)>& visit) const
{
    if (!m_bOpen)
        return false;
    m_index->ForEachEntry(visit);
    return true;
}

int MnDatabase::FindRecNext(std::string& key)
{
    std::string found;
    if (!m_bOpen || !m_index->FindNext(found))
        return 0;
    key = Utf8(found);
    return m_index->GetRecordNumber();
}

void MnDatabase::EnsurePostionKey(const std::string& key)
{
    std::string full = Utf8(FullKeyBytes(Bytes(key)));
    long current = m_bOpen ? m_nCurRecord : -1;
    if (FindRec(full.c_str()) != current)
        Find(full.c_str());
}

// Every index key that begins with the prefix (GBK bytes), in index order.
std::vector<std::string> MnDatabase::CollectKeys(const std::string& prefix)
{
    std::vector<std::string> keys;
    std::string key;
    for (int found = m_index->FindFirst(prefix, key); found; found = m_index->FindNext(key))
        keys.push_back(key);
    return keys;
}

#ifdef DBF_CLIENT_LINE

int MnDatabase::GetSubKeyCount(const std::string& prefix)
{
    return m_bOpen && !prefix.empty() ? m_index->GetSubKeyCount(Bytes(prefix)) : 0;
}

int MnDatabase::GetSubKeyList(const std::string& prefix, std::vector<std::string>& list)
{
    if (!m_bOpen)
        return static_cast<int>(list.size());
    std::string bytes = Bytes(prefix);
    for (const std::string& key : CollectKeys(bytes))
        list.push_back(Utf8(key.substr(bytes.size())));
    return static_cast<int>(list.size());
}

#else

int MnDatabase::GetSubKeyCount(const std::string& text, int level)
{
    if (!m_bOpen || (text.empty() && !level))
        return 0;
    return m_index->GetSubKeyCount(SearchPrefix(text, level));
}

int MnDatabase::GetSubKeyList(const std::string& text, std::vector<std::string>& list, int level)
{
    if (!m_bOpen)
        return static_cast<int>(list.size());
    std::string prefix = SearchPrefix(text, level);
    const std::size_t tail = static_cast<std::size_t>(TailLength());
    for (const std::string& key : CollectKeys(prefix)) {
        std::string rest = key.substr(prefix.size());
        std::size_t keep = std::min(tail, rest.size());
        list.push_back(Utf8(CutAtFill(rest.substr(0, rest.size() - keep)) + rest.substr(rest.size() - keep)));
    }
    return static_cast<int>(list.size());
}

#endif

DBF_NAMESPACE_END

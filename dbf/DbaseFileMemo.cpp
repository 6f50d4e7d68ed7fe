// The memo side of DfDbaseFile: the memo file's name, opening it, and the
// memo cache that carries the texts of one record between the caller and the
// memo file.

#include "dbf/DbaseFile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dbf/DbfMessages.h"
#include "dbf/DbfStorage.h"
#include "dbf/FieldCodec.h"
#include "dbf/MemoFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

// Locates, creates and opens the memo file of a table and carries memo texts through m_memoCache,
// which has one entry for each 'M' field in field order. A record holds only block numbers:
// FetchMemos() reads them and loads the texts, SetMemoFieldValue() changes a text in the cache
// alone, and UpdateMemos() stores the texts and puts the resulting block numbers into the record.
// Cached texts are GBK, while callers give and get UTF-8. The entries hold field indexes, so the
// cache has to be rebuilt whenever the fields change.
DBF_CORE_BEGIN

namespace {

// Splits a path after its last separator.
std::size_t NameStart(std::string_view path)
{
    std::size_t pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? 0 : pos + 1;
}

std::uint32_t ReadBlock(const unsigned char* record, const DBASE_FIELD& field)
{
    // The bytes start as zero so that a field shorter than four still gives a number: length 2
    // holding 05 01 reads as 0x0105, or 261. Of a longer field only the first four bytes count.
    unsigned char bytes[4] = {};
    std::memcpy(bytes, record + field.displacement, std::min<std::size_t>(4, field.length));
    return FieldCodec::ReadLe32(bytes);
}

void WriteBlock(unsigned char* record, const DBASE_FIELD& field, std::uint32_t block)
{
    unsigned char bytes[4];
    FieldCodec::WriteLe32(bytes, block);
    std::memcpy(record + field.displacement, bytes, std::min<std::size_t>(4, field.length));
}

}  // namespace

// Keeps the directory and the name's case: "data/Stock.dbf" becomes "data/Stock.FPT". Another
// ending is not cut, so "a.tmp" becomes "a.tmp.FPT".
std::string DfDbaseFile::GetFPTFileName(const char* tablePath)
{
    std::string_view path(tablePath ? tablePath : "");
    std::size_t start = NameStart(path);
    std::string_view name = path.substr(start);
    if (name.size() >= 4 && Text::EqualsNoCase(name.substr(name.size() - 4), ".dbf"))
        name.remove_suffix(4);
    return std::string(path.substr(0, start)) + std::string(name) + ".FPT";
}

std::string DfDbaseFile::GetLegacyFPTFileName(const char* tablePath)
{
    std::string_view path(tablePath ? tablePath : "");
    std::size_t start = NameStart(path);
    std::string name = Text::AsciiUpper(path.substr(start));
    // This strips single characters out of the set, not the suffix, so it also eats the end of the
    // name: "STAFF.DBF" shrinks to "STA".
    while (!name.empty() && std::strchr(".DBF", name.back()) != nullptr)
        name.pop_back();
    return std::string(path.substr(0, start)) + name + ".FPT";
}

std::string DfDbaseFile::GetMemoFileName() const
{
    // Once open, the memo file may be the one under the legacy name, so the path actually opened
    // is returned.
    if (m_memo)
        return m_strMemoFileName;
    std::string wanted = GetFPTFileName(m_strFileName.c_str());
    std::string found = m_pStorage->Find(wanted);
    return found.empty() ? wanted : found;
}

bool DfDbaseFile::FindMemoFile(std::string& path)
{
    std::string wanted = GetFPTFileName(m_strFileName.c_str());
    path = m_pStorage->Find(wanted);
    if (!path.empty())
        return true;
    // Files of the old system may carry the memo file under the name it
    // formed ("DATAB.DBF" -> "DATA.FPT"). It is taken only while no table of
    // that name exists, whose memo file it would be.
    std::string legacy = GetLegacyFPTFileName(m_strFileName.c_str());
    if (legacy != wanted) {
        std::string found = m_pStorage->Find(legacy);
        std::string owner = legacy.substr(0, legacy.size() - 4) + ".DBF";
        if (!found.empty() && m_pStorage->Find(owner).empty()) {
            path = found;
            return true;
        }
    }
    path = wanted;
    return false;
}

bool DfDbaseFile::OpenFPTIfNeeded()
{
    std::string path;
    bool exists = FindMemoFile(path);
    if (!exists) {
        // The client line never creates a memo file on opening: without it
        // the table's memo texts are lost, so the open fails.
        if (m_line == DbfLine::Client)
            return Fail(DbfOpenFailedText(path), "memo file missing");
        std::string error;
        if (!m_pStorage->Replace(path, DfMemoFile::MakeEmpty(DfMemoFile::kDefaultBlockSize), error))
            return Fail(DbfOpenFailedText(path), error);
    }
    FileException::Cause cause = FileException::none;
    std::unique_ptr<DfStream> stream = m_pStorage->OpenExclusive(path, cause);
    if (!stream)
        return Fail(DbfOpenFailedText(path), cause == FileException::sharingViolation ? "held by another opener"
                                                                                     : "memo file cannot be opened");
    auto memo = std::make_unique<DfMemoFile>(std::move(stream), path);
    if (!memo->ReadHeader())
        return Fail(DbfOpenFailedText(path), "memo file header damaged");
    // The members are set only after the header was read, so a failed open leaves m_memo as it
    // was.
    m_memo = std::move(memo);
    m_strMemoFileName = path;
    return true;
}

void DfDbaseFile::BuildMemoCache()
{
    // Rebuilding drops any texts and block numbers held so far.
    m_memoCache.clear();
    for (int i = 0; i < m_fields.GetSize(); ++i)
        if (m_fields[i].type == 'M')
            m_memoCache.push_back(MemoEntry {i, 0, {}});
    m_bHasMemo = !m_memoCache.empty();
}

void DfDbaseFile::AddField(const DBASE_FIELD& field)
{
    m_fields.Add(field);
    BuildMemoCache();
}

void DfDbaseFile::AddField(const char* name, char type, unsigned char length, unsigned char decimals)
{
    m_fields.Add(CDbfFieldArray::MakeField(name, type, length, decimals));
    BuildMemoCache();
}

// The field need not be a memo field: the nearest one at or before it is used. With types C, M, N,
// M, field 2 counts one memo field and gives entry 0, field 3 gives entry 1, and field 0 throws.
DfDbaseFile::MemoEntry& DfDbaseFile::MemoEntryFor(int field)
{
    if (field < 0 || field >= m_fields.GetSize())
        throw std::invalid_argument(Format("DfDbaseFile: field number %d outside the fields", field));
    int k = 0;
    for (int i = 0; i <= field; ++i)
        if (m_fields[i].type == 'M')
            ++k;
    if (k == 0)
        throw std::invalid_argument(Format("DfDbaseFile: no memo field at or before field %d", field));
    return m_memoCache[static_cast<std::size_t>(k - 1)];
}

std::string DfDbaseFile::GetMemoFieldValue(int field) { return Text::GbkToUtf8(MemoEntryFor(field).text); }

int DfDbaseFile::SetMemoFieldValue(int field, const std::string& text)
{
    MemoEntry& entry = MemoEntryFor(field);
    if (!m_memo)
        return 0;  // no memo file to take the text
    entry.text = Text::Utf8ToGbk(text);
    // The client line counts a memo text up to its first zero byte.
    if (m_line == DbfLine::Client)
        entry.text.resize(::strnlen(entry.text.c_str(), entry.text.size()));
    return 1;
}

void DfDbaseFile::ClearMemoFields()
{
    for (MemoEntry& entry : m_memoCache) {
        entry.block = 0;
        entry.text.clear();
    }
}

// Replaces every cached text, including one set but not yet stored.
void DfDbaseFile::FetchMemos(const unsigned char* record)
{
    for (MemoEntry& entry : m_memoCache) {
        entry.block = ReadBlock(record, m_fields[entry.field]);
        entry.text = m_memo ? m_memo->Read(entry.block) : std::string();
    }
}

void DfDbaseFile::UpdateMemos(unsigned char* record, const unsigned char* oldRecord, unsigned char* target)
{
    for (MemoEntry& entry : m_memoCache) {
        const DBASE_FIELD& field = m_fields[entry.field];
        // The old block number comes from oldRecord, since the caller may have changed record;
        // with no old record, 0 is passed.
        std::uint32_t oldBlock = oldRecord ? ReadBlock(oldRecord, field) : 0;
        entry.block = StoreMemo(oldBlock, entry.text);
        WriteBlock(record, field, entry.block);
    }
    // Copied last because ReleaseCurrentBuffer() passes the same slot as oldRecord and target, and
    // its old block numbers must be read first. A throw from StoreMemo() also leaves target
    // untouched.
    if (target && target != record)
        std::memcpy(target, record, static_cast<std::size_t>(m_nRecordLength));
}

std::uint32_t DfDbaseFile::StoreMemo(std::uint32_t oldBlock, const std::string& text)
{
    // Throws instead of returning 0, which AddRecord() writes for a memo without text.
    if (!m_memo)
        throw FileException(FileException::genericException, m_strFileName,
                            DbfOpenFailedText(GetMemoFileName()));
    return m_memo->Store(oldBlock, text);
}

DBF_CORE_END

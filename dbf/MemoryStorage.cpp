/*
 * Keeps files as byte strings in a map from path to shared entry, and opens them as streams that
 * work directly on the entry's string. A stream holds the entry's lock for its whole life, and
 * opening and replacing both test that lock. The write counter and the failure switch live in the
 * storage and streams reach them by reference, so no stream may be written to after its storage is
 * gone.
 */
#include "dbf/MemoryStorage.h"

#include <algorithm>
#include <cstring>

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

DBF_CORE_BEGIN

struct DfMemoryStorage::Entry {
    std::string bytes;
    bool locked = false;
};

class DfMemoryStream : public DfStream {
public:
    // Sets the lock without testing it: OpenExclusive has already refused a locked entry.
    DfMemoryStream(DfMemoryStorage& storage, std::shared_ptr<DfMemoryStorage::Entry> entry, std::string path)
        : m_storage(storage), m_entry(std::move(entry)), m_path(std::move(path))
    {
        m_entry->locked = true;
    }
    ~DfMemoryStream() override { m_entry->locked = false; }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        const std::string& bytes = m_entry->bytes;
        if (offset >= bytes.size())
            return 0;
        // A read across the end is cut short: offset 8 of a 10-byte file with size 5 copies min(5,
        // 2) = 2 bytes.
        std::size_t n = std::min<std::uint64_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override
    {
        CheckWritable();
        std::string& bytes = m_entry->bytes;
        // A write past the end fills the gap with zeros: 2 bytes at offset 6 of a 4-byte file make
        // it 8 long, with bytes 4 and 5 zero.
        if (bytes.size() < offset + size)
            bytes.resize(offset + size, '\0');
        std::memcpy(bytes.data() + offset, data, size);
    }

    std::uint64_t GetLength() override { return m_entry->bytes.size(); }

    void SetLength(std::uint64_t length) override
    {
        CheckWritable();
        m_entry->bytes.resize(length, '\0');
    }

    void Flush() override {}

private:
    void CheckWritable()
    {
        // Counted before the failure test, so refused writes count too.
        ++m_storage.m_writeCount;
        if (m_storage.m_writeFailure)
            throw FileException(FileException::diskFull, m_path, m_path + ": disk full");
    }

    DfMemoryStorage& m_storage;
    // Shared with the map, so the bytes outlive a RemoveFile of the path while the stream is open.
    std::shared_ptr<DfMemoryStorage::Entry> m_entry;
    std::string m_path;
};

DfMemoryStorage::DfMemoryStorage() = default;
DfMemoryStorage::~DfMemoryStorage() = default;

std::string DfMemoryStorage::Find(const std::string& path)
{
    // An exact spelling wins; otherwise the first name in map order that differs only in letter
    // case does. The folder must match exactly.
    if (m_files.count(path))
        return path;
    std::string folder = Path::Folder(path);
    std::string name = Path::FileName(path);
    for (const auto& [candidate, entry] : m_files)
        if (Path::Folder(candidate) == folder && Text::EqualsNoCase(Path::FileName(candidate), name))
            return candidate;
    return {};
}

std::unique_ptr<DfStream> DfMemoryStorage::OpenExclusive(const std::string& path, FileException::Cause& cause)
{
    std::string found = Find(path);
    if (found.empty()) {
        cause = FileException::fileNotFound;
        return nullptr;
    }
    auto entry = m_files[found];
    if (entry->locked) {
        cause = FileException::sharingViolation;
        return nullptr;
    }
    return std::make_unique<DfMemoryStream>(*this, entry, found);
}

bool DfMemoryStorage::Replace(const std::string& path, std::string_view bytes, std::string& error)
{
    ++m_writeCount;
    // Looks up the exact spelling only, so a caller that wants to replace a file under another
    // letter case passes the path from Find.
    auto it = m_files.find(path);
    if (it != m_files.end() && it->second->locked) {
        error = path + ": held by another opener";
        return false;
    }
    if (m_writeFailure) {
        error = path + ": disk full";
        return false;
    }
    // A new entry, as a rename puts a new file in place of the old one.
    auto entry = std::make_shared<Entry>();
    entry->bytes.assign(bytes);
    m_files[path] = std::move(entry);
    return true;
}

bool DfMemoryStorage::ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error)
{
    ++m_writeCount;
    // All locks are tested before anything is stored, so a refusal leaves every file as it was.
    // The whole set counts as one write.
    for (const Image& file : files) {
        auto it = m_files.find(file.path);
        if (it != m_files.end() && it->second->locked) {
            failed = file.path;
            error = file.path + ": held by another opener";
            return false;
        }
    }
    if (m_writeFailure && !files.empty()) {
        failed = files.front().path;
        error = failed + ": disk full";
        return false;
    }
    for (const Image& file : files) {
        auto entry = std::make_shared<Entry>();
        entry->bytes.assign(file.bytes);
        m_files[file.path] = std::move(entry);
    }
    return true;
}

void DfMemoryStorage::SetFile(const std::string& path, std::string bytes)
{
    // Keeps an existing entry, so an open stream sees the new bytes, whereas Replace puts a new
    // entry in its place.
    auto& entry = m_files[path];
    if (!entry)
        entry = std::make_shared<Entry>();
    entry->bytes = std::move(bytes);
}

bool DfMemoryStorage::HasFile(const std::string& path) const { return m_files.count(path) != 0; }

std::string DfMemoryStorage::GetFile(const std::string& path) const
{
    auto it = m_files.find(path);
    return it == m_files.end() ? std::string() : it->second->bytes;
}

void DfMemoryStorage::RemoveFile(const std::string& path) { m_files.erase(path); }

void DfMemoryStorage::SetWriteFailure(bool fail) { m_writeFailure = fail; }

int DfMemoryStorage::TakeWriteCount()
{
    int count = m_writeCount;
    m_writeCount = 0;
    return count;
}

DBF_CORE_END
